// System colours, the canvas state objects, the canvas front's normalising and the bitmap's
// pixel store.
#include <gtest/gtest.h>

#include <vector>

#include <monthweave/Graphics.h>
#include <monthweave/testing/RecordingCanvas.h>

using namespace mw;

namespace {

// ---- Colours ---------------------------------------------------------------------------------

struct TColorRow {
  const char* Name;
  TColor Color;
  // Colours hold blue in the high byte and red in the low one: 0xD77800 is blue D7, green 78, red
  // 00.
  TColor Expected;
};

TEST(GraphicsColor, ColorToRGBResolvesSystemColoursAndKeepsPlainOnes) {
  // Covers each way through the lookup: known system indexes, index 0, indexes without an entry,
  // which come out black, plain colours, which pass unchanged, and the two special values clNone
  // and clDefault.
  const TColorRow Rows[] = {
      {"clWindow", clWindow, 0xFFFFFF},
      {"clWindowText", clWindowText, 0x000000},
      {"clBtnFace", clBtnFace, 0xF0F0F0},
      {"clBtnShadow", clBtnShadow, 0xA0A0A0},
      {"clBtnHighlight", clBtnHighlight, 0xFFFFFF},
      {"clHighlight", clHighlight, 0xD77800},
      {"clHighlightText", clHighlightText, 0xFFFFFF},
      {"clGrayText", clGrayText, 0x6D6D6D},
      {"clInfoBk", clInfoBk, 0xE1FFFF},
      {"clInfoText", clInfoText, 0x000000},
      {"clScrollBar (index 0)", clScrollBar, 0xC8C8C8},
      {"unknown index 25", clSystemColor | 25, clBlack},
      {"unknown index $123456", clSystemColor | 0x123456, clBlack},
      {"plain clSkyBlue", clSkyBlue, clSkyBlue},
      {"plain clBlack", clBlack, clBlack},
      {"plain clWhite", clWhite, clWhite},
      {"clNone", clNone, clWhite},
      {"clDefault", clDefault, clBlack},
  };
  for (const TColorRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(ColorToRGB(Row.Color), Row.Expected);
  }
}

// ---- Fonts, brushes, pens --------------------------------------------------------------------

// Counts OnChange calls of the object under test.
class GraphicsObjectTest : public ::testing::Test {
 protected:
  // All watched objects add to the same counter, so a test that watches several expects the
  // running total.
  template <typename T>
  void Watch(T& Object) {
    Object.SetOnChange([this](TObject*) { ++Changes; });
  }
  int Changes = 0;
};

TEST_F(GraphicsObjectTest, FontDefaults) {
  TFont F;
  EXPECT_EQ(F.Name(), "Tahoma");
  // A negative height measures the characters without the cell's extra space. 11 pixels at 96 dpi
  // are 11 * 72 / 96 = 8.25 points, which reads as size 8.
  EXPECT_EQ(F.Height(), -11);
  EXPECT_EQ(F.Size(), 8);
  EXPECT_TRUE(F.Style().Empty());
  EXPECT_EQ(F.Color(), clWindowText);
  EXPECT_EQ(F.Charset(), DEFAULT_CHARSET);
}

TEST_F(GraphicsObjectTest, FontSizeAndHeightConvertAt96Dpi) {
  struct TRow {
    int Size, Height;
  };
  // Both directions round like MulDiv: half away from zero.
  for (const TRow Row : {TRow{8, -11}, TRow{9, -12}, TRow{10, -13}, TRow{12, -16}, TRow{0, 0}}) {
    SCOPED_TRACE(Row.Size);
    TFont F;
    F.SetSize(Row.Size);
    EXPECT_EQ(F.Height(), Row.Height);
    F.SetHeight(Row.Height);
    EXPECT_EQ(F.Size(), Row.Size);
  }
  TFont F;
  F.SetHeight(-14);  // 10.5 points
  // Exactly halfway, so this tells rounding away from zero (11) from rounding to even (10).
  EXPECT_EQ(F.Size(), 11);
  F.SetHeight(14);  // a cell height reads as the same size
  EXPECT_EQ(F.Size(), 11);
}

TEST_F(GraphicsObjectTest, SettersFireOnceAndOnlyOnChange) {
  TFont F;
  Watch(F);
  // The generation rises by one with each real change, in step with OnChange, and stays put when a
  // setter receives the value already held.
  const uint32_t Generation = F.Generation();
  F.SetName("Tahoma");
  F.SetSize(8);
  F.SetStyle({});
  F.SetColor(clWindowText);
  F.SetCharset(DEFAULT_CHARSET);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(F.Generation(), Generation);

  F.SetName("Arial");
  F.SetSize(9);
  F.SetStyle({fsBold});
  F.SetColor(clRed);
  F.SetCharset(0);
  EXPECT_EQ(Changes, 5);
  EXPECT_EQ(F.Generation(), Generation + 5);

  TBrush B;
  Watch(B);
  B.SetColor(clWhite);
  B.SetStyle(bsSolid);
  B.SetColor(clRed);
  B.SetStyle(bsClear);
  TPen P;
  Watch(P);
  P.SetColor(clBlack);
  P.SetWidth(1);
  P.SetStyle(psSolid);
  P.SetColor(clGray);
  P.SetWidth(2);
  P.SetStyle(psDot);
  // The five font changes, then two for the brush and three for the pen. Their first calls repeat
  // the defaults (white and solid; black, width 1 and solid) and add nothing.
  EXPECT_EQ(Changes, 5 + 2 + 3);
}

TEST_F(GraphicsObjectTest, FontAssignCopiesEverythingWithOneChange) {
  TFont Source;
  Source.SetName("Segoe UI");
  Source.SetSize(9);
  Source.SetStyle({fsBold, fsItalic});
  Source.SetColor(clHighlight);
  Source.SetCharset(0);
  TFont F;
  Watch(F);
  F.Assign(&Source);
  // Five properties differ, but the copy is reported once, after which SameAs holds.
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(F.SameAs(Source));
  EXPECT_EQ(F.Name(), "Segoe UI");
  EXPECT_EQ(F.Height(), -12);
  EXPECT_EQ(F.Style(), TFontStyles({fsBold, fsItalic}));
  EXPECT_EQ(F.Color(), clHighlight);
  EXPECT_EQ(F.Charset(), 0);

  F.Assign(&Source);  // nothing differs
  EXPECT_EQ(Changes, 1);
}

TEST_F(GraphicsObjectTest, AssignFromAnotherKindRaisesTheAssignmentError) {
  TFont F;
  TBrush B;
  TPen P;
  Watch(F);
  // A refused assignment, null included, must leave the target as it was and fire no OnChange,
  // which the last two checks confirm.
  EXPECT_THROW(F.Assign(&B), EConvertError);
  EXPECT_THROW(F.Assign(nullptr), EConvertError);
  EXPECT_THROW(B.Assign(&P), EConvertError);
  EXPECT_THROW(P.Assign(&F), EConvertError);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(F.Name(), "Tahoma");
}

TEST_F(GraphicsObjectTest, BrushAndPenAssign) {
  TBrush Source;
  Source.SetColor(clBtnFace);
  Source.SetStyle(bsClear);
  TBrush B;
  Watch(B);
  B.Assign(&Source);
  // The second call finds nothing different and is silent, so brush and pen together make the 2
  // changes expected at the end.
  B.Assign(&Source);
  EXPECT_EQ(B.Color(), clBtnFace);
  EXPECT_EQ(B.Style(), bsClear);

  TPen PenSource;
  PenSource.SetColor(clGray);
  PenSource.SetWidth(3);
  PenSource.SetStyle(psDash);
  TPen P;
  Watch(P);
  P.Assign(&PenSource);
  EXPECT_EQ(P.Color(), clGray);
  EXPECT_EQ(P.Width(), 3);
  EXPECT_EQ(P.Style(), psDash);
  EXPECT_EQ(Changes, 2);
}

// ---- Canvas front ----------------------------------------------------------------------------

class GraphicsCanvasFront : public ::testing::Test {
 protected:
  // Records the drawing calls that the canvas front lets through, so an empty list means the front
  // dropped the call.
  TRecordingCanvas Canvas;
};

TEST_F(GraphicsCanvasFront, EmptyRectanglesDrawNothing) {
  // No width here, and in the next call the bottom lies above the top; either makes the rectangle
  // empty.
  Canvas.FillRect(Rect(5, 5, 5, 10));
  Canvas.FillRect(Rect(5, 5, 10, 4));
  Canvas.Rectangle(10, 10, 5, 20);  // inverted: empty, not normalised
  Canvas.RoundRect(0, 0, 10, 0, 4, 4);
  EXPECT_TRUE(Canvas.Records().empty());

  // The smallest rectangles that still draw something, to show that the filter drops no more than
  // it should.
  Canvas.FillRect(Rect(0, 0, 1, 1));
  Canvas.Rectangle(0, 0, 2, 2);
  Canvas.RoundRect(0, 0, 10, 10, 4, 6);
  ASSERT_EQ(Canvas.Records().size(), 3u);
  EXPECT_EQ(Canvas.Records()[2].R, Rect(0, 0, 10, 10));
  EXPECT_EQ(Canvas.Records()[2].Ellipse, (TSize{4, 6}));
}

TEST_F(GraphicsCanvasFront, LineToDrawsFromThePenPositionAndMovesIt) {
  Canvas.MoveTo(1, 2);
  Canvas.LineTo(5, 2);
  // Leaves no record, so the three LineTo calls give two lines. The next line still starts at (5,
  // 2).
  Canvas.LineTo(5, 2);  // no pixels between a point and itself
  Canvas.LineTo(5, 9);
  EXPECT_EQ(Canvas.PenPos(), Point(5, 9));
  const auto Lines = Canvas.Find(coLine);
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0]->From, Point(1, 2));
  EXPECT_EQ(Lines[0]->To, Point(5, 2));
  EXPECT_EQ(Lines[1]->From, Point(5, 2));
  EXPECT_EQ(Lines[1]->To, Point(5, 9));
}

TEST_F(GraphicsCanvasFront, TextWidthAndHeightAreTheExtent) {
  // The extent is stored for a text at a font size; 8 is the size of the canvas's default font.
  Canvas.SetTextExtent("31", 8, TSize{11, 13});
  EXPECT_EQ(Canvas.TextWidth("31"), 11);
  EXPECT_EQ(Canvas.TextHeight("31"), 13);
  EXPECT_EQ(Canvas.TextExtent("31"), (TSize{11, 13}));
}

TEST_F(GraphicsCanvasFront, EmptyTextsAndGraphicsAndCopiesDrawNothing) {
  // Returns the height of the drawn text, which is 0 for no text.
  EXPECT_EQ(Canvas.DrawText("", Rect(0, 0, 50, 20), DT_SINGLELINE), 0);
  Canvas.TextOut(0, 0, "");
  TBitmap Empty;
  TBitmap Pixel;
  // A real picture, so its StretchDraw below can be dropped only because the destination has no
  // width.
  Pixel.SetSize(1, 1);
  Canvas.Draw(0, 0, nullptr);
  Canvas.Draw(0, 0, &Empty);
  Canvas.StretchDraw(Rect(0, 0, 10, 10), nullptr);
  Canvas.StretchDraw(Rect(0, 0, 10, 10), &Empty);
  Canvas.StretchDraw(Rect(0, 0, 0, 10), &Pixel);
  TRecordingCanvas Other;
  Canvas.CopyRect(Rect(0, 0, 10, 10), nullptr, Rect(0, 0, 10, 10));
  Canvas.CopyRect(Rect(0, 0, 0, 10), &Other, Rect(0, 0, 10, 10));
  // Here the destination is fine and the source is the empty one.
  Canvas.CopyRect(Rect(0, 0, 10, 10), &Other, Rect(3, 3, 3, 3));
  EXPECT_TRUE(Canvas.Records().empty());

  Canvas.Draw(2, 3, &Pixel);
  ASSERT_EQ(Canvas.Count(coDraw), 1);
  EXPECT_EQ(Canvas.Records()[0].GraphicSize, (TSize{1, 1}));
}

// Each record keeps the font and brush in force when its call was made, so the colour set once
// shows up in both the fill and the text after it.
TEST_F(GraphicsCanvasFront, DrawingStateCarriesOverAndSetFontCopies) {
  TFont Big;
  Big.SetSize(14);
  Canvas.SetFont(&Big);
  Canvas.Brush()->SetColor(clInfoBk);
  Canvas.FillRect(Rect(0, 0, 4, 4));
  Canvas.TextOut(0, 0, "x");
  EXPECT_EQ(Canvas.Records()[0].BrushColor, clInfoBk);
  EXPECT_EQ(Canvas.Records()[1].FontSize, 14);
  EXPECT_EQ(Canvas.Records()[1].BrushColor, clInfoBk);
  // The canvas copies the values into a font of its own, so a later change to Big does not reach
  // it.
  EXPECT_NE(Canvas.Font(), &Big);
}

// ---- Bitmaps ---------------------------------------------------------------------------------

TEST(GraphicsBitmap, Pf24bitRowsAreBlueGreenRedWithPaddedStride) {
  TBitmap B;
  // Chosen before the size is set; a new bitmap otherwise starts with four bytes a pixel.
  B.SetPixelFormat(pf24bit);
  B.SetSize(5, 3);
  EXPECT_EQ(B.BytesPerPixel(), 3);
  EXPECT_EQ(B.Stride(), 16);  // 15 bytes rounded up to a multiple of 4
  EXPECT_EQ(B.ScanLine(1) - B.ScanLine(0), 16);
  EXPECT_EQ(B.ScanLine(2) - B.ScanLine(0), 32);

  B.Canvas()->Brush()->SetColor(RGB(0x11, 0x22, 0x33));
  // Covers the single pixel (2, 1), since right and bottom are exclusive. At three bytes a pixel
  // it starts at byte 6, and bytes 3 and 9 belong to the pixels on either side.
  B.Canvas()->FillRect(Rect(2, 1, 3, 2));
  const uint8_t* Row = B.ScanLine(1);  // also ends the painting in progress
  EXPECT_EQ(Row[6], 0x33);
  EXPECT_EQ(Row[7], 0x22);
  EXPECT_EQ(Row[8], 0x11);
  EXPECT_EQ(Row[3], 0x00);  // the neighbour stays black
  EXPECT_EQ(Row[9], 0x00);
}

TEST(GraphicsBitmap, NewPixelsAreBlackAndDeviceOnesOpaque) {
  struct TRow {
    TPixelFormat Format;
    int Bpp;
    uint8_t Alpha;
  };
  for (const TRow Row : {TRow{pfDevice, 4, 0xFF}, TRow{pf32bit, 4, 0x00}, TRow{pf24bit, 3, 0}}) {
    SCOPED_TRACE(int(Row.Format));
    TBitmap B;
    B.SetPixelFormat(Row.Format);
    B.SetSize(3, 2);
    EXPECT_EQ(B.BytesPerPixel(), Row.Bpp);
    // Rounds the row up to a multiple of 4: three 24-bit pixels take 9 bytes and (9 + 3) & ~3 =
    // 12. With four bytes a pixel the 12 bytes need no padding.
    EXPECT_EQ(B.Stride(), (3 * Row.Bpp + 3) & ~3);
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < 3; ++X) {
        const uint8_t* P = B.ScanLine(Y) + X * Row.Bpp;
        EXPECT_EQ(P[0] | P[1] | P[2], 0);
        if (Row.Bpp == 4) {
          EXPECT_EQ(P[3], Row.Alpha);
        }
      }
  }
}

TEST(GraphicsBitmap, SetSizeWithTheSameSizeKeepsTheBuffer) {
  TBitmap B;
  int Changes = 0;
  B.SetOnChange([&](TObject*) { ++Changes; });
  B.SetSize(8, 4);
  EXPECT_EQ(Changes, 1);
  // A marker that would be lost if the calls below cleared or replaced the buffer; the pointer
  // comparison catches a replacement as well.
  B.ScanLine(2)[5] = 0x7B;
  const uint8_t* Before = B.ScanLine(0);
  B.SetSize(8, 4);
  B.SetWidth(8);
  B.SetHeight(4);
  EXPECT_EQ(B.ScanLine(0), Before);
  EXPECT_EQ(B.ScanLine(2)[5], 0x7B);
  EXPECT_EQ(Changes, 1);

  B.SetSize(9, 4);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(B.Width(), 9);
}

TEST(GraphicsBitmap, ScanLineOutsideTheRowsRaises) {
  TBitmap B;
  B.SetSize(-4, -2);  // negative counts as 0
  EXPECT_EQ(B.Width(), 0);
  EXPECT_TRUE(B.Empty());
  // With no rows at all even row 0 is out of range.
  EXPECT_THROW(B.ScanLine(0), EInvalidGraphic);
  B.SetSize(2, 2);
  // One below the first row, one past the last, and one far off.
  for (int Y : {-1, 2, 1000}) {
    SCOPED_TRACE(Y);
    try {
      B.ScanLine(Y);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& E) {
      EXPECT_STREQ(E.what(), "Scan line index out of range");
    }
  }
}

TEST(GraphicsBitmap, SizesOverTheLimitRaiseAndKeepTheBitmap) {
  TBitmap B;
  B.SetSize(4, 4);
  EXPECT_THROW(B.SetSize(60000, 60000), EInvalidGraphic);
  // INT32_MAX pixels of four bytes do not fit in 32 bits, so a limit checked in 32-bit arithmetic
  // would wrap and could let this through.
  EXPECT_THROW(B.SetSize(INT32_MAX, 2), EInvalidGraphic);
  EXPECT_EQ(B.Width(), 4);
  EXPECT_EQ(B.Height(), 4);
  // Byte 15 is the last one of the last row at four bytes a pixel, so the buffer still has its
  // full size after the refused calls.
  B.ScanLine(3)[15] = 1;  // still a usable 4 x 4
}

TEST(GraphicsBitmap, SetPixelFormatConvertsThePixels) {
  TBitmap B;
  B.SetSize(2, 1);
  uint8_t* P = B.ScanLine(0);
  // Bytes 4 to 6 are the blue, green and red of the second pixel. In 24 bits they move to bytes 3
  // to 5, and the row of 6 bytes is padded to 8.
  P[4] = 0x10;
  P[5] = 0x20;
  P[6] = 0x30;
  B.SetPixelFormat(pf24bit);
  // The pointer is fetched again after every conversion, because the layout of the rows has
  // changed and the old one no longer applies.
  P = B.ScanLine(0);
  EXPECT_EQ(B.Stride(), 8);
  EXPECT_EQ(P[3], 0x10);
  EXPECT_EQ(P[4], 0x20);
  EXPECT_EQ(P[5], 0x30);
  B.SetPixelFormat(pf32bit);
  P = B.ScanLine(0);
  EXPECT_EQ(P[4], 0x10);
  EXPECT_EQ(P[6], 0x30);
  EXPECT_EQ(P[7], 0xFF);  // opaque colours stay opaque
  // An alpha that is not opaque, to show that the change to pfDevice sets it back to 0xFF while
  // the colours stay.
  P[7] = 0x40;
  B.SetPixelFormat(pfDevice);
  P = B.ScanLine(0);
  EXPECT_EQ(P[4], 0x10);
  EXPECT_EQ(P[7], 0xFF);
}

TEST(GraphicsBitmap, AssignAndCloneCopyAnIndependentImage) {
  TBitmap Source;
  Source.SetPixelFormat(pf24bit);
  Source.SetSize(3, 2);
  Source.Canvas()->Brush()->SetColor(clRed);
  Source.Canvas()->FillRect(Rect(0, 0, 1, 1));  // still pending in the painter

  TBitmap Copy;
  // The fill not yet finished in the source has to be completed before copying, or the red byte
  // checked below would still be 0.
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.Width(), 3);
  EXPECT_EQ(Copy.Height(), 2);
  EXPECT_EQ(Copy.PixelFormat(), pf24bit);
  EXPECT_EQ(Copy.ScanLine(0)[2], 0xFF);
  // Written to the copy only; the source must keep its 0 there, which proves that the two do not
  // share pixels.
  Copy.ScanLine(1)[0] = 0x55;
  EXPECT_EQ(Source.ScanLine(1)[0], 0x00);

  const std::unique_ptr<TGraphic> Clone = Source.Clone();
  // Clone returns the base type, so the cast shows that the copy is again a bitmap.
  auto* CloneBitmap = dynamic_cast<TBitmap*>(Clone.get());
  ASSERT_NE(CloneBitmap, nullptr);
  EXPECT_EQ(CloneBitmap->ScanLine(0)[2], 0xFF);
  EXPECT_NE(CloneBitmap->ScanLine(0), Source.ScanLine(0));

  TFont NotAGraphic;
  EXPECT_THROW(Copy.Assign(&NotAGraphic), EConvertError);
}

TEST(GraphicsBitmap, CanvasIsCreatedOnceAndKept) {
  TBitmap B;
  TCanvas* C = B.Canvas();
  // Available even while the bitmap has no size.
  EXPECT_NE(C, nullptr);
  EXPECT_EQ(B.Canvas(), C);
}

}  // namespace

// ---- Pixel kernels ---------------------------------------------------------------------------

// Three bytes to four and back, for every count around the four-pixel steps and the few
// pixels a step needs in front of it.
TEST(PixelKernelTest, ExpandAndPackKeepEveryByte) {
  for (size_t Count = 0; Count <= 20; ++Count) {
    SCOPED_TRACE(Count);
    // The extra byte at the end of each output is a guard: 0x55 must survive, also for Count 0,
    // where nothing may be written at all.
    std::vector<uint8_t> From(Count * 3), Wide(Count * 4 + 1, 0x55), Back(Count * 3 + 1, 0x55);
    // At most 60 bytes are filled, and since 37 is odd their values are all different, so any
    // swapped or shifted byte is noticed.
    for (size_t I = 0; I < From.size(); ++I) From[I] = static_cast<uint8_t>(I * 37 + 11);
    ExpandPixels(From.data(), Wide.data(), Count);
    for (size_t I = 0; I < Count; ++I) {
      EXPECT_EQ(Wide[4 * I], From[3 * I]);
      EXPECT_EQ(Wide[4 * I + 1], From[3 * I + 1]);
      EXPECT_EQ(Wide[4 * I + 2], From[3 * I + 2]);
      EXPECT_EQ(Wide[4 * I + 3], 0xFF);
    }
    EXPECT_EQ(Wide.back(), 0x55);  // nothing past the end
    // Drops each fourth byte again, so the result must equal the input without its guard.
    PackPixels(Wide.data(), Back.data(), Count);
    EXPECT_EQ(std::vector<uint8_t>(Back.begin(), Back.end() - 1), From);
    EXPECT_EQ(Back.back(), 0x55);
  }
}

// Every byte of a row halfway towards the colour, rounded down, for widths around the 32-pixel
// blocks (a row that ends inside a block included); the padding after a row stays as it was.
TEST(PixelKernelTest, HalveTowardsMeetsEveryByteOfARowAndNothingPastIt) {
  const TColor Rgb = RGB(0x12, 0xC4, 0x7F);
  // In the order the bytes have in a row: blue, green, red.
  const uint8_t Colour[3] = {GetBValue(Rgb), GetGValue(Rgb), GetRValue(Rgb)};
  for (const int32_t Width : {1, 31, 32, 33, 63, 65, 97}) {
    SCOPED_TRACE(Width);
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(Width, 3);
    const size_t RowBytes = size_t(Width) * 3;
    std::vector<uint8_t> Before;
    for (int32_t Y = 0; Y < 3; ++Y)
      for (size_t I = 0; I < size_t(B.Stride()); ++I) {
        // Fills the padding too, so that a write beyond the row's pixels shows. Width 31 has 93
        // bytes and 3 of padding, while width 32 has 96 and none.
        B.ScanLine(Y)[I] = static_cast<uint8_t>(I * 29 + size_t(Y) * 71 + 5);
        Before.push_back(B.ScanLine(Y)[I]);
      }
    HalveTowards(B, Rgb);
    for (int32_t Y = 0; Y < 3; ++Y)
      for (size_t I = 0; I < size_t(B.Stride()); ++I) {
        const uint8_t Was = Before[size_t(Y) * size_t(B.Stride()) + I];
        // The sum is computed as int and cannot wrap. Byte 2 of row 0 starts as 2 * 29 + 5 = 63;
        // halfway to red 18 is 81 / 2 = 40, rounded down.
        const uint8_t Want = I < RowBytes ? static_cast<uint8_t>((Was + Colour[I % 3]) / 2) : Was;
        ASSERT_EQ(B.ScanLine(Y)[I], Want) << "row " << Y << ", byte " << I;
      }
  }
}

// A part of a device bitmap into a 24-bit one; a part not wholly inside, or of another size,
// is refused and copies nothing.
TEST(PixelKernelTest, CopyPixelsCopiesAWholePartOnly) {
  TBitmap Source;
  Source.SetSize(10, 6);
  // A row has 10 * 4 = 40 bytes, and the highest value is 5 * 40 + 39 = 239, so every byte of the
  // source is unique.
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 40; ++X) Source.ScanLine(Y)[X] = static_cast<uint8_t>(Y * 40 + X);
  TBitmap Dest;
  Dest.SetPixelFormat(pf24bit);
  Dest.SetSize(5, 3);
  // Five by three pixels, exactly the size of Dest. Its first pixel comes from source pixel (4,
  // 2), whose first byte is 2 * 40 + 4 * 4 = 96.
  ASSERT_TRUE(CopyPixels(Dest, Source, Rect(4, 2, 9, 5)));
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 5; ++X)
      for (int32_t C = 0; C < 3; ++C)
        EXPECT_EQ(Dest.ScanLine(Y)[X * 3 + C], Source.ScanLine(Y + 2)[(X + 4) * 4 + C]);
  const uint8_t Before = Dest.ScanLine(0)[0];
  EXPECT_FALSE(CopyPixels(Dest, Source, Rect(6, 2, 11, 5)));  // reaches past the right edge
  // The size is right, 5 x 3, so only the negative left edge can be the reason for the refusal.
  EXPECT_FALSE(CopyPixels(Dest, Source, Rect(-1, 0, 4, 3)));
  EXPECT_FALSE(CopyPixels(Dest, Source, Rect(0, 0, 4, 3)));  // another size
  EXPECT_EQ(Dest.ScanLine(0)[0], Before);
}
