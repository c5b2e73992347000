// A selection that lasts and ranges of days: the dates kept with moSelectionKeepsDates, the
// selected dates and SelectDates, and with moRangeSelect the Shift ranges, the drag and the
// press on a week number.
#include <algorithm>
#include <iterator>

#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

std::vector<TDate> TCustomMonthweave::SelectedDates() const {
  std::vector<TDate> Dates;
  CollectSelectedDates(Dates);
  return Dates;
}

void TCustomMonthweave::CollectSelectedDates(std::vector<TDateTime>& Into) const {
  if (KeepsDates()) {
    Into.assign(FKeptDates.begin(), FKeptDates.end());
    return;
  }
  Into.clear();
  for (int32_t I = 0; I < FSelection.Count(); ++I) Into.push_back(FSelection.Items(I)->Date);
  std::sort(Into.begin(), Into.end());
}

void TCustomMonthweave::SelectDates(TDate First, TDate Last) {
  CheckDateTime(First);
  CheckDateTime(Last);
  TSelectionAction Action(this);
  SelectRange(First, FMultiSelect ? Last : First, false);
  Action.Done();
}

void TCustomMonthweave::KeepDate(TDateTime D) {
  if (!KeepsDates()) return;
  const auto At = std::lower_bound(FKeptDates.begin(), FKeptDates.end(), D);
  if (At == FKeptDates.end() || *At != D) FKeptDates.insert(At, D);
}

void TCustomMonthweave::ForgetDate(TDateTime D) {
  const auto At = std::lower_bound(FKeptDates.begin(), FKeptDates.end(), D);
  if (At != FKeptDates.end() && *At == D) FKeptDates.erase(At);
}

void TCustomMonthweave::SelectKeptDates() {
  if (!KeepsDates()) return;
  auto At = std::lower_bound(FKeptDates.begin(), FKeptDates.end(), FGrid.StartDate);
  for (; At != FKeptDates.end() && *At <= FGrid.EndDate; ++At) {
    PDayCell Cell = FindCell(*At);
    if (Cell == nullptr) continue;
    Cell->States.Include(dcSelected);
    FSelection.Add(Cell);
  }
}

bool TCustomMonthweave::DropSelection() {
  const bool Had = FSelection.Count() > 0 || !FKeptDates.empty();
  for (int32_t I = 0; I < FSelection.Count(); ++I) FSelection.Items(I)->States.Exclude(dcSelected);
  FSelection.Clear();
  FKeptDates.clear();
  return Had;
}

void TCustomMonthweave::SelectRange(TDateTime A, TDateTime B, bool Add) {
  TMonthweaveWatch Watch(this);
  const TDateTime Low = DateOf(std::min(A, B)), High = DateOf(std::max(A, B));
  // Without kept dates only the cells can hold a selection.
  const TDateTime From = KeepsDates() ? Low : std::max(Low, FGrid.StartDate);
  const TDateTime To = KeepsDates() ? High : std::min(High, FGrid.EndDate);
  std::vector<TDateTime> Days;
  for (TDateTime D = From; D <= To; D += 1) {
    const bool Enabled = IsDayEnabled(D);
    if (Watch.Interrupted()) return;  // the handler built another month, or freed the control
    if (Enabled) Days.push_back(D);
  }
  bool Changed = Add ? false : DropSelection();
  if (KeepsDates()) {
    std::vector<TDateTime> Union;
    Union.reserve(FKeptDates.size() + Days.size());
    std::set_union(FKeptDates.begin(), FKeptDates.end(), Days.begin(), Days.end(),
                   std::back_inserter(Union));
    FKeptDates.swap(Union);
  }
  for (TDateTime D : Days) {
    PDayCell Cell = FindCell(D);
    // A trailing day that is not drawn keeps its date, but its cell shows no selection.
    if (!CellShown(Cell) || IsSelected(Cell)) continue;
    Cell->States.Include(dcSelected);
    FSelection.Add(Cell);
    Changed = true;
  }
  if (FSelectedCell != nullptr && !IsSelected(FSelectedCell))
    FSelectedCell = FSelection.Count() > 0 ? FSelection.Last() : nullptr;
  if (!Changed) return;
  SelectionChanged();
  CellsChanged();
}

TDateTime TCustomMonthweave::RangeAnchor() const { return FAnchor ? *FAnchor : FDate; }

void TCustomMonthweave::ExtendRangeTo(TDateTime D, bool Add) {
  TMonthweaveWatch Watch(this);
  const bool Enabled = IsDayEnabled(D);
  if (Watch.Interrupted() || !Enabled) return;
  TSelectionAction Action(this);
  const TDateTime From = RangeAnchor();
  const int32_t Rows = FGrid.RowCount;
  SetDate(D);
  if (Watch.Freed()) return;  // by OnSelectDay or OnFreeDay
  FAnchor = From;
  SelectRange(From, D, Add);
  if (Watch.Freed()) return;
  RelayoutIfRowsChanged(Rows);
  Action.Done();
}

bool TCustomMonthweave::ExtendRangeByKey(uint16_t Key, bool Ctrl, TDateTime From) {
  std::optional<TDateTime> D;
  switch (Key) {
    case VK_LEFT: D = NextEnabledDay(From, RightToLeft() ? 1 : -1); break;
    case VK_RIGHT: D = NextEnabledDay(From, RightToLeft() ? -1 : 1); break;
    case VK_UP: D = NextEnabledDay(From, -7); break;
    case VK_DOWN: D = NextEnabledDay(From, 7); break;
    case VK_HOME: D = MonthEndDay(1); break;
    case VK_END: D = MonthEndDay(-1); break;
    case VK_PRIOR: D = MonthsAway(From, Ctrl ? -12 : -1); break;
    case VK_NEXT: D = MonthsAway(From, Ctrl ? 12 : 1); break;
    default: return false;
  }
  // Ctrl+Shift with an arrow adds the range; Ctrl+Page Up/Down moves by a year.
  const bool Add = Ctrl && Key != VK_PRIOR && Key != VK_NEXT;
  if (D && CanShowDate(*D)) ExtendRangeTo(*D, Add);
  return true;
}

bool TCustomMonthweave::PressWeekNumber(int32_t X, int32_t Y, bool Add) {
  if (!WeekBarVisible() || !PtInRect(FWeekBarRect, Point(X, Y))) return false;
  for (int32_t Row = 0; Row < FGrid.RowCount; ++Row) {
    const TRect& R = FCells[static_cast<size_t>(Row * 7)].CellRect;
    if (Y < R.Top || Y >= R.Bottom) continue;
    PDayCell First = nullptr, Last = nullptr;
    for (int32_t Column = 0; Column < 7; ++Column) {
      PDayCell Cell = &FCells[static_cast<size_t>(Row * 7 + Column)];
      if (!CellShown(Cell)) continue;
      if (First == nullptr) First = Cell;
      Last = Cell;
    }
    if (First == nullptr) return true;
    TSelectionAction Action(this);
    SelectRange(First->Date, Last->Date, Add);
    Action.Done();
    return true;
  }
  return false;
}

void TCustomMonthweave::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TMonthweaveWatch Watch(this);
  TCustomControl::MouseMove(Shift, X, Y);
  if (Watch.Freed() || !FDrag) return;  // by OnMouseMove
  if (!Shift.Contains(ssLeft) || !RangeSelect()) {
    FDrag.reset();  // the release was missed
    return;
  }
  PDayCell Cell = CellAt(X, Y);
  if (!CellShown(Cell) || Cell->Date == FDrag->To) return;
  FDrag->To = Cell->Date;
  TSelectionAction Action(this);
  SelectRange(FDrag->From, FDrag->To, false);
  Action.Done();
}

void TCustomMonthweave::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TMonthweaveWatch Watch(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Watch.Freed()) return;  // by OnMouseUp
  if (Button == mbLeft) FDrag.reset();
}

}  // namespace mw
