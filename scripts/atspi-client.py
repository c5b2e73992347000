#!/usr/bin/python3
"""A screen reader's view of a running Qt program with a calendar, through AT-SPI (pyatspi).

Usage (inside scripts/with-atspi): atspi-client.py APP-NAME EXPECTED-NAME-OF-SELECTED-DAY
Finds the application and its calendar table, checks the column headers and the selected
day's name, moves the keyboard focus into the calendar, presses Right and follows the focus
event to the next day's cell. Exits non-zero, saying why, when any of it fails.
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("atspi-client: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(find, what, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail("no " + what)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def cells(table):
    return [table.getChildAtIndex(i) for i in range(table.childCount)
            if table.getChildAtIndex(i).getRole() == pyatspi.ROLE_TABLE_CELL]


def with_state(table, state):
    for cell in cells(table):
        if cell.getState().contains(state):
            return cell
    return None


def main():
    app_name, expected_day = sys.argv[1], sys.argv[2]
    app = wait_for(lambda: application(app_name), "application " + app_name)
    table = wait_for(lambda: pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_TABLE),
                     "calendar table")
    print("calendar:", table.name, "| role:", table.getRoleName())
    grid = table.queryTable()
    headers = [grid.getColumnHeader(c).name for c in range(grid.nColumns)]
    print("columns:", grid.nColumns, "rows:", grid.nRows, "headers:", headers)
    if grid.nColumns != 7 or not 4 <= grid.nRows <= 6:
        fail("a table of %d x %d" % (grid.nRows, grid.nColumns))
    selected = wait_for(lambda: with_state(table, pyatspi.STATE_SELECTED), "selected day")
    print("selected day:", selected.name, "| description:", repr(selected.description))
    if selected.name != expected_day:
        fail("the selected day is named %r, not %r" % (selected.name, expected_day))

    seen = []

    def on_event(event):
        if event.source is not None and event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
            seen.append((event.type, event.source.name))

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "focus:")

    # Each step waits (pumping the events) until the program has answered, however slow.
    deadline = time.time() + 30
    step = {"name": "click", "since": time.time()}

    def tick():
        if time.time() > deadline:
            pyatspi.Registry.stop()
            return False
        focused = with_state(table, pyatspi.STATE_FOCUSED)
        if step["name"] == "click":
            # A click on the selected day, as a user would: it focuses the calendar (and,
            # without a window manager, activates its window) and changes nothing else.
            box = selected.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2,
                                                "b1c")
            step["name"] = "focused"
            step["since"] = time.time()
        elif step["name"] == "focused" and focused is None and time.time() - step["since"] > 3:
            # A busy program may have missed the click (its window not yet where it was
            # reported): the same harmless click again.
            step["name"] = "click"
        elif step["name"] == "focused" and focused is not None:
            pyatspi.Registry.generateKeyboardEvent(0xFF53, None, pyatspi.KEY_SYM)  # Right
            step["name"] = "moved"
        elif step["name"] == "moved" and any(name != expected_day for _, name in seen):
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(100, tick)
    pyatspi.Registry.start()

    focused = with_state(table, pyatspi.STATE_FOCUSED)
    print("events:", seen)
    print("focused after Right:", focused.name if focused else None)
    if focused is None or focused.name == expected_day:
        fail("the focus did not move to the next day")
    if not any(name == focused.name for kind, name in seen):
        fail("no focus event for " + focused.name)
    print("atspi-client: the calendar was found, read and followed")


main()
