// Choosing a day: Enter on the focused day and a double-click fire OnActivateDay for a day the
// user may pick, after what the presses select.
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime D(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

}  // namespace

// August 2003 painted, Date 6 August; the events logged in order.
class ActivationTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetTabStop(true);
    MW->SetOnSelectDay([this](TCustomMonthweave*, PDayCell C) {
      Log.push_back("select " + IntToStr(DayOf(C->Date)));
    });
    MW->SetOnActivateDay([this](TCustomMonthweave* Sender, PDayCell C) {
      EXPECT_EQ(Sender, MW.get());
      Log.push_back("activate " + IntToStr(DayOf(C->Date)));
    });
    Window().PaintNow();
  }
  void Press(TDateTime Day, TShiftState Shift = {}) {
    const TRect& R = MW->FindCell(Day)->CellRect;
    Window().Press(mbLeft, Shift, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }

  std::vector<String> Log;
};

TEST_F(ActivationTest, EnterActivatesTheFocusedDayThatMayBePicked) {
  EXPECT_EQ(Window().PressKey(VK_RETURN), 0);
  EXPECT_EQ(Log, std::vector<String>{"activate 6"});

  MW->SetOnGetDayEnabled([](TCustomMonthweave*, TDate Day, bool& E) { E = DayOf(Day) != 6; });
  Log.clear();
  EXPECT_EQ(Window().PressKey(VK_RETURN), VK_RETURN) << "a disabled day: left to the form";
  MW->ShowMonth(2003, 3);  // nothing focused
  EXPECT_EQ(Window().PressKey(VK_RETURN), VK_RETURN);
  MW->SetOnActivateDay(nullptr);
  MW->SetDate(D(2003, 8, 7));
  Log.clear();
  EXPECT_EQ(Window().PressKey(VK_RETURN), VK_RETURN) << "no handler: left to the form";
  EXPECT_TRUE(Log.empty());
}

TEST_F(ActivationTest, ADoubleClickActivatesTheDayAfterTheFirstPressSelectedIt) {
  Press(D(2003, 8, 12));
  Press(D(2003, 8, 12), {ssDouble});
  EXPECT_EQ(Log, (std::vector<String>{"select 12", "activate 12"}));

  // The first press built September: the second finds no day in its place.
  Log.clear();
  Press(D(2003, 9, 2));
  Press(D(2003, 9, 2), {ssDouble});
  EXPECT_EQ(Log, std::vector<String>{"select 2"});

  // A disabled day is neither selected nor activated.
  Window().PaintNow();
  MW->SetOnGetDayEnabled([](TCustomMonthweave*, TDate Day, bool& E) { E = DayOf(Day) != 10; });
  Log.clear();
  Press(D(2003, 9, 10));
  Press(D(2003, 9, 10), {ssDouble});
  EXPECT_TRUE(Log.empty());
}
