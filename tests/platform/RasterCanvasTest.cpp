// The raster canvas, checked pixel by pixel against a rule: shapes cover exactly their
// half-open rectangles, lines leave out their end point, and text is placed, cut, wrapped and
// backed as the DrawText flags say. Text checks look at where ink is, never at glyph shapes.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "GuiApp.h"
#include <monthweave/qt/RasterCanvas.h>
#include <monthweave/testing/RecordingCanvas.h>

using namespace mw;

namespace {

constexpr TColor Paper = clWhite;

// How many pixels of Image are of another colour than Color.
int PixelsOtherThan(const QImage& Image, QRgb Color) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) Count += Image.pixel(X, Y) != Color;
  return Count;
}

// How many pixels of Image differ from those of Reference, an image or a device bitmap of the
// same size.
int PixelsDiffering(const QImage& Image, const QImage& Reference) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) Count += Image.pixel(X, Y) != Reference.pixel(X, Y);
  return Count;
}
// How many pixels of Image differ from Reference's by more than Shade in a channel.
int PixelsApart(const QImage& Image, const QImage& Reference, int Shade) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QRgb A = Image.pixel(X, Y), B = Reference.pixel(X, Y);
      Count += std::abs(qRed(A) - qRed(B)) > Shade || std::abs(qGreen(A) - qGreen(B)) > Shade ||
               std::abs(qBlue(A) - qBlue(B)) > Shade;
    }
  return Count;
}
int PixelsDiffering(const QImage& Image, TBitmap& Reference) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const uint8_t* Row = Reference.ScanLine(Y);
    for (int X = 0; X < Image.width(); ++X)
      Count += Image.pixel(X, Y) != qRgb(Row[X * 4 + 2], Row[X * 4 + 1], Row[X * 4]);
  }
  return Count;
}

// A white pfDevice bitmap and its canvas; pixels are read back through ScanLine, which ends
// the painting in progress first.
class RasterCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    Resize(40, 30);
  }

  void Resize(int W, int H) {
    Bitmap.SetSize(W, H);
    C().Brush()->SetColor(Paper);
    C().Brush()->SetStyle(bsSolid);
    C().FillRect(Rect(0, 0, W, H));
  }

  TCanvas& C() { return *Bitmap.Canvas(); }

  TColor Pixel(int X, int Y) {
    const uint8_t* P = Bitmap.ScanLine(Y) + X * 4;
    return RGB(P[2], P[1], P[0]);
  }

  // Every pixel against Rule; reports the first few that differ.
  ::testing::AssertionResult EveryPixel(const std::function<TColor(int, int)>& Rule) {
    int Wrong = 0;
    auto Failure = ::testing::AssertionFailure();
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
      for (int X = 0; X < Bitmap.Width(); ++X) {
        const TColor Want = Rule(X, Y), Got = Pixel(X, Y);
        if (Want != Got && Wrong++ < 5)
          Failure << "(" << X << "," << Y << ") is " << std::hex << Got << " not " << Want
                  << std::dec << "; ";
      }
    return Wrong ? Failure << Wrong << " pixels differ" : ::testing::AssertionSuccess();
  }

  // The bounding box of pixels that are not Paper within Area (empty when none).
  TRect Ink(const TRect& Area) {
    TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int Y = Max(Area.Top, 0); Y < Min(Area.Bottom, Bitmap.Height()); ++Y)
      for (int X = Max(Area.Left, 0); X < Min(Area.Right, Bitmap.Width()); ++X)
        if (Pixel(X, Y) != Paper) {
          Box.Left = Min(Box.Left, X);
          Box.Top = Min(Box.Top, Y);
          Box.Right = Max(Box.Right, X + 1);
          Box.Bottom = Max(Box.Bottom, Y + 1);
        }
    return IsRectEmpty(Box) ? EmptyRect : Box;
  }
  TRect AllInk() { return Ink(Rect(0, 0, Bitmap.Width(), Bitmap.Height())); }

  int CountPixels(const TRect& Area, TColor Color) {
    int N = 0;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
      for (int X = Area.Left; X < Area.Right; ++X) N += Pixel(X, Y) == Color;
    return N;
  }

  TBitmap Bitmap;
};

bool Inside(const TRect& R, int X, int Y) { return PtInRect(R, Point(X, Y)); }

// ---- Shapes ----------------------------------------------------------------------------------

TEST_F(RasterCanvasTest, FillRectCoversLeftToRightMinusOne) {
  const TRect R = Rect(5, 4, 15, 10);
  C().Brush()->SetColor(clRed);
  C().FillRect(R);
  EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clRed : Paper; }));

  C().Brush()->SetStyle(bsClear);
  C().FillRect(Rect(0, 0, 40, 30));
  EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clRed : Paper; }));
}

TEST_F(RasterCanvasTest, FillRectWithExtremeCoordinatesIsClipped) {
  C().Brush()->SetColor(clBlue);
  C().FillRect(Rect(-2000000000, -5, 2000000000, 3));
  C().FillRect(Rect(INT32_MIN, 28, INT32_MAX, INT32_MAX));
  EXPECT_TRUE(EveryPixel([](int, int Y) { return Y < 3 || Y >= 28 ? clBlue : Paper; }));
}

TEST_F(RasterCanvasTest, RectangleOutlinesTheBorderPixelsAndFillsInside) {
  const TRect R = Rect(5, 4, 15, 10);
  auto Rule = [R](TColor Fill) {
    return [R, Fill](int X, int Y) {
      if (!Inside(R, X, Y)) return Paper;
      const bool Border = X == R.Left || X == R.Right - 1 || Y == R.Top || Y == R.Bottom - 1;
      return Border ? clBlack : Fill;
    };
  };
  C().Pen()->SetColor(clBlack);
  C().Brush()->SetColor(clRed);
  C().Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  EXPECT_TRUE(EveryPixel(Rule(clRed)));

  Resize(40, 30);
  C().Brush()->SetStyle(bsClear);
  C().Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  EXPECT_TRUE(EveryPixel(Rule(Paper)));
}

TEST_F(RasterCanvasTest, WidePenOutlineStaysInsideTheRectangle) {
  const TRect R = Rect(5, 4, 25, 20);
  C().Pen()->SetWidth(3);
  C().Pen()->SetColor(clNavy);
  C().Brush()->SetColor(clLime);
  C().Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  TRect Inner = R;
  InflateRect(Inner, -3, -3);
  EXPECT_TRUE(EveryPixel([&](int X, int Y) {
    return !Inside(R, X, Y) ? Paper : Inside(Inner, X, Y) ? clLime : clNavy;
  }));
}

TEST_F(RasterCanvasTest, ClearPenRectangleIsOnlyTheFill) {
  const TRect R = Rect(2, 2, 9, 7);
  C().Pen()->SetStyle(psClear);
  C().Brush()->SetColor(clTeal);
  C().Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clTeal : Paper; }));
}

TEST_F(RasterCanvasTest, RoundRectRoundsTheCornersWithinTheRectangle) {
  const TRect R = Rect(4, 3, 30, 23);
  C().Pen()->SetColor(clBlack);
  C().Brush()->SetColor(clYellow);
  C().RoundRect(R.Left, R.Top, R.Right, R.Bottom, 10, 10);
  EXPECT_EQ(Pixel(4, 3), Paper);  // the corners are cut
  EXPECT_EQ(Pixel(29, 22), Paper);
  EXPECT_EQ(Pixel(17, 3), clBlack);  // the middles of the edges are on the outline
  EXPECT_EQ(Pixel(17, 22), clBlack);
  EXPECT_EQ(Pixel(4, 13), clBlack);
  EXPECT_EQ(Pixel(29, 13), clBlack);
  EXPECT_EQ(Pixel(17, 13), clYellow);
  EXPECT_TRUE(IsRectEmpty(Ink(Rect(30, 0, 40, 30))));  // right and bottom edges exclusive
  EXPECT_TRUE(IsRectEmpty(Ink(Rect(0, 23, 40, 30))));
}

// Each corner is the mirror image of the others, for the control's focus shape (SelectionEllipse
// 8 on a 66 x 47 fill) and for even and odd sizes; the outline stays closed around the fill.
TEST_F(RasterCanvasTest, RoundRectCornersAreMirrorImages) {
  struct Case {
    const char* Name;
    int W, H, EW, EH;
    bool Filled;
  };
  const Case Cases[] = {
      {"focus fill, ellipse 8", 66, 47, 8, 8, true},
      {"focus frame, ellipse 8", 66, 47, 8, 8, false},
      {"even sizes, ellipse 10", 30, 20, 10, 10, true},
      {"odd sizes, ellipse 6 x 4", 25, 17, 6, 4, true},
      {"ellipse wider than the shape", 9, 7, 40, 40, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Resize(C.W + 4, C.H + 4);
    this->C().Pen()->SetColor(clBlack);
    this->C().Brush()->SetStyle(C.Filled ? bsSolid : bsClear);
    this->C().Brush()->SetColor(clYellow);
    this->C().RoundRect(2, 2, 2 + C.W, 2 + C.H, C.EW, C.EH);
    const TRect Shape = Rect(2, 2, 2 + C.W, 2 + C.H);
    EXPECT_EQ(AllInk(), Shape);
    EXPECT_EQ(Pixel(2, 2), Paper);  // the corner is cut
    EXPECT_TRUE(EveryPixel([&](int X, int Y) {
      if (!Inside(Shape, X, Y)) return Paper;
      const TColor Mirrored = Pixel(2 + C.W - 1 - (X - 2), Y);
      return Pixel(X, 2 + C.H - 1 - (Y - 2)) == Mirrored ? Mirrored : TColor(clRed);
    }));
    // Along each row, paper only outside the outline: the fill never touches the paper.
    for (int Y = 2; Y < 2 + C.H; ++Y)
      for (int X = 3; X < 2 + C.W; ++X)
        if (C.Filled && Pixel(X, Y) == clYellow) {
          EXPECT_NE(Pixel(X - 1, Y), Paper) << X << "," << Y;
          EXPECT_NE(Pixel(X, Y - 1), Paper) << X << "," << Y;
          EXPECT_NE(Pixel(X, Y + 1), Paper) << X << "," << Y;
        }
  }
}

// At a device scale of 1.5 a logical pixel covers one or two device pixels; every line of one
// width still comes out equally thick, and the fills beside the lines keep their edges.
TEST_F(RasterCanvasTest, LinesHaveOneThicknessAtAFractionalScale) {
  for (const qreal Scale : {1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE(Scale);
    const int Logical = 64, Device = int(std::ceil(Logical * Scale));
    QImage Image(Device, Device, QImage::Format_RGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Qt::white);
    TRasterCanvas Canvas(&Image);
    Canvas.Pen()->SetColor(clBlack);
    for (int I = 4; I < 60; I += 5) {
      Canvas.MoveTo(I, 2);  // vertical
      Canvas.LineTo(I, 62);
      Canvas.MoveTo(2, I + 1);  // horizontal, backwards
      Canvas.LineTo(62, I + 1);
    }
    Canvas.Flush();
    const int Expected = std::max(1, int(std::floor(Scale)));
    // Thickness of each line across a device row (vertical lines) and a device column.
    auto Runs = [&](bool Across) {
      std::vector<int> Widths;
      int Run = 0;
      const int Fixed = int(3 * Scale) + 1;  // clear of the other direction's lines
      for (int I = 0; I < Device; ++I) {
        const bool Ink =
            (Across ? Image.pixel(I, Fixed) : Image.pixel(Fixed, I)) != qRgb(255, 255, 255);
        if (Ink) ++Run;
        if ((!Ink || I == Device - 1) && Run > 0) Widths.push_back(std::exchange(Run, 0));
      }
      return Widths;
    };
    for (bool Across : {true, false}) {
      const std::vector<int> Widths = Runs(Across);
      EXPECT_EQ(Widths.size(), 12u);
      EXPECT_EQ(Widths, std::vector<int>(Widths.size(), Expected))
          << (Across ? "vertical" : "horizontal");
    }
  }
}

// Whatever was drawn over a fill must be covered by a later fill of the same colour, in the same
// paint or the next: a canvas that guessed the pixels beneath from its own drawing would leave
// some out.
TEST(RasterCanvasBackBufferTest, AFillOfTheSameColourCoversWhatWasDrawnSince) {
  EnsureGuiApp();
  TBitmap Picture;
  Picture.SetSize(8, 8);
  Picture.Canvas()->Brush()->SetColor(clRed);
  Picture.Canvas()->FillRect(Rect(0, 0, 8, 8));
  TBitmap Copied;
  Copied.SetSize(40, 40);
  Copied.Canvas()->Brush()->SetColor(clBlue);
  Copied.Canvas()->FillRect(Rect(0, 0, 40, 40));
  struct Case {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
  };
  const Case Cases[] = {
      {"fill of another colour",
       [](TCanvas& C) {
         C.Brush()->SetColor(clGreen);
         C.FillRect(Rect(12, 12, 16, 16));
       }},
      {"line",
       [](TCanvas& C) {
         C.MoveTo(11, 20);
         C.LineTo(29, 20);
       }},
      {"rectangle", [](TCanvas& C) { C.Rectangle(12, 12, 20, 20); }},
      {"rounded rectangle", [](TCanvas& C) { C.RoundRect(12, 12, 28, 28, 6, 6); }},
      {"text", [](TCanvas& C) { C.TextOut(12, 12, "Wg"); }},
      {"drawn text", [](TCanvas& C) { C.DrawText("Wg", Rect(10, 10, 30, 30), DT_SINGLELINE); }},
      {"picture", [&](TCanvas& C) { C.Draw(14, 14, &Picture); }},
      {"stretched picture", [&](TCanvas& C) { C.StretchDraw(Rect(12, 12, 22, 22), &Picture); }},
      {"copied pixels",
       [&](TCanvas& C) { C.CopyRect(Rect(12, 12, 20, 20), Copied.Canvas(), Rect(0, 0, 8, 8)); }},
  };
  for (const Case& C : Cases)
    for (bool NextPaint : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (NextPaint ? ", next paint" : ", same paint"));
      QImage Image(40, 40, QImage::Format_RGB32);
      Image.fill(Qt::black);
      TRasterCanvas Canvas(&Image);
      Canvas.Brush()->SetColor(clWhite);
      Canvas.FillRect(Rect(0, 0, 40, 40));
      Canvas.Pen()->SetColor(clBlack);
      Canvas.Font()->SetColor(clBlack);
      Canvas.Brush()->SetStyle(bsClear);
      C.Draw(Canvas);
      if (NextPaint) Canvas.Flush();
      Canvas.Brush()->SetStyle(bsSolid);
      Canvas.Brush()->SetColor(clWhite);
      Canvas.FillRect(Rect(10, 10, 30, 30));
      Canvas.Flush();
      EXPECT_EQ(PixelsOtherThan(Image, qRgb(255, 255, 255)), 0);
    }
}

// What the canvas knows of a back buffer's pixels lasts from one paint to the next only while
// nothing else has drawn on the image: a fill of the client must cover whatever was, also when a
// flush that drew nothing came between.
TEST(RasterCanvasBackBufferTest, AFillCoversWhatWasDrawnOnTheImageBetweenPaints) {
  EnsureGuiApp();
  struct Case {
    const char* Name;
    std::function<void(QImage&)> Touch;
  };
  const Case Cases[] = {
      {"nothing", [](QImage&) {}},
      {"filled", [](QImage& I) { I.fill(Qt::red); }},
      {"painted",
       [](QImage& I) {
         QPainter P(&I);
         P.fillRect(5, 5, 10, 10, Qt::red);
       }},
      {"a pixel set", [](QImage& I) { I.setPixel(20, 20, qRgb(255, 0, 0)); }},
      {"a row written", [](QImage& I) { reinterpret_cast<QRgb*>(I.scanLine(30))[3] = 0; }},
      {"written while shared",
       [](QImage& I) {
         const QImage Shared = I;
         I.setPixel(20, 20, qRgb(255, 0, 0));
       }},
  };
  for (const Case& C : Cases)
    for (const bool EmptyFlush : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (EmptyFlush ? ", then an empty flush" : ""));
      QImage Image(40, 40, QImage::Format_RGB32);
      Image.fill(Qt::black);
      TRasterCanvas Canvas(&Image);
      Canvas.Brush()->SetColor(clWhite);
      for (int Paint = 0; Paint < 2; ++Paint) {
        Canvas.FillRect(Rect(0, 0, 40, 40));
        Canvas.Flush();
        if (Paint > 0) continue;
        C.Touch(Image);
        if (EmptyFlush) Canvas.Flush();
      }
      EXPECT_EQ(PixelsOtherThan(Image, qRgb(255, 255, 255)), 0);
    }
}

// A large picture drawn again at the same place paint after paint, with fills, texts, lines and
// a small opaque bitmap over it, the picture changed or freed in between: each paint must leave
// the pixels a paint on a fresh image leaves.
TEST(RasterCanvasBackBufferTest, APictureDrawnAgainPaintsWhatAFreshPaintPaints) {
  EnsureGuiApp();
  enum TAfterDraw { adNothing, adChanged, adFreed };
  struct TFrame {
    TPoint At{10, 8};
    bool Picture = true;
    TPoint Over{20, 20};       // a fill, a text and a line drawn over the picture
    bool DrawnBefore = false;  // lines and a text where the picture goes, before it
    TPoint Cell{30, 30};       // a small opaque bitmap with a text on it, over the picture
    bool CellDrawn = true;
    TAfterDraw AfterDraw = adNothing;  // what happens to the picture once drawn
    TPenStyle Line = psSolid;          // of a line across the picture
  };
  auto Paint = [](TCanvas& C, std::unique_ptr<TBitmap>& Picture, const TBitmap& Cell,
                  const TFrame& F) {
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clWhite);
    C.FillRect(Rect(0, 0, 80, 60));
    C.Pen()->SetColor(clMaroon);
    C.MoveTo(F.At.X - 1, 2);  // beside the picture; its pixels may reach into the place
    C.LineTo(F.At.X - 1, 58);
    if (F.DrawnBefore) {
      C.MoveTo(F.At.X + 4, F.At.Y + 2);
      C.LineTo(F.At.X + 30, F.At.Y + 2);
      C.MoveTo(F.At.X + 6, F.At.Y + 1);
      C.LineTo(F.At.X + 6, F.At.Y + 20);
      C.Brush()->SetStyle(bsClear);
      C.Font()->SetColor(clBlack);
      C.DrawText("Wg", Rect(F.At.X + 12, F.At.Y + 6, F.At.X + 40, F.At.Y + 22), DT_SINGLELINE);
    }
    if (F.Picture) C.Draw(F.At.X, F.At.Y, Picture.get());
    if (F.AfterDraw == adChanged) Picture->ScanLine(25)[60] ^= 0xFF;  // under the line below
    if (F.AfterDraw == adFreed) Picture.reset();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clSkyBlue);
    C.FillRect(Rect(F.Over.X, F.Over.Y, F.Over.X + 9, F.Over.Y + 7));
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(clNavy);
    C.DrawText("31", Rect(F.Over.X + 4, F.Over.Y + 4, F.Over.X + 30, F.Over.Y + 20), DT_SINGLELINE);
    C.MoveTo(F.Over.X, F.Over.Y + 12);
    C.LineTo(F.Over.X + 25, F.Over.Y + 12);
    C.Pen()->SetStyle(F.Line);
    C.MoveTo(52, 10);
    C.LineTo(52, 50);
    C.Pen()->SetStyle(psSolid);
    if (F.CellDrawn) {
      C.Draw(F.Cell.X, F.Cell.Y, &Cell);
      C.DrawText("7", Rect(F.Cell.X + 2, F.Cell.Y + 1, F.Cell.X + 18, F.Cell.Y + 13),
                 DT_SINGLELINE);
    }
  };
  auto Shade = [](TBitmap& B, int Seed) {
    for (int Y = 0; Y < B.Height(); ++Y) {
      uint8_t* Row = B.ScanLine(Y);
      for (int I = 0; I < B.Width() * B.BytesPerPixel(); ++I)
        Row[I] = static_cast<uint8_t>(I * 7 + Y * 13 + Seed);
      if (B.PixelFormat() == pfDevice)
        for (int X = 0; X < B.Width(); ++X) Row[X * 4 + 3] = 0xFF;
    }
  };
  auto NewPicture = [&](TPixelFormat Format) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(Format);
    B->SetSize(64, 48);
    Shade(*B, 0);
    return B;
  };
  struct Case {
    const char* Name;
    TPixelFormat Format;
    TFrame First, Second;
    std::function<void(TBitmap& Picture, TBitmap& Cell, QImage&)> Between;
  };
  const auto Nothing = [](TBitmap&, TBitmap&, QImage&) {};
  const Case Cases[] = {
      {"the same paint again", pfDevice, {}, {}, Nothing},
      {"other things over it", pfDevice, {}, {.Over = {40, 30}}, Nothing},
      {"a 24-bit picture", pf24bit, {}, {.Over = {40, 30}}, Nothing},
      {"drawn on before the picture", pfDevice, {}, {.DrawnBefore = true}, Nothing},
      {"drawn on before, then not", pfDevice, {.DrawnBefore = true}, {}, Nothing},
      {"the picture elsewhere", pfDevice, {}, {.At = {12, 9}}, Nothing},
      {"no picture", pfDevice, {}, {.Picture = false}, Nothing},
      {"drawn on, then no picture", pfDevice, {}, {.Picture = false, .DrawnBefore = true}, Nothing},
      {"drawn on each time, then no picture",
       pfDevice,
       {.DrawnBefore = true},
       {.Picture = false, .DrawnBefore = true},
       Nothing},
      {"the picture changed",
       pfDevice,
       {},
       {},
       [&](TBitmap& B, TBitmap&, QImage&) { Shade(B, 90); }},
      {"the picture given a pixel",
       pfDevice,
       {},
       {},
       [](TBitmap& B, TBitmap&, QImage&) { B.ScanLine(30)[40] ^= 0xFF; }},
      {"the picture changed once drawn", pfDevice, {}, {.AfterDraw = adChanged}, Nothing},
      {"the picture freed once drawn", pfDevice, {}, {.AfterDraw = adFreed}, Nothing},
      {"the cell elsewhere", pfDevice, {}, {.Cell = {34, 31}}, Nothing},
      {"no cell", pfDevice, {}, {.CellDrawn = false}, Nothing},
      {"a dotted line where a solid one was", pfDevice, {}, {.Line = psDot}, Nothing},
      {"the cell changed",
       pfDevice,
       {},
       {},
       [](TBitmap&, TBitmap& Cell, QImage&) { Cell.ScanLine(5)[20] ^= 0xFF; }},
      {"the buffer written by others",
       pfDevice,
       {},
       {},
       [](TBitmap&, TBitmap&, QImage& I) { I.setPixel(60, 45, qRgb(1, 2, 3)); }},
      {"the buffer painted by others",
       pfDevice,
       {},
       {},
       [](TBitmap&, TBitmap&, QImage& I) {
         QPainter P(&I);
         P.fillRect(QRect(40, 20, 10, 10), Qt::green);
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TBitmap> Picture = NewPicture(C.Format);
    TBitmap Cell;
    Cell.SetSize(20, 14);
    Shade(Cell, 40);
    QImage Image(80, 60, QImage::Format_RGB32);
    Image.fill(Qt::black);
    TRasterCanvas Canvas(&Image);
    for (int Round = 0; Round < 3; ++Round) {  // from the third paint on the cell is kept too
      Paint(Canvas, Picture, Cell, C.First);
      Canvas.Flush();
    }
    C.Between(*Picture, Cell, Image);
    Paint(Canvas, Picture, Cell, C.Second);
    Canvas.Flush();
    QImage Fresh(80, 60, QImage::Format_RGB32);
    Fresh.fill(Qt::black);
    {
      std::unique_ptr<TBitmap> Same = NewPicture(C.Format);
      TBitmap Unused;  // the cell is the one changed already
      Unused.SetSize(20, 14);
      C.Between(*Same, Unused, Fresh);
      TRasterCanvas Reference(&Fresh);
      Paint(Reference, Same, Cell, C.Second);
    }
    EXPECT_EQ(PixelsDiffering(Image, Fresh), 0);
  }
}

// Many drawings over the first fill: each later fill of the first colour covers the one beneath
// it.
TEST(RasterCanvasBackBufferTest, AFillFindsItsDrawingAmongMany) {
  EnsureGuiApp();
  QImage Image(64, 64, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  Canvas.Brush()->SetColor(clWhite);
  Canvas.FillRect(Rect(0, 0, 64, 64));
  auto Spot = [](int I) { return Rect(I % 8 * 8, I / 8 * 8, I % 8 * 8 + 4, I / 8 * 8 + 4); };
  constexpr int Spots = 53;
  Canvas.Brush()->SetColor(clGreen);
  for (int I = 0; I < Spots; ++I) Canvas.FillRect(Spot(I));
  Canvas.Brush()->SetColor(clWhite);
  for (int I = Spots - 1; I >= 0; I -= 2) Canvas.FillRect(Spot(I));
  for (int I = 1; I < Spots; I += 2) Canvas.FillRect(Spot(I));
  Canvas.Flush();
  EXPECT_EQ(PixelsOtherThan(Image, qRgb(255, 255, 255)), 0);  // no green left
}

// Texts drawn again from the shapes and layouts the canvas keeps paint what a fresh canvas
// paints, on the first paint and the next, cut by their rectangle or not, on the client's colour
// or a cell's, over a solid brush or a clear one.
TEST(RasterCanvasBackBufferTest, KeptTextPixelsPaintWhatDrawingPaints) {
  EnsureGuiApp();
  auto PaintOn = [](TCanvas& C) {
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clWhite);
    C.FillRect(Rect(0, 0, 120, 80));
    C.Brush()->SetColor(clSkyBlue);
    C.FillRect(Rect(60, 0, 120, 40));
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(clNavy);
    C.DrawText("31", Rect(4, 4, 40, 30), DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    C.DrawText("Info text wrapped and cut", Rect(4, 40, 56, 66), DT_WORDBREAK | DT_END_ELLIPSIS);
    C.Font()->SetColor(clRed);
    C.DrawText("Wg 6", Rect(62, 2, 118, 38), DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    C.DrawText("Cut at the edge", Rect(62, 30, 118, 38), DT_SINGLELINE);
    // Over a solid brush: of the colour beneath (a header name, a week number, here cut by its
    // cell so that its backing must be cut too) and of another.
    C.Brush()->SetColor(clCream);
    C.FillRect(Rect(30, 66, 60, 80));
    C.Font()->SetStyle(TFontStyles{fsBold});
    C.TextOut(32, 67, "Sun");
    C.Font()->SetStyle(TFontStyles{});
    C.Brush()->SetColor(clMoneyGreen);
    C.FillRect(Rect(0, 66, 30, 80));
    C.DrawText("27 Wednesday", Rect(0, 66, 30, 80), DT_SINGLELINE | DT_VCENTER);
    C.Brush()->SetColor(clWhite);
    C.TextOut(64, 44, "Tue");
    C.Brush()->SetColor(clYellow);
    C.TextOut(64, 60, "Wed");
    C.DrawText("Thu", Rect(92, 60, 118, 78), DT_SINGLELINE);
    C.Brush()->SetStyle(bsClear);
    C.TextOut(92, 44, "Fri");
  };
  TBitmap Reference;
  Reference.SetSize(120, 80);
  PaintOn(*Reference.Canvas());
  Reference.Canvas()->Flush();
  QImage Image(120, 80, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round == 0 ? "first paint" : "kept shapes");
    Image.fill(Qt::black);
    PaintOn(Canvas);
    Canvas.Flush();
    EXPECT_EQ(PixelsDiffering(Image, Reference), 0);
  }
}

// Texts above Qt's glyph-cache size, which Qt fills as outlines, are blended from the coverage
// the canvas keeps for them. What that paints must be what filling paints (a canvas without its
// caches) from paint to paint: when a text moves by a pixel and back (at 100 pixels, "27"
// rasterises apart at x = 91 and 92), changes colour, lies on another colour, on a line or on
// another text, and where coverage would lose ink (cut by its rectangle at the same baseline as
// uncut, cut by the image, underlined). And the coverage is used: drawn again, a text is not
// filled again.
TEST(RasterCanvasBackBufferTest, LargeTextsPaintWhatFillingTheirOutlinesPaints) {
  EnsureGuiApp();
  constexpr int W = 480, H = 260;
  struct TPaint {
    const char* Name;
    int Shift;
    TColor Fore, Back;
    bool Crossed;           // a line under the text on the right
    bool Cut;               // the text at the bottom left cut by its rectangle
    bool Bold;              // the text at the top left in another font, at the same baseline
    bool Overlaid = false;  // a text over the text at the top right
  };
  const TPaint Paints[] = {
      {"first paint", 0, clNavy, clSkyBlue, false, false, false},
      {"kept coverage", 0, clNavy, clSkyBlue, false, false, false},
      {"moved by a pixel", 1, clNavy, clSkyBlue, false, false, false},
      {"moved back", 0, clNavy, clSkyBlue, false, false, false},
      {"another colour", 0, clGreen, clSkyBlue, false, false, false},
      {"on another colour", 0, clNavy, clYellow, false, false, false},
      {"over a line", 0, clNavy, clSkyBlue, true, false, false},
      {"cut", 0, clNavy, clSkyBlue, false, true, false},
      {"bold", 0, clNavy, clSkyBlue, false, false, true},
      {"over another text", 0, clNavy, clSkyBlue, false, false, false, true},
      {"kept coverage again", 0, clNavy, clSkyBlue, false, false, false},
  };
  auto PaintOn = [](TCanvas& C, const TPaint& Paint) {
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clWhite);
    C.FillRect(Rect(0, 0, W, H));
    C.Brush()->SetColor(Paint.Back);
    C.FillRect(Rect(240, 0, W, 120));
    if (Paint.Crossed) {
      C.Pen()->SetColor(clBlack);
      C.MoveTo(240, 60);
      C.LineTo(W, 60);
    }
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetHeight(100);
    C.Font()->SetColor(Paint.Fore);
    const int Shift = Paint.Shift;
    const uint32_t Centred = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (Paint.Bold) C.Font()->SetStyle({fsBold});
    C.DrawText("27", Rect(91 + Shift, 0, 240, 120), DT_SINGLELINE | DT_VCENTER);
    C.Font()->SetStyle({});
    C.DrawText("6", Rect(240, Shift, W, 120 + Shift), Centred);
    if (Paint.Overlaid) C.DrawText("8", Rect(250, 10, W, 130), Centred);
    C.Font()->SetColor(clRed);
    C.DrawText("31", Paint.Cut ? Rect(20, 130, 90, 180) : Rect(20, 130, 200, H), DT_SINGLELINE);
    C.DrawText("48", Rect(420 + Shift, 150, 560, H), DT_SINGLELINE);  // cut by the image
    C.Font()->SetStyle({fsUnderline});
    C.DrawText("19", Rect(200, 130, W, H), Centred);
    C.Font()->SetStyle({});
  };
  QImage Image(W, H, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  for (const TPaint& Paint : Paints) {
    SCOPED_TRACE(Paint.Name);
    QImage Reference(W, H, QImage::Format_RGB32);
    {
      TRasterCanvas Filling(&Reference);
      Filling.SetCaching(false);
      PaintOn(Filling, Paint);
    }
    Image.fill(Qt::black);
    const uint64_t Made = Canvas.Caches().GlyphMasks.Misses;
    PaintOn(Canvas, Paint);
    Canvas.Flush();
    EXPECT_EQ(PixelsDiffering(Image, Reference), 0);
    if (std::string_view(Paint.Name).starts_with("kept")) {
      EXPECT_EQ(Canvas.Caches().GlyphMasks.Misses, Made);
    }
  }
  EXPECT_GT(Canvas.Caches().GlyphMasks.Hits, 0u);
  EXPECT_EQ(Canvas.CheckCaches(), "");
}

// Qt does not fill an outline alike at every whole-pixel offset: where its points are off the
// rasteriser's 1/64 grid, the same glyph moved by whole pixels can come out a shade apart, as it
// does when the face hinted another size in between (fuzz/GlyphFillProbe.cpp: up to 12 levels).
// Which outlines are off the grid follows the hinting the face ran last: after a small italic
// "Wednesday" in DejaVu Serif, the italic "6" at 80 pixels is. Its coverage, filled on an image
// of its box, must then still be within that shade of filling it at its place on the device,
// through a painter at an offset and cut by DrawText's rectangle or not.
TEST(RasterCanvasBackBufferTest, ALargeGlyphIsBlendedWithinAShadeOfFillingItOnTheDevice) {
  EnsureGuiApp();
  struct TPlace {
    QPoint Offset;
    TRect R;
  };
  const TPlace Places[] = {{{9, 2}, Rect(27, 13, 31, 73)},
                           {{9, 2}, Rect(0, 0, 80, 100)},
                           {{0, 0}, Rect(20, 10, 100, 110)},
                           {{5, 11}, Rect(7, 3, 90, 96)}};
  for (const TPlace& Place : Places) {
    SCOPED_TRACE(std::to_string(Place.Offset.x()) + ", " + std::to_string(Place.Offset.y()) + ": " +
                 std::to_string(Place.R.Left) + ", " + std::to_string(Place.R.Top));
    QImage Image(118, 110, QImage::Format_RGB32), Reference(118, 110, QImage::Format_RGB32);
    TRasterCanvas Canvas, Fresh;
    Fresh.SetCaching(false);
    for (TRasterCanvas* C : {&Canvas, &Fresh}) {
      QImage& Target = C == &Canvas ? Image : Reference;
      Target.fill(Qt::white);
      QPainter P(&Target);
      P.translate(Place.Offset);
      C->SetPainter(&P);
      C->Brush()->SetStyle(bsClear);
      C->Font()->SetName("DejaVu Serif");
      C->Font()->SetHeight(-80);
      C->Font()->SetStyle(TFontStyles{fsItalic});
      C->TextWidth("6");  // Qt's font engine knows the glyph: drawing it loads nothing else
      C->Font()->SetHeight(-11);
      C->Font()->SetStyle(TFontStyles{fsItalic});
      C->TextOut(0, 100, "Wednesday");
      C->Font()->SetHeight(-80);
      C->Font()->SetStyle(TFontStyles{fsItalic});
      C->Font()->SetColor(TColor(0xF0CAA6));
      C->DrawText("6", Place.R, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      C->SetPainter(nullptr);
    }
    EXPECT_EQ(Canvas.Caches().GlyphMasks.Misses, 1u);
    int Largest = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X) {
        const QRgb A = Image.pixel(X, Y), B = Reference.pixel(X, Y);
        Largest = std::max({Largest, std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                            std::abs(qBlue(A) - qBlue(B))});
      }
    EXPECT_LE(Largest, 12);
  }
}

// Narrow fills and upright lines on an image of the canvas's own are written into its rows; they
// must paint what the painter paints (a bitmap's canvas), cut at the image's edges.
TEST(RasterCanvasBackBufferTest, NarrowFillsAndLinesPaintWhatThePainterPaints) {
  EnsureGuiApp();
  auto PaintOn = [](TCanvas& C) {
    C.Brush()->SetColor(clWhite);
    C.FillRect(Rect(0, 0, 40, 30));
    C.Brush()->SetColor(clSkyBlue);
    C.FillRect(Rect(2, 3, 3, 20));     // one pixel wide
    C.FillRect(Rect(5, -4, 9, 40));    // four, cut at the top and the bottom
    C.FillRect(Rect(37, 10, 45, 12));  // cut at the right
    C.FillRect(Rect(12, 2, 17, 9));    // five: the painter's
    C.Pen()->SetColor(clHighlight);
    C.MoveTo(20, 1);
    C.LineTo(20, 29);
    C.MoveTo(25, 29);
    C.LineTo(25, -10);
    C.MoveTo(0, 0);
    C.LineTo(0, 30);
    C.MoveTo(39, 5);
    C.LineTo(39, 6);
  };
  TBitmap Reference;
  Reference.SetSize(40, 30);
  PaintOn(*Reference.Canvas());
  Reference.Canvas()->Flush();
  QImage Image(40, 30, QImage::Format_RGB32);
  Image.fill(Qt::black);
  TRasterCanvas Canvas(&Image);
  PaintOn(Canvas);
  Canvas.Flush();
  EXPECT_EQ(PixelsDiffering(Image, Reference), 0);
  EXPECT_EQ(Image.pixel(2, 3), qRgb(0xA6, 0xCA, 0xF0));
}

// ---- Lines -----------------------------------------------------------------------------------

struct TLineCase {
  const char* Name;
  TPoint From, To;
};

TEST_F(RasterCanvasTest, LineToLeavesOutTheEndPoint) {
  const TLineCase Cases[] = {
      {"rightwards", {2, 5}, {12, 5}}, {"leftwards", {12, 5}, {2, 5}},
      {"downwards", {3, 1}, {3, 11}},  {"upwards", {3, 11}, {3, 1}},
      {"diagonal", {0, 0}, {10, 10}},  {"diagonal back", {10, 10}, {0, 0}},
      {"shallow", {1, 2}, {21, 9}},    {"steep back", {30, 25}, {26, 3}},
  };
  for (const TLineCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Resize(40, 30);
    C().Pen()->SetColor(clBlack);
    C().MoveTo(Case.From.X, Case.From.Y);
    C().LineTo(Case.To.X, Case.To.Y);
    EXPECT_EQ(C().PenPos(), Case.To);
    EXPECT_EQ(Pixel(Case.From.X, Case.From.Y), clBlack);
    EXPECT_EQ(Pixel(Case.To.X, Case.To.Y), Paper);

    // One pixel for each step along the longer axis, each within half a pixel of the line.
    const int DX = Case.To.X - Case.From.X, DY = Case.To.Y - Case.From.Y;
    const int Steps = Max(std::abs(DX), std::abs(DY));
    int Painted = 0;
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 40; ++X) {
        if (Pixel(X, Y) == Paper) continue;
        ++Painted;
        const double Off =
            std::abs(double(DY) * (X - Case.From.X) - double(DX) * (Y - Case.From.Y)) / Steps;
        EXPECT_LE(Off, 0.5 + 1e-9) << "(" << X << "," << Y << ")";
      }
    EXPECT_EQ(Painted, Steps);
  }
}

TEST_F(RasterCanvasTest, DottedPenLeavesGaps) {
  C().Pen()->SetStyle(psDot);
  C().Pen()->SetColor(clBlack);
  C().MoveTo(0, 5);
  C().LineTo(20, 5);
  for (int X : {0, 1, 2, 6, 7, 8, 12}) EXPECT_EQ(Pixel(X, 5), clBlack) << X;
  for (int X : {3, 4, 5, 9, 10, 11}) EXPECT_EQ(Pixel(X, 5), Paper) << X;
}

TEST_F(RasterCanvasTest, BitmapsFarOutsideDrawNothing) {
  for (const TPixelFormat Format : {pf24bit, pf32bit}) {  // copied rows, or drawn by Qt
    SCOPED_TRACE(Format);
    TBitmap B;
    B.SetPixelFormat(Format);
    B.SetSize(300, 300);
    B.Canvas()->Brush()->SetColor(clRed);
    B.Canvas()->FillRect(Rect(0, 0, 300, 300));
    for (int Pass = 0; Pass < 2; ++Pass)  // the second time from what the canvas keeps
      for (const int32_t At : {INT32_MAX, INT32_MAX - 299, INT32_MIN, -2000000000}) {
        SCOPED_TRACE(At);
        C().Draw(At, At, &B);
        C().Draw(5, At, &B);
        C().Draw(At, 5, &B);
      }
    for (const TRect& R :
         {Rect(INT32_MAX - 300, 5, INT32_MAX, 305), Rect(5, INT32_MAX - 300, 305, INT32_MAX),
          Rect(INT32_MIN, INT32_MIN, INT32_MIN + 300, INT32_MIN + 300)})
      C().StretchDraw(R, &B);
  }
  EXPECT_TRUE(EveryPixel([](int, int) { return Paper; }));
}

// The same on a back buffer, where opaque bitmaps are copied row by row and kept from paint to
// paint: one drawn far off neither draws nor disturbs the one kept.
TEST(RasterBackBufferTest, BitmapsFarOutsideDrawNothing) {
  EnsureGuiApp();
  QImage Buffer(40, 30, QImage::Format_RGB32);
  Buffer.fill(Qt::white);
  TRasterCanvas Canvas(&Buffer);
  TBitmap Kept, Far;
  for (TBitmap* B : {&Kept, &Far}) {
    B->SetPixelFormat(pf24bit);
    B->SetSize(B == &Kept ? 40 : 300, B == &Kept ? 30 : 300);
    B->Canvas()->Brush()->SetColor(B == &Kept ? clBlue : clRed);
    B->Canvas()->FillRect(Rect(0, 0, B->Width(), B->Height()));
  }
  for (int Pass = 0; Pass < 2; ++Pass) {  // the second time over what the canvas keeps
    Canvas.Draw(0, 0, &Kept);
    for (const int32_t At : {INT32_MAX, INT32_MAX - 299, INT32_MIN, -2000000000}) {
      SCOPED_TRACE(At);
      Canvas.Draw(At, At, &Far);
      Canvas.Draw(5, At, &Far);
      Canvas.Draw(At, 5, &Far);
    }
    Canvas.Flush();
  }
  EXPECT_EQ(PixelsOtherThan(Buffer, qRgb(0, 0, 255)), 0);  // the kept bitmap's blue only
}

TEST_F(RasterCanvasTest, LinesFarOutsideFinishAndPaintTheVisiblePart) {
  C().Pen()->SetColor(clBlack);
  C().MoveTo(-2000000000, -2000000000);
  C().LineTo(2000000000, 2000000000);
  C().MoveTo(INT32_MIN, 20);
  C().LineTo(INT32_MAX, 20);
  for (int I = 0; I < 30; ++I) EXPECT_EQ(Pixel(I, I), clBlack) << I;
  EXPECT_EQ(Pixel(0, 20), clBlack);
  EXPECT_EQ(Pixel(39, 20), clBlack);
  EXPECT_EQ(Pixel(5, 4), Paper);
}

// ---- Text ------------------------------------------------------------------------------------

class RasterTextTest : public RasterCanvasTest {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    Resize(200, 80);
    C().Font()->SetColor(clBlack);
    C().Brush()->SetStyle(bsClear);
  }

  // The font the canvas builds for its default font, for comparisons with Qt's own metrics.
  static QFontMetrics DefaultMetrics() {
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(11);
    return QFontMetrics(F);
  }
};

TEST_F(RasterTextTest, WindowsFaceNamesUseTheSubstituteFace) {
  C().TextExtent("x");
  for (const char* Face : {"Tahoma", "MS Shell Dlg 2", "MS Sans Serif", "Segoe UI", "Arial"}) {
    SCOPED_TRACE(Face);
    EXPECT_EQ(QFont::substitute(QString::fromLatin1(Face)).toLower(),
              QStringLiteral("dejavu sans"));
  }
}

// A text far off the image draws nothing, at any coordinate the canvas takes: near the ends of
// the range its baseline and ink would not fit the painter's coordinates.
TEST_F(RasterTextTest, TextsFarOutsideTheImageDrawNothing) {
  for (int Pass = 0; Pass < 2; ++Pass) {  // the second time from kept pixels, where they are kept
    for (const int32_t At : {INT32_MAX, INT32_MAX - 5, INT32_MIN, -2000000000}) {
      SCOPED_TRACE(At);
      C().TextOut(At, At, "Far");
      C().TextOut(10, At, "Far");
      C().TextOut(At, 10, "Far");
      C().DrawText("Far", Rect(At, At, INT32_MAX, INT32_MAX), DT_SINGLELINE);
      C().DrawText("Far away", Rect(0, 0, 200, INT32_MAX), DT_BOTTOM | DT_SINGLELINE);
      C().DrawText("Far away and wrapped", Rect(0, INT32_MIN, 200, 80), DT_BOTTOM | DT_WORDBREAK);
    }
  }
  // The last text ends at the image's bottom edge; nothing else reached the image.
  int Inked = 0;
  for (int Y = 0; Y < 60; ++Y)
    for (int X = 0; X < 200; ++X) Inked += Pixel(X, Y) != Paper;
  EXPECT_EQ(Inked, 0);
}

// Once a font has drawn, extents come from its shaped texts; they must still be Qt's advances,
// also over the characters a text layout measures apart (separators, soft hyphens, tabs).
TEST_F(RasterTextTest, ExtentOfDrawnTextsIsQtsAdvance) {
  C().TextOut(0, 0, "x");
  for (const char* Text :
       {"Wednesday", "InfoText 854", "a b  ", "\ta\tb", "\xce\x96\xe2\x80\x87\xc2\xad",
        "soft\xc2\xadhyphen",
        "line\xe2\x80\xa8"
        "end\xe2\x80\xa8",
        "para\xe2\x80\xa9", "long\xc2\x9cshort", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc"}) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(C().TextWidth(Text), DefaultMetrics().horizontalAdvance(QString::fromUtf8(Text)));
  }
}

TEST_F(RasterTextTest, ExtentFollowsTheFontAndItsChanges) {
  const TSize Small = C().TextExtent("Wednesday");
  EXPECT_EQ(Small.cx, DefaultMetrics().horizontalAdvance(QStringLiteral("Wednesday")));
  EXPECT_EQ(Small.cy, DefaultMetrics().height());
  C().Font()->SetSize(20);
  const TSize Large = C().TextExtent("Wednesday");
  EXPECT_GT(Large.cx, Small.cx);
  EXPECT_GT(Large.cy, Small.cy);
  C().Font()->SetSize(8);
  C().Font()->SetStyle({fsBold});
  EXPECT_GT(C().TextWidth("Wednesday"), Small.cx);
  C().Font()->SetStyle({});
  EXPECT_EQ(C().TextExtent("Wednesday"), Small);
  EXPECT_EQ(C().TextWidth(""), 0);
}

TEST_F(RasterTextTest, TextOutPutsTheTopLeftAtThePointAndBacksASolidBrush) {
  const TSize E = C().TextExtent("Hello");
  const TRect Cell = Rect(10, 20, 10 + E.cx, 20 + E.cy);
  C().Brush()->SetStyle(bsSolid);
  C().Brush()->SetColor(clYellow);
  C().TextOut(10, 20, "Hello");
  EXPECT_EQ(AllInk(), Cell);
  EXPECT_EQ(CountPixels(Cell, Paper), 0);
  EXPECT_GT(CountPixels(Cell, clYellow), 0);
  EXPECT_GT(E.cx * E.cy - CountPixels(Cell, clYellow), 10);  // and there is text on it
}

TEST_F(RasterTextTest, TextOutWithAClearBrushIsTransparent) {
  const TSize E = C().TextExtent("Hello");
  const TRect Cell = Rect(10, 20, 10 + E.cx, 20 + E.cy);
  C().TextOut(10, 20, "Hello");
  const TRect InkBox = AllInk();
  EXPECT_FALSE(IsRectEmpty(InkBox));
  EXPECT_EQ(Ink(Cell), InkBox);                          // all ink is in the cell
  EXPECT_GT(CountPixels(Cell, Paper), E.cx * E.cy / 3);  // the paper shows between glyphs
}

struct TPlacement {
  const char* Name;
  uint32_t Format;
};

TEST_F(RasterTextTest, DrawTextPlacesASingleLineByTheFlags) {
  const TRect R = Rect(20, 10, 180, 60);
  const TSize E = C().TextExtent("HH");
  const TPlacement Cases[] = {
      {"top left", DT_SINGLELINE},
      {"right", DT_SINGLELINE | DT_RIGHT},
      {"center", DT_SINGLELINE | DT_CENTER},
      {"vcenter", DT_SINGLELINE | DT_VCENTER},
      {"bottom", DT_SINGLELINE | DT_BOTTOM},
      {"center vcenter", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
  };
  for (const TPlacement& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Resize(200, 80);
    EXPECT_EQ(C().DrawText("HH", R, Case.Format), E.cy);
    const TRect Box = AllInk();
    ASSERT_FALSE(IsRectEmpty(Box));
    // The text cell the flags ask for; the ink lies within it, near the named edges.
    int Left = R.Left, Top = R.Top;
    if (Case.Format & DT_RIGHT) Left = R.Right - E.cx;
    if (Case.Format & DT_CENTER) Left = R.Left + (RectWidth(R) - E.cx) / 2;
    if (Case.Format & DT_VCENTER) Top = R.Top + (RectHeight(R) - E.cy) / 2;
    if (Case.Format & DT_BOTTOM) Top = R.Bottom - E.cy;
    const TRect Cell = Rect(Left, Top, Left + E.cx, Top + E.cy);
    EXPECT_GE(Box.Left, Cell.Left);
    EXPECT_LE(Box.Left, Cell.Left + 2);
    EXPECT_LE(Box.Right, Cell.Right);
    EXPECT_GE(Box.Right, Cell.Right - 3);
    EXPECT_GE(Box.Top, Cell.Top);
    EXPECT_LE(Box.Bottom, Cell.Bottom);
  }
}

TEST_F(RasterTextTest, EndEllipsisCutsTooLongTextAndLeavesTheCallersString) {
  const String Text = "A rather long line of text that cannot fit";
  const String Before = Text;
  const TRect Narrow = Rect(10, 10, 90, 30);
  EXPECT_EQ(C().DrawText(Text, Narrow, DT_SINGLELINE | DT_END_ELLIPSIS), C().TextHeight(Text));
  EXPECT_EQ(Text, Before);

  const QString Elided =
      DefaultMetrics().elidedText(QString::fromStdString(Text), Qt::ElideRight, RectWidth(Narrow));
  ASSERT_TRUE(Elided.endsWith(QChar(0x2026)));
  const TRect Cut = Ink(Rect(0, 0, 200, 40));
  EXPECT_LE(Cut.Right, Narrow.Left + DefaultMetrics().horizontalAdvance(Elided));
  EXPECT_LT(Cut.Right, Narrow.Right);

  // The same text unclipped runs past the narrow rectangle, and within it the cut text ends
  // differently (an ellipsis, not the clipped glyphs).
  C().DrawText(Text, Rect(10, 50, 200, 70), DT_SINGLELINE);
  const TRect Full = Ink(Rect(0, 40, 200, 80));
  EXPECT_GT(Full.Right, Narrow.Right);
  int Differ = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = Narrow.Left; X < Narrow.Right; ++X) Differ += Pixel(X, 10 + Y) != Pixel(X, 50 + Y);
  EXPECT_GT(Differ, 0);
}

TEST_F(RasterTextTest, WordBreakWrapsOntoFurtherLinesWithinTheRectangle) {
  const int H = C().TextHeight("x");
  const TRect R = Rect(10, 5, 90, 5 + 3 * H);
  const int Drawn =
      C().DrawText("one two three four five six seven eight nine ten eleven", R, DT_WORDBREAK);
  EXPECT_EQ(Drawn, 3 * H);  // more text than fits: the lines stop at the bottom
  for (int Line = 0; Line < 3; ++Line) {
    SCOPED_TRACE(Line);
    const TRect Band = Rect(0, R.Top + Line * H, 200, R.Top + (Line + 1) * H);
    EXPECT_FALSE(IsRectEmpty(Ink(Band)));
  }
  const TRect Box = AllInk();
  EXPECT_GE(Box.Left, R.Left);
  EXPECT_LE(Box.Right, R.Right);
  EXPECT_LE(Box.Bottom, R.Bottom);

  Resize(200, 80);
  EXPECT_EQ(C().DrawText("one two", Rect(10, 5, 190, 75), DT_WORDBREAK), H);
  EXPECT_EQ(C().DrawText("one\ntwo", Rect(10, 5, 190, 75), 0), 2 * H);  // line feeds break
}

TEST_F(RasterTextTest, WordBreakWithEllipsisCutsTheLastLineThatFits) {
  const int H = C().TextHeight("x");
  const TRect R = Rect(10, 5, 90, 5 + 2 * H);
  const String Text = "one two three four five six seven eight nine ten eleven";
  EXPECT_EQ(C().DrawText(Text, R, DT_WORDBREAK | DT_END_ELLIPSIS), 2 * H);
  const TRect Second = Ink(Rect(0, R.Top + H, 200, R.Bottom));
  ASSERT_FALSE(IsRectEmpty(Second));
  EXPECT_LE(Second.Right, R.Right);
  // Without the ellipsis the second line is only the words that fit; with it the line is
  // filled up to the edge with the rest of the text cut short.
  TBitmap Plain;
  Plain.SetSize(200, 80);
  TCanvas& P = *Plain.Canvas();
  P.FillRect(Rect(0, 0, 200, 80));
  P.Font()->SetColor(clBlack);
  P.Brush()->SetStyle(bsClear);
  P.DrawText(Text, R, DT_WORDBREAK);
  bool Same = true;
  for (int Y = R.Top + H; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X)
      Same &= std::equal(Plain.ScanLine(Y) + X * 4, Plain.ScanLine(Y) + X * 4 + 3,
                         Bitmap.ScanLine(Y) + X * 4);
  EXPECT_FALSE(Same);
}

TEST_F(RasterTextTest, SolidBrushBacksTheTextAndClearDoesNot) {
  const TRect R = Rect(10, 10, 190, 40);
  const TSize E = C().TextExtent("12");
  C().Brush()->SetStyle(bsSolid);
  C().Brush()->SetColor(clYellow);
  C().DrawText("12", R, DT_SINGLELINE);
  const TRect Cell = Rect(R.Left, R.Top, R.Left + E.cx, R.Top + E.cy);
  EXPECT_EQ(CountPixels(Cell, Paper), 0);
  EXPECT_GT(CountPixels(Cell, clYellow), 0);
  EXPECT_EQ(Ink(R), Cell);  // only the text cell is backed, not the whole rectangle

  Resize(200, 80);
  C().Brush()->SetStyle(bsClear);
  C().DrawText("12", R, DT_SINGLELINE);
  EXPECT_EQ(CountPixels(Rect(0, 0, 200, 80), clYellow), 0);
  EXPECT_GT(CountPixels(Cell, Paper), 0);
  EXPECT_FALSE(IsRectEmpty(AllInk()));
}

TEST_F(RasterTextTest, DrawTextIsClippedToItsRectangle) {
  const TRect R = Rect(30, 20, 60, 26);  // narrower and lower than the text
  C().Brush()->SetStyle(bsSolid);
  C().Brush()->SetColor(clYellow);
  C().DrawText("Clipped on every side", R, DT_SINGLELINE | DT_VCENTER);
  const TRect Box = AllInk();
  EXPECT_FALSE(IsRectEmpty(Box));
  EXPECT_GE(Box.Left, R.Left);
  EXPECT_GE(Box.Top, R.Top);
  EXPECT_LE(Box.Right, R.Right);
  EXPECT_LE(Box.Bottom, R.Bottom);
}

TEST_F(RasterTextTest, PrefixCharactersAreHiddenUnlessNoPrefix) {
  const int Single = C().TextWidth("AB");
  C().DrawText("A&B", Rect(0, 0, 200, 20), DT_SINGLELINE);
  const TRect WithPrefix = AllInk();
  Resize(200, 80);
  C().DrawText("AB", Rect(0, 0, 200, 20), DT_SINGLELINE);
  EXPECT_EQ(AllInk(), WithPrefix);
  Resize(200, 80);
  C().DrawText("A&B", Rect(0, 0, 200, 20), DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(AllInk().Right, Single);
}

// ---- Images ----------------------------------------------------------------------------------

TEST_F(RasterCanvasTest, DrawCompositesStraightAlpha) {
  TBitmap Glass;
  Glass.SetPixelFormat(pf32bit);
  Glass.SetSize(4, 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) {
      uint8_t* P = Glass.ScanLine(Y) + X * 4;
      P[2] = 0xFF;  // red at half coverage
      P[3] = 0x80;
    }
  C().Draw(5, 6, &Glass);
  const TColor Mixed = Pixel(6, 7);
  EXPECT_EQ(GetRValue(Mixed), 0xFF);
  EXPECT_NEAR(GetGValue(Mixed), 0x7F, 2);
  EXPECT_NEAR(GetBValue(Mixed), 0x7F, 2);
  EXPECT_EQ(AllInk(), Rect(5, 6, 9, 9));
}

TEST_F(RasterCanvasTest, DrawOpaqueFormatsAtTheirOwnSize) {
  for (TPixelFormat Format : {pfDevice, pf24bit}) {
    SCOPED_TRACE(int(Format));
    Resize(40, 30);
    TBitmap Source;
    Source.SetPixelFormat(Format);
    Source.SetSize(3, 2);
    Source.Canvas()->Brush()->SetColor(clBlue);
    Source.Canvas()->FillRect(Rect(0, 0, 3, 2));
    C().Draw(10, 10, &Source);
    const TRect R = Rect(10, 10, 13, 12);
    EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clBlue : Paper; }));
  }
}

TEST_F(RasterCanvasTest, StretchDrawScalesIntoTheRectangle) {
  TBitmap Source;
  Source.SetSize(2, 1);
  Source.Canvas()->Brush()->SetColor(clRed);
  Source.Canvas()->FillRect(Rect(0, 0, 1, 1));
  Source.Canvas()->Brush()->SetColor(clBlue);
  Source.Canvas()->FillRect(Rect(1, 0, 2, 1));
  C().StretchDraw(Rect(4, 2, 24, 12), &Source);
  EXPECT_EQ(AllInk(), Rect(4, 2, 24, 12));
  EXPECT_EQ(Pixel(5, 7), clRed);
  EXPECT_EQ(Pixel(22, 7), clBlue);
}

TEST_F(RasterCanvasTest, DrawingABitmapOnItselfReadsTheOldPixels) {
  C().Brush()->SetColor(clRed);
  C().FillRect(Rect(0, 0, 4, 4));
  C().Draw(2, 2, &Bitmap);  // overlapping: must read a copy
  EXPECT_EQ(Pixel(5, 5), clRed);
  EXPECT_EQ(Pixel(6, 6), Paper);
  EXPECT_EQ(Pixel(1, 1), clRed);
}

// ---- CopyRect --------------------------------------------------------------------------------

class RasterCopyRectTest : public RasterCanvasTest {
 protected:
  void SetUp() override {
    RasterCanvasTest::SetUp();
    Source.SetSize(10, 10);
    Source.Canvas()->Brush()->SetColor(clGreen);
    Source.Canvas()->FillRect(Rect(2, 2, 5, 5));
  }
  TBitmap Source;
};

TEST_F(RasterCopyRectTest, CopiesTheSourceRectangle) {
  C().CopyRect(Rect(20, 10, 23, 13), Source.Canvas(), Rect(2, 2, 5, 5));
  const TRect R = Rect(20, 10, 23, 13);
  EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clGreen : Paper; }));
}

TEST_F(RasterCopyRectTest, ScalesWhenTheSizesDiffer) {
  const TRect R = Rect(20, 10, 29, 19);
  C().CopyRect(R, Source.Canvas(), Rect(2, 2, 5, 5));
  EXPECT_TRUE(EveryPixel([&](int X, int Y) { return Inside(R, X, Y) ? clGreen : Paper; }));
}

TEST_F(RasterCopyRectTest, ReplacesPixelsRatherThanBlending) {
  TBitmap Clear;
  Clear.SetPixelFormat(pf32bit);
  Clear.SetSize(4, 4);  // fully transparent
  C().CopyRect(Rect(0, 0, 4, 4), Clear.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(Pixel(1, 1), clBlack);
  EXPECT_EQ(Pixel(4, 4), Paper);
}

TEST_F(RasterCopyRectTest, CopiesWithinOneCanvasAndClipsTheSource) {
  C().Brush()->SetColor(clRed);
  C().FillRect(Rect(0, 0, 6, 6));
  C().CopyRect(Rect(3, 3, 9, 9), &C(), Rect(0, 0, 6, 6));  // overlapping
  const TRect Original = Rect(0, 0, 6, 6), Copy = Rect(3, 3, 9, 9);
  EXPECT_TRUE(EveryPixel(
      [&](int X, int Y) { return Inside(Original, X, Y) || Inside(Copy, X, Y) ? clRed : Paper; }));

  // Only the part of the source inside the source image is copied, to the matching place.
  Resize(40, 30);
  C().CopyRect(Rect(10, 10, 30, 30), Source.Canvas(), Rect(-5, -5, 15, 15));
  const TRect Green = Rect(17, 17, 20, 20), Copied = Rect(15, 15, 25, 25);
  EXPECT_TRUE(EveryPixel([&](int X, int Y) {
    return Inside(Green, X, Y) ? clGreen : Inside(Copied, X, Y) ? clBlack : Paper;
  }));
}

TEST_F(RasterCopyRectTest, NonRasterSourcesCopyNothing) {
  TRecordingCanvas Recording;
  C().CopyRect(Rect(0, 0, 10, 10), &Recording, Rect(0, 0, 10, 10));
  EXPECT_TRUE(IsRectEmpty(AllInk()));
}

// ---- Targets ---------------------------------------------------------------------------------

TEST_F(RasterCanvasTest, BitmapCanvasFollowsAReallocatedBuffer) {
  C().Brush()->SetColor(clRed);
  C().FillRect(Rect(0, 0, 2, 2));  // leaves the painter open on the old buffer
  Bitmap.SetSize(60, 45);
  C().Brush()->SetColor(clBlue);
  C().FillRect(Rect(50, 40, 60, 45));
  EXPECT_EQ(Pixel(55, 42), clBlue);
  EXPECT_EQ(Pixel(49, 42), clBlack);  // new pixels are black
}

TEST_F(RasterCanvasTest, AStandaloneCanvasOverABitmapSurvivesItsReallocation) {
  TRasterCanvas Own(Bitmap);
  Own.Brush()->SetColor(clRed);
  Own.FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(Pixel(1, 1), clRed);
  Bitmap.SetSize(50, 50);
  Own.FillRect(Rect(45, 45, 50, 50));
  EXPECT_EQ(Pixel(47, 47), clRed);
}

TEST(RasterCanvasImage, DrawsOnAnImageAndMeasuresWithoutOne) {
  EnsureGuiApp();
  QImage Image(20, 10, QImage::Format_RGB32);
  Image.fill(Qt::white);
  TRasterCanvas Canvas(&Image);
  EXPECT_EQ(Canvas.Image(), &Image);
  Canvas.Brush()->SetColor(clRed);
  Canvas.FillRect(Rect(2, 2, 4, 4));
  Canvas.Flush();
  EXPECT_EQ(Image.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(4, 4), qRgb(255, 255, 255));

  Canvas.SetTarget(nullptr);
  EXPECT_EQ(Canvas.Image(), nullptr);
  Canvas.FillRect(Rect(0, 0, 20, 10));
  Canvas.TextOut(0, 0, "x");
  EXPECT_GT(Canvas.TextWidth("Hello"), 0);
  EXPECT_EQ(Canvas.DrawText("a b", Rect(0, 0, 5, 100), DT_WORDBREAK), 2 * Canvas.TextHeight("a"));
  EXPECT_EQ(Image.pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace

namespace {

// Every primitive once, a text of outline size among them, and a text cut by its rectangle.
void DrawEveryPrimitive(TCanvas& C, const TBitmap& Picture) {
  C.Brush()->SetStyle(bsSolid);
  C.Brush()->SetColor(clWhite);
  C.FillRect(Rect(0, 0, 120, 90));
  C.Brush()->SetColor(clYellow);
  C.FillRect(Rect(4, 4, 30, 20));
  C.Pen()->SetColor(clNavy);
  C.Rectangle(10, 30, 50, 60);
  C.RoundRect(60, 5, 110, 40, 12, 12);
  C.MoveTo(0, 70);
  C.LineTo(119, 85);
  C.MoveTo(5, 88);
  C.LineTo(115, 88);
  C.Draw(70, 50, &Picture);
  C.StretchDraw(Rect(90, 60, 118, 80), &Picture);
  C.Font()->SetColor(clMaroon);
  C.TextOut(12, 34, "Wg");
  C.Brush()->SetStyle(bsClear);
  C.DrawText("cut text that leaves", Rect(2, 62, 40, 75), DT_SINGLELINE);
  C.Font()->SetHeight(-80);
  C.DrawText("28", Rect(20, -10, 120, 90), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  C.Font()->SetHeight(-12);
}

}  // namespace

// A painter the caller began (a widget's in its paintEvent) is drawn with as the canvas's own:
// the same pixels where its clip lets them through, none elsewhere, at a device scale too, and
// the painter's state as the caller left it once the canvas is flushed.
TEST(RasterCanvasHandedPainter, PaintsWhatItsOwnPainterPaintsInsideTheClip) {
  EnsureGuiApp();
  TBitmap Picture;
  Picture.SetSize(12, 9);
  Picture.Canvas()->Brush()->SetColor(clTeal);
  Picture.Canvas()->FillRect(Rect(0, 0, 12, 9));
  Picture.Canvas()->Brush()->SetColor(clFuchsia);
  Picture.Canvas()->FillRect(Rect(3, 2, 7, 6));
  for (const qreal Scale : {1.0, 1.25, 1.5, 1.75}) {
    SCOPED_TRACE(Scale);
    const QSize Pixels(int(std::ceil(120 * Scale)), int(std::ceil(90 * Scale)));
    QImage Own(Pixels, QImage::Format_RGB32);
    Own.setDevicePixelRatio(Scale);
    Own.fill(Qt::black);
    {
      TRasterCanvas Canvas(&Own);
      DrawEveryPrimitive(Canvas, Picture);
    }
    // The handed painter's device is larger and the calendar sits at an offset in it, whole
    // device pixels at either scale.
    const QPoint Offset(8, 4);
    QImage Window(Pixels + QSize(20, 10), QImage::Format_RGB32);
    Window.setDevicePixelRatio(Scale);
    Window.fill(Qt::black);
    const QRegion Clip = QRegion(0, 0, 60, 40) + QRegion(40, 50, 80, 40);
    QPainter P(&Window);
    P.translate(Offset);
    P.setClipRegion(Clip);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(Qt::green);
    TRasterCanvas Canvas;
    Canvas.SetPainter(&P);
    DrawEveryPrimitive(Canvas, Picture);
    Canvas.Flush();
    EXPECT_EQ(P.clipRegion(), Clip);
    EXPECT_TRUE(P.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(P.pen().color(), QColor(Qt::green));
    EXPECT_EQ(P.transform(), QTransform::fromTranslate(Offset.x(), Offset.y()));
    P.end();
    EXPECT_EQ(Canvas.Image(), nullptr);

    const QRegion DeviceClip = QTransform::fromScale(Scale, Scale).map(Clip.translated(Offset));
    int Wrong = 0, Inside = 0;
    for (int Y = 0; Y < Window.height(); ++Y)
      for (int X = 0; X < Window.width(); ++X) {
        const QPoint D(X, Y);
        const QPoint O = D - Offset * Scale;
        if (!DeviceClip.contains(D)) {
          Wrong += Window.pixel(D) != qRgb(0, 0, 0);
        } else if (Own.rect().contains(O) && DeviceClip.contains(D + QPoint(1, 1)) &&
                   DeviceClip.contains(D - QPoint(1, 1))) {
          // Off its edge: a scaled clip may round either way there.
          ++Inside;
          Wrong += Window.pixel(D) != Own.pixel(O);
        }
      }
    EXPECT_GT(Inside, 4000);
    EXPECT_EQ(Wrong, 0);
  }
}

// ---- The caches ------------------------------------------------------------------------------

namespace {

using TCounts = TRasterCanvas::TCacheCounts;
using TPick = TCounts TRasterCanvas::TCacheReport::*;

// A text of each kind the caches keep: measured and drawn with TextOut (a converted string and
// a shape), laid out by DrawText, large enough for Qt to fill as outlines, and measured only.
void DrawTexts(TCanvas& C, int Height, TColor Fore, int Shift = 0) {
  C.Brush()->SetStyle(bsClear);
  C.Font()->SetHeight(Height - 7);
  C.TextExtent("31");
  C.Font()->SetColor(Fore);
  C.Font()->SetHeight(-12);
  C.TextOut(4 + Shift, 4, "InfoText 7");
  C.DrawText("a wrapped info text", Rect(4 + Shift, 20, 60, 60), DT_WORDBREAK | DT_END_ELLIPSIS);
  C.Font()->SetHeight(Height);
  C.DrawText("28", Rect(60 + Shift, 0, 200, 100), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

}  // namespace

// Each cache serves the second drawing of what the first made: a cache that stopped being used
// would miss again.
TEST(RasterCanvasCaches, EachCacheServesWhatItMadeBefore) {
  EnsureGuiApp();
  QImage Image(200, 100, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  DrawTexts(Canvas, -90, clBlack);
  const TRasterCanvas::TCacheReport First = Canvas.Caches();
  DrawTexts(Canvas, -90, clBlack);
  const TRasterCanvas::TCacheReport Second = Canvas.Caches();
  const std::pair<const char*, TPick> Caches[] = {
      {"strings", &TRasterCanvas::TCacheReport::Strings},
      {"shapes", &TRasterCanvas::TCacheReport::Shapes},
      {"layouts", &TRasterCanvas::TCacheReport::Layouts},
      {"glyph masks", &TRasterCanvas::TCacheReport::GlyphMasks},
      {"measures", &TRasterCanvas::TCacheReport::Measures}};
  for (const auto& [Name, Pick] : Caches) {
    SCOPED_TRACE(Name);
    EXPECT_GT((First.*Pick).Misses, 0u);
    EXPECT_EQ((Second.*Pick).Misses, (First.*Pick).Misses);
    EXPECT_GT((Second.*Pick).Hits, (First.*Pick).Hits);
  }
  EXPECT_GT(Second.Bytes, 0u);
  EXPECT_EQ(Canvas.CheckCaches(), "");
}

// A font only measured (a search through sizes) is measured from the kept extents, which give
// what a canvas without caches measures, and what the font gives once it is drawn with.
TEST(RasterCanvasCaches, AFontOnlyMeasuredGivesTheExtentsOfOneDrawn) {
  EnsureGuiApp();
  QImage Image(200, 100, QImage::Format_RGB32);
  TRasterCanvas Kept(&Image), Plain(&Image);
  Plain.SetCaching(false);
  struct TFontCase {
    const char* Name;
    int Height;
    TFontStyles Style;
    const char* Face;
  };
  const TFontCase Fonts[] = {{"small", -9, {}, "DejaVu Sans"},
                             {"large", -70, {}, "DejaVu Sans"},
                             {"bold", -70, TFontStyles{fsBold}, "DejaVu Sans"},
                             {"another face", -70, {}, "DejaVu Serif"}};
  for (int Round = 0; Round < 2; ++Round)
    for (const TFontCase& F : Fonts) {
      SCOPED_TRACE(F.Name);
      for (TCanvas* C : {static_cast<TCanvas*>(&Kept), static_cast<TCanvas*>(&Plain)}) {
        C->Font()->SetName(F.Face);
        C->Font()->SetHeight(F.Height);
        C->Font()->SetStyle(F.Style);
      }
      for (const char* Text : {"31", "Mi 17"}) {
        const TSize A = Kept.TextExtent(Text), B = Plain.TextExtent(Text);
        EXPECT_EQ(A.cx, B.cx) << Text;
        EXPECT_EQ(A.cy, B.cy) << Text;
      }
      if (Round == 1) Kept.TextOut(0, 0, "31");  // a drawn font measures from its entry
    }
  EXPECT_GT(Kept.Caches().Measures.Hits, 0u);
  EXPECT_EQ(Kept.CheckCaches(), "");
}

// Whatever changes between two drawings of the same texts (the font, the colour, the place, the
// painter), the second paints what a canvas without caches paints, and the caches hold only what
// computing afresh gives. Qt's own filling of a large glyph moves an edge by a little with the
// size its face rasterised last (see CheckCaches), so pixels are compared within a shade of
// that: a stale shape, place or colour is a whole edge off.
TEST(RasterCanvasCaches, NoChangeIsServedAStaleResult) {
  EnsureGuiApp();
  constexpr int Shade = 96;
  struct TChange {
    const char* Name;
    std::function<void(TCanvas&)> Apply;
    int Height = -90;
    TColor Fore = clBlack;
    int Shift = 0;
  };
  const TChange Changes[] = {
      {"nothing", [](TCanvas&) {}},
      {"the size", [](TCanvas&) {}, -100},
      {"below the glyph cache's size", [](TCanvas&) {}, -40},
      {"the colour", [](TCanvas&) {}, -90, clRed},
      {"the place by a pixel", [](TCanvas&) {}, -90, clBlack, 1},
      {"bold", [](TCanvas& C) { C.Font()->SetStyle(TFontStyles{fsBold}); }},
      {"underlined", [](TCanvas& C) { C.Font()->SetStyle(TFontStyles{fsUnderline}); }},
      {"the face", [](TCanvas& C) { C.Font()->SetName("DejaVu Serif"); }},
  };
  QImage Image(200, 100, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  for (const TChange& Change : Changes) {
    SCOPED_TRACE(Change.Name);
    Canvas.Font()->SetName("Tahoma");
    Canvas.Font()->SetStyle(TFontStyles{});
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(Rect(0, 0, 200, 100));
    DrawTexts(Canvas, -90, clBlack);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.FillRect(Rect(0, 0, 200, 100));
    Change.Apply(Canvas);
    DrawTexts(Canvas, Change.Height, Change.Fore, Change.Shift);
    Canvas.Flush();

    QImage Reference(200, 100, QImage::Format_RGB32);
    TRasterCanvas Fresh(&Reference);
    Fresh.SetCaching(false);
    Fresh.Font()->Assign(Canvas.Font());
    Fresh.Brush()->SetColor(clWhite);
    Fresh.FillRect(Rect(0, 0, 200, 100));
    DrawTexts(Fresh, Change.Height, Change.Fore, Change.Shift);
    Fresh.Flush();
    EXPECT_EQ(PixelsApart(Image, Reference, Shade), 0);
    EXPECT_EQ(Canvas.CheckCaches(), "");
  }
  // The same texts through a painter handed over at an offset: the coverage is the painter's.
  QImage Window(260, 140, QImage::Format_RGB32), Reference(260, 140, QImage::Format_RGB32);
  for (QImage* Target : {&Window, &Reference}) {
    Target->fill(Qt::white);
    QPainter P(Target);
    P.translate(30, 20);
    TRasterCanvas Fresh;
    TRasterCanvas& C = Target == &Window ? Canvas : Fresh;
    Fresh.SetCaching(false);
    C.SetPainter(&P);
    C.Font()->SetName("Tahoma");
    C.Font()->SetStyle(TFontStyles{});
    DrawTexts(C, -90, clBlack);
    C.SetPainter(nullptr);
  }
  EXPECT_EQ(PixelsApart(Window, Reference, Shade), 0);
  EXPECT_EQ(Canvas.CheckCaches(), "");
}

// All caches share one byte budget: however many large texts come, what they hold stays within
// it, and a text drawn at every turn stays kept.
TEST(RasterCanvasCaches, KeepToOneByteBudget) {
  EnsureGuiApp();
  QImage Image(600, 400, QImage::Format_RGB32);
  TRasterCanvas Canvas(&Image);
  Canvas.Brush()->SetStyle(bsClear);
  Canvas.Font()->SetHeight(-300);
  size_t Most = 0;
  for (int I = 0; I < 400; ++I) {
    Canvas.DrawText(std::to_string(I), Rect(I % 7, 0, 600, 400), DT_SINGLELINE);
    Canvas.DrawText("8", Rect(0, 0, 600, 400), DT_SINGLELINE);
    Most = std::max(Most, Canvas.Caches().Bytes);
  }
  EXPECT_GT(Most, TRasterCanvas::CacheBudget / 2);  // the budget was reached
  EXPECT_LE(Most, TRasterCanvas::CacheBudget + TRasterCanvas::CacheBudget / 16);
  const uint64_t Made = Canvas.Caches().GlyphMasks.Misses;
  Canvas.DrawText("8", Rect(0, 0, 600, 400), DT_SINGLELINE);
  EXPECT_EQ(Canvas.Caches().GlyphMasks.Misses, Made);
  EXPECT_EQ(Canvas.CheckCaches(), "");
}
