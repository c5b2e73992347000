// The month grid: building a month into the fixed cells, releasing and preparing cell data,
// classifying cells and looking them up.
#include <functional>
#include <utility>

#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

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

TMonthGrid TMonthGrid::Of(TDateTime D, TWeek FirstDayOfWeek) {
  TMonthGrid G;
  G.FirstDayOfWeek = FirstDayOfWeek;
  G.MonthStart = StartOfTheMonth(D);
  const TDateTime Last = DateOf(EndOfTheMonth(D));
  G.FirstWeekDay = DayOfTheWeek(G.MonthStart);
  G.LastWeekDay = DayOfTheWeek(Last);
  G.StartDate = G.MonthStart - G.ColumnOf(static_cast<TWeek>(G.FirstWeekDay));
  G.EndDate = Last + (6 - G.ColumnOf(static_cast<TWeek>(G.LastWeekDay)));
  G.CellCount = static_cast<int32_t>(G.EndDate - G.StartDate) + 1;
  G.RowCount = G.CellCount / 7;
  return G;
}

TWeek TMonthGrid::DayOfColumn(int32_t Column) const {
  return static_cast<TWeek>((FirstDayOfWeek - 1 + Column) % 7 + 1);
}

int32_t TMonthGrid::ColumnOf(TWeek Day) const { return (Day - FirstDayOfWeek + 7) % 7; }

int32_t TMonthGrid::WeekNumber(int32_t Row, TWeekNumberRule Rule) const {
  switch (Rule) {
    case wrCountFromJanuary: {
      // The 1st of the month plus whole weeks always lies in the row.
      const TDateTime Week = IncWeek(MonthStart, Row);
      return static_cast<int32_t>(Trunc(WeekSpan(StartOfTheYear(MonthStart), Week))) + 1;
    }
    case wrIso8601: return WeekOfTheYear(RowStart(Row) + ColumnOf(1));
    case wrWeekOfJanuaryFirst:
    case wrLocale: {
      // The row that holds 1 January is week 1 of that year; the row's last day names the year.
      const TDateTime JanuaryFirst = StartOfTheYear(RowStart(Row) + 6);
      const TDateTime FirstWeek = JanuaryFirst - ColumnOf(DayOfTheWeek(JanuaryFirst));
      return static_cast<int32_t>(RowStart(Row) - FirstWeek) / 7 + 1;
    }
  }
  return 0;
}

bool TMonthGrid::InRange() const { return IsValidDateTime(StartDate) && IsValidDateTime(EndDate); }

int32_t TMonthGrid::IndexOf(TDateTime D) const {
  const TDateTime Offset = D - StartDate;
  if (!(Offset >= 0 && Offset < CellCount)) return -1;
  // A cell's date is StartDate + its index; the subtraction may round a date that is almost a
  // whole day onto one, so the candidate is checked the way the cell's date was made.
  const int32_t I = static_cast<int32_t>(Offset);
  return StartDate + I == D ? I : -1;
}

bool TCustomMonthweave::BuildMonth(TDateTime D) {
  if (FPrivate->Ending) return false;  // the cells keep the month whose data is being handed back
  TMonthweaveWatch Watch(this);
  FreeDays();
  if (Watch.Interrupted()) return false;  // freed, or a handler built another month
  const uint32_t Built = ++FPrivate->BuildCount;
  const bool HadSelection = FSelection.Count() > 0;
  FSelection.Clear();  // keeps its capacity: changing the month allocates nothing
  FDrag.reset();

  const TMonthGrid Grid = TMonthGrid::Of(D, FFirstDayOfWeek);
  // A layout made for another number of rows no longer fits the grid.
  if (Grid.RowCount != FGrid.RowCount) FLayoutValid = false;
  FGrid = Grid;
  FDisabledAtPaint.fill(false);
  for (int32_t I = 0; I < FGrid.CellCount; ++I) {
    TDayCell& Cell = FCells[static_cast<size_t>(I)];
    Cell.Index = I;
    Cell.Date = FGrid.StartDate + I;
    Cell.States = {};
    Cell.CellRect = EmptyRect;
    Cell.DayRect = EmptyRect;
    Cell.StaticRect = EmptyRect;
    Cell.InfoRect = EmptyRect;
    if (I != FPrivate->DayInHand)
      Cell.Data = nullptr;  // the handler in hand may not have read it yet
  }
  SelectKeptDates();
  if (HadSelection || FSelection.Count() > 0) SelectionChanged();
  return !Watch.Freed() && FPrivate->BuildCount == Built;
}

// Each cell is offered once, also when a handler re-enters: a release started inside one
// (another month set from OnFreeDay) goes on after the cell being handed back, and the running
// one then stops; a paint asked for meanwhile follows the release.
void TCustomMonthweave::FreeDays() {
  if (FPrivate->Ending) return;  // the end of life hands the cells back itself
  TMonthweaveWatch Watch(this);
  const bool Outermost = FPrivate->ReleaseNext < 0;
  const int32_t First = Max(FPrivate->ReleaseNext, 0);
  for (int32_t I = First; I < FGrid.CellCount; I = Max(I + 1, FPrivate->ReleaseNext)) {
    PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (Cell->Data == nullptr) continue;
    FPrivate->ReleaseNext = I + 1;
    try {
      TGuardedValue<int32_t> InHand(this, FPrivate->DayInHand, I);
      DoFreeDay(Cell);
    } catch (...) {
      if (Watch.Freed()) throw;
      // The month is not rebuilt, so the cells already handed back would be offered again; a
      // handler that released their data but left the pointers must not see them twice. They
      // get fresh data at the next paint.
      for (int32_t J = First; J < I; ++J) {
        TDayCell& Released = FCells[static_cast<size_t>(J)];
        Released.Data = nullptr;
        Released.States.Exclude(dcInitialized);
      }
      if (Outermost) FPrivate->ReleaseNext = -1;
      throw;
    }
    if (Watch.Freed()) return;
    if (Watch.Interrupted()) {
      // A nested rebuild handed back the rest and gave this cell a day of the new month,
      // which starts without a record.
      Cell->Data = nullptr;
      break;
    }
    if (Cell->Data == nullptr) Cell->States.Exclude(dcInitialized);
  }
  if (!Outermost) return;
  FPrivate->ReleaseNext = -1;
  if (std::exchange(FPrivate->PaintAgain, false)) Invalidate();
}

void TCustomMonthweave::PrepareCells() {
  if (FPrivate->Ending) return;  // no new data once the cells have been handed back
  TMonthweaveWatch Watch(this);
  for (int32_t I = 0; I < FGrid.CellCount; ++I) {
    PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (!Cell->States.Contains(dcRectsValid)) CalcCellRects(Cell, false);
    InitializeDay(Cell);
    if (Watch.Interrupted()) return;  // freed, or another month: its cells wait for its paint
  }
}

void TCustomMonthweave::InitializeDay(PDayCell Cell) {
  const TDayCell* First = FCells.data();
  if (FPrivate->Ending || std::less<const TDayCell*>()(Cell, First) ||
      !std::less<const TDayCell*>()(Cell, First + FGrid.CellCount))
    return;  // nil, or not a cell in use
  // The cell OnFreeDay is handing back keeps its record until the handler is done.
  if (Cell->States.Contains(dcInitialized) || Cell - First == FPrivate->DayInHand) return;
  TObjectGuard<TCustomMonthweave> Self(this);
  DoInitializeDay(Cell);
  if (Self && Cell->Data != nullptr) Cell->States.Include(dcInitialized);
}

bool TCustomMonthweave::IsSelected(PDayCell Cell) const {
  return Cell->States.Contains(dcSelected);
}

// A paint reads today once, so every cell of one picture agrees on it, also across midnight.
bool TCustomMonthweave::IsToday(PDayCell Cell) const {
  return Cell->Date == (FPrivate->PaintToday != 0 ? FPrivate->PaintToday : DateOf(Today()));
}

// A paint asks this of every cell up to three times: Date's month is kept as its span of days,
// so each question is one comparison (days are consecutive, so the span is the month).
bool TCustomMonthweave::IsTrailingDay(PDayCell Cell) const {
  const TDateTime Day = DateOf(Cell->Date);
  const TDateTime Month = FMonthShown ? FGrid.MonthStart : FDate;
  if (!FPrivate->DateMonth.Valid || FPrivate->DateMonth.Date != Month)
    FPrivate->DateMonth = {true, Month, StartOfTheMonth(Month), DateOf(EndOfTheMonth(Month))};
  return Day < FPrivate->DateMonth.First || Day > FPrivate->DateMonth.Last;
}

uint16_t TCustomMonthweave::CurrentMonth() const { return MonthOf(FDate); }

uint16_t TCustomMonthweave::CurrentYear() const { return YearOf(FDate); }

uint16_t TCustomMonthweave::ShownMonth() const { return MonthOf(FGrid.MonthStart); }

uint16_t TCustomMonthweave::ShownYear() const { return YearOf(FGrid.MonthStart); }

// Every cell in use gets its rectangles in the same pass, so the cells lie on one lattice that
// starts at cell 0; the point's cell is computed, then checked against its own rectangle.
PDayCell TCustomMonthweave::CellAt(int32_t X, int32_t Y) const {
  if (FGrid.CellCount <= 0) return nullptr;
  // The lattice's top left cell: cell 0, or cell 6 when mirrored.
  const bool Mirror = RightToLeft();
  const TRect& Origin = FCells[Mirror ? 6 : 0].CellRect;
  const int64_t W = int64_t{Origin.Right} - Origin.Left, H = int64_t{Origin.Bottom} - Origin.Top;
  if (W <= 0 || H <= 0) return nullptr;
  const int64_t DX = int64_t{X} - Origin.Left, DY = int64_t{Y} - Origin.Top;
  if (DX < 0 || DY < 0) return nullptr;
  const int64_t Row = DY / H;
  int64_t Column = DX / W;
  if (Column >= 7 || Row >= FGrid.RowCount) return nullptr;
  if (Mirror) Column = 6 - Column;
  const TDayCell& Cell = FCells[static_cast<size_t>(Row * 7 + Column)];
  return PtInRect(Cell.CellRect, Point(X, Y)) ? const_cast<PDayCell>(&Cell) : nullptr;
}

PDayCell TCustomMonthweave::FindCell(TDateTime D) const {
  const int32_t I = FGrid.IndexOf(D);
  return I < 0 ? nullptr : const_cast<PDayCell>(&FCells[static_cast<size_t>(I)]);
}

}  // namespace mw
