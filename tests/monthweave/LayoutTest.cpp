// The layout: the three regions and the cell size, each cell's four rectangles with the
// thresholds against the measured "31", the day font size search, and the triggers that lay the
// control out again (size, font, bars, number of rows).
#include <functional>
#include <vector>

#include "MonthweaveFixture.h"

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Rectangles compared as text, so that a failure names the coordinates.
String Str(const TRect& R) {
  return "(" + IntToStr(R.Left) + "," + IntToStr(R.Top) + "," + IntToStr(R.Right) + "," +
         IntToStr(R.Bottom) + ")";
}

constexpr const char* Empty = "(0,0,0,0)";

// The sunken edge takes two pixels on every side.
constexpr int32_t Edge = 4;

}  // namespace

class LayoutTest : public MonthweaveTest {
 protected:
  // As the event loop would: the window is painted, which lays out what is stale.
  void Paint() { Window().PaintNow(); }

  bool AnyCellValid() const {
    for (int32_t I = 0; I < MW->CellCount(); ++I)
      if (MW->Cells(I)->States.Contains(dcRectsValid)) return true;
    return false;
  }
};

// ---- Regions and cell rectangles ---------------------------------------------------------------

TEST_F(LayoutTest, TheDemonstrationSizeGivesTheExampleLayout) {
  Paint();
  ASSERT_EQ(Str(MW->ClientRect()), "(0,0,503,317)");
  ASSERT_EQ(MW->RowCount(), 6);
  ASSERT_EQ(MW->DigitExtent(), (TSize{12, 13}));

  EXPECT_EQ(Str(MW->WeekBarRect()), "(0,0,25,317)");
  EXPECT_EQ(Str(MW->HeaderRect()), "(25,0,503,20)");
  EXPECT_EQ(Str(MW->DaysRect()), "(25,20,503,317)");
  EXPECT_EQ(MW->CellWidth(), 68);
  EXPECT_EQ(MW->CellHeight(), 49);

  const TDayCell& Cell8 = *MW->Cells(8);
  EXPECT_EQ(Str(Cell8.CellRect), "(93,69,161,118)");
  EXPECT_EQ(Str(Cell8.DayRect), "(95,71,110,86)");
  EXPECT_EQ(Str(Cell8.StaticRect), "(110,71,159,86)");
  EXPECT_EQ(Str(Cell8.InfoRect), "(95,86,159,116)");
  // Two pixels are left over at the right and three at the bottom.
  EXPECT_EQ(Str(MW->Cells(41)->CellRect), "(433,265,501,314)");

  for (int32_t I = 0; I < MW->CellCount(); ++I) {
    SCOPED_TRACE(I);
    const TDayCell& Cell = *MW->Cells(I);
    EXPECT_TRUE(Cell.States.Contains(dcRectsValid));
    const int32_t Left = 25 + (I % 7) * 68, Top = 20 + (I / 7) * 49;
    EXPECT_EQ(Str(Cell.CellRect), Str(Rect(Left, Top, Left + 68, Top + 49)));
  }
}

TEST_F(LayoutTest, TheCellHeightFollowsTheRowsOfTheMonth) {
  struct Case {
    const char* Name;
    TDateTime Date;
    int32_t Rows;
    int32_t CellHeight;
  };
  const Case Cases[] = {
      {"February 2009, four rows", Day(2009, 2, 11), 4, 74},
      {"September 2003, five rows", Day(2003, 9, 15), 5, 59},
      {"August 2003, six rows", Aug6_2003, 6, 49},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetDate(C.Date);
    Paint();
    EXPECT_EQ(MW->RowCount(), C.Rows);
    EXPECT_EQ(MW->CellHeight(), C.CellHeight);
    EXPECT_EQ(MW->CellWidth(), 68);
    const TDayCell& Last = *MW->Cells(MW->CellCount() - 1);
    EXPECT_EQ(Last.CellRect.Bottom, 20 + C.Rows * C.CellHeight);
  }
}

// With "31" measuring 12 x 13, a cell needs 36 pixels of width for the static text and 26 of
// height for the info text. The sizes put the cell exactly there and one pixel short.
struct SplitCase {
  const char* Name;
  int32_t ClientWidth, ClientHeight;  // with both bars: cell (W - 25) / 7 x (H - 20) / 6
  bool DayOnly;
  int32_t CellWidth, CellHeight;
  const char* CellRect;  // cell 0
  const char* DayRect;
  const char* StaticRect;
  const char* InfoRect;
};

void PrintTo(const SplitCase& C, std::ostream* OS) { *OS << C.Name; }

class LayoutSplitTest : public LayoutTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LayoutSplitTest, CellSplitsByTheMeasuredDigits) {
  const SplitCase& C = GetParam();
  SetOption(moDayOnly, C.DayOnly);
  Window().Resize(C.ClientWidth + Edge, C.ClientHeight + Edge);
  Paint();
  ASSERT_EQ(MW->DigitExtent(), (TSize{12, 13}));
  ASSERT_EQ(MW->CellWidth(), C.CellWidth);
  ASSERT_EQ(MW->CellHeight(), C.CellHeight);

  const TDayCell& Cell = *MW->Cells(0);
  EXPECT_EQ(Str(Cell.CellRect), C.CellRect);
  EXPECT_EQ(Str(Cell.DayRect), C.DayRect);
  EXPECT_EQ(Str(Cell.StaticRect), C.StaticRect);
  EXPECT_EQ(Str(Cell.InfoRect), C.InfoRect);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, LayoutSplitTest,
    ::testing::Values(SplitCase{"WidthOneBelowThreeDigitWidths", 25 + 7 * 35, 317, false, 35, 49,
                                "(25,20,60,69)", "(27,22,58,67)", Empty, Empty},
                      SplitCase{"WidthAtThreeDigitWidths", 25 + 7 * 36, 317, false, 36, 49,
                                "(25,20,61,69)", "(27,22,37,32)", "(37,22,59,32)", "(27,32,59,67)"},
                      SplitCase{"HeightOneBelowTwoDigitHeights", 503, 20 + 6 * 25, false, 68, 25,
                                "(25,20,93,45)", "(27,22,34,29)", "(34,22,91,29)", Empty},
                      SplitCase{"HeightAtTwoDigitHeights", 503, 20 + 6 * 26, false, 68, 26,
                                "(25,20,93,46)", "(27,22,34,29)", "(34,22,91,29)", "(27,29,91,44)"},
                      SplitCase{"DayOnlyAtTheExampleSize", 503, 317, true, 68, 49, "(25,20,93,69)",
                                "(27,22,91,67)", Empty, Empty}),
    [](const ::testing::TestParamInfo<SplitCase>& Info) { return String(Info.param.Name); });

// Centred, the number takes a strip of the same height as the corner square across the middle
// of the cell, the static text a strip above it and the info text the rest below, all as wide as
// the cell; the thresholds still decide which texts get room. The mirrored layout is the same.
struct CentredCase {
  const char* Name;
  int32_t ClientWidth, ClientHeight;
  bool Mirrored;
  const char* DayRect;  // cell 8 of a six-row month
  const char* StaticRect;
  const char* InfoRect;
};

void PrintTo(const CentredCase& C, std::ostream* OS) { *OS << C.Name; }

class LayoutCentredTest : public LayoutTest, public ::testing::WithParamInterface<CentredCase> {};

TEST_P(LayoutCentredTest, TheNumberIsCentredBetweenTheStaticAndInfoTexts) {
  const CentredCase& C = GetParam();
  Window().Resize(C.ClientWidth + Edge, C.ClientHeight + Edge);
  MW->SetBiDiMode(C.Mirrored ? bdRightToLeft : bdLeftToRight);
  Paint();
  const int32_t CornerFontSize = MW->DayFontSize();
  const String Corner = Str(MW->Cells(8)->DayRect);
  MW->SetDayNumberAlignment(daCenter);
  Paint();
  const TDayCell& Cell = *MW->Cells(8);
  EXPECT_EQ(Str(Cell.DayRect), C.DayRect);
  EXPECT_EQ(Str(Cell.StaticRect), C.StaticRect);
  EXPECT_EQ(Str(Cell.InfoRect), C.InfoRect);
  EXPECT_EQ(MW->DayFontSize(), CornerFontSize);
  MW->SetDayNumberAlignment(daTopLeft);  // and back to the corner
  Paint();
  EXPECT_EQ(Str(MW->Cells(8)->DayRect), Corner);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutCentredTest,
    ::testing::Values(
        // Cell 8 is (93, 69, 161, 118), inside (95, 71, 159, 116): a third of 45 is 15.
        CentredCase{"ExampleSize", 503, 317, false, "(95,86,159,101)", "(95,71,159,86)",
                    "(95,101,159,116)"},
        CentredCase{"ExampleSizeMirrored", 503, 317, true, "(344,86,408,101)", "(344,71,408,86)",
                    "(344,101,408,116)"},
        // Cells 36 x 25: too low for the info text; the number strip is 7 high.
        CentredCase{"HeightOneBelowTwoDigitHeights", 25 + 7 * 36, 20 + 6 * 25, false,
                    "(63,54,95,61)", "(63,47,95,54)", Empty},
        // Cells 35 wide: the number alone, over the whole inner cell, as in the corner layout.
        CentredCase{"WidthOneBelowThreeDigitWidths", 25 + 7 * 35, 317, false, "(62,71,93,116)",
                    Empty, Empty}),
    [](const ::testing::TestParamInfo<CentredCase>& Info) { return String(Info.param.Name); });

TEST_F(LayoutTest, AnAlignmentThatIsNoneIsRefusedWithNothingChanged) {
  MW->SetDayNumberAlignment(daCenter);
  EXPECT_THROW(MW->SetDayNumberAlignment(static_cast<TDayNumberAlignment>(2)), EConvertError);
  EXPECT_EQ(MW->DayNumberAlignment(), daCenter);
}

// ---- Bars ---------------------------------------------------------------------------------------

struct BarCase {
  const char* Name;
  std::function<void(TCustomMonthweave&)> Change;
  const char* WeekBarRect;
  const char* HeaderRect;
  const char* DaysRect;
  int32_t CellWidth, CellHeight;
};

void PrintTo(const BarCase& C, std::ostream* OS) { *OS << C.Name; }

class LayoutBarTest : public LayoutTest, public ::testing::WithParamInterface<BarCase> {};

// A bar setting lays the control out at once and leaves the cells to the next paint.
TEST_P(LayoutBarTest, BarSettingLaysOutAtOnce) {
  const BarCase& C = GetParam();
  Paint();
  ASSERT_TRUE(AnyCellValid());

  C.Change(*MW);

  EXPECT_EQ(Str(MW->WeekBarRect()), C.WeekBarRect);
  EXPECT_EQ(Str(MW->HeaderRect()), C.HeaderRect);
  EXPECT_EQ(Str(MW->DaysRect()), C.DaysRect);
  EXPECT_EQ(MW->CellWidth(), C.CellWidth);
  EXPECT_EQ(MW->CellHeight(), C.CellHeight);
  EXPECT_FALSE(AnyCellValid());

  Paint();
  const TRect D = MW->DaysRect();
  EXPECT_EQ(Str(MW->Cells(0)->CellRect),
            Str(Rect(D.Left, D.Top, D.Left + C.CellWidth, D.Top + C.CellHeight)));
}

INSTANTIATE_TEST_SUITE_P(
    Bars, LayoutBarTest,
    ::testing::Values(
        BarCase{"NarrowWeekBarIsWidenedTo25",
                [](TCustomMonthweave& MW) {
                  MW.WeekBar()->SetWidth(10);
                  EXPECT_EQ(MW.WeekBar()->Width(), 10);
                },
                "(0,0,25,317)", "(25,0,503,20)", "(25,20,503,317)", 68, 49},
        BarCase{"WideWeekBarIsUsedAsItIs",
                [](TCustomMonthweave& MW) { MW.WeekBar()->SetWidth(40); }, "(0,0,40,317)",
                "(40,0,503,20)", "(40,20,503,317)", 66, 49},
        BarCase{"FlatHeaderIsRaisedTo20",
                [](TCustomMonthweave& MW) {
                  MW.Header()->SetHeight(0);
                  EXPECT_EQ(MW.Header()->Height(), 0);
                },
                "(0,0,25,317)", "(25,0,503,20)", "(25,20,503,317)", 68, 49},
        BarCase{"TallHeaderIsUsedAsItIs", [](TCustomMonthweave& MW) { MW.Header()->SetHeight(40); },
                "(0,0,25,317)", "(25,0,503,40)", "(25,40,503,317)", 68, 46},
        // A hidden bar keeps the rectangle of the last layout that showed it.
        BarCase{"WeekBarHidden", [](TCustomMonthweave& MW) { MW.WeekBar()->SetVisible(false); },
                "(0,0,25,317)", "(0,0,503,20)", "(0,20,503,317)", 71, 49},
        BarCase{"HeaderHidden", [](TCustomMonthweave& MW) { MW.Header()->SetVisible(false); },
                "(0,0,25,317)", "(25,0,503,20)", "(25,0,503,317)", 68, 52},
        BarCase{"BothHidden",
                [](TCustomMonthweave& MW) {
                  MW.WeekBar()->SetVisible(false);
                  MW.Header()->SetVisible(false);
                },
                // The header was laid out once more without the week bar before it went.
                "(0,0,25,317)", "(0,0,503,20)", "(0,0,503,317)", 71, 52}),
    [](const ::testing::TestParamInfo<BarCase>& Info) { return String(Info.param.Name); });

// ---- Day font size ----------------------------------------------------------------------------

// "31" measures 12 x 13 at 8 points, 13 x 15 at 9 and 14 x 16 at 10, less below and more above.
class DayFontSizeTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    const TSize Extents[] = {{9, 10},  {10, 11}, {12, 13}, {13, 15}, {14, 16},
                             {16, 18}, {17, 20}, {18, 21}, {20, 23}, {21, 25}};
    for (int Size = 6; Size < 16; ++Size) Recording().SetTextExtent("31", Size, Extents[Size - 6]);
  }
};

TEST_F(DayFontSizeTest, SearchGivesTheFirstSizeAtWhichTheDigitsNoLongerFit) {
  struct Case {
    const char* Name;
    TRect DayRect;
    int32_t Size;
  };
  const Case Cases[] = {
      {"14 x 15: 9 fits, 10 is too high", Rect(95, 71, 109, 86), 10},
      {"exactly the extent at 9 points", Rect(0, 0, 13, 15), 10},
      {"exactly the extent at 8 points", Rect(0, 0, 12, 13), 9},
      {"one pixel narrower than 8 points", Rect(0, 0, 11, 13), 8},
      {"wide, one pixel lower than 9 points", Rect(0, 0, 100, 14), 9},
      {"too narrow for 6 points", Rect(0, 0, 8, 40), 6},
      {"too small for 6 points", Rect(0, 0, 5, 5), 6},
      {"empty", EmptyRect, 6},
  };
  TFont* CanvasFont = MW->Canvas()->Font();
  CanvasFont->SetSize(12);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Recording().Clear();
    MW->CalcDayFontSize(C.DayRect);
    EXPECT_EQ(MW->DayFontSize(), C.Size);
    // One measure per size from 6 up to the one that did not fit.
    EXPECT_EQ(Recording().MeasureCount(), C.Size - 6 + 1);
    EXPECT_EQ(CanvasFont->Size(), 12);
  }
}

TEST_F(DayFontSizeTest, FirstPaintChoosesTheSizeFromTheFirstCellOnce) {
  Paint();
  EXPECT_EQ(MW->DayFontSize(), 10);  // DayRect 15 x 15
  EXPECT_EQ(MW->Canvas()->Font()->Size(), 9);

  // No layout: no search, though another size would fit now.
  Recording().SetTextExtent("31", 10, TSize{10, 10});
  Paint();
  EXPECT_EQ(MW->DayFontSize(), 10);
}

// A bar hidden from the start leaves its rectangle empty; the layout is still valid, so later
// paints neither lay out nor search the day font again.
TEST_F(DayFontSizeTest, ABarHiddenFromTheStartLaysOutOnce) {
  for (bool Header : {false, true}) {
    SCOPED_TRACE(Header ? "header hidden" : "week bar hidden");
    MW = std::make_unique<TTestMonthweave>(nullptr);
    MW->SetBounds(0, 0, 507, 321);
    MW->SetDate(Aug6_2003);
    if (Header)
      MW->Header()->SetVisible(false);
    else
      MW->WeekBar()->SetVisible(false);
    MW->HandleNeeded();
    Paint();
    ASSERT_TRUE(IsRectEmpty(Header ? MW->HeaderRect() : MW->WeekBarRect()));
    EXPECT_TRUE(MW->LayoutValid());
    const int32_t Size = MW->DayFontSize();
    // Another size would fit now; only a search would find it.
    Recording().SetTextExtent("31", Size, TSize{1, 1});
    Paint();
    EXPECT_EQ(MW->DayFontSize(), Size);
    MW->CalcLayout();
    Paint();
    EXPECT_GT(MW->DayFontSize(), Size);
  }
}

// A month of another number of rows needs a new layout before it is painted.
TEST_F(DayFontSizeTest, ANewNumberOfRowsInvalidatesTheLayout) {
  Paint();
  ASSERT_TRUE(MW->LayoutValid());
  MW->SetDate(Day(2003, 9, 10));  // five rows after six
  EXPECT_FALSE(MW->LayoutValid());
  Paint();
  EXPECT_TRUE(MW->LayoutValid());
  EXPECT_EQ(MW->CellHeight(), (317 - 20) / 5);
  MW->SetDate(Day(2003, 10, 10));  // five rows again: the layout holds
  EXPECT_TRUE(MW->LayoutValid());
}

// The search puts the canvas's font size back also when a measure fails.
TEST_F(DayFontSizeTest, TheFontSizeIsRestoredWhenAMeasureThrows) {
  class TThrowingCanvas : public TRecordingCanvas {
   protected:
    TSize DoTextExtent(const String& Text) override {
      if (Font()->Size() == 8) throw EInvalidOperation("no font");
      return TRecordingCanvas::DoTextExtent(Text);
    }
  } Throwing;
  Window().SetDeviceCanvas(&Throwing);
  MW->Canvas()->Font()->SetSize(12);
  EXPECT_THROW(MW->CalcDayFontSize(Rect(0, 0, 100, 100)), EInvalidOperation);
  EXPECT_EQ(MW->Canvas()->Font()->Size(), 12);
  Window().SetDeviceCanvas(nullptr);
}

TEST_F(DayFontSizeTest, WithoutAutoFontSizeTheDayNumbersTakeTheFontSizeOfTheLastFontChange) {
  SetOption(moAutoFontSize, false);
  Recording().Clear();
  MW->CalcDayFontSize(Rect(95, 71, 110, 86));
  EXPECT_EQ(MW->DayFontSize(), 9);
  EXPECT_EQ(Recording().MeasureCount(), 0);

  // A font change lays out again, and the next paint takes the new size.
  MW->Font()->SetSize(12);
  EXPECT_FALSE(AnyCellValid());
  Paint();
  EXPECT_EQ(MW->DayFontSize(), 12);
}

TEST_F(DayFontSizeTest, FontChangeWithAutoFontSizeLaysNothingOut) {
  Paint();
  const TRect Days = MW->DaysRect(), Header = MW->HeaderRect(), WeekBar = MW->WeekBarRect();
  const int32_t CellWidth = MW->CellWidth(), CellHeight = MW->CellHeight();
  ASSERT_EQ(MW->DayFontSize(), 10);

  MW->Font()->SetSize(14);

  EXPECT_EQ(Str(MW->DaysRect()), Str(Days));
  EXPECT_EQ(Str(MW->HeaderRect()), Str(Header));
  EXPECT_EQ(Str(MW->WeekBarRect()), Str(WeekBar));
  EXPECT_EQ(MW->CellWidth(), CellWidth);
  EXPECT_EQ(MW->CellHeight(), CellHeight);
  EXPECT_EQ(MW->DayFontSize(), 10);
  EXPECT_TRUE(MW->Cells(0)->States.Contains(dcRectsValid));
  Paint();
  EXPECT_EQ(MW->DayFontSize(), 10);

  // The size was still recorded: without the option the next layout uses it.
  SetOption(moAutoFontSize, false);
  MW->Header()->SetHeight(30);
  Paint();
  EXPECT_EQ(MW->DayFontSize(), 14);
}

// ---- Other triggers ---------------------------------------------------------------------------

TEST_F(LayoutTest, ResizeLaysOutAfterOnResize) {
  Paint();
  std::vector<String> SeenInOnResize;
  MW->SetOnResize([&](TObject*) { SeenInOnResize.push_back(Str(MW->DaysRect())); });

  Window().Resize(25 + 7 * 36 + Edge, 321);

  EXPECT_EQ(SeenInOnResize, std::vector<String>{"(25,20,503,317)"});
  EXPECT_EQ(Str(MW->DaysRect()), "(25,20,277,317)");
  EXPECT_EQ(MW->CellWidth(), 36);
  EXPECT_FALSE(AnyCellValid());
}

TEST_F(LayoutTest, AnotherNumberOfRowsIsLaidOutBeforeTheGridIsPaintedAgain) {
  Paint();
  ASSERT_EQ(MW->CellHeight(), 49);

  // A date set directly: the next paint lays the five rows out.
  MW->SetDate(Day(2003, 9, 15));
  Paint();
  EXPECT_EQ(MW->RowCount(), 5);
  EXPECT_EQ(MW->CellHeight(), 59);
  EXPECT_EQ(Str(MW->Cells(34)->CellRect), "(433,256,501,315)");

  // Back to six rows.
  MW->SetDate(Aug6_2003);
  Paint();
  EXPECT_EQ(MW->CellHeight(), 49);
  EXPECT_EQ(Str(MW->Cells(41)->CellRect), "(433,265,501,314)");

  // Navigation lays out at once.
  MW->NextMonth();
  EXPECT_EQ(MW->RowCount(), 5);
  EXPECT_EQ(MW->CellHeight(), 59);
  MW->PrevMonth();
  EXPECT_EQ(MW->CellHeight(), 49);
}
