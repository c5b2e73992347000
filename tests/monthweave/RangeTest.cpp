// A selection that lasts and ranges: the dates kept across months, SelectedDates and
// SelectDates, OnSelectionChange once per action, and with moRangeSelect the Shift ranges, the
// drag and the press on a week number.
#include <algorithm>
#include <functional>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime D(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

// Every day from First to Last.
std::vector<TDate> Days(TDateTime First, TDateTime Last) {
  std::vector<TDate> All;
  for (TDateTime Day = First; Day <= Last; Day += 1) All.push_back(Day);
  return All;
}

}  // namespace

// August 2003 painted, Date 6 August; the events logged in order.
class RangeTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetTabStop(true);
    MW->SetOnSelectDay([this](TCustomMonthweave*, PDayCell) { Log.push_back("select"); });
    MW->SetOnSelectionChange([this](TCustomMonthweave* Sender) {
      EXPECT_EQ(Sender, MW.get());
      Log.push_back("change");
    });
    Window().PaintNow();
  }
  // MultiSelect with the given additions to the default options.
  void Switch(TMonthweaveOptions Extra) {
    MW->SetMultiSelect(true);
    MW->SetOptions(MW->Options() + Extra);
    Log.clear();
  }
  TPoint At(TDateTime Day) {
    const TRect& R = MW->FindCell(Day)->CellRect;
    return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  void Click(TDateTime Day, TShiftState Shift = {}) {
    Window().PaintNow();  // a new month's cells are placed by a paint
    const TPoint P = At(Day);
    Window().Press(mbLeft, Shift, P.X, P.Y);
  }
  int Changes() const { return static_cast<int>(std::count(Log.begin(), Log.end(), "change")); }

  std::vector<String> Log;
};

TEST_F(RangeTest, KeptDatesLastAcrossMonthsAndShowOnEveryGridThatHoldsThem) {
  Switch({moSelectionKeepsDates});
  Click(D(2003, 8, 31), {ssCtrl});
  Click(D(2003, 8, 20), {ssCtrl});
  EXPECT_EQ(MW->SelectedDates(),
            (std::vector<TDate>{D(2003, 8, 6), D(2003, 8, 20), D(2003, 8, 31)}));
  MW->NextMonth();  // 20 September: the dates stay, and the new date joins them
  EXPECT_EQ(MW->SelectedDates(),
            (std::vector<TDate>{D(2003, 8, 6), D(2003, 8, 20), D(2003, 8, 31), D(2003, 9, 20)}));
  EXPECT_EQ(MW->SelectedCount(), 2) << "31 August (a trailing day) and 20 September on the grid";
  EXPECT_TRUE(MW->IsSelected(MW->FindCell(D(2003, 8, 31))));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
  MW->ShowMonth(2003, 8);
  EXPECT_EQ(MW->SelectedCount(), 3);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // A plain click replaces all of it; without MultiSelect a new date replaces it too.
  Click(D(2003, 8, 12));
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{D(2003, 8, 12)});
  MW->SetMultiSelect(false);
  MW->NextMonth();
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{D(2003, 9, 12)});

  // Without the option the selection is of cells, as before: a new month drops it.
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moSelectionKeepsDates});
  MW->SetMultiSelect(true);
  MW->SelectDates(D(2003, 9, 1), D(2003, 9, 3));
  MW->NextMonth();
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{D(2003, 10, 12)});
}

TEST_F(RangeTest, SelectDatesReplacesTheSelectionLeavingDisabledDaysOut) {
  MW->SetOnGetDayEnabled([](TCustomMonthweave*, TDate Day, bool& E) { E = DayOf(Day) != 28; });
  const struct {
    const char* Name;
    bool Multi;
    TMonthweaveOptions Extra;
    TDateTime First, Last;
    std::vector<TDate> Dates;
    int Cells;
  } Cases[] = {
      {"single: the first day only", false, {}, D(2003, 8, 25), D(2003, 9, 9), {D(2003, 8, 25)}, 1},
      {"cells: the part on the grid",
       true,
       {},
       D(2003, 8, 25),
       D(2003, 9, 9),
       {D(2003, 8, 25), D(2003, 8, 26), D(2003, 8, 27), D(2003, 8, 29), D(2003, 8, 30),
        D(2003, 8, 31), D(2003, 9, 1), D(2003, 9, 2), D(2003, 9, 3), D(2003, 9, 4), D(2003, 9, 5),
        D(2003, 9, 6)},
       12},
      {"kept dates: every day, in either order",
       true,
       {moSelectionKeepsDates},
       D(2003, 9, 9),
       D(2003, 8, 27),
       {},
       10},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetOptions(MW->Options() - TMonthweaveOptions{moSelectionKeepsDates} + C.Extra);
    MW->SetMultiSelect(C.Multi);
    Log.clear();
    MW->SelectDates(C.First, C.Last);
    std::vector<TDate> Expected = C.Dates;
    if (Expected.empty()) {
      Expected = Days(D(2003, 8, 27), D(2003, 9, 9));
      Expected.erase(Expected.begin() + 1);  // 28 August is disabled
    }
    EXPECT_EQ(MW->SelectedDates(), Expected);
    EXPECT_EQ(MW->SelectedCount(), C.Cells);
    EXPECT_EQ(MW->Date(), Aug6_2003);
    EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
    EXPECT_EQ(Log, std::vector<String>{"change"});
  }
  EXPECT_THROW(MW->SelectDates(D(2003, 8, 1), 1e12), EConvertError);
  EXPECT_EQ(MW->SelectedDates().size(), 13u) << "unchanged";

  // Trailing days that are not drawn show no selection.
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moSelectionKeepsDates, moTrailingDays});
  MW->SelectDates(D(2003, 7, 30), D(2003, 8, 2));
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 1), D(2003, 8, 2)));
}

TEST_F(RangeTest, OnSelectionChangeFiresOncePerActionThatChangedTheSelection) {
  const struct {
    const char* Name;
    std::function<void()> Act;
    std::vector<String> Log;
  } Cases[] = {
      {"a click on another day", [this] { Click(D(2003, 8, 7)); }, {"select", "change"}},
      {"a click on the selected day", [this] { Click(D(2003, 8, 7)); }, {}},
      {"the same date again", [this] { MW->SetDate(D(2003, 8, 7)); }, {"select"}},
      {"a month on", [this] { MW->NextMonth(); }, {"select", "change"}},
      {"a key", [this] { Window().PressKey(VK_RIGHT); }, {"select", "change"}},
      {"a wheel of three notches",
       [this] { Window().Wheel(-3 * WHEEL_DELTA); },
       {"select", "select", "select", "change"}},
      {"ShowMonth", [this] { MW->ShowMonth(2003, 1); }, {"change"}},
      {"ClearSelection", [this] { MW->ClearSelection(); }, {}},
      {"SetDate after ShowMonth", [this] { MW->SetDate(MW->Date()); }, {"select", "change"}},
      {"ClearSelection", [this] { MW->ClearSelection(); }, {"change"}},
      {"ClearSelection again", [this] { MW->ClearSelection(); }, {}},
  };
  for (const auto& C : Cases) {
    Log.clear();
    C.Act();
    EXPECT_EQ(Log, C.Log) << C.Name;
  }
}

TEST_F(RangeTest, ShiftRangesRunFromTheAnchor) {
  Switch({moRangeSelect});
  Click(D(2003, 8, 12));  // the anchor
  Log.clear();
  Click(D(2003, 8, 14), {ssShift});
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 12), D(2003, 8, 14)));
  EXPECT_EQ(MW->Date(), D(2003, 8, 14));
  EXPECT_EQ(Log, (std::vector<String>{"select", "change"}));
  Click(D(2003, 8, 10), {ssShift});  // from the same anchor, backwards, replacing
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 10), D(2003, 8, 12)));
  Click(D(2003, 8, 20), {ssCtrl});  // a new anchor, added
  Click(D(2003, 8, 22), {ssCtrl, ssShift});
  std::vector<TDate> Expected = Days(D(2003, 8, 10), D(2003, 8, 12));
  for (TDate Day : Days(D(2003, 8, 20), D(2003, 8, 22))) Expected.push_back(Day);
  EXPECT_EQ(MW->SelectedDates(), Expected);
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  // Keys: Shift+arrows and Shift+End from the anchor.
  Click(D(2003, 8, 5));
  EXPECT_EQ(Window().PressKey(VK_RIGHT, {ssShift}), 0);
  EXPECT_EQ(Window().PressKey(VK_DOWN, {ssShift}), 0);
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 5), D(2003, 8, 13)));
  EXPECT_EQ(MW->FocusedCell(), MW->FindCell(D(2003, 8, 13)));
  EXPECT_EQ(Window().PressKey(VK_END, {ssShift}), 0);
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 5), D(2003, 8, 31)));
  // A plain arrow moves the focus, and the anchor with it.
  EXPECT_EQ(Window().PressKey(VK_LEFT), 0);
  EXPECT_EQ(Window().PressKey(VK_LEFT, {ssShift}), 0);
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 29), D(2003, 8, 30)));

  // Without moRangeSelect, Shift is ignored as before.
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moRangeSelect});
  Click(D(2003, 8, 12), {ssShift});
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{D(2003, 8, 12)});
}

TEST_F(RangeTest, ARangeAcrossAMonthChangeWithKeptDates) {
  Switch({moRangeSelect, moSelectionKeepsDates});
  MW->SetOnGetDayEnabled(
      [](TCustomMonthweave*, TDate Day, bool& E) { E = DayOfTheWeek(Day) != 7; });
  Click(D(2003, 8, 20));
  EXPECT_EQ(Window().PressKey(VK_NEXT, {ssShift}), 0);  // to 20 September
  EXPECT_EQ(MW->Date(), D(2003, 9, 20));
  EXPECT_EQ(MW->ShownMonth(), 9);
  std::vector<TDate> Expected;
  for (TDate Day : Days(D(2003, 8, 20), D(2003, 9, 20)))
    if (DayOfTheWeek(Day) != 7) Expected.push_back(Day);
  EXPECT_EQ(MW->SelectedDates(), Expected);
  EXPECT_EQ(MW->SelectedCount(), 18) << "31 August to 20 September without its three Sundays";
  Click(D(2003, 10, 2), {ssShift});  // a trailing day: October is built, the range grows
  EXPECT_EQ(MW->ShownMonth(), 10);
  EXPECT_EQ(MW->SelectedDates().front(), D(2003, 8, 20));
  EXPECT_EQ(MW->SelectedDates().back(), D(2003, 10, 2));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
}

TEST_F(RangeTest, ADragSelectsFromThePressedDayAndDateFollowsThePressOnly) {
  Switch({moRangeSelect});
  Click(D(2003, 8, 12));
  Log.clear();
  for (TDateTime Day : {D(2003, 8, 13), D(2003, 8, 20), D(2003, 8, 20), D(2003, 8, 19)}) {
    const TPoint P = At(Day);
    MW->PerformMouseMove({ssLeft}, P.X, P.Y);
  }
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 12), D(2003, 8, 19)));
  EXPECT_EQ(MW->Date(), D(2003, 8, 12));
  EXPECT_EQ(Log, (std::vector<String>{"change", "change", "change"})) << "once per day reached";
  const TPoint P = At(D(2003, 8, 25));
  MW->PerformMouseUp(mbLeft, {}, P.X, P.Y);
  MW->PerformMouseMove({ssLeft}, P.X, P.Y);  // after the release: no drag
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 12), D(2003, 8, 19)));
  // A move without the button held ends the drag as well.
  Click(D(2003, 8, 4));
  MW->PerformMouseMove({}, P.X, P.Y);
  MW->PerformMouseMove({ssLeft}, P.X, P.Y);
  EXPECT_EQ(MW->SelectedDates(), std::vector<TDate>{D(2003, 8, 4)});
}

TEST_F(RangeTest, APressOnAWeekNumberSelectsItsRow) {
  Switch({moRangeSelect});
  const TRect Bar = MW->WeekBarRect();
  const TRect Row2 = MW->FindCell(D(2003, 8, 10))->CellRect;  // 10 to 16 August
  const int32_t X = (Bar.Left + Bar.Right) / 2, Y = (Row2.Top + Row2.Bottom) / 2;
  Window().Press(mbLeft, {}, X, Y);
  EXPECT_EQ(MW->SelectedDates(), Days(D(2003, 8, 10), D(2003, 8, 16)));
  EXPECT_EQ(MW->Date(), Aug6_2003) << "Date stays";
  EXPECT_EQ(Log, std::vector<String>{"change"});
  const TRect Row0 = MW->FindCell(D(2003, 7, 27))->CellRect;
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moTrailingDays});
  Window().Press(mbLeft, {ssCtrl}, X, (Row0.Top + Row0.Bottom) / 2);  // added, without July
  std::vector<TDate> Expected = Days(D(2003, 8, 1), D(2003, 8, 2));
  for (TDate Day : Days(D(2003, 8, 10), D(2003, 8, 16))) Expected.push_back(Day);
  EXPECT_EQ(MW->SelectedDates(), Expected);
}
