// Showing another month without changing Date: the month built, what stays, the trailing days
// measured against the month shown, and the months refused.
#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

}  // namespace

// August 2003 painted once, every cell holding data, OnSelectDay and OnFreeDay counted.
class ShowMonthTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
    MW->SetOnFreeDay([this](TCustomMonthweave*, PDayCell Cell) {
      ++FreeCalls;
      Cell->Data = nullptr;
    });
    MW->SetOnSelectDay([this](TCustomMonthweave*, PDayCell) { ++SelectDays; });
    Window().PaintNow();
    Window().ResetCounts();
  }

  int Token = 0;
  int FreeCalls = 0;
  int SelectDays = 0;
};

TEST_F(ShowMonthTest, BuildsTheMonthKeepsDateAndMeasuresTrailingDaysAgainstIt) {
  MW->ShowMonth(2004, 2);    // February 2004: 1 February to 6 March, five rows
  EXPECT_EQ(FreeCalls, 42);  // August's cells handed back
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_EQ(MW->CurrentMonth(), 8);
  EXPECT_EQ(MW->ShownMonth(), 2);
  EXPECT_EQ(MW->ShownYear(), 2004);
  EXPECT_EQ(MW->StartDate(), Day(2004, 2, 1));
  EXPECT_EQ(MW->RowCount(), 5);
  EXPECT_TRUE(MW->LayoutValid());  // laid out again for five rows
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(SelectDays, 0);
  EXPECT_GE(Window().InvalidateCount(), 1);
  EXPECT_FALSE(MW->IsTrailingDay(MW->FindCell(Day(2004, 2, 1))));
  EXPECT_FALSE(MW->IsTrailingDay(MW->FindCell(Day(2004, 2, 29))));
  EXPECT_TRUE(MW->IsTrailingDay(MW->FindCell(Day(2004, 3, 1))));

  // The next SetDate measures against Date again, and builds Date's month for the same date.
  MW->SetDate(Aug6_2003);
  EXPECT_EQ(MW->ShownMonth(), 8);
  EXPECT_EQ(MW->FocusedCell(), MW->FindCell(Aug6_2003));
  EXPECT_EQ(SelectDays, 1);
}

TEST_F(ShowMonthTest, FocusesAndSelectsDateWhenTheNewGridHoldsIt) {
  MW->SetDate(Day(2003, 8, 31));
  MW->ShowMonth(2003, 9);  // 31 August - 4 October
  PDayCell Cell = MW->FindCell(Day(2003, 8, 31));
  ASSERT_NE(Cell, nullptr);
  EXPECT_EQ(Cell->Index, 0);
  EXPECT_EQ(MW->FocusedCell(), Cell);
  EXPECT_TRUE(MW->IsSelected(Cell));
  EXPECT_TRUE(MW->IsTrailingDay(Cell));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // Navigation keeps its meaning: a month on from Date.
  MW->NextMonth();
  EXPECT_EQ(MW->Date(), Day(2003, 9, 30));
  EXPECT_EQ(MW->ShownMonth(), 9);
  EXPECT_FALSE(MW->IsTrailingDay(MW->FindCell(Day(2003, 9, 30))));
}

// A day of a kept selection on a month ShowMonth showed is pressed as any day is: it becomes
// Date and takes the focus, so the focus never rests on a day that is not Date.
TEST_F(ShowMonthTest, PressingAKeptSelectedDayOfTheShownMonthMakesItDate) {
  MW->SetMultiSelect(true);
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moSelectionKeepsDates});
  MW->SelectDates(Day(2004, 2, 9), Day(2004, 2, 11));
  MW->ShowMonth(2004, 2);
  Window().PaintNow();  // the new month's cells are placed by a paint
  SelectDays = 0;
  const TRect R = MW->FindCell(Day(2004, 2, 10))->CellRect;
  Window().Press(mbLeft, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  EXPECT_EQ(MW->Date(), Day(2004, 2, 10));
  EXPECT_EQ(MW->FocusedCell(), MW->FindCell(Day(2004, 2, 10)));
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{Day(2004, 2, 10)});
  EXPECT_EQ(SelectDays, 1);
}

TEST_F(ShowMonthTest, AMonthOutsideTheLimitsGivesWayToTheNearerLimitsMonth) {
  MW->SetDateRange(Day(2003, 7, 20), Day(2003, 10, 5));
  const struct {
    int32_t Year, Month, Shown;
  } Cases[] = {{2003, 6, 7},   {1990, 1, 7},   {2003, 7, 7},
               {2003, 10, 10}, {2003, 11, 10}, {2050, 3, 10}};
  for (const auto& C : Cases) {
    MW->ShowMonth(C.Year, C.Month);
    EXPECT_EQ(MW->ShownMonth(), C.Shown) << C.Year << "-" << C.Month;
    EXPECT_EQ(MW->ShownYear(), 2003);
  }
}

TEST_F(ShowMonthTest, RefusesMonthsItCannotShowAndChangesNothing) {
  const struct {
    int32_t Year, Month;
  } Bad[] = {{2003, 0}, {2003, 13}, {0, 5}, {10000, 1}, {1, 1}, {9999, 12}, {-5, -5}};
  for (const auto& B : Bad) {
    EXPECT_THROW(MW->ShowMonth(B.Year, B.Month), EConvertError) << B.Year << "-" << B.Month;
    EXPECT_EQ(MW->ShownMonth(), 8);
    EXPECT_EQ(FreeCalls, 0);
  }
  MW->ShowMonth(1, 2);  // the first month whose weeks fit
  EXPECT_EQ(MW->ShownYear(), 1);
}
