// The calendar for Qt's accessibility framework (and so for AT-SPI): the control's window is a
// table of seven columns headed by the header's day names, with one cell per day of the grid.
// The widget installs the factory once and tells it after input and paints, so that focus and
// selection changes reach a screen reader as events. Other calendars' windows become tables
// with EnableMonthweaveAccessibility (the public switch), which tells them at their paints.
#pragma once

class QWidget;

// The widget library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

// Makes the control windows of the widget's calendars accessible tables (of every calendar once
// EnableMonthweaveAccessibility was called); idempotent.
void InstallMonthweaveAccessibility();
// Raises the focus, selection and month events for what changed in the calendar shown by the
// control window Window since the last call. Nothing when no assistive technology listens.
void UpdateMonthweaveAccessibility(QWidget* Window);

}  // namespace mw

#pragma GCC visibility pop
