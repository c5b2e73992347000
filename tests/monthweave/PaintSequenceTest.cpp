// Paints on the recording canvas: the whole sequence of a small scene, and for larger scenes
// the calls of one step (week bar, header, cells, lines) with their arguments and the state
// they drew with.
#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "MonthweaveFixture.h"

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Gives a rectangle as left, top, right, bottom, so the rectangles a hook received can be compared
// as plain text, for example "31 (0,20,22,69)".
String Str(const TRect& R) {
  return "(" + IntToStr(R.Left) + "," + IntToStr(R.Top) + "," + IntToStr(R.Right) + "," +
         IntToStr(R.Bottom) + ")";
}

// The sunken edge takes two pixels on every side.
constexpr int32_t Edge = 4;

// A DrawText record carries its format, and the tests use it to tell a cell's three texts apart:
// day number, static text and info text. The week numbers are drawn with the day number's format
// too, so this value alone doesn't identify a day number; CellTexts also looks at the position.
constexpr uint32_t DayFormat = 0x25;
constexpr uint32_t StaticFormat = 0x8026;
constexpr uint32_t InfoFormat = 0x8010;

// Empty lines are dropped, which lets the raw string literals start with a line break right after
// the opening bracket and end with one. An empty literal gives an empty list, meaning that no
// record is expected.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> Lines;
  std::istringstream In(Text);
  for (String Line; std::getline(In, Line);)
    if (!Line.empty()) Lines.push_back(Line);
  return Lines;
}

// The full text of each record, in the order given. The pointers must still refer to the current
// recording.
std::vector<String> Lines(const std::vector<const TCanvasRecord*>& Records) {
  std::vector<String> Out;
  for (const TCanvasRecord* R : Records) Out.push_back(R->ToString());
  return Out;
}

// Just the drawn text of each record, for checks where the position and the drawing state don't
// matter.
std::vector<String> Texts(const std::vector<const TCanvasRecord*>& Records) {
  std::vector<String> Out;
  for (const TCanvasRecord* R : Records) Out.push_back(R->Text);
  return Out;
}

// Both ends are included: Numbers(5, 8) gives "5", "6", "7", "8". If From is greater than To the
// list is empty.
std::vector<String> Numbers(int From, int To) {
  std::vector<String> Out;
  for (int N = From; N <= To; ++N) Out.push_back(IntToStr(N));
  return Out;
}

// Line by line, so that a failure shows the first lines that differ.
void ExpectSequence(const std::vector<String>& Actual, const String& Expected) {
  const std::vector<String> Want = SplitLines(Expected);
  // Runs to the end of the longer list, so missing and surplus records are both reported. With two
  // actual lines and three wanted ones, the third pass compares "<missing>" with the wanted line.
  for (size_t I = 0; I < std::max(Actual.size(), Want.size()); ++I) {
    SCOPED_TRACE("line " + std::to_string(I + 1));
    EXPECT_EQ(I < Actual.size() ? Actual[I] : "<missing>", I < Want.size() ? Want[I] : "<extra>");
  }
}

}  // namespace

// Paints into a recording and picks records out of it. The helpers return pointers to the
// recording's own records, not copies, so they must be called again after each PaintRecorded,
// which leaves just the latest paint to look at. The records lie in one array in paint order, so
// comparing two pointers tells which call came first, and stepping back from one reaches the calls
// before it.
class PaintSequenceTest : public MonthweaveTest {
 protected:
  // Keeps paint order, which the callers depend on when they compare the result with a list. No
  // match gives an empty vector and no failure, so a test that loops over the result has to check
  // its size first.
  std::vector<const TCanvasRecord*> Where(const std::function<bool(const TCanvasRecord&)>& P) {
    std::vector<const TCanvasRecord*> Found;
    // The loop variable has to be a reference: the address of a copy would be useless after the
    // loop.
    for (const TCanvasRecord& R : Recording().Records())
      if (P(R)) Found.push_back(&R);
    return Found;
  }
  // The records from the one whose line starts with Head on, Count of them.
  std::vector<const TCanvasRecord*> From(const String& Head, size_t Count) {
    const auto& All = Recording().Records();
    for (size_t I = 0; I < All.size(); ++I) {
      // Searching backwards from position 0 can match just at the start, so this is a prefix test.
      // Head therefore needs no more than the operation and its rectangle, without the colours.
      if (All[I].ToString().rfind(Head, 0) != 0) continue;
      std::vector<const TCanvasRecord*> Out;
      // Cut off at the end of the recording. A paint that stopped early gives fewer than Count
      // records, and ExpectSequence then shows the rest as missing.
      for (size_t J = I; J < std::min(All.size(), I + Count); ++J) Out.push_back(&All[J]);
      return Out;
    }
    // This failure doesn't end the test, and the caller gets an empty vector. A caller that
    // indexes the result must assert its size first.
    ADD_FAILURE() << "no record starts with " << Head;
    return {};
  }
  // DrawText calls in the grid with one format: the texts of the cells.
  std::vector<const TCanvasRecord*> CellTexts(uint32_t Format) {
    // The left limit keeps out the week numbers, which share the day number's format. With the
    // week bar shown, they start at 0 and the grid at 25.
    const int32_t GridLeft = MW->DaysRect().Left;
    return Where([&](const TCanvasRecord& R) {
      return R.Op == coDrawText && R.Format == Format && R.R.Left >= GridLeft;
    });
  }
  // The week numbers: DrawText calls left of the grid.
  std::vector<const TCanvasRecord*> WeekNumbers() {
    // The right edge is tested here, the counterpart of the left edge in CellTexts: a number's
    // rectangle ends at 22 or 23, before the grid's 25, so no DrawText call of a cell is taken for
    // a week number.
    const int32_t GridLeft = MW->DaysRect().Left;
    return Where(
        [&](const TCanvasRecord& R) { return R.Op == coDrawText && R.R.Right <= GridLeft; });
  }
  std::vector<const TCanvasRecord*> HeaderLines() {
    // Read after painting, so a changed header height is taken into account. The left limit
    // excludes the edge lines of the week bar at 22 to 24, which also start at y 0, and the bottom
    // limit excludes the grid lines, which start below the header.
    const TRect H = MW->HeaderRect();
    return Where([&](const TCanvasRecord& R) {
      return R.Op == coLine && R.From.X >= H.Left && R.From.Y < H.Bottom;
    });
  }
  std::vector<const TCanvasRecord*> HeaderTexts() {
    // The operation is enough to find them, because the header writes with TextOut while week
    // numbers and cell texts go through DrawText.
    return Where([](const TCanvasRecord& R) { return R.Op == coTextOut; });
  }
  // The fill of each cell's inner rectangle, in cell order.
  std::vector<const TCanvasRecord*> CellFills() {
    return Where([&](const TCanvasRecord& R) {
      // The frame of the selected cell has the same rectangle as its fill but is a Rectangle call,
      // so it isn't counted.
      if (R.Op != coFillRect) return false;
      for (int32_t I = 0; I < MW->CellCount(); ++I) {
        TRect Inner = MW->Cells(I)->CellRect;
        // Shrinks the local copy by one pixel on each side and leaves the cell alone. Cell 10 is
        // (229,69,297,118), so its fill is looked for at (230,70,296,117). The fills of the client
        // area, the week bar and the header match no such rectangle.
        InflateRect(Inner, -1, -1);
        if (R.R == Inner) return true;
      }
      return false;
    });
  }
  // Static "S<index>" and info "I<index>" for every cell asked.
  void GiveTexts() {
    MW->SetOnGetText([this](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
      // The handler must get an empty text each time. Text left over from another cell or from the
      // other type would show up here.
      EXPECT_EQ(Text, "");
      // Noted once for each question, so a cell asked for both its texts appears twice.
      TextsAsked.push_back(Cell);
      // The index makes each text unique in the grid, unlike a day number, which can occur once
      // for the month and once for a trailing day.
      Text = (Type == ttStaticText ? "S" : "I") + IntToStr(Cell->Index);
    });
  }

  // Filled by the handler of GiveTexts in the order of asking. Painting doesn't empty it, so a
  // test that paints more than once must clear it before each paint.
  std::vector<PDayCell> TextsAsked;
};

// ---- The whole sequence -------------------------------------------------------------------------

// February 2009 has four rows and no trailing days; with both bars hidden the scene is the client
// fill, the 28 cells (the selected 11th framed) and the grid lines.
TEST_F(PaintSequenceTest, SmallSceneIsPaintedInItsFixedOrder) {
  // Without the bars the grid starts at (0,0), and the cell edges are plain multiples of 20. The
  // expected list has 67 records: the client fill, a fill and a number for each of 28 cells, one
  // frame, three horizontal and six vertical lines.
  MW->WeekBar()->SetVisible(false);
  MW->Header()->SetVisible(false);
  // 1 February 2009 is a Sunday and the month has 28 days, so the month fills its four rows
  // exactly.
  MW->SetDate(Day(2009, 2, 11));
  // The edge is added on top, so the window is 144 x 84 and its client area 140 x 80. That divides
  // evenly into 7 columns and 4 rows of 20 pixels, with no remainder at the right or bottom.
  Window().Resize(7 * 20 + Edge, 4 * 20 + Edge);
  PaintRecorded();
  // Cells of 20 x 20 are too narrow for the static text: the day number gets the inner 16 x 16,
  // where "31" fits up to 10 points, so it is drawn at 11.
  ExpectSequence(Lines(Where([](const TCanvasRecord&) { return true; })), R"(
FillRect (0,0,140,80) brush=$00FFFFFF solid
FillRect (1,1,19,19) brush=$FF000005 solid
DrawText "1" (2,2,18,18) fmt=$25 font="Tahoma" 11pt color=$000000FF brush=clear
FillRect (21,1,39,19) brush=$FF000005 solid
DrawText "2" (22,2,38,18) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (41,1,59,19) brush=$FF000005 solid
DrawText "3" (42,2,58,18) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (61,1,79,19) brush=$FF000005 solid
DrawText "4" (62,2,78,18) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (81,1,99,19) brush=$FF000005 solid
DrawText "5" (82,2,98,18) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (101,1,119,19) brush=$FF000005 solid
DrawText "6" (102,2,118,18) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (121,1,139,19) brush=$FF000005 solid
DrawText "7" (122,2,138,18) fmt=$25 font="Tahoma" 11pt color=$00008000 brush=clear
FillRect (1,21,19,39) brush=$FF000005 solid
DrawText "8" (2,22,18,38) fmt=$25 font="Tahoma" 11pt color=$000000FF brush=clear
FillRect (21,21,39,39) brush=$FF000005 solid
DrawText "9" (22,22,38,38) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (41,21,59,39) brush=$FF000005 solid
DrawText "10" (42,22,58,38) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (61,21,79,39) brush=$00F0CAA6 solid
Rectangle (61,21,79,39) pen=$00C66931 w1 brush=clear
DrawText "11" (62,22,78,38) fmt=$25 font="Tahoma" 11pt color=$0000FFFF brush=clear
FillRect (81,21,99,39) brush=$FF000005 solid
DrawText "12" (82,22,98,38) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (101,21,119,39) brush=$FF000005 solid
DrawText "13" (102,22,118,38) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (121,21,139,39) brush=$FF000005 solid
DrawText "14" (122,22,138,38) fmt=$25 font="Tahoma" 11pt color=$00008000 brush=clear
FillRect (1,41,19,59) brush=$FF000005 solid
DrawText "15" (2,42,18,58) fmt=$25 font="Tahoma" 11pt color=$000000FF brush=clear
FillRect (21,41,39,59) brush=$FF000005 solid
DrawText "16" (22,42,38,58) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (41,41,59,59) brush=$FF000005 solid
DrawText "17" (42,42,58,58) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (61,41,79,59) brush=$FF000005 solid
DrawText "18" (62,42,78,58) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (81,41,99,59) brush=$FF000005 solid
DrawText "19" (82,42,98,58) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (101,41,119,59) brush=$FF000005 solid
DrawText "20" (102,42,118,58) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (121,41,139,59) brush=$FF000005 solid
DrawText "21" (122,42,138,58) fmt=$25 font="Tahoma" 11pt color=$00008000 brush=clear
FillRect (1,61,19,79) brush=$FF000005 solid
DrawText "22" (2,62,18,78) fmt=$25 font="Tahoma" 11pt color=$000000FF brush=clear
FillRect (21,61,39,79) brush=$FF000005 solid
DrawText "23" (22,62,38,78) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (41,61,59,79) brush=$FF000005 solid
DrawText "24" (42,62,58,78) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (61,61,79,79) brush=$FF000005 solid
DrawText "25" (62,62,78,78) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (81,61,99,79) brush=$FF000005 solid
DrawText "26" (82,62,98,78) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (101,61,119,79) brush=$FF000005 solid
DrawText "27" (102,62,118,78) fmt=$25 font="Tahoma" 11pt color=$FF000008 brush=clear
FillRect (121,61,139,79) brush=$FF000005 solid
DrawText "28" (122,62,138,78) fmt=$25 font="Tahoma" 11pt color=$00008000 brush=clear
Line (10,20)-(130,20) pen=$FF00000F w1
Line (10,40)-(130,40) pen=$FF00000F w1
Line (10,60)-(130,60) pen=$FF00000F w1
Line (20,10)-(20,70) pen=$FF00000F w1
Line (40,10)-(40,70) pen=$FF00000F w1
Line (60,10)-(60,70) pen=$FF00000F w1
Line (80,10)-(80,70) pen=$FF00000F w1
Line (100,10)-(100,70) pen=$FF00000F w1
Line (120,10)-(120,70) pen=$FF00000F w1
)");
}

// ---- Week bar -----------------------------------------------------------------------------------

TEST_F(PaintSequenceTest, WeekBarIsFilledEdgedAndNumberedInTheControlsFont) {
  struct Case {
    const char* Name;
    bool Flat;
    const char* Expected;
  };
  // A raised bar has two edge lines, at 22 and 24, and its numbers end at 22. A flat bar has one
  // line at 23, and the numbers get one pixel more. Either way the fill starts at y 0 and so
  // covers the corner beside the header, while the numbers start at 20, below it.
  const Case Cases[] = {
      {"raised", false, R"(
FillRect (0,0,25,317) brush=$FF00000F solid
Line (22,0)-(22,317) pen=$00FFFFFF w1
Line (24,0)-(24,317) pen=$00808080 w1
DrawText "31" (0,20,22,69) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "32" (0,69,22,118) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "33" (0,118,22,167) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "34" (0,167,22,216) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "35" (0,216,22,265) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "36" (0,265,22,314) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
)"},
      {"flat", true, R"(
FillRect (0,0,25,317) brush=$FF00000F solid
Line (23,0)-(23,317) pen=$00FFFFFF w1
DrawText "31" (0,20,23,69) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "32" (0,69,23,118) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "33" (0,118,23,167) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "34" (0,167,23,216) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "35" (0,216,23,265) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
DrawText "36" (0,265,23,314) fmt=$25 font="Tahoma" 9pt color=$00808080 brush=$FF00000F solid
)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->WeekBar()->SetFlat(C.Flat);
    // The first case is the control's first paint: the numbers are in its Font (9 points)
    // already, not in the canvas's initial 8 points.
    PaintRecorded();
    // The client fill has to come first, since it would cover anything painted before it. Its
    // width of 503 is the bar's 25, seven columns of 68 and a remainder of 2.
    ASSERT_EQ(Recording().Records()[0].ToString(), "FillRect (0,0,503,317) brush=$00FFFFFF solid");
    // One fill, two edge lines and six numbers make 9 records for the raised bar; the flat one has
    // a single edge line and so 8.
    ExpectSequence(Lines(From("FillRect (0,0,25,317)", C.Flat ? 8 : 9)), C.Expected);
  }
}

TEST_F(PaintSequenceTest, WeekNumbersCountWeeksFromTheFirstOfJanuaryBesideEachRow) {
  struct Case {
    const char* Name;
    TDateTime Date;
    bool Header;
    int First, Last;
    TDateTime Then = 0;  // a trailing day set afterwards: the grid stays, and so do the numbers
  };
  // The first number is the count of full weeks from 1 January to the first of the month, plus
  // one. 1 August 2003 is 212 days after 1 January, 212 / 7 = 30, so the first row is 31; 1
  // February 2009 is 31 days after, 31 / 7 = 4, which gives 5. The following rows count on by one,
  // whatever weekday the year started with.
  const Case Cases[] = {
      {"August 2003", Aug6_2003, true, 31, 36},
      {"December 2007 reaches 53", Day(2007, 12, 15), true, 48, 53},
      {"February 2009, four rows", Day(2009, 2, 11), true, 5, 8},
      {"January 2009 starts at 1", Day(2009, 1, 20), true, 1, 5},
      {"header hidden", Aug6_2003, false, 31, 36},
      {"December 2012 grid, Date 3 January 2013", Day(2012, 12, 1), true, 48, 53, Day(2013, 1, 3)},
      {"September 2003 grid, Date 1 October", Day(2003, 9, 10), true, 35, 39, Day(2003, 10, 1)},
      {"August 2003 grid, Date 31 July", Aug6_2003, true, 31, 36, Day(2003, 7, 31)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->Header()->SetVisible(C.Header);
    MW->SetDate(C.Date);
    // Zero marks a case without a second date.
    if (C.Then != 0) {
      // With this option off, setting a trailing day moves the date but keeps the month shown. It
      // stays off for the cases that follow; their first dates lie outside the grid left by the
      // case before, so they still get a new grid.
      SetOption(moClickTrailingDay, false);  // as in the demonstration
      const TDateTime Start = MW->StartDate();
      MW->SetDate(C.Then);
      // The case means nothing if the month changed: a grid for January 2013 would rightly start
      // at 1, while the December grid must go on showing 48 to 53 with a date in January.
      ASSERT_EQ(MW->StartDate(), Start) << "the grid was rebuilt";
    }
    PaintRecorded();
    const auto Drawn = WeekNumbers();
    EXPECT_EQ(Texts(Drawn), Numbers(C.First, C.Last));
    for (size_t I = 0; I < Drawn.size(); ++I) {
      // The first cell of row I, as a row has seven cells. Its top and bottom are compared with
      // the number's rectangle, so the numbers must follow the rows even when the header is hidden
      // and the rows move up.
      const TRect Row = MW->Cells(static_cast<int32_t>(I) * 7)->CellRect;
      EXPECT_EQ(Drawn[I]->R.Top, Row.Top) << I;
      EXPECT_EQ(Drawn[I]->R.Bottom, Row.Bottom) << I;
    }
  }
}

TEST_F(PaintSequenceTest, OnPaintWeekBarTakesOverTheNumberButNotTheBar) {
  std::vector<String> Asked;
  // The hook is asked once for each row, with the rectangle that the number would be drawn in.
  MW->SetOnPaintWeekBar(
      [&](TCustomMonthweave* Sender, TCanvas* Canvas, int32_t Week, TRect WeekRect, bool& Handled) {
        EXPECT_EQ(Sender, MW.get());
        EXPECT_EQ(Canvas, MW->Canvas());
        EXPECT_FALSE(Handled);
        Asked.push_back(IntToStr(Week) + " " + Str(WeekRect));
        // True for one week and false for the others, which shows that the answer counts for that
        // number alone and isn't carried over to the next row.
        Handled = Week == 33;
      });
  PaintRecorded();
  EXPECT_EQ(Asked,
            (std::vector<String>{"31 (0,20,22,69)", "32 (0,69,22,118)", "33 (0,118,22,167)",
                                 "34 (0,167,22,216)", "35 (0,216,22,265)", "36 (0,265,22,314)"}));
  EXPECT_EQ(Texts(WeekNumbers()), (std::vector<String>{"31", "32", "34", "35", "36"}));
  // The fill and both edge lines come before the numbers and are still painted although a number
  // was taken over.
  ExpectSequence(Lines(From("FillRect (0,0,25,317)", 3)), R"(
FillRect (0,0,25,317) brush=$FF00000F solid
Line (22,0)-(22,317) pen=$00FFFFFF w1
Line (24,0)-(24,317) pen=$00808080 w1
)");
}

// ---- Header -------------------------------------------------------------------------------------

TEST_F(PaintSequenceTest, HeaderNamesTheDaysFromSundayToSaturdayCentredInTheirColumns) {
  PaintRecorded();
  // Seven pairs of a fill and its name. Each column is 68 wide, from 25 to 93 for the first, and
  // the last ends at 501, two pixels short of the client width. The name must follow its own fill
  // or it would be covered.
  ExpectSequence(Lines(From("FillRect (25,0,93,20)", 14)), R"(
FillRect (25,0,93,20) brush=$00808080 solid
TextOut (49,2) "Sun" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (93,0,161,20) brush=$00808080 solid
TextOut (117,2) "Mon" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (161,0,229,20) brush=$00808080 solid
TextOut (185,2) "Tue" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (229,0,297,20) brush=$00808080 solid
TextOut (253,2) "Wed" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (297,0,365,20) brush=$00808080 solid
TextOut (321,2) "Thu" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (365,0,433,20) brush=$00808080 solid
TextOut (389,2) "Fri" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
FillRect (433,0,501,20) brush=$00808080 solid
TextOut (457,2) "Sat" font="Tahoma" 9pt [B] color=$00FFFFFF brush=$00808080 solid
)");
  // A raised header, the state of this control when the test starts, draws no separators.
  EXPECT_TRUE(HeaderLines().empty());
}

TEST_F(PaintSequenceTest, HeaderTextIsBoldOrPlainButNeverItalic) {
  struct Case {
    const char* Name;
    bool Bold;
    TFontStyles FontStyle;
  };
  // The cases give the control's font styles that the header must ignore, including bold when the
  // header itself isn't bold. Underline and strike-out are in them too, since the whole style set
  // is compared.
  const Case Cases[] = {
      {"bold header, italic underlined font", true, TFontStyles{fsItalic, fsUnderline}},
      {"plain header, italic font", false, TFontStyles{fsItalic}},
      {"plain header, bold struck-out font", false, TFontStyles{fsBold, fsStrikeOut}},
      {"bold header, plain font", true, TFontStyles{}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->Header()->SetBold(C.Bold);
    MW->Font()->SetStyle(C.FontStyle);
    PaintRecorded();
    const auto Drawn = HeaderTexts();
    // Ends the test if names are missing; with an empty list the loop below would check nothing
    // and pass.
    ASSERT_EQ(Drawn.size(), 7u);
    for (const TCanvasRecord* R : Drawn) {
      EXPECT_EQ(R->FontStyle, C.Bold ? TFontStyles{fsBold} : TFontStyles{}) << R->ToString();
      EXPECT_EQ(R->FontSize, 9);
    }
  }
}

TEST_F(PaintSequenceTest, FlatHeaderSeparatesItsColumnsButNotAfterTheLast) {
  struct Case {
    const char* Name;
    bool Flat;
    int32_t Height;
    const char* Expected;
  };
  // A separator stands on the last pixel of its column, 93 - 1 = 92 for the first, and keeps 3
  // pixels clear at the top and bottom: 3 to 17 in a height of 20, 3 to 37 in a height of 40.
  // Seven columns give six lines. The empty text of the raised case demands no line at all.
  const Case Cases[] = {
      {"raised", false, 20, ""},
      {"flat", true, 20, R"(
Line (92,3)-(92,17) pen=$FF000005 w1
Line (160,3)-(160,17) pen=$FF000005 w1
Line (228,3)-(228,17) pen=$FF000005 w1
Line (296,3)-(296,17) pen=$FF000005 w1
Line (364,3)-(364,17) pen=$FF000005 w1
Line (432,3)-(432,17) pen=$FF000005 w1
)"},
      {"flat, 40 high", true, 40, R"(
Line (92,3)-(92,37) pen=$FF000005 w1
Line (160,3)-(160,37) pen=$FF000005 w1
Line (228,3)-(228,37) pen=$FF000005 w1
Line (296,3)-(296,37) pen=$FF000005 w1
Line (364,3)-(364,37) pen=$FF000005 w1
Line (432,3)-(432,37) pen=$FF000005 w1
)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->Header()->SetFlat(C.Flat);
    MW->Header()->SetHeight(C.Height);
    PaintRecorded();
    ExpectSequence(Lines(HeaderLines()), C.Expected);
  }
}

TEST_F(PaintSequenceTest, OnPaintHeaderTakesOverTheTextAndSeparatorOfItsColumn) {
  // Needed for the separators: a raised header has none, so nothing could be seen to go missing.
  MW->Header()->SetFlat(true);
  std::vector<String> Asked;
  MW->SetOnPaintHeader([&](TCustomMonthweave*, TCanvas* Canvas, TWeek Day, String DayText,
                           TRect DayRect, bool& Handled) {
    EXPECT_FALSE(Handled);
    // The font is ready for the handler.
    EXPECT_EQ(Canvas->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(Canvas->Font()->Color(), clWhite);
    // The columns are asked from left to right, but the day numbers start with Monday as 1, so
    // Sunday in the first column comes as 7.
    Asked.push_back(IntToStr(Day) + " " + DayText + " " + Str(DayRect));
    // Takes over Wednesday, a column in the middle, so the names and separators on both sides can
    // be seen to remain.
    Handled = Day == 3;
  });
  PaintRecorded();
  EXPECT_EQ(Asked, (std::vector<String>{"7 Sun (25,0,93,20)", "1 Mon (93,0,161,20)",
                                        "2 Tue (161,0,229,20)", "3 Wed (229,0,297,20)",
                                        "4 Thu (297,0,365,20)", "5 Fri (365,0,433,20)",
                                        "6 Sat (433,0,501,20)"}));
  EXPECT_EQ(Texts(HeaderTexts()), (std::vector<String>{"Sun", "Mon", "Tue", "Thu", "Fri", "Sat"}));
  // Wednesday's column is still filled; only its separator at 296 is missing.
  EXPECT_EQ(Lines(From("FillRect (229,0,297,20)", 1)),
            std::vector<String>{"FillRect (229,0,297,20) brush=$00808080 solid"});
  // The x positions are enough here; the exact lines of a flat header are compared in the test
  // above.
  std::vector<int32_t> SeparatorsAt;
  for (const TCanvasRecord* R : HeaderLines()) SeparatorsAt.push_back(R->From.X);
  EXPECT_EQ(SeparatorsAt, (std::vector<int32_t>{92, 160, 228, 364, 432}));
}

TEST_F(PaintSequenceTest, EmptyHeaderTextGivesTheDefaultName) {
  MW->SetOnGetHeaderText([](TCustomMonthweave*, TWeek Day, String& Text) {
    // The default name isn't offered to the handler. It is put in afterwards, when the text is
    // still empty.
    EXPECT_EQ(Text, "");
    if (Day == 1) Text = "Lun";  // Monday renamed; the others left empty
  });
  PaintRecorded();
  EXPECT_EQ(Texts(HeaderTexts()),
            (std::vector<String>{"Sun", "Lun", "Tue", "Wed", "Thu", "Fri", "Sat"}));
}

// ---- Grid lines ---------------------------------------------------------------------------------

TEST_F(PaintSequenceTest, GridLinesRunBetweenTheCellsAndStopHalfACellShortOfTheEdges) {
  struct Case {
    const char* Name;
    TDateTime Date;
    int32_t CellHeight;
    std::vector<int32_t> HorizontalAt;
  };
  // The header takes 20 of the 317 pixels of height, and the remaining 297 are divided by the
  // rows, rounded down: 74, 59 or 49. The first line is one cell height below the header, 20 + 74
  // = 94, and the next ones follow at that distance, one fewer than there are rows.
  const Case Cases[] = {
      {"four rows", Day(2009, 2, 11), 74, {94, 168, 242}},
      {"five rows", Day(2003, 9, 15), 59, {79, 138, 197, 256}},
      {"six rows", Aug6_2003, 49, {69, 118, 167, 216, 265}},
  };
  // A colour that nothing else in the scene uses, so the grid lines can be told from the edge
  // lines of the week bar by their pen.
  MW->Colors()->SetLine(clFuchsia);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetDate(C.Date);
    PaintRecorded();
    ASSERT_EQ(MW->CellHeight(), C.CellHeight);
    const auto Drawn =
        Where([](const TCanvasRecord& R) { return R.Op == coLine && R.PenColor == clFuchsia; });
    // Drawn last, over the cells.
    ASSERT_FALSE(Drawn.empty());
    // Compares addresses: the last grid line must be the very last record of the paint.
    EXPECT_EQ(Drawn.back(), &Recording().Records().back());
    // Six vertical lines separate the seven columns in each case; only the number of horizontal
    // lines depends on the month.
    EXPECT_EQ(Drawn.size(), C.HorizontalAt.size() + 6);

    std::vector<String> Want;
    // Half a column is 34 pixels, so the lines start at 25 + 34 = 59. They end at 503 - 34 = 469,
    // measured from the client's right edge and not from the last column's edge at 501.
    for (int32_t Y : C.HorizontalAt)
      Want.push_back("Line (59," + IntToStr(Y) + ")-(469," + IntToStr(Y) + ") pen=$00FF00FF w1");
    // Rounded down: a cell height of 49 gives 24, so the vertical lines run from 20 + 24 = 44 to
    // 317 - 24 = 293. The lower end is measured from the client's bottom edge, not from the last
    // row.
    const int32_t HalfCell = C.CellHeight / 2;
    // From the right edge of the first column to that of the sixth: 93, 161, 229, 297, 365, 433.
    // The horizontal lines are expected first, then these.
    for (int32_t X = 93; X <= 433; X += 68)
      Want.push_back("Line (" + IntToStr(X) + "," + IntToStr(20 + HalfCell) + ")-(" + IntToStr(X) +
                     "," + IntToStr(317 - HalfCell) + ") pen=$00FF00FF w1");
    EXPECT_EQ(Lines(Drawn), Want);
  }
  // The colour is still fuchsia, so a line drawn in spite of the option would be found.
  SetOption(moLines, false);
  PaintRecorded();
  EXPECT_TRUE(Where([](const TCanvasRecord& R) {
                return R.PenColor == clFuchsia && R.Op == coLine;
              }).empty());
}

// With moGridLines every cell edge is drawn, the outer ones on the outermost cells' last pixels,
// so the grid is closed; with both options the whole grid wins. Mirrored, the columns end at the
// grid's right edge.
TEST_F(PaintSequenceTest, WholeGridLinesCloseEveryCellOutToTheGridsEdges) {
  struct Case {
    const char* Name;
    TDateTime Date;
    bool AlsoShortLines;
    bool Mirrored;
    int32_t Rows, CellHeight;
  };
  const Case Cases[] = {
      {"four rows", Day(2009, 2, 11), false, false, 4, 74},
      {"six rows, moLines too", Aug6_2003, true, false, 6, 49},
      {"six rows, mirrored", Aug6_2003, false, true, 6, 49},
  };
  MW->Colors()->SetLine(clFuchsia);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetDate(C.Date);
    SetOption(moLines, C.AlsoShortLines);
    SetOption(moGridLines, true);
    MW->SetBiDiMode(C.Mirrored ? bdRightToLeft : bdLeftToRight);
    PaintRecorded();
    ASSERT_EQ(MW->CellHeight(), C.CellHeight);
    const auto Drawn =
        Where([](const TCanvasRecord& R) { return R.Op == coLine && R.PenColor == clFuchsia; });
    ASSERT_FALSE(Drawn.empty());
    EXPECT_EQ(Drawn.back(), &Recording().Records().back());
    // The 7 columns of 68 pixels: (25..501) from the left, (2..478) from the right mirrored.
    const int32_t Left = C.Mirrored ? 503 - 25 - 7 * 68 : 25, Right = Left + 7 * 68;
    const int32_t Top = 20, Bottom = Top + C.Rows * C.CellHeight;
    const auto Line = [](int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
      return "Line (" + IntToStr(X0) + "," + IntToStr(Y0) + ")-(" + IntToStr(X1) + "," +
             IntToStr(Y1) + ") pen=$00FF00FF w1";
    };
    std::vector<String> Want;
    for (int32_t I = 0; I <= C.Rows; ++I) {
      const int32_t Y = I < C.Rows ? Top + I * C.CellHeight : Bottom - 1;
      Want.push_back(Line(Left, Y, Right, Y));
    }
    for (int32_t I = 0; I <= 7; ++I) {
      const int32_t X = I < 7 ? Left + I * 68 : Right - 1;
      Want.push_back(Line(X, Top, X, Bottom));
    }
    EXPECT_EQ(Lines(Drawn), Want);
  }
}

// ---- Cells --------------------------------------------------------------------------------------

// August 2003: cells 0 to 4 are July, 36 to 41 September.
TEST_F(PaintSequenceTest, TrailingDaysAndDayOnlyDecideWhichTextsAreAskedAndDrawn) {
  struct Case {
    const char* Name;
    bool TrailingDays, DayOnly;
    std::vector<String> DayNumbers;
    size_t TextsAsked;
  };
  // The grid's 42 days in cell order: 5 of July, 31 of August and 6 of September.
  std::vector<String> All = Numbers(27, 31);
  for (const String& N : Numbers(1, 31)) All.push_back(N);
  for (const String& N : Numbers(1, 6)) All.push_back(N);
  // Each cell that shows its texts is asked twice, for the static and the info text, which gives
  // 84 questions with trailing days and 62 without. With day only set no cell is asked, but the
  // numbers stay.
  const Case Cases[] = {
      {"trailing days shown", true, false, All, 2 * 42},
      {"trailing days hidden", false, false, Numbers(1, 31), 2 * 31},
      {"day only", true, true, All, 0},
      {"day only, trailing days hidden", false, true, Numbers(1, 31), 0},
  };
  GiveTexts();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetOption(moTrailingDays, C.TrailingDays);
    SetOption(moDayOnly, C.DayOnly);
    // Otherwise the cells asked in the case before would be counted again.
    TextsAsked.clear();
    PaintRecorded();
    EXPECT_EQ(CellFills().size(), 42u);  // every cell is filled
    EXPECT_EQ(Texts(CellTexts(DayFormat)), C.DayNumbers);
    EXPECT_EQ(TextsAsked.size(), C.TextsAsked);
    // The count alone could hide a trailing day asked in place of a day of the month, so each cell
    // is looked at.
    for (PDayCell Cell : TextsAsked) {
      if (!C.TrailingDays) {
        EXPECT_FALSE(MW->IsTrailingDay(Cell)) << Cell->Index;
      }
    }
    // Half of the questions are for each type, and each answer is non-empty, so each must lead to
    // one drawn text.
    EXPECT_EQ(CellTexts(StaticFormat).size(), C.TextsAsked / 2);
    EXPECT_EQ(CellTexts(InfoFormat).size(), C.TextsAsked / 2);
  }
}

TEST_F(PaintSequenceTest, CellTextsAreDrawnInTheirRectanglesAndColours) {
  GiveTexts();
  PaintRecorded();
  const auto In = [&](uint32_t Format, const String& Text) {
    for (const TCanvasRecord* R : CellTexts(Format))
      if (R->Text == Text) return R->ToString();
    return String("<none>");
  };
  // Cell 8 is Monday 4 August; cell 10, the 6th, is selected.
  EXPECT_EQ(
      In(DayFormat, "4"),
      "DrawText \"4\" (95,71,110,86) fmt=$25 font=\"Tahoma\" 10pt color=$FF000008 brush=clear");
  // Cell 8 is (93,69,161,118). The static text starts where the day number's rectangle ends, at
  // 110, shares its top and bottom, and ends two pixels before the cell's right edge.
  EXPECT_EQ(In(StaticFormat, "S8"),
            "DrawText \"S8\" (110,71,159,86) fmt=$8026 font=\"Tahoma\" 9pt "
            "color=$00808080 brush=clear");
  // The info text lies below both, from 88 to 114, and has a colour of its own.
  EXPECT_EQ(In(InfoFormat, "I8"),
            "DrawText \"I8\" (97,88,157,114) fmt=$8010 font=\"Tahoma\" 9pt "
            "color=$00800000 brush=clear");
  EXPECT_EQ(
      In(DayFormat, "6"),
      "DrawText \"6\" (231,71,246,86) fmt=$25 font=\"Tahoma\" 10pt color=$0000FFFF brush=clear");
  // The selection changes the colour of the info text from the navy seen in cell 8 to white, while
  // font and format stay the same.
  EXPECT_EQ(In(InfoFormat, "I10"),
            "DrawText \"I10\" (233,88,293,114) fmt=$8010 font=\"Tahoma\" "
            "9pt color=$00FFFFFF brush=clear");
}

TEST_F(PaintSequenceTest, AnEmptyTextAsksNeitherItsColourNorItsPaintHook) {
  struct Case {
    const char* Name;
    bool Static, Info;
  };
  const Case Cases[] = {
      {"static empty", false, true},
      {"info empty", true, false},
      {"both empty", false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // For the type that is to be empty the handler leaves the text as it came, which counts as no
    // text.
    MW->SetOnGetText([&](TCustomMonthweave*, PDayCell, TMWTextType Type, String& Text) {
      if ((Type == ttStaticText && C.Static) || (Type == ttInfoText && C.Info)) Text = "text";
    });
    // Fresh counters for each case. The handlers below refer to them, so they too are set again in
    // each pass.
    int StaticsColor = 0, InfoColor = 0, StaticPaint = 0, InfoPaint = 0;
    // A comparison adds 0 or 1. The background and foreground colours are asked as well but aren't
    // counted, because they don't depend on these texts.
    MW->SetOnGetColor([&](TCustomMonthweave*, PDayCell, TMWColorType Type, TColor&) {
      StaticsColor += Type == ctStaticsColor;
      InfoColor += Type == ctInfoColor;
    });
    MW->SetOnPaintText([&](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType Type, bool&) {
      StaticPaint += Type == ttStaticText;
      InfoPaint += Type == ttInfoText;
    });
    PaintRecorded();
    // Trailing days are shown, so a text that is given must lead to 42 colour questions, 42 paint
    // hooks and 42 drawn texts, and an empty one to none of them.
    EXPECT_EQ(StaticsColor, C.Static ? 42 : 0);
    EXPECT_EQ(StaticPaint, C.Static ? 42 : 0);
    EXPECT_EQ(CellTexts(StaticFormat).size(), C.Static ? 42u : 0u);
    EXPECT_EQ(InfoColor, C.Info ? 42 : 0);
    EXPECT_EQ(InfoPaint, C.Info ? 42 : 0);
    EXPECT_EQ(CellTexts(InfoFormat).size(), C.Info ? 42u : 0u);
  }
}

TEST_F(PaintSequenceTest, HooksOfOneCellAreAskedInTheirOrder) {
  std::vector<String> Log;
  // The log is kept for one cell; with all 42 the order within a cell would be hard to read. Cell
  // 10 is the selected one.
  const auto Logged = [&](PDayCell Cell) { return Cell->Index == 10; };
  MW->SetOnGetColor([&](TCustomMonthweave*, PDayCell Cell, TMWColorType Type, TColor&) {
    // Indexed by the colour type, so the order of the names must match the order of the
    // enumeration's values. The same holds for the names in the paint hook below.
    const char* Names[] = {"colour background", "colour foreground", "colour statics",
                           "colour info"};
    if (Logged(Cell)) Log.push_back(Names[Type]);
  });
  MW->SetOnGetText([&](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
    if (!Logged(Cell)) return;
    Log.push_back(Type == ttStaticText ? "text static" : "text info");
    // Without a text the colour and paint hooks for it would be skipped and missing from the log.
    Text = "x";
  });
  MW->SetOnPaintText([&](TCustomMonthweave*, PDayCell Cell, TCanvas*, TMWTextType Type, bool&) {
    const char* Names[] = {"paint day", "paint static", "paint info"};
    if (Logged(Cell)) Log.push_back(Names[Type]);
  });
  PaintRecorded();
  // The static text goes through all its steps before the info text is asked for; the two texts
  // aren't fetched together at the start.
  EXPECT_EQ(Log, (std::vector<String>{"colour background", "colour foreground", "paint day",
                                      "text static", "colour statics", "paint static", "text info",
                                      "colour info", "paint info"}));
}

TEST_F(PaintSequenceTest, OnPaintTextTakesOverTheDayNumberBeforeItsSizeIsApplied) {
  GiveTexts();
  std::vector<int> SizesSeen;
  MW->SetOnPaintText(
      [&](TCustomMonthweave*, PDayCell Cell, TCanvas* Canvas, TMWTextType Type, bool& Handled) {
        // Leaves the static and info texts to the control, so that their drawing can be checked
        // afterwards.
        if (Type != ttDayText) return;
        SizesSeen.push_back(Canvas->Font()->Size());
        if (Cell->Index == 8) {
          // Cell 8 is an ordinary weekday, whose number has the normal text colour. It shows that
          // the colour, unlike the size, is set before the hook is asked.
          EXPECT_EQ(Canvas->Font()->Color(), clWindowText);
        }
        Handled = true;
      });
  PaintRecorded();
  // The day font size must differ from the font's 9 points, or the next check couldn't tell which
  // of the two the hook saw.
  ASSERT_EQ(MW->DayFontSize(), 10);
  EXPECT_EQ(SizesSeen, std::vector<int>(42, 9));  // the Font's own size, not the day font size
  EXPECT_TRUE(CellTexts(DayFormat).empty());
  EXPECT_TRUE(Where([](const TCanvasRecord& R) { return R.FontSize == 10; }).empty());
  // Taking over the day number doesn't take over the other two texts of the cell.
  EXPECT_EQ(CellTexts(StaticFormat).size(), 42u);
  EXPECT_EQ(CellTexts(InfoFormat).size(), 42u);
}

TEST_F(PaintSequenceTest, RepaintReusesTheRectanglesAndAsksOnlyForMissingData) {
  // Only its address is used, as data that isn't null.
  int Token = 0;
  std::vector<int32_t> Initialized;
  // Sets data for the even cells and leaves it null for the odd ones. A cell whose data is still
  // null counts as not initialized and is asked again in the next paint.
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) {
    Initialized.push_back(Cell->Index);
    if (Cell->Index % 2 == 0) Cell->Data = &Token;
  });
  PaintRecorded();
  // All 42 cells are asked in the first paint, as none has data yet.
  ASSERT_EQ(Initialized.size(), 42u);

  // A rectangle that no layout would give: a repaint that computed it again would replace it.
  MW->Cells(8)->DayRect = Rect(1, 2, 3, 4);
  // Forgets the first paint, so that the list holds the questions of the repaint alone.
  Initialized.clear();
  PaintRecorded();

  // The 21 indexes 1, 3, up to 41, whose data the handler left null.
  std::vector<int32_t> Odd;
  for (int32_t I = 1; I < 42; I += 2) Odd.push_back(I);
  EXPECT_EQ(Initialized, Odd);
  EXPECT_EQ(Str(MW->Cells(8)->DayRect), "(1,2,3,4)");
  // 4 August, then 4 September.
  const auto Day4 = Where([](const TCanvasRecord& R) {
    return R.Op == coDrawText && R.Text == "4" && R.Format == DayFormat;
  });
  // Both must be there before the first is used. They come in paint order, so the first is cell 8,
  // whose rectangle was replaced.
  ASSERT_EQ(Day4.size(), 2u);
  EXPECT_EQ(Str(Day4[0]->R), "(1,2,3,4)");
  // Only the header measures its names: no font size search.
  EXPECT_EQ(Recording().MeasureCount(), 14);
}

// ---- Background ---------------------------------------------------------------------------------

TEST_F(PaintSequenceTest, BackgroundImageIsDrawnBeforeTheCellsAndLeavesUnselectedCellsUnfilled) {
  struct Case {
    const char* Name;
    bool Picture, Background, Blend;
    size_t Fills;              // cell fills
    const char* SelectedCell;  // the records of cell 10 before its day number
  };
  // Cell 10 is selected, and its inner rectangle is (230,70,296,117). Without an image in use all
  // 42 cells are filled. With one, just the selected cell is, and a blended selection replaces
  // even that fill by drawing a bitmap of the same size, 296 - 230 = 66 by 117 - 70 = 47. The
  // frame follows in each case.
  const Case Cases[] = {
      {"option without a picture", false, true, false, 42,
       "FillRect (230,70,296,117) brush=$00F0CAA6 solid\n"
       "Rectangle (230,70,296,117) pen=$00C66931 w1 brush=clear"},
      {"picture without the option", true, false, false, 42,
       "FillRect (230,70,296,117) brush=$00F0CAA6 solid\n"
       "Rectangle (230,70,296,117) pen=$00C66931 w1 brush=clear"},
      {"picture", true, true, false, 1,
       "FillRect (230,70,296,117) brush=$00F0CAA6 solid\n"
       "Rectangle (230,70,296,117) pen=$00C66931 w1 brush=clear"},
      {"picture, blended selection", true, true, true, 0,
       "Draw (230,70) 66x47\n"
       "Rectangle (230,70,296,117) pen=$00C66931 w1 brush=clear"},
  };
  TBitmap Picture;
  // Smaller than the control, so a picture drawn as it is couldn't be mistaken for the composed
  // bitmap of 507 x 321.
  Picture.SetSize(40, 30);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A null pointer removes the picture, which the first case needs.
    MW->BackgroundImage()->Assign(C.Picture ? &Picture : nullptr);
    SetOption(moBackground, C.Background);
    SetOption(moAlphaBlendingSelection, C.Blend);
    PaintRecorded();
    // The position tells the background from the blended selection, which is a Draw call as well
    // but starts at the cell, at (230,70).
    const auto Images =
        Where([](const TCanvasRecord& R) { return R.Op == coDraw && R.From == Point(25, 20); });
    if (C.Picture && C.Background) {
      // The composed bitmap has the control's size, drawn once after the header.
      ASSERT_EQ(Images.size(), 1u);
      EXPECT_EQ(Images[0]->ToString(), "Draw (25,20) 507x321");
      const auto Names = HeaderTexts();
      const auto DayNumbers = CellTexts(DayFormat);
      ASSERT_FALSE(Names.empty());
      ASSERT_FALSE(DayNumbers.empty());
      // Both pointers lie in the same recording, so the greater one was painted later: after the
      // last day name, and before the first day number.
      EXPECT_GT(Images[0], Names.back());
      EXPECT_LT(Images[0], DayNumbers.front());
    } else {
      EXPECT_TRUE(Images.empty());
    }
    EXPECT_EQ(CellFills().size(), C.Fills);
    // The rectangle belongs to the search, because 6 September has the same number further down.
    // It must be found before the next line steps back from it.
    const auto Day6 = From("DrawText \"6\" (231,71,246,86)", 1);
    ASSERT_EQ(Day6.size(), 1u);
    // The two records directly before the number, reached by stepping back in the recording: the
    // fill or blended bitmap of the selected cell, then its frame.
    ExpectSequence(Lines({Day6[0] - 2, Day6[0] - 1}), C.SelectedCell);
  }
}
