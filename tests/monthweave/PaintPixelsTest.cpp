// Paints on the raster canvas, checked at single pixels of known coordinates: the placements of
// the background image, cells left unfilled over it, the blended selection, the focus mark, and
// the gaps between the cell fills. No pixel inside a text is looked at.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "../platform/GuiApp.h"
#include "MonthweaveFixture.h"
#include <monthweave/qt/RasterCanvas.h>

using namespace mw;

namespace {

String Hex(TColor Color) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "$%06X", static_cast<unsigned>(Color));
  return Buf;
}

// Colours of the test pictures, none of which the control uses for anything else.
constexpr TColor Fill = clRed;
constexpr TColor TopLeft = clBlue;      // a 5 x 5 mark in the picture's top-left corner
constexpr TColor BottomRight = clLime;  // and one in its bottom-right corner
constexpr TColor Under = clYellow;      // BackgroundImageColor

constexpr TColor FocusFrame = static_cast<TColor>(0xC66931);

// A flat picture with its two corner marks.
std::unique_ptr<TBitmap> Picture(int32_t W, int32_t H) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(W, H);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(Fill);
  C->FillRect(Rect(0, 0, W, H));
  C->Brush()->SetColor(TopLeft);
  C->FillRect(Rect(0, 0, 5, 5));
  C->Brush()->SetColor(BottomRight);
  C->FillRect(Rect(W - 5, H - 5, W, H));
  return B;
}

struct PixelCheck {
  int32_t X, Y;
  TColor Color;
};

}  // namespace

// August 2003 at the demonstration's size, painted into an image of the client size. Cell 10
// (6 August) is selected and focused; its inner rectangle is (230, 70, 296, 117). The cells'
// texts are taken over by an OnPaintText that draws nothing, so no glyph lands on a pixel.
class PaintPixelsTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    MonthweaveTest::SetUp();
    Image = QImage(503, 317, QImage::Format_RGB32);
    Image.fill(Qt::black);
    Raster = std::make_unique<TRasterCanvas>(&Image);
    Window().SetDeviceCanvas(Raster.get());
    MW->SetOnPaintText(
        [](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType, bool& Handled) { Handled = true; });
    MW->SetBackgroundImageColor(Under);
  }
  void TearDown() override { Window().SetDeviceCanvas(nullptr); }

  void Paint() { Window().PaintNow(); }

  TColor At(int32_t X, int32_t Y) const {
    const QRgb P = Image.pixel(X, Y);
    return RGB(static_cast<uint8_t>(qRed(P)), static_cast<uint8_t>(qGreen(P)),
               static_cast<uint8_t>(qBlue(P)));
  }

  void ExpectPixels(const std::vector<PixelCheck>& Checks) {
    for (const PixelCheck& P : Checks)
      EXPECT_EQ(Hex(At(P.X, P.Y)), Hex(ColorToRGB(P.Color))) << "at (" << P.X << "," << P.Y << ")";
  }

  QImage Image;
  std::unique_ptr<TRasterCanvas> Raster;
};

// ---- Background placements ---------------------------------------------------------------------

// The grid is (25, 20, 503, 317), 478 x 297; a picture 100 x 60 leaves 378 x 237 free, one of
// 600 x 400 is larger than the grid in both directions.
struct PlacementCase {
  const char* Name;
  TMonthweaveBackgroundDisplay Display;
  int32_t PictureWidth, PictureHeight;
  std::vector<PixelCheck> Pixels;
};

void PrintTo(const PlacementCase& C, std::ostream* OS) { *OS << C.Name; }

class PlacementTest : public PaintPixelsTest,
                      public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PictureLiesWhereItsPlacementPutsIt) {
  const PlacementCase& C = GetParam();
  std::unique_ptr<TBitmap> P = Picture(C.PictureWidth, C.PictureHeight);
  MW->BackgroundImage()->Assign(P.get());
  MW->SetBackgroundDisplay(C.Display);
  MW->SetOptions({moBackground});
  Paint();
  ExpectPixels(C.Pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(
        PlacementCase{"LeftTopSmall",
                      dsLeftTop,
                      100,
                      60,
                      {{25, 20, TopLeft},
                       {75, 50, Fill},
                       {124, 79, BottomRight},
                       {125, 79, Under},
                       {124, 80, Under},
                       {502, 316, Under}}},
        PlacementCase{"LeftBottomSmall",
                      dsLeftBottom,
                      100,
                      60,
                      {{25, 256, Under},
                       {25, 257, TopLeft},
                       {75, 287, Fill},
                       {124, 316, BottomRight},
                       {125, 316, Under},
                       {25, 20, Under}}},
        PlacementCase{"RightTopSmall",
                      dsRightTop,
                      100,
                      60,
                      {{402, 20, Under},
                       {403, 20, TopLeft},
                       {453, 50, Fill},
                       {502, 79, BottomRight},
                       {502, 80, Under},
                       {25, 20, Under}}},
        PlacementCase{"RightBottomSmall",
                      dsRightBottom,
                      100,
                      60,
                      {{402, 257, Under},
                       {403, 256, Under},
                       {403, 257, TopLeft},
                       {453, 287, Fill},
                       {502, 316, BottomRight},
                       {25, 20, Under}}},
        PlacementCase{"CenterSmall",
                      dsCenter,
                      100,
                      60,
                      {{213, 138, Under},
                       {214, 137, Under},
                       {214, 138, TopLeft},
                       {264, 168, Fill},
                       {313, 197, BottomRight},
                       {314, 197, Under},
                       {313, 198, Under},
                       {25, 20, Under}}},
        PlacementCase{"TileSmall",
                      dsTile,
                      100,
                      60,
                      {{25, 20, TopLeft},
                       {124, 79, BottomRight},
                       {125, 80, TopLeft},
                       {425, 260, TopLeft},
                       {424, 259, BottomRight},
                       {502, 20, Fill},
                       {502, 316, Fill},
                       {25, 316, Fill}}},
        PlacementCase{"StretchSmall",
                      dsStretch,
                      100,
                      60,
                      {{25, 20, TopLeft},
                       {40, 35, TopLeft},
                       {264, 168, Fill},
                       {487, 302, BottomRight},
                       {502, 316, BottomRight}}},
        // Larger than the grid: drawn from the grid's top-left corner and cut at its far edges,
        // never shifted to negative coordinates.
        PlacementCase{"LeftTopLarge",
                      dsLeftTop,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"LeftBottomLarge",
                      dsLeftBottom,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"RightTopLarge",
                      dsRightTop,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"RightBottomLarge",
                      dsRightBottom,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"CenterLarge",
                      dsCenter,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"TileLarge",
                      dsTile,
                      600,
                      400,
                      {{25, 20, TopLeft}, {29, 24, TopLeft}, {30, 25, Fill}, {502, 316, Fill}}},
        PlacementCase{"StretchLarge",
                      dsStretch,
                      600,
                      400,
                      {{25, 20, TopLeft}, {264, 168, Fill}, {502, 316, BottomRight}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& Info) { return String(Info.param.Name); });

// ---- Cells over the image -----------------------------------------------------------------------

TEST_F(PaintPixelsTest, OverTheImageOnlyTheSelectedCellIsFilledAndFramed) {
  std::unique_ptr<TBitmap> P = Picture(600, 400);
  MW->BackgroundImage()->Assign(P.get());
  MW->SetOptions({moBackground});
  Paint();
  ExpectPixels({
      {127, 100, Fill},       // cell 8, not selected
      {263, 100, clSkyBlue},  // cell 10, selected
      {230, 93, FocusFrame},  // and framed as the focused cell
      {229, 93, Fill},        // the gap shows the image
  });

  // Still focused but no longer selected: neither fill nor frame.
  MW->UnselectAll();
  ASSERT_EQ(MW->FocusedCell(), MW->Cells(10));
  Paint();
  ExpectPixels({{263, 100, Fill}, {230, 93, Fill}});
}

TEST_F(PaintPixelsTest, BlendedSelectionMixesTheImageBeneathWithTheSelectionColour) {
  // Grid-sized quadrants meeting at the client point (260, 90), inside cell 10.
  TBitmap Quadrants;
  Quadrants.SetSize(478, 297);
  const struct {
    TRect R;
    TColor Color;
  } Parts[] = {{Rect(0, 0, 235, 70), clRed},
               {Rect(235, 0, 478, 70), clBlue},
               {Rect(0, 70, 235, 297), clLime},
               {Rect(235, 70, 478, 297), clBlack}};
  for (const auto& Part : Parts) {
    Quadrants.Canvas()->Brush()->SetColor(Part.Color);
    Quadrants.Canvas()->FillRect(Part.R);
  }
  MW->BackgroundImage()->Assign(&Quadrants);
  MW->SetOptions({moBackground, moAlphaBlendingSelection});
  Paint();
  // Each channel is the mean of the image's and clSkyBlue's (red 166, green 202, blue 240).
  ExpectPixels({
      {259, 89, RGB(210, 101, 120)},  // red
      {260, 89, RGB(83, 101, 247)},   // blue
      {259, 90, RGB(83, 228, 120)},   // lime
      {260, 90, RGB(83, 101, 120)},   // black
      {231, 71, RGB(210, 101, 120)},  // the first blended pixel
      {294, 115, RGB(83, 101, 120)},  // the last
      {230, 93, FocusFrame},
      {200, 89, clRed},  // cell 9 is not selected: the image as it is
  });
}

// Later paints draw a blended cell from what the first one made: each change of what it is
// made from must show on the next paint.
TEST_F(PaintPixelsTest, ABlendedCellFollowsItsPictureColourAndPlace) {
  std::unique_ptr<TBitmap> P = Picture(478, 297);
  MW->BackgroundImage()->Assign(P.get());
  MW->SetOptions({moBackground, moAlphaBlendingSelection});
  TColor Selection = clSkyBlue;
  MW->SetOnGetColor([&](TCustomMonthweave*, PDayCell Cell, TMWColorType Type, TColor& Color) {
    if (Type == ctBackgroundColor && MW->IsSelected(Cell)) Color = Selection;
  });
  const auto Mean = [](TColor A, TColor B) {
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    return RGB(static_cast<uint8_t>((GetRValue(A) + GetRValue(B)) / 2),
               static_cast<uint8_t>((GetGValue(A) + GetGValue(B)) / 2),
               static_cast<uint8_t>((GetBValue(A) + GetBValue(B)) / 2));
  };
  Paint();
  Paint();
  ExpectPixels({{263, 100, Mean(Fill, clSkyBlue)}, {200, 100, Fill}});

  SCOPED_TRACE("another colour");
  Selection = clWhite;
  Paint();
  ExpectPixels({{263, 100, Mean(Fill, clWhite)}});

  SCOPED_TRACE("a system colour, resolved at every paint");
  Selection = clBtnFace;
  Paint();
  ExpectPixels({{263, 100, Mean(Fill, clBtnFace)}});

  SCOPED_TRACE("another picture of the same size");
  std::unique_ptr<TBitmap> Blue = Picture(478, 297);
  Blue->Canvas()->Brush()->SetColor(clBlue);
  Blue->Canvas()->FillRect(Rect(0, 0, 478, 297));
  MW->BackgroundImage()->Assign(Blue.get());
  Paint();
  ExpectPixels({{263, 100, Mean(clBlue, clBtnFace)}, {200, 100, clBlue}});

  SCOPED_TRACE("another place of the cell");
  MW->SetBounds(0, 0, 507 + 70, 321);  // the grid grows by 70 pixels, each column by 10
  Paint();
  ExpectPixels({{240 + 25, 100, Mean(clBlue, clBtnFace)}, {233, 100, clBlue}});
}

// A descendant's AlphaBlend is asked on every paint, and what it makes is what shows.
TEST_F(PaintPixelsTest, ADescendantsBlendIsAskedOnEveryPaint) {
  struct TOwnBlend : TTestMonthweave {
    using TTestMonthweave::TTestMonthweave;
    int Calls = 0;
    TColor Paint = clBlack;
    void AlphaBlend(TBitmap* Bitmap, TColor) override {
      ++Calls;
      Bitmap->Canvas()->Brush()->SetColor(Paint);
      Bitmap->Canvas()->FillRect(Rect(0, 0, Bitmap->Width(), Bitmap->Height()));
    }
  };
  Window().SetDeviceCanvas(nullptr);
  auto Own = std::make_unique<TOwnBlend>(nullptr);
  MW = std::move(Own);  // TearDown unbinds the canvas from this control's window
  auto* M = static_cast<TOwnBlend*>(MW.get());
  M->SetBounds(0, 0, 507, 321);
  M->SetDate(Aug6_2003);
  M->HandleNeeded();
  Window().SetDeviceCanvas(Raster.get());
  M->SetOnPaintText(
      [](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType, bool& Handled) { Handled = true; });
  std::unique_ptr<TBitmap> P = Picture(478, 297);
  M->BackgroundImage()->Assign(P.get());
  M->SetOptions({moBackground, moAlphaBlendingSelection});
  for (const TColor C : {clGreen, clPurple}) {
    M->Paint = C;
    const int Before = M->Calls;
    Paint();
    EXPECT_EQ(M->Calls - Before, 1);
    ExpectPixels({{263, 100, C}});
  }
}

TEST_F(PaintPixelsTest, BlendingWithoutAnImageFillsTheSelectionPlainly) {
  MW->SetOptions({moAlphaBlendingSelection});
  Paint();
  ExpectPixels({{263, 100, clSkyBlue}, {127, 100, clWindow}});
}

// ---- Focus mark and fills -----------------------------------------------------------------------

TEST_F(PaintPixelsTest, FocusedCellIsFramedInTheFocusColour) {
  struct Case {
    const char* Name;
    int32_t Ellipse;
    std::vector<PixelCheck> Pixels;
  };
  const Case Cases[] = {
      {"square, SelectionEllipse 0",
       0,
       {{263, 70, FocusFrame},
        {263, 116, FocusFrame},
        {230, 93, FocusFrame},
        {295, 93, FocusFrame},
        {230, 70, FocusFrame},
        {295, 116, FocusFrame},
        {263, 71, clSkyBlue},
        {231, 93, clSkyBlue},
        {294, 100, clSkyBlue},
        {229, 93, clWhite},
        {296, 93, clWhite},
        {263, 117, clWhite}}},
      // The rounded fill leaves the corners in the control's Color.
      {"rounded, SelectionEllipse 8",
       8,
       {{263, 70, FocusFrame},
        {263, 116, FocusFrame},
        {230, 93, FocusFrame},
        {295, 93, FocusFrame},
        {230, 70, clWhite},
        {295, 70, clWhite},
        {230, 116, clWhite},
        {295, 116, clWhite},
        {263, 71, clSkyBlue},
        {231, 93, clSkyBlue},
        {294, 100, clSkyBlue}}},
  };
  MW->SetOptions({});
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetSelectionEllipse(C.Ellipse);
    Paint();
    ExpectPixels(C.Pixels);
  }
}

// With the palette's colours the frame is the selection's colour, set or taken from the palette;
// the cell's own fill (here from OnGetColor) stays inside it.
TEST_F(PaintPixelsTest, WithPaletteColoursTheFocusFrameIsTheSelectionColour) {
  MW->SetOptions({});
  MW->SetOnGetColor([](TCustomMonthweave*, PDayCell, TMWColorType Type, TColor& Color) {
    if (Type == ctBackgroundColor) Color = clYellow;
  });
  MW->SetPaletteColors(true);
  for (const TColor Selection : {MW->Colors()->Selectday()->BackgroundColor(), clFuchsia}) {
    SCOPED_TRACE(Hex(Selection));
    MW->Colors()->Selectday()->SetBackgroundColor(Selection);
    Paint();
    ExpectPixels({{263, 70, Selection}, {230, 93, Selection}, {263, 71, clYellow}});
  }
  MW->SetPaletteColors(false);
  Paint();
  ExpectPixels({{263, 70, FocusFrame}});
}

// Cells 8 (4 August) and 9 are neighbours in a row, 8 and 15 in a column; each fill is its cell
// shrunk by one pixel, so two pixels stay between them, and a grid line covers the second.
// On a display scaled by a fraction every grid line is one device pixel thick, as on a display
// of scale 1: five lines across the days of column 3, six down through row 2.
TEST_F(PaintPixelsTest, GridLinesAreOneDevicePixelThickAtAFractionalScale) {
  MW->SetOptions({moLines});
  for (const qreal Scale : {1.25, 1.5, 1.75}) {
    SCOPED_TRACE(Scale);
    Window().SetDeviceCanvas(nullptr);
    Image = QImage(int(std::ceil(503 * Scale)), int(std::ceil(317 * Scale)), QImage::Format_RGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Qt::black);
    Raster = std::make_unique<TRasterCanvas>(&Image);
    Window().SetDeviceCanvas(Raster.get());
    Paint();
    Raster->Flush();
    const TColor Line = ColorToRGB(MW->Colors()->Line());
    const QRgb Ink = qRgb(GetRValue(Line), GetGValue(Line), GetBValue(Line));
    // The widths of the runs of line colour along a device column (Down) or row, inside the
    // days' rectangle (25, 20, 503, 317).
    const auto Runs = [&](bool Down, int At) {
      std::vector<int> Widths;
      int Run = 0;
      const int From = int(std::ceil((Down ? 20 : 25) * Scale));
      const int To = Down ? Image.height() : Image.width();
      for (int I = From; I < To; ++I) {
        const bool On = (Down ? Image.pixel(At, I) : Image.pixel(I, At)) == Ink;
        if (On) ++Run;
        if ((!On || I == To - 1) && Run > 0) Widths.push_back(std::exchange(Run, 0));
      }
      return Widths;
    };
    EXPECT_EQ(Runs(true, int(263 * Scale)), std::vector<int>(5, 1));
    EXPECT_EQ(Runs(false, int(142 * Scale)), std::vector<int>(6, 1));
  }
}

TEST_F(PaintPixelsTest, NeighbouringFillsAreTwoPixelsApart) {
  struct Case {
    const char* Name;
    TMonthweaveOptions Options;
    TColor SecondGapPixel;
  };
  const Case Cases[] = {
      {"without lines", {}, clWhite},
      {"with lines", {moLines}, clRed},
  };
  MW->Colors()->Day()->SetBackgroundColor(clAqua);
  MW->Colors()->SetLine(clRed);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetOptions(C.Options);
    Paint();
    ExpectPixels({
        {159, 100, clAqua},
        {160, 100, clWhite},
        {161, 100, C.SecondGapPixel},
        {162, 100, clAqua},
        {120, 116, clAqua},
        {120, 117, clWhite},
        {120, 118, C.SecondGapPixel},
        {120, 119, clAqua},
    });
  }
}

// ---- AlphaBlend ---------------------------------------------------------------------------------

TEST(AlphaBlendTest, EveryPixelBecomesTheMeanOfItselfAndTheColour) {
  struct Case {
    const char* Name;
    TColor Pixel;  // as red, green, blue
    TColor Color;
    TColor Result;
  };
  const Case Cases[] = {
      {"sky blue", RGB(30, 20, 10), clSkyBlue, RGB(98, 111, 125)},
      {"255 with 0", RGB(255, 255, 255), clBlack, RGB(127, 127, 127)},
      {"1 with 0", RGB(1, 1, 1), clBlack, RGB(0, 0, 0)},
      {"system colour resolved first", RGB(30, 20, 10), clBtnFace, RGB(135, 130, 125)},
  };
  const TSize Sizes[] = {{3, 2}, {5, 1}, {1, 4}};
  THeadlessHost Host;
  TTestMonthweave MW(nullptr);
  for (const Case& C : Cases) {
    for (const TSize Size : Sizes) {
      SCOPED_TRACE(String(C.Name) + ", " + IntToStr(Size.cx) + " x " + IntToStr(Size.cy));
      TBitmap B;
      B.SetSize(Size.cx, Size.cy);
      B.SetPixelFormat(pf24bit);
      for (int32_t Y = 0; Y < Size.cy; ++Y)
        for (int32_t X = 0; X < Size.cx; ++X) {
          uint8_t* P = B.ScanLine(Y) + 3 * X;
          P[0] = GetBValue(C.Pixel);
          P[1] = GetGValue(C.Pixel);
          P[2] = GetRValue(C.Pixel);
        }
      MW.CallAlphaBlend(&B, C.Color);
      for (int32_t Y = 0; Y < Size.cy; ++Y)
        for (int32_t X = 0; X < Size.cx; ++X) {
          const uint8_t* P = B.ScanLine(Y) + 3 * X;
          EXPECT_EQ(Hex(RGB(P[2], P[1], P[0])), Hex(C.Result)) << "at (" << X << "," << Y << ")";
        }
    }
  }
}

// A picture far smaller than the grid is tiled through a larger repeated tile; the pattern must
// be the one the picture itself would lay, from the grid's top-left corner on.
TEST_F(PaintPixelsTest, ATinyTiledPictureLaysTheSamePatternAcrossTheGrid) {
  TBitmap Stripes;  // 2 x 1: one red pixel, one blue
  Stripes.SetSize(2, 1);
  Stripes.Canvas()->Brush()->SetColor(clRed);
  Stripes.Canvas()->FillRect(Rect(0, 0, 1, 1));
  Stripes.Canvas()->Brush()->SetColor(clBlue);
  Stripes.Canvas()->FillRect(Rect(1, 0, 2, 1));
  MW->BackgroundImage()->SetGraphic(&Stripes);
  MW->SetBackgroundDisplay(dsTile);
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moBackground});
  MW->ClearSelection();
  Paint();
  // Inside unselected cells the image shows: grid x 0 is red, x 1 blue, and so on.
  for (int32_t X : {28, 29, 100, 101, 300, 301, 430, 431})
    for (int32_t Y : {30, 150, 260}) {
      SCOPED_TRACE("x " + std::to_string(X) + ", y " + std::to_string(Y));
      EXPECT_EQ(Hex(At(X, Y)), Hex((X - 25) % 2 == 0 ? clRed : clBlue));
    }
}
