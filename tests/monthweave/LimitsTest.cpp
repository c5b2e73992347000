// Date limits and disabled days: the clamp of SetDate, the limits that move Date, the error for
// limits that contradict each other, the keys and clicks that skip or refuse a disabled day, and
// the colours a disabled day is painted with.
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime D(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

TPoint CentreOf(PDayCell Cell) {
  const TRect& R = Cell->CellRect;
  return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

}  // namespace

// August 2003 painted, Date 6 August; OnSelectDay logged by date.
class LimitsTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetTabStop(true);
    MW->SetOnSelectDay(
        [this](TCustomMonthweave*, PDayCell Cell) { Selected.push_back(Cell->Date); });
    Window().PaintNow();
  }
  // Saturdays and Sundays refused by the application.
  void DisableWeekends() {
    MW->SetOnGetDayEnabled([this](TCustomMonthweave*, TDate Day, bool& Enabled) {
      ++Asked;
      Enabled = DayOfTheWeek(Day) < 6;
    });
  }
  void Click(TDateTime Day, TShiftState Shift = {}) {
    const TPoint P = CentreOf(MW->FindCell(Day));
    Window().Press(mbLeft, Shift, P.X, P.Y);
  }

  std::vector<TDateTime> Selected;
  int Asked = 0;
};

TEST_F(LimitsTest, SetDateClampsToTheNearerLimit) {
  MW->SetDateRange(D(2003, 8, 4), D(2003, 8, 20));
  const struct {
    TDateTime Value, Date;
  } Cases[] = {
      {D(2003, 8, 1), D(2003, 8, 4)},
      {D(1999, 1, 1), D(2003, 8, 4)},
      {D(2003, 8, 21), D(2003, 8, 20)},
      {D(2020, 1, 1), D(2003, 8, 20)},
      {D(2003, 8, 20) + 0.5, D(2003, 8, 20) + 0.5},  // a time of the last day is inside
      {D(2003, 8, 10), D(2003, 8, 10)},
  };
  for (const auto& C : Cases) {
    MW->SetDate(C.Value);
    EXPECT_EQ(MW->Date(), C.Date) << DateToStr(C.Value);
  }
  EXPECT_THROW(MW->SetDate(-1e9), EConvertError) << "no date at all still raises";
  MW->SetDateRange(0, 0);
  MW->SetDate(D(2020, 1, 1));
  EXPECT_EQ(MW->Date(), D(2020, 1, 1)) << "no limits";
}

TEST_F(LimitsTest, LimitsThatLeaveDateOutsideMoveItThroughSetDate) {
  MW->SetMinDate(D(2003, 8, 1));  // Date stays inside: nothing fires
  EXPECT_TRUE(Selected.empty());
  MW->SetMaxDate(D(2003, 8, 3) + 0.75);  // a time of day is dropped: the limit is the day
  EXPECT_EQ(MW->MaxDate(), D(2003, 8, 3));
  EXPECT_EQ(MW->Date(), D(2003, 8, 3));
  EXPECT_EQ(Selected, std::vector<TDateTime>{D(2003, 8, 3)});
  MW->SetDateRange(D(2003, 9, 10), D(2003, 9, 20));
  EXPECT_EQ(MW->Date(), D(2003, 9, 10));
  EXPECT_EQ(MW->ShownMonth(), 9);
}

TEST_F(LimitsTest, AMinDateLaterThanMaxDateRaisesAndChangesNothing) {
  MW->SetDateRange(D(2003, 8, 1), D(2003, 8, 31));
  EXPECT_THROW(MW->SetMinDate(D(2003, 9, 1)), EDateRangeError);
  EXPECT_THROW(MW->SetMaxDate(D(2003, 7, 31)), EDateRangeError);
  EXPECT_THROW(MW->SetDateRange(D(2004, 1, 2), D(2004, 1, 1)), EDateRangeError);
  EXPECT_THROW(MW->SetMinDate(1e12), EConvertError);
  EXPECT_EQ(MW->MinDate(), D(2003, 8, 1));
  EXPECT_EQ(MW->MaxDate(), D(2003, 8, 31));
  EXPECT_EQ(MW->Date(), Aug6_2003);
  EXPECT_TRUE(Selected.empty());
  MW->SetDateRange(D(2003, 8, 6), D(2003, 8, 6));  // one day is a range
  EXPECT_EQ(MW->Date(), Aug6_2003);
}

TEST_F(LimitsTest, NavigationStopsAtTheLimits) {
  MW->SetDateRange(D(2003, 7, 15), D(2003, 9, 10));
  MW->NextMonth();
  EXPECT_EQ(MW->Date(), D(2003, 9, 6));
  MW->NextMonth();
  EXPECT_EQ(MW->Date(), D(2003, 9, 10));
  Window().PaintNow();
  Selected.clear();
  EXPECT_EQ(Window().PressKey(VK_NEXT), 0);
  EXPECT_EQ(Window().PressKey(VK_RIGHT), 0);
  EXPECT_TRUE(Window().Wheel(-WHEEL_DELTA));
  EXPECT_EQ(MW->Date(), D(2003, 9, 10));
  EXPECT_TRUE(Selected.empty()) << "nothing to move to";
  MW->PrevYear();
  EXPECT_EQ(MW->Date(), D(2003, 7, 15));
}

TEST_F(LimitsTest, KeysSkipDisabledDaysAndClicksRefuseThem) {
  DisableWeekends();
  const struct {
    const char* Name;
    TDateTime Start;
    uint16_t Key;
    TDateTime Date;
  } Cases[] = {
      {"Right from Friday to Monday", D(2003, 8, 8), VK_RIGHT, D(2003, 8, 11)},
      {"Left from Monday to Friday", D(2003, 8, 11), VK_LEFT, D(2003, 8, 8)},
      {"Home: the first weekday", D(2003, 8, 20), VK_HOME, D(2003, 8, 1)},
      {"End: the last weekday", D(2003, 8, 20), VK_END, D(2003, 8, 29)},
      {"Page Down onto a Saturday: the Monday after", D(2003, 9, 6) - 31, VK_NEXT, D(2003, 9, 8)},
      {"Page Up onto a Saturday: the Friday before", D(2003, 9, 30), VK_PRIOR, D(2003, 8, 29)},
  };
  for (const auto& C : Cases) {
    MW->SetDate(C.Start);
    Window().PaintNow();
    EXPECT_EQ(Window().PressKey(C.Key), 0) << C.Name;
    EXPECT_EQ(MW->Date(), C.Date) << C.Name;
    EXPECT_EQ(MW->FocusedCell(), MW->FindCell(C.Date)) << C.Name;
  }

  // Code may set a disabled day; the user may not click one.
  MW->SetDate(D(2003, 8, 9));
  EXPECT_EQ(MW->Date(), D(2003, 8, 9));
  Window().PaintNow();
  Selected.clear();
  Click(D(2003, 8, 10));
  EXPECT_EQ(MW->Date(), D(2003, 8, 9));
  EXPECT_FALSE(MW->IsSelected(MW->FindCell(D(2003, 8, 10))));
  EXPECT_TRUE(Selected.empty());
  EXPECT_EQ(Window().PressKey(VK_SPACE), 0);  // the focused day is disabled: nothing
  EXPECT_TRUE(Selected.empty());

  // Every day refused: the keys stop after a bounded search.
  MW->SetOnGetDayEnabled([](TCustomMonthweave*, TDate, bool& Enabled) { Enabled = false; });
  EXPECT_EQ(Window().PressKey(VK_RIGHT), 0);
  EXPECT_EQ(Window().PressKey(VK_NEXT), 0);
  EXPECT_EQ(MW->Date(), D(2003, 8, 9));
}

TEST_F(LimitsTest, APaintAsksEveryCellAndDrawsDisabledDaysInTheirColours) {
  DisableWeekends();
  MW->SetMinDate(D(2003, 8, 4));
  Window().PaintNow();
  EXPECT_EQ(Asked, 42 - 8) << "every cell from 4 August on, once";
  EXPECT_EQ(MW->GetDayColors(MW->FindCell(D(2003, 8, 2))), MW->Colors()->DisabledDay())
      << "before MinDate";
  EXPECT_EQ(MW->GetDayColors(MW->FindCell(D(2003, 8, 9))), MW->Colors()->DisabledDay());
  EXPECT_EQ(MW->GetDayColors(MW->FindCell(D(2003, 8, 8))), MW->Colors()->Day());
  MW->SetDate(D(2003, 8, 9));
  Window().PaintNow();
  EXPECT_EQ(MW->GetDayColors(MW->FindCell(D(2003, 8, 9))), MW->Colors()->Selectday())
      << "a selected day keeps the selection's colours";
  // Gray on the Day background: at least 3:1.
  EXPECT_EQ(MW->Colors()->DisabledDay()->BackgroundColor(), MW->Colors()->Day()->BackgroundColor());
  EXPECT_EQ(MW->Colors()->DisabledDay()->ForegroundColor(), clGray);
}
