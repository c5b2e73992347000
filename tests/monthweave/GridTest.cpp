// The month grid: the cells of a month, the cells a shorter month leaves alone, the lookups,
// and the life of each cell's application data (OnInitializeDay, OnFreeDay).
#include <array>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Reads Index when called, not when the event fired. The list holds pointers to the control's own
// cells, so a reset or rebuild in between can change what comes back.
std::vector<int32_t> Indices(const std::vector<PDayCell>& Cells) {
  std::vector<int32_t> Result;
  for (PDayCell Cell : Cells) Result.push_back(Cell->Index);
  return Result;
}

// To is exclusive and Step must be positive. Range(0, 42, 3) gives 0, 3 .. 39, fourteen values,
// and Range(0, 28, 3) ends at 27.
std::vector<int32_t> Range(int32_t From, int32_t To, int32_t Step = 1) {
  std::vector<int32_t> Result;
  for (int32_t I = From; I < To; I += Step) Result.push_back(I);
  return Result;
}

// Every field of a cell, so that "untouched" means exactly that.
void ExpectSameCell(const TDayCell& Actual, const TDayCell& Expected) {
  // EXPECT rather than ASSERT, so that one run reports each field that differs.
  EXPECT_EQ(Actual.Index, Expected.Index);
  EXPECT_EQ(Actual.Date, Expected.Date);
  EXPECT_EQ(Actual.CellRect, Expected.CellRect);
  EXPECT_EQ(Actual.DayRect, Expected.DayRect);
  EXPECT_EQ(Actual.StaticRect, Expected.StaticRect);
  EXPECT_EQ(Actual.InfoRect, Expected.InfoRect);
  EXPECT_EQ(Actual.States.Bits(), Expected.States.Bits());
  EXPECT_EQ(Actual.Data, Expected.Data);
}

// Hands each cell a token of its own as data and logs the cells the two data events see.
// Cells from KeepFrom on keep their token when freed, as a careless application would.
struct TDataLog {
  // Only the addresses matter: a cell's data is the address of the element with its own index, and
  // the ints are never read. The array lives in the log, so the cells' tokens are good only as
  // long as the log is.
  std::array<int, TCustomMonthweave::MaxCells> Tokens{};
  std::vector<PDayCell> Initialized;
  std::vector<PDayCell> Freed;
  // No index reaches the default, so unless a test lowers it the free handler clears each cell it
  // is given.
  int32_t KeepFrom = TCustomMonthweave::MaxCells;

  // Both handlers capture this, so the log must stay where it is and outlive each paint, rebuild
  // or destruction that can still raise the events.
  void Attach(TCustomMonthweave& MW) {
    MW.SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) {
      Initialized.push_back(Cell);
      Cell->Data = &Tokens[static_cast<size_t>(Cell->Index)];
    });
    MW.SetOnFreeDay([this](TCustomMonthweave*, PDayCell Cell) {
      Freed.push_back(Cell);
      if (Cell->Index < KeepFrom) Cell->Data = nullptr;
    });
  }
  void Clear() {
    Initialized.clear();
    Freed.clear();
  }
};

}  // namespace

using GridTest = MonthweaveTest;

// ---- The grid of a month -----------------------------------------------------------------------

struct MonthGridCase {
  const char* Name;
  TDateTime Date;  // a day of the month; the grid is built by setting it
  // Date - Start: 6 August less 27 July is 10.
  int32_t DateCell;
  // Both ends are inclusive, so End is Start + CellCount - 1.
  TDateTime Start, End;
  // Weekdays of the month's own first and last day, not the grid's, from Monday 1 to Sunday 7.
  // August 2003 runs from a Friday to a Sunday, hence 5 and 7.
  int32_t FirstWeekDay, LastWeekDay;
  int32_t CellCount;
  // Equals FirstWeekDay % 7 because the grid starts on Sunday: a month that starts on a Friday (5)
  // has five days before it, one that starts on a Sunday (7) has none.
  int32_t LeadingDays;    // cells 0 .. LeadingDays - 1 are of the previous month
  // LeadingDays plus the length of the month: 5 + 31 = 36 for August 2003. It equals CellCount
  // when the month ends on a Saturday.
  int32_t NextMonthFrom;  // cells from here to the end are of the next month
};

// GoogleTest picks this overload up by its name and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const MonthGridCase& C, std::ostream* OS) { *OS << C.Name; }

class MonthGridTest : public MonthweaveTest, public ::testing::WithParamInterface<MonthGridCase> {};

TEST_P(MonthGridTest, HoldsConsecutiveDaysFromSundayToSaturday) {
  const MonthGridCase& C = GetParam();
  MW->SetDate(C.Date);

  EXPECT_EQ(MW->FirstWeekDay(), C.FirstWeekDay);
  EXPECT_EQ(MW->LastWeekDay(), C.LastWeekDay);
  EXPECT_EQ(MW->StartDate(), C.Start);
  EXPECT_EQ(MW->EndDate(), C.End);
  EXPECT_EQ(MW->CellCount(), C.CellCount);
  EXPECT_EQ(MW->RowCount(), C.CellCount / 7);
  EXPECT_EQ(MW->FindCell(C.Date), MW->Cells(C.DateCell));
  EXPECT_EQ(MW->FindCell(C.Start - 1), nullptr);
  EXPECT_EQ(MW->FindCell(C.End + 1), nullptr);

  for (int32_t I = 0; I < MW->CellCount(); ++I) {
    SCOPED_TRACE(I);
    PDayCell Cell = MW->Cells(I);
    EXPECT_EQ(Cell->Index, I);
    EXPECT_EQ(Cell->Date, C.Start + I);
    // DayOfTheWeek counts Monday 1 to Sunday 7, but the columns start with Sunday, so column 0
    // must give 7 and the others their own number: cell 8 is a Monday, 8 % 7 = 1.
    EXPECT_EQ(DayOfTheWeek(Cell->Date), I % 7 == 0 ? 7 : I % 7);
    EXPECT_EQ(MW->IsTrailingDay(Cell), I < C.LeadingDays || I >= C.NextMonthFrom);
    EXPECT_EQ(MW->FindCell(Cell->Date), Cell);
    EXPECT_EQ(MW->IsSelected(Cell), I == C.DateCell);
  }
}

// The months cover four, five and six rows. February 2009 fills its 28 cells exactly, with no
// trailing day at either end; January 2004 has trailing days only in front, since 4 + 31 = 35 uses
// up its last row.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthGridTest,
    ::testing::Values(MonthGridCase{"August2003", Aug6_2003, 10, Day(2003, 7, 27), Day(2003, 9, 6),
                                    5, 7, 42, 5, 36},
                      MonthGridCase{"September2003", Day(2003, 9, 17), 17, Day(2003, 8, 31),
                                    Day(2003, 10, 4), 1, 2, 35, 1, 31},
                      MonthGridCase{"February2009", Day(2009, 2, 14), 13, Day(2009, 2, 1),
                                    Day(2009, 2, 28), 7, 6, 28, 0, 28},
                      MonthGridCase{"March2003", Day(2003, 3, 10), 15, Day(2003, 2, 23),
                                    Day(2003, 4, 5), 6, 1, 42, 6, 37},
                      MonthGridCase{"February2003", Day(2003, 2, 10), 15, Day(2003, 1, 26),
                                    Day(2003, 3, 1), 6, 5, 35, 6, 34},
                      MonthGridCase{"December2003", Day(2003, 12, 25), 25, Day(2003, 11, 30),
                                    Day(2004, 1, 3), 1, 3, 35, 1, 32},
                      MonthGridCase{"January2004", Day(2004, 1, 1), 4, Day(2003, 12, 28),
                                    Day(2004, 1, 31), 4, 6, 35, 4, 35}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- A shorter month leaves the rest of the cells alone ----------------------------------------

TEST_F(GridTest, ShorterMonthLeavesCellsPastItsCountUntouchedAndUnvisited) {
  TDataLog Log;
  // Cells 35 to 41 are the ones a 35-cell month does not use. Keeping their tokens gives them data
  // that a stray write or a second free would show up on.
  Log.KeepFrom = 35;
  Log.Attach(*MW);
  Window().PaintNow();
  ASSERT_EQ(Indices(Log.Initialized), Range(0, 42));

  // August (42 cells) to February 2003 (35): none of August's last week is on the new grid.
  MW->SetDate(Day(2003, 2, 10));
  ASSERT_EQ(MW->CellCount(), 35);
  EXPECT_EQ(Indices(Log.Freed), Range(0, 42));  // the month being left gives all its data back
  std::vector<TDayCell> Left;
  // Copies, not pointers: the later comparison needs the values as they were at this moment.
  for (int32_t I = 35; I < 42; ++I) Left.push_back(*MW->Cells(I));
  ASSERT_NE(Left[0].Data, nullptr);  // kept by the careless handler
  // Cell 38 still has its rectangle from the August paint. Without such leftovers the hit tests
  // below would prove nothing.
  ASSERT_FALSE(IsRectEmpty(Left[3].CellRect));
  Log.Clear();

  Window().PaintNow();
  EXPECT_EQ(Indices(Log.Initialized), Range(0, 35));
  // These cells still hold the dates 31 August to 6 September and their old rectangles, so both
  // lookups have to stop at CellCount instead of searching the whole array.
  for (const TDayCell& Old : Left) {
    SCOPED_TRACE(Old.Index);
    EXPECT_EQ(MW->FindCell(Old.Date), nullptr);
    const TPoint Inside = Point(Old.CellRect.Left + 1, Old.CellRect.Top + 1);
    PDayCell Hit = MW->CellAt(Inside.X, Inside.Y);
    EXPECT_TRUE(Hit == nullptr || Hit->Index < 35);
  }
  for (int32_t Y = 0; Y < MW->ClientHeight(); Y += 3)
    for (int32_t X = 0; X < MW->ClientWidth(); X += 3)
      if (PDayCell Hit = MW->CellAt(X, Y)) {
        ASSERT_LT(Hit->Index, 35) << X << "," << Y;
      }

  MW->SetDate(Day(2003, 9, 17));  // another 35-cell month
  // The log was cleared before the February paint, so these are only the cells that paint filled.
  // The tokens kept in cells 35 to 41 are not offered again.
  EXPECT_EQ(Indices(Log.Freed), Range(0, 35));
  for (int32_t I = 35; I < 42; ++I) {
    SCOPED_TRACE(I);
    ExpectSameCell(*MW->Cells(I), Left[static_cast<size_t>(I - 35)]);
  }
  // Gives cells 0 to 34 data again, so that the next rebuild has something to free, then empties
  // the log to show that rebuild's calls alone.
  Window().PaintNow();
  Log.Clear();

  // A 42-cell month reaches them again: their stale data is dropped without a second OnFreeDay.
  MW->SetDate(Day(2003, 3, 10));
  EXPECT_EQ(Indices(Log.Freed), Range(0, 35));
  for (int32_t I = 35; I < 42; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(MW->Cells(I)->Index, I);
    // Cell 35 becomes 30 March: 23 February plus 35 days.
    EXPECT_EQ(MW->Cells(I)->Date, Day(2003, 2, 23) + I);
    // The handler left these tokens in place, so it is the control that drops them. With cells 0
    // to 34 freed as well, no cell still points into the log when the test ends.
    EXPECT_EQ(MW->Cells(I)->Data, nullptr);
    EXPECT_TRUE(MW->Cells(I)->States.Empty());
    EXPECT_EQ(MW->Cells(I)->CellRect, EmptyRect);
  }
}

TEST_F(GridTest, ResetCellsForgetsEverythingButTheDates) {
  Window().PaintNow();
  MW->ResetCells();
  EXPECT_EQ(MW->CellCount(), 42);
  for (int32_t I = 0; I < 42; ++I) {
    SCOPED_TRACE(I);
    const TDayCell& Cell = *MW->Cells(I);
    // A reset cell no longer knows its position, while CellCount and the dates stand.
    EXPECT_EQ(Cell.Index, -1);
    EXPECT_EQ(Cell.Date, Day(2003, 7, 27) + I);
    EXPECT_EQ(Cell.CellRect, EmptyRect);
    EXPECT_EQ(Cell.DayRect, EmptyRect);
    EXPECT_EQ(Cell.StaticRect, EmptyRect);
    EXPECT_EQ(Cell.InfoRect, EmptyRect);
    EXPECT_TRUE(Cell.States.Empty());
    EXPECT_EQ(Cell.Data, nullptr);
  }
}

// ---- Lookups -----------------------------------------------------------------------------------

TEST_F(GridTest, FindCellMatchesWholeDaysOnly) {
  EXPECT_EQ(MW->FindCell(Aug6_2003), MW->Cells(10));
  EXPECT_EQ(MW->FindCell(Aug6_2003 + 0.5), nullptr);
  // The match is exact, with no rounding: 1e-9 of a day is about 86 microseconds before midnight,
  // and that already belongs to no cell.
  EXPECT_EQ(MW->FindCell(Aug6_2003 - 1e-9), nullptr);
  EXPECT_EQ(MW->FindCell(Day(2003, 7, 26)), nullptr);
  EXPECT_EQ(MW->FindCell(Day(2003, 9, 7)), nullptr);
}

TEST_F(GridTest, CellAtFindsNothingUntilThePaintGivesTheCellsTheirRectangles) {
  Window().PaintNow();
  // A copy, because the rebuild further down empties the cell's own rectangle.
  const TRect R = MW->Cells(10)->CellRect;
  ASSERT_FALSE(IsRectEmpty(R));
  EXPECT_EQ(MW->CellAt(R.Left, R.Top), MW->Cells(10));
  EXPECT_EQ(MW->CellAt(R.Right - 1, R.Bottom - 1), MW->Cells(10));
  EXPECT_EQ(MW->CellAt(R.Right, R.Top), MW->Cells(11));    // right edge exclusive
  EXPECT_EQ(MW->CellAt(R.Left, R.Bottom), MW->Cells(17));  // bottom edge exclusive
  EXPECT_EQ(MW->CellAt(R.Left - 1, R.Top), MW->Cells(9));
  EXPECT_EQ(MW->CellAt(MW->DaysRect().Left + 1, MW->DaysRect().Top - 1), nullptr);  // header
  EXPECT_EQ(MW->CellAt(-1, R.Top), nullptr);

  MW->SetDate(Day(2003, 9, 17));  // a rebuild empties every rectangle in use
  for (int32_t Y = 0; Y < MW->ClientHeight(); Y += 2)
    for (int32_t X = 0; X < MW->ClientWidth(); X += 2)
      ASSERT_EQ(MW->CellAt(X, Y), nullptr) << X << "," << Y;

  Window().PaintNow();
  const TRect S = MW->Cells(17)->CellRect;
  EXPECT_EQ(MW->CellAt(S.Left + 1, S.Top + 1), MW->Cells(17));
}

TEST_F(GridTest, IsTodayHoldsOnlyForTodaysCell) {
  // The fixture shows August 2003, so today is not on the grid yet.
  for (int32_t I = 0; I < MW->CellCount(); ++I) EXPECT_FALSE(MW->IsToday(MW->Cells(I))) << I;
  MW->GoToday();
  int Todays = 0;
  for (int32_t I = 0; I < MW->CellCount(); ++I)
    if (MW->IsToday(MW->Cells(I))) {
      ++Todays;
      // DateOf cuts off any time of day, since FindCell matches whole days only.
      EXPECT_EQ(MW->Cells(I), MW->FindCell(DateOf(Today())));
    }
  EXPECT_EQ(Todays, 1);
}

// ---- Cell data ---------------------------------------------------------------------------------

TEST_F(GridTest, DataIsAskedForUntilGivenAndFreedOnceOnEachRebuildAndAtDestruction) {
  // These locals are captured by reference and must outlive the control, which is why the test
  // destroys it itself at the end.
  std::array<int, TCustomMonthweave::MaxCells> Tokens{};
  std::vector<PDayCell> Initialized, Freed;
  TCustomMonthweave* const Control = MW.get();
  MW->SetOnInitializeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    EXPECT_EQ(Sender, Control);
    Initialized.push_back(Cell);
    // Two cells in three stay without data, which separates "was asked" from "has data" in the
    // checks below.
    if (Cell->Index % 3 == 0) Cell->Data = &Tokens[static_cast<size_t>(Cell->Index)];
  });
  MW->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    EXPECT_EQ(Sender, Control);
    EXPECT_EQ(Cell->Data, &Tokens[static_cast<size_t>(Cell->Index)]);
    // The control is still whole while the application releases its data.
    ASSERT_NE(Sender->Colors(), nullptr);
    // The ASSERT above leaves only this handler, not the test, when it fails; it keeps this line
    // from following a null pointer.
    EXPECT_EQ(Sender->Colors()->Day()->BackgroundColor(), clWindow);
    EXPECT_NE(Sender->Header(), nullptr);
    EXPECT_NE(Sender->WeekBar(), nullptr);
    EXPECT_NE(Sender->BackgroundImage(), nullptr);
    Freed.push_back(Cell);
    Cell->Data = nullptr;
  });

  Window().PaintNow();
  EXPECT_EQ(Indices(Initialized), Range(0, 42));
  // The flag follows the data, not the question: all 42 cells were asked, but only 0, 3 .. 39
  // carry dcInitialized.
  for (int32_t I = 0; I < 42; ++I)
    EXPECT_EQ(MW->Cells(I)->States.Contains(dcInitialized), I % 3 == 0) << I;
  Initialized.clear();
  Window().PaintNow();  // only the cells still without data are asked again
  std::vector<int32_t> WithoutData;
  for (int32_t I = 0; I < 42; ++I)
    if (I % 3 != 0) WithoutData.push_back(I);
  EXPECT_EQ(Indices(Initialized), WithoutData);
  EXPECT_TRUE(Freed.empty());

  MW->SetDate(Day(2003, 9, 17));
  EXPECT_EQ(Indices(Freed), Range(0, 42, 3));
  for (int32_t I = 0; I < MW->CellCount(); ++I) {
    EXPECT_EQ(MW->Cells(I)->Data, nullptr) << I;
    EXPECT_FALSE(MW->Cells(I)->States.Contains(dcInitialized)) << I;
  }
  Freed.clear();
  MW->SetDate(Day(2003, 9, 18));  // the same month: nothing is given back
  EXPECT_TRUE(Freed.empty());

  Window().PaintNow();
  MW->SetDate(Day(2009, 2, 14));
  // September's 35 cells gave data to 0, 3 .. 33, and each comes back once.
  EXPECT_EQ(Indices(Freed), Range(0, 35, 3));
  Freed.clear();

  Window().PaintNow();
  std::vector<int32_t> FreedIndices;
  // Replaces the handler for the destruction. It reaches the control through Sender because it
  // runs inside MW.reset(), and it expects colours, header, week bar and selection to be still in
  // place.
  MW->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    ASSERT_NE(Sender->Colors(), nullptr);
    EXPECT_EQ(Sender->Colors()->Selectday()->BackgroundColor(), clSkyBlue);
    EXPECT_EQ(Sender->Header()->Color()->BackgroundColor(), clGray);
    EXPECT_EQ(Sender->WeekBar()->Color()->BackgroundColor(), clBtnFace);
    EXPECT_EQ(Sender->SelectedCount(), 1);
    // Stores the number, not the pointer: the cells are gone with the control by the time the list
    // is compared.
    FreedIndices.push_back(Cell->Index);
    Cell->Data = nullptr;
  });
  MW.reset();
  EXPECT_EQ(FreedIndices, Range(0, 28, 3));
}

struct FreeDaysCase {
  const char* Name;
  bool HandlerClearsData;
};

void PrintTo(const FreeDaysCase& C, std::ostream* OS) { *OS << C.Name; }

class FreeDaysTest : public MonthweaveTest, public ::testing::WithParamInterface<FreeDaysCase> {};

// FreeDays calls the handler once for each cell with data and then goes by what it finds: a
// cleared pointer takes dcInitialized with it, a pointer left behind keeps both the data and the
// flag.
TEST_P(FreeDaysTest, KeepsDcInitializedWhileTheHandlerLeavesData) {
  int Token = 0;
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
  int FreeCalls = 0;
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    ++FreeCalls;
    if (GetParam().HandlerClearsData) Cell->Data = nullptr;
  });
  Window().PaintNow();

  MW->FreeDays();
  EXPECT_EQ(FreeCalls, 42);
  for (int32_t I = 0; I < 42; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(MW->Cells(I)->States.Contains(dcInitialized), !GetParam().HandlerClearsData);
    EXPECT_EQ(MW->Cells(I)->Data == nullptr, GetParam().HandlerClearsData);
  }
  MW.reset();  // while the handler's counter still lives
}

INSTANTIATE_TEST_SUITE_P(Handlers, FreeDaysTest,
                         ::testing::Values(FreeDaysCase{"ClearsData", true},
                                           FreeDaysCase{"LeavesData", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Destructors are noexcept by default, so an exception that got out of one would end the program.
// The control has to catch what the handler throws for each cell separately, report it and go on
// to the next.
TEST_F(GridTest, FailingOnFreeDayInTheDestructorIsReportedAndTheOtherCellsStillFreed) {
  TReportedErrors Errors;
  int Token = 0;
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
  std::vector<int32_t> Offered;
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    // Recorded before the throw, so that the failing cells count as offered too.
    Offered.push_back(Cell->Index);
    // Two failures far apart: cell 30 shows that the first one, at cell 5, did not end the loop.
    if (Cell->Index == 5 || Cell->Index == 30)
      throw Exception("cannot free " + IntToStr(Cell->Index));
    Cell->Data = nullptr;
  });
  Window().PaintNow();

  EXPECT_NO_THROW(MW.reset());
  EXPECT_EQ(Offered, Range(0, 42));
  EXPECT_EQ(Errors.Messages, (std::vector<String>{"cannot free 5", "cannot free 30"}));
}
