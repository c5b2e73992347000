// What a change asks the window to repaint: the whole control by default, and with
// PartialRepaint the days whose selection or focus changed, a bar for its own setting, and
// everything for any other change; a paint on another day than the last repaints everything.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <monthweave/DateUtils.h>

#include "MonthweaveFixture.h"

namespace mw {
namespace {

class DamageTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetTabStop(true);
    Window().PaintNow();  // the cells are laid out
  }
  // The rectangle a change of the day repaints: its cell and the lines on its edges.
  TRect Day(int D) {
    TRect R = MW->FindCell(EncodeDate(2003, 8, D))->CellRect;
    InflateRect(R, 1, 1);
    return R;
  }
  TRect Whole() { return MW->ClientRect(); }
  void Click(int D) {
    const TRect R = MW->FindCell(EncodeDate(2003, 8, D))->CellRect;
    Window().Press(mbLeft, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  // What Action asks for after a paint.
  std::vector<TRect> DamageOf(const std::function<void()>& Action) {
    Window().PaintNow();
    Action();
    return Window().Damage();
  }
};

TEST_F(DamageTest, WithoutPartialRepaintEveryChangeRepaintsTheWholeControl) {
  EXPECT_FALSE(MW->PartialRepaint());
  for (const TRect& R : DamageOf([&] { Click(20); })) EXPECT_EQ(R, Whole());
  EXPECT_FALSE(Window().Damage().empty());
  for (const TRect& R : DamageOf([&] { MW->InvalidateDate(EncodeDate(2003, 8, 12)); }))
    EXPECT_EQ(R, Whole());
}

TEST_F(DamageTest, APartialRepaintCoversWhatTheChangeTouched) {
  TTestMonthweave Other(nullptr);
  Other.SetBounds(0, 0, 100, 100);
  Other.SetTabStop(true);
  Other.HandleNeeded();
  MW->SetPartialRepaint(true);
  struct TCase {
    const char* Name;
    std::function<void()> Action;
    std::function<std::vector<TRect>()> Expected;
  };
  const TCase Cases[] = {
      {"the focus comes", [&] { Window().SetFocus(); }, [&] { return std::vector{Day(6)}; }},
      {"a click on another day", [&] { Click(20); },
       [&] {
         return std::vector{Day(6), Day(20)};
       }},
      {"a key to the next day", [&] { Window().PressKey(VK_RIGHT); },
       [&] {
         return std::vector{Day(20), Day(21)};
       }},
      {"a click on the selected day", [&] { Click(21); }, [] { return std::vector<TRect>{}; }},
      {"the focus goes", [&] { Host.WindowOf(Other)->SetFocus(); },
       [&] { return std::vector{Day(21)}; }},
      {"a Ctrl+click adds a day",
       [&] {
         MW->SetMultiSelect(true);
         Window().PaintNow();
         Window().Press(mbLeft, TShiftState{ssCtrl}, (Day(25).Left + Day(25).Right) / 2,
                        (Day(25).Top + Day(25).Bottom) / 2);
       },
       [&] { return std::vector{Day(25)}; }},
      {"a day the application names", [&] { MW->InvalidateDate(EncodeDate(2003, 8, 12)); },
       [&] { return std::vector{Day(12)}; }},
      {"a day not on the grid", [&] { MW->InvalidateDate(EncodeDate(2003, 12, 12)); },
       [] { return std::vector<TRect>{}; }},
      {"a header setting", [&] { MW->Header()->SetBold(false); },
       [&] { return std::vector{MW->HeaderRect()}; }},
      {"a week bar setting", [&] { MW->WeekBar()->SetFlat(true); },
       [&] { return std::vector{MW->WeekBarRect()}; }},
      {"a colour", [&] { MW->Colors()->Day()->SetBackgroundColor(clYellow); },
       [&] { return std::vector{Whole()}; }},
      {"the font", [&] { MW->Font()->SetSize(12); }, [&] { return std::vector{Whole()}; }},
      {"another month", [&] { MW->SetDate(EncodeDate(2003, 9, 10)); },
       [&] { return std::vector{Whole()}; }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::vector<TRect> Damage = DamageOf(Case.Action);
    const std::vector<TRect> Expected = Case.Expected();
    // A whole repaint may be asked for more than once.
    if (Expected.size() == 1 && Expected[0] == Whole() && !Damage.empty()) {
      for (const TRect& R : Damage) EXPECT_EQ(R, Whole());
      continue;
    }
    EXPECT_EQ(Damage, Expected);
  }
}

TDateTime GClock = 0;
TDateTime ReadTestClock() { return GClock; }

TEST_F(DamageTest, APaintOnAnotherDayRepaintsEverythingOnceMore) {
  GClock = EncodeDate(2003, 8, 6) + 0.5;
  const TClockReader SystemClock = SetClockReader(ReadTestClock);
  MW->SetPartialRepaint(true);
  Window().PaintNow();
  EXPECT_TRUE(DamageOf([] {}).empty()) << "the same day";
  GClock = EncodeDate(2003, 8, 7) + 0.5;
  EXPECT_EQ(DamageOf([] {}), std::vector{Whole()});
  EXPECT_TRUE(DamageOf([] {}).empty()) << "once";
  SetClockReader(SystemClock);
}

}  // namespace
}  // namespace mw
