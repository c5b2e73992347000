// The month grid: building a month into the fixed cells, releasing and preparing cell data,
// classifying cells and looking them up.
#include <monthweave/Monthweave.h>

namespace mw {

void TCustomMonthweave::ResetCells() {
  for (TDayCell& Cell : FCells) {
    Cell.Index = -1;
    Cell.CellRect = EmptyRect;
    Cell.DayRect = EmptyRect;
    Cell.StaticRect = EmptyRect;
    Cell.InfoRect = EmptyRect;
    Cell.States = {};
    Cell.Data = nullptr;
  }
}

void TCustomMonthweave::BuildMonth(TDateTime D) {
  FreeDays();
  const bool HadSelection = FSelection.Count() > 0;
  FSelection.Clear();  // keeps its capacity: changing the month allocates nothing

  const TDateTime First = StartOfTheMonth(D);
  const TDateTime Last = EndOfTheMonth(D);
  FFirstWeekDay = DayOfTheWeek(First);
  FLastWeekDay = DayOfTheWeek(Last);
  FStartDate = First - (FFirstWeekDay % 7);
  FEndDate = DateOf(Last) + (FLastWeekDay == 7 ? 6 : 6 - FLastWeekDay);
  FCellCount = DaysBetween(FStartDate, FEndDate) + 1;
  FRowCount = FCellCount / 7;

  for (int32_t I = 0; I < FCellCount; ++I) {
    TDayCell& Cell = FCells[static_cast<size_t>(I)];
    Cell.Index = I;
    Cell.Date = FStartDate + I;
    Cell.States = {};
    Cell.CellRect = EmptyRect;
    Cell.DayRect = EmptyRect;
    Cell.StaticRect = EmptyRect;
    Cell.InfoRect = EmptyRect;
    Cell.Data = nullptr;
  }
  if (HadSelection) SelectionChanged();
}

void TCustomMonthweave::FreeDays() {
  for (int32_t I = 0; I < FCellCount; ++I) {
    PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (Cell->Data == nullptr) continue;
    try {
      DoFreeDay(Cell);
    } catch (...) {
      // The month is not rebuilt, so the cells already handed back would be offered again; a
      // handler that released their data but left the pointers must not see them twice. They
      // get fresh data at the next paint.
      for (int32_t J = 0; J < I; ++J) {
        TDayCell& Released = FCells[static_cast<size_t>(J)];
        Released.Data = nullptr;
        Released.States.Exclude(dcInitialized);
      }
      throw;
    }
    if (Cell->Data == nullptr) Cell->States.Exclude(dcInitialized);
  }
}

void TCustomMonthweave::PrepareCells() {
  for (int32_t I = 0; I < FCellCount; ++I) {
    PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (!Cell->States.Contains(dcRectsValid)) CalcCellRects(Cell, false);
    if (!Cell->States.Contains(dcInitialized)) {
      DoInitializeDay(Cell);
      if (Cell->Data != nullptr) Cell->States.Include(dcInitialized);
    }
  }
}

bool TCustomMonthweave::IsSelected(PDayCell Cell) const {
  return Cell->States.Contains(dcSelected);
}

bool TCustomMonthweave::IsToday(PDayCell Cell) const { return Cell->Date == DateOf(Today()); }

bool TCustomMonthweave::IsTrailingDay(PDayCell Cell) const {
  return YearOf(Cell->Date) != CurrentYear() || MonthOf(Cell->Date) != CurrentMonth();
}

uint16_t TCustomMonthweave::CurrentMonth() const { return MonthOf(FDate); }

uint16_t TCustomMonthweave::CurrentYear() const { return YearOf(FDate); }

PDayCell TCustomMonthweave::CellAt(int32_t X, int32_t Y) const {
  for (int32_t I = 0; I < FCellCount; ++I) {
    const TDayCell& Cell = FCells[static_cast<size_t>(I)];
    if (PtInRect(Cell.CellRect, Point(X, Y))) return const_cast<PDayCell>(&Cell);
  }
  return nullptr;
}

PDayCell TCustomMonthweave::FindCell(TDateTime D) const {
  for (int32_t I = 0; I < FCellCount; ++I) {
    const TDayCell& Cell = FCells[static_cast<size_t>(I)];
    if (Cell.Date == D) return const_cast<PDayCell>(&Cell);
  }
  return nullptr;
}

}  // namespace mw
