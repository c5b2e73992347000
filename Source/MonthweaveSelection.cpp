// Selection: the selected cells and the focused cell, mouse presses on the grid, the
// multi-select switch and the per-day hint.
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

void TCustomMonthweave::SelectCell(PDayCell Cell) {
  if (FSelection.IndexOf(Cell) >= 0) return;
  if (!FMultiSelect) ClearSelection();
  FSelection.Add(Cell);
  Cell->States.Include(dcSelected);
  SelectionChanged();
}

void TCustomMonthweave::UnselectCell(PDayCell Cell) {
  Cell->States.Exclude(dcSelected);
  const bool Removed = FSelection.Remove(Cell) >= 0;
  if (Cell == FSelectedCell) FSelectedCell = FSelection.Count() > 0 ? FSelection.Last() : nullptr;
  if (Removed) SelectionChanged();
}

void TCustomMonthweave::UnselectAll() {
  for (int32_t I = FSelection.Count() - 1; I >= 0; --I) UnselectCell(FSelection.Items(I));
}

void TCustomMonthweave::ClearSelection() {
  FFocusedCell = nullptr;
  FSelectedCell = nullptr;
  bool Changed = false;
  const bool HadCells = FSelection.Count() > 0;
  while (FSelection.Count() > 0) {
    PDayCell Cell = FSelection.First();
    if (Cell->States.Contains(dcSelected)) {
      Cell->States.Exclude(dcSelected);
      Changed = true;
    }
    FSelection.Delete(0);
  }
  if (Changed) Invalidate();
  if (HadCells) SelectionChanged();
}

void TCustomMonthweave::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  PDayCell Last = FSelection.Count() > 0 ? FSelection.Last() : nullptr;
  ClearSelection();
  if (Last != nullptr) {
    SelectCell(Last);
    Invalidate();
  }
}

PDayCell TCustomMonthweave::Selected(int32_t Index) const {
  if (Index >= 0 && Index >= FSelection.Count()) return nullptr;
  return FSelection.Items(Index);  // a negative index raises the list's error
}

void TCustomMonthweave::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TMonthweaveWatch Watch(this);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Watch.Freed()) return;  // by OnMouseDown
  if (Button == mbRight && !FOptions.Contains(moRightClickSelect)) return;
  PDayCell Cell = CellAt(X, Y);
  if (Cell == nullptr) return;
  if (IsTrailingDay(Cell) && !FOptions.Contains(moTrailingDays)) return;
  ClickCell(Cell, Shift.Contains(ssCtrl));
}

void TCustomMonthweave::ClickCell(PDayCell Cell, bool Ctrl) {
  TMonthweaveWatch Watch(this);
  const bool Enabled = IsDayEnabled(Cell->Date);
  if (Watch.Interrupted() || !Enabled) return;  // a disabled day is never picked
  if (IsSelected(Cell)) {
    if (Ctrl) {
      UnselectCell(Cell);
      FFocusedCell = nullptr;
    } else {
      UnselectAll();
      SelectCell(Cell);
      FFocusedCell = Cell;
    }
    Invalidate();
    return;
  }

  {
    // Without Ctrl a press replaces the whole selection, also in multi-select mode.
    TScopedValue<bool> SingleSelect(FMultiSelect, Ctrl && FMultiSelect);
    SelectCell(Cell);
  }

  const int32_t Rows = FGrid.RowCount;
  SetDate(Cell->Date);
  if (Watch.Freed()) return;  // by OnSelectDay or OnFreeDay
  RelayoutIfRowsChanged(Rows);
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
