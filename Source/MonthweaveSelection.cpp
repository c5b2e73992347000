// Selection: the selected cells and the focused cell, mouse presses on the grid, the
// multi-select switch and the per-day hint.
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

void TCustomMonthweave::SelectCell(PDayCell Cell) {
  if (FSelection.IndexOf(Cell) >= 0) return;
  TSelectionAction Action(this);
  if (!FMultiSelect) ClearSelection();
  FSelection.Add(Cell);
  Cell->States.Include(dcSelected);
  KeepDate(Cell->Date);
  SelectionChanged();
  Action.Done();
}

void TCustomMonthweave::UnselectCell(PDayCell Cell) {
  TSelectionAction Action(this);
  Cell->States.Exclude(dcSelected);
  const bool Removed = FSelection.Remove(Cell) >= 0;
  ForgetDate(Cell->Date);
  if (Cell == FSelectedCell) FSelectedCell = FSelection.Count() > 0 ? FSelection.Last() : nullptr;
  if (Removed) SelectionChanged();
  Action.Done();
}

void TCustomMonthweave::UnselectAll() {
  TSelectionAction Action(this);
  for (int32_t I = FSelection.Count() - 1; I >= 0; --I) UnselectCell(FSelection.Items(I));
  if (!FKeptDates.empty()) {
    FKeptDates.clear();
    SelectionChanged();
  }
  Action.Done();
}

void TCustomMonthweave::ClearSelection() {
  TSelectionAction Action(this);
  FFocusedCell = nullptr;
  FSelectedCell = nullptr;
  bool Changed = false;
  const bool HadCells = FSelection.Count() > 0 || !FKeptDates.empty();
  FKeptDates.clear();
  while (FSelection.Count() > 0) {
    PDayCell Cell = FSelection.First();
    if (Cell->States.Contains(dcSelected)) {
      Cell->States.Exclude(dcSelected);
      Changed = true;
    }
    FSelection.Delete(0);
  }
  if (Changed) CellsChanged();
  if (HadCells) SelectionChanged();
  Action.Done();
}

void TCustomMonthweave::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  TSelectionAction Action(this);
  FMultiSelect = Value;
  PDayCell Last = FSelection.Count() > 0 ? FSelection.Last() : nullptr;
  ClearSelection();
  if (Last != nullptr) {
    SelectCell(Last);
    CellsChanged();
  }
  Action.Done();
}

PDayCell TCustomMonthweave::Selected(int32_t Index) const {
  if (Index >= 0 && Index >= FSelection.Count()) return nullptr;
  return FSelection.Items(Index);  // a negative index raises the list's error
}

void TCustomMonthweave::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TMonthweaveWatch Watch(this);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Freed()) return;  // by OnMouseDown
  FDrag.reset();
  if (Button == mbRight && !FOptions.Contains(moRightClickSelect)) return;
  const bool Ctrl = Shift.Contains(ssCtrl);
  PDayCell Cell = CellAt(X, Y);
  if (Cell == nullptr) {
    if (RangeSelect() && Button == mbLeft) PressWeekNumber(X, Y, Ctrl);
    return;
  }
  if (IsTrailingDay(Cell) && !FOptions.Contains(moTrailingDays)) return;
  const TDateTime Day = Cell->Date;
  if (RangeSelect() && Shift.Contains(ssShift)) {
    ExtendRangeTo(Day, Ctrl);
    return;
  }
  ClickCell(Cell, Ctrl);
  if (Watch.Freed()) return;
  // A drag starts from a day the press selected.
  PDayCell Pressed = FindCell(Day);
  if (RangeSelect() && Button == mbLeft && !Ctrl && Pressed != nullptr && IsSelected(Pressed))
    FDrag = TDrag{Day, Day};
  // The second press of a double-click, on the day still in its cell.
  if (Button == mbLeft && Shift.Contains(ssDouble) && Pressed == Cell) ActivateCell(Cell);
}

bool TCustomMonthweave::ActivateCell(PDayCell Cell) {
  if (!CellShown(Cell)) return false;
  TMonthweaveWatch Watch(this);
  const bool Enabled = IsDayEnabled(Cell->Date);
  if (Watch.Interrupted() || !Enabled) return false;
  return DoActivateDay(Cell);
}

void TCustomMonthweave::ClickCell(PDayCell Cell, bool Ctrl) {
  TMonthweaveWatch Watch(this);
  const bool Enabled = IsDayEnabled(Cell->Date);
  if (Watch.Interrupted() || !Enabled) return;  // a disabled day is never picked
  TSelectionAction Action(this);
  const TDateTime Day = Cell->Date;
  // A selected day is taken as it is, unless Date is off the grid (ShowMonth showed another
  // month and a kept selection is on it): the press then makes the day Date, as for any day.
  if (IsSelected(Cell) && (Ctrl || FindCell(Date()) != nullptr)) {
    if (Ctrl) {
      UnselectCell(Cell);
      FFocusedCell = nullptr;
    } else {
      UnselectAll();
      SelectCell(Cell);
      FFocusedCell = Cell;
    }
    FAnchor = Day;
    CellsChanged();
    Action.Done();
    return;
  }

  {
    // Without Ctrl a press replaces the whole selection, also in multi-select mode.
    if (IsSelected(Cell)) UnselectAll();  // the kept day above: selected again alone
    TScopedValue<bool> SingleSelect(FMultiSelect, Ctrl && FMultiSelect);
    SelectCell(Cell);
  }

  const int32_t Rows = FGrid.RowCount;
  SetDate(Day);
  if (Watch.Freed()) return;  // by OnSelectDay or OnFreeDay
  FAnchor = Day;
  RelayoutIfRowsChanged(Rows);
  Action.Done();
}

void TCustomMonthweave::CMHintShow(THintInfo& HintInfo) {
  TCustomControl::CMHintShow(HintInfo);
  if (!FOptions.Contains(moHint)) return;
  PDayCell Cell = CellAt(HintInfo.CursorPos.X, HintInfo.CursorPos.Y);
  if (Cell == nullptr) return;
  String Text;
  DoGetHintText(Cell, Text);
  HintInfo.HintStr = Text;
}

}  // namespace mw
