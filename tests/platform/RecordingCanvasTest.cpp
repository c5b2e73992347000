// The recording canvas: one readable line per call with the state it drew with, text measured
// by the table or the fixed rule, and DrawText's height from the lines it would draw.
#include <gtest/gtest.h>

#include <monthweave/testing/RecordingCanvas.h>

using namespace mw;

namespace {

// Drives a recording canvas through its pen, brush and font setters and compares the outcome with
// literal values. The fixture gives each test a fresh canvas, so records, the measure count and
// table entries never carry over. Drawing calls are read back through the dump or the stored
// records, measuring through returned sizes. Setters stay in force until changed, so their order
// decides what each later record shows.
class RecordingCanvasTest : public ::testing::Test {
 protected:
  TRecordingCanvas Canvas;
};

TEST_F(RecordingCanvasTest, RecordsASceneOneLinePerCall) {
  TBitmap Picture;
  Picture.SetSize(16, 12);
  TRecordingCanvas Other;

  Canvas.Brush()->SetColor(clBtnFace);
  Canvas.FillRect(Rect(25, 0, 503, 20));
  Canvas.Pen()->SetColor(clGray);
  Canvas.MoveTo(0, 5);
  Canvas.LineTo(10, 5);
  Canvas.Pen()->SetStyle(psDot);
  // No MoveTo comes first: the line starts at (10,5), where the previous LineTo ended.
  Canvas.LineTo(10, 9);
  Canvas.Pen()->SetStyle(psClear);
  Canvas.Brush()->SetColor(clWhite);
  Canvas.Rectangle(1, 2, 3, 4);
  Canvas.Pen()->SetStyle(psSolid);
  // The gray set before the lines still holds, so the round rectangle reports $00808080 with the
  // new width.
  Canvas.Pen()->SetWidth(2);
  Canvas.RoundRect(0, 0, 30, 20, 6, 4);
  Canvas.Font()->SetSize(9);
  Canvas.Font()->SetStyle({fsBold});
  Canvas.Brush()->SetStyle(bsClear);
  Canvas.DrawText("12", Rect(95, 71, 110, 86), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  Canvas.Font()->SetStyle({});
  Canvas.Font()->SetColor(clRed);
  Canvas.Brush()->SetStyle(bsSolid);
  // The dump escapes the quotes and the line feed; a raw line feed would split the record over two
  // lines.
  Canvas.TextOut(3, 4, "say \"hi\"\n");
  Canvas.Draw(5, 6, &Picture);
  Canvas.StretchDraw(Rect(0, 0, 32, 24), &Picture);
  Canvas.CopyRect(Rect(0, 0, 10, 10), &Other, Rect(5, 5, 15, 15));

  // Compared as one string, so order counts too. MoveTo and the setters add no line, and fmt=$25
  // is $20 | $01 | $04.
  EXPECT_EQ(Canvas.Dump(),
            "FillRect (25,0,503,20) brush=$FF00000F solid\n"
            "Line (0,5)-(10,5) pen=$00808080 w1\n"
            "Line (10,5)-(10,9) pen=$00808080 w1 dot\n"
            "Rectangle (1,2,3,4) pen=clear brush=$00FFFFFF solid\n"
            "RoundRect (0,0,30,20) ellipse=6x4 pen=$00808080 w2 brush=$00FFFFFF solid\n"
            "DrawText \"12\" (95,71,110,86) fmt=$25 font=\"Tahoma\" 9pt [B] color=$FF000008 "
            "brush=clear\n"
            "TextOut (3,4) \"say \\\"hi\\\"\\n\" font=\"Tahoma\" 9pt color=$000000FF "
            "brush=$00FFFFFF solid\n"
            "Draw (5,6) 16x12\n"
            "StretchDraw (0,0,32,24) 16x12\n"
            "CopyRect (0,0,10,10) <- (5,5,15,15)");
  EXPECT_EQ(Canvas.Count(coLine), 2);
  // Must stop the test on failure, since the next line indexes the result.
  ASSERT_EQ(Canvas.Find(coDrawText).size(), 1u);
  const TCanvasRecord& Text = *Canvas.Find(coDrawText)[0];
  EXPECT_EQ(Text.FontSize, 9);
  EXPECT_EQ(Text.FontStyle, TFontStyles({fsBold}));
  EXPECT_EQ(Text.Format, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // The record keeps the raw text; only the dump escapes it.
  EXPECT_TRUE(Canvas.Find(coTextOut)[0]->Text == "say \"hi\"\n");
}

TEST_F(RecordingCanvasTest, MeasuresByTheTableOrTheRule) {
  struct TRow {
    const char* Text;
    int Size;
    TSize Extent;
  };
  const TRow Rows[] = {
      {"31", 9, {13, 15}},       {"", 9, {0, 15}},
      {"Mittwoch", 8, {46, 13}}, {"M\xC3\xA4rz", 9, {26, 15}},  // four code points, five bytes
      {"5", 9, {7, 15}},                                        // 6.5 rounds up
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Text);
    Canvas.Font()->SetSize(Row.Size);
    EXPECT_EQ(Canvas.TextExtent(Row.Text), Row.Extent);
  }

  // The entry is keyed by text and point size, here "31" at 9.
  Canvas.SetTextExtent("31", 9, TSize{30, 40});
  Canvas.Font()->SetSize(9);
  Canvas.Font()->SetName("Arial");
  Canvas.Font()->SetStyle({fsBold});
  EXPECT_EQ(Canvas.TextExtent("31"), (TSize{30, 40}));  // any face and style
  // At 96 dots per inch, 14 * 72 / 96 = 10.5, taken as 11, so the entry for size 9 no longer
  // matches.
  Canvas.Font()->SetHeight(-14);
  EXPECT_EQ(Canvas.TextExtent("31"), (TSize{16, 18}));  // 11 points: the rule again
}

TEST_F(RecordingCanvasTest, CountsMeasuresUntilClear) {
  Canvas.TextExtent("a");
  Canvas.TextWidth("b");
  Canvas.TextHeight("c");
  Canvas.DrawText("d", Rect(0, 0, 10, 10), DT_SINGLELINE);
  // The three measuring calls count; DrawText adds a record but no measure.
  EXPECT_EQ(Canvas.MeasureCount(), 3);
  EXPECT_EQ(Canvas.Records().size(), 1u);
  Canvas.Clear();
  EXPECT_EQ(Canvas.MeasureCount(), 0);
  EXPECT_TRUE(Canvas.Records().empty());
  EXPECT_EQ(Canvas.Dump(), "");
}

TEST_F(RecordingCanvasTest, DrawTextReturnsTheHeightOfTheLinesItWouldDraw) {
  Canvas.Font()->SetSize(9);  // lines 15 high; a character 6.5 wide
  struct TRow {
    const char* Case;
    const char* Text;
    TRect R;
    uint32_t Format;
    int Height;
  };
  // A width of 40 holds six characters (39). "aa bb" takes 32.5 and shares a line, while "aaaa
  // bbbb" would take 58.5 and breaks. With a bottom of 31 the third line would end at 45, so only
  // two count.
  const TRow Rows[] = {
      {"single line", "a\nb", Rect(0, 0, 100, 100), DT_SINGLELINE, 15},
      {"line feeds", "a\nb\r\nc", Rect(0, 0, 100, 100), 0, 45},
      {"no wrapping without the flag", "aaaa bbbb cccc", Rect(0, 0, 40, 100), 0, 15},
      {"word break", "aaaa bbbb cccc", Rect(0, 0, 40, 100), DT_WORDBREAK, 45},
      {"two words fit", "aa bb cccc", Rect(0, 0, 40, 100), DT_WORDBREAK, 30},
      {"stops at the bottom", "aaaa bbbb cccc", Rect(0, 0, 40, 31), DT_WORDBREAK, 30},
      {"at least one line", "a\nb", Rect(0, 0, 40, 5), 0, 15},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Case);
    EXPECT_EQ(Canvas.DrawText(Row.Text, Row.R, Row.Format), Row.Height);
  }
  // A table entry also sets the line height: 22 instead of the rule's 15.
  Canvas.SetTextExtent("Tall", 9, TSize{20, 22});
  EXPECT_EQ(Canvas.DrawText("Tall", Rect(0, 0, 50, 50), DT_SINGLELINE), 22);
}

}  // namespace
