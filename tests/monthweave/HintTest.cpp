// The per-day hint: moHint switches ShowHint, the day under the pointer gets its text from
// OnGetHintText, and everywhere else the control's own Hint stands.
#include <vector>

#include "MonthweaveFixture.h"

using namespace mw;

// August 2003, painted, with a Hint of its own.
class HintTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    Window().PaintNow();
    MW->SetHint("Calendar");
  }

  void SetHintOption(bool On) {
    TMonthweaveOptions O = MW->Options();
    if (On)
      O.Include(moHint);
    else
      O.Exclude(moHint);
    MW->SetOptions(O);
  }
  // Names the cell it is asked about, and records it.
  void NameCells() {
    MW->SetOnGetHintText([this](TCustomMonthweave* Sender, PDayCell Cell, String& Text) {
      EXPECT_EQ(Sender, MW.get());
      EXPECT_EQ(Text, "");
      Asked.push_back(Cell);
      Text = "cell " + std::to_string(Cell->Index);
    });
  }

  std::vector<PDayCell> Asked;
};

TEST_F(HintTest, SetOptionsSwitchesShowHintWithTheHintOption) {
  struct Case {
    const char* Name;
    TMonthweaveOptions Options;
    bool ShowHint;
  };
  const Case Cases[] = {
      {"defaults with moHint",
       TMonthweaveOptions{moTrailingDays, moLines, moAutoFontSize, moClickTrailingDay, moHint},
       true},
      {"another set with moHint", TMonthweaveOptions{moHint, moDayOnly}, true},
      {"without moHint", TMonthweaveOptions{moDayOnly}, false},
      {"only moHint", TMonthweaveOptions{moHint}, true},
      {"empty set", TMonthweaveOptions{}, false},
  };
  ASSERT_FALSE(MW->ShowHint());
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetOptions(C.Options);
    EXPECT_EQ(MW->ShowHint(), C.ShowHint);
    EXPECT_EQ(MW->Options(), C.Options);
  }
}

TEST_F(HintTest, WithoutAHandlerADayShowsNoHintAndTheRestTheControlsHint) {
  SetHintOption(true);
  EXPECT_EQ(Window().HintAt(263, 93), "");  // 6 August
  EXPECT_EQ(Window().HintAt(25, 20), "");   // 27 July, its first pixel
  EXPECT_EQ(Window().HintAt(200, 10), "Calendar");
  EXPECT_EQ(Window().HintAt(10, 100), "Calendar");
}

TEST_F(HintTest, TheHintOfADayComesFromOnGetHintTextForTheDayUnderThePointer) {
  SetHintOption(true);
  NameCells();
  struct Case {
    const char* Name;
    int32_t X, Y;
    const char* Hint;
  };
  const Case Cases[] = {
      {"6 August", 263, 93, "cell 10"},
      {"first pixel of the grid", 25, 20, "cell 0"},
      {"last pixel of 6 August", 296, 117, "cell 10"},
      {"first pixel after 6 August", 297, 117, "cell 11"},
      {"trailing 6 September", 467, 289, "cell 41"},
      {"header", 200, 10, "Calendar"},
      {"week bar", 10, 100, "Calendar"},
      {"below the last row", 200, 315, "Calendar"},
      {"right of the last column", 502, 100, "Calendar"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Asked.clear();
    EXPECT_EQ(Window().HintAt(C.X, C.Y), C.Hint);
    if (MW->CellAt(C.X, C.Y) != nullptr)
      EXPECT_EQ(Asked, std::vector<PDayCell>{MW->CellAt(C.X, C.Y)});
    else
      EXPECT_TRUE(Asked.empty());
  }
}

TEST_F(HintTest, WithoutTheHintOptionTheControlsHintStands) {
  NameCells();
  EXPECT_EQ(Window().HintAt(263, 93), "");  // ShowHint is off: no hint at all

  MW->SetShowHint(true);  // shown, but the days have no hints of their own
  EXPECT_EQ(Window().HintAt(263, 93), "Calendar");
  EXPECT_TRUE(Asked.empty());
}

TEST_F(HintTest, BetweenARebuildAndTheNextPaintNoDayHasAHint) {
  SetHintOption(true);
  NameCells();
  MW->SetDate(EncodeDate(2003, 10, 6));
  EXPECT_EQ(Window().HintAt(263, 93), "Calendar");
  EXPECT_TRUE(Asked.empty());

  Window().ProcessPaints();
  EXPECT_EQ(Window().HintAt(263, 93), "cell 10");
}

TEST_F(HintTest, OnlyTheHintTextOfTheRequestChanges) {
  SetHintOption(true);
  NameCells();
  THintInfo Info;
  Info.HintControl = MW.get();
  Info.CursorPos = Point(263, 93);
  Info.CursorRect = MW->ClientRect();
  Info.HintStr = "Calendar";
  Info.HintMaxWidth = 300;
  Info.HintPos = Point(40, 50);
  MW->PerformHintShow(Info);
  EXPECT_EQ(Info.HintStr, "cell 10");
  // The kept-hint area stays the whole control, so moving to another day asks nothing anew.
  EXPECT_EQ(Info.CursorRect, MW->ClientRect());
  EXPECT_EQ(Info.HintControl, MW.get());
  EXPECT_EQ(Info.CursorPos, Point(263, 93));
  EXPECT_EQ(Info.HintMaxWidth, 300);
  EXPECT_EQ(Info.HintPos, Point(40, 50));
}
