// Right to left: with BiDiMode bdRightToLeft the grid, the header and the week bar are the
// left-to-right layout seen in a mirror, and hit tests, keys, texts and background follow.
#include <QImage>
#include <memory>
#include <vector>

#include "../platform/GuiApp.h"
#include "MonthweaveFixture.h"
#include <monthweave/Backend.h>
#include <monthweave/qt/RasterCanvas.h>

using namespace mw;

namespace {

// The client area is (0, 0, 503, 317): a rectangle mirrored about it.
TRect Mirror(const TRect& R) { return Rect(503 - R.Right, R.Top, 503 - R.Left, R.Bottom); }

}  // namespace

class MirrorTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    Ltr = std::make_unique<TTestMonthweave>(nullptr);
    Ltr->SetBounds(0, 0, 507, 321);
    Ltr->SetDate(Aug6_2003);
    Ltr->HandleNeeded();
  }
  void PaintBoth() {
    Host.WindowOf(*Ltr)->PaintNow();
    PaintRecorded();
  }

  std::unique_ptr<TTestMonthweave> Ltr;  // the same calendar, left to right
};

TEST_F(MirrorTest, EveryRegionAndRectangleIsTheLeftToRightOneMirrored) {
  MW->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(MW->WeekBarRect(), Rect(478, 0, 503, 317)) << "laid out at once";
  for (bool Flat : {false, true}) {
    SCOPED_TRACE(Flat ? "flat" : "raised");
    MW->WeekBar()->SetFlat(Flat);
    Ltr->WeekBar()->SetFlat(Flat);
    PaintBoth();
    EXPECT_EQ(MW->HeaderRect(), Mirror(Ltr->HeaderRect()));
    EXPECT_EQ(MW->DaysRect(), Mirror(Ltr->DaysRect()));
    for (int32_t I = 0; I < MW->CellCount(); ++I) {
      const TDayCell &R = *MW->Cells(I), &L = *Ltr->Cells(I);
      ASSERT_EQ(R.CellRect, Mirror(L.CellRect)) << I;
      ASSERT_EQ(R.DayRect, Mirror(L.DayRect)) << I;
      ASSERT_EQ(R.StaticRect, Mirror(L.StaticRect)) << I;
      ASSERT_EQ(R.InfoRect, Mirror(L.InfoRect)) << I;
      const TPoint P = Point(R.CellRect.Left, R.CellRect.Bottom - 1);
      ASSERT_EQ(MW->CellAt(P.X, P.Y), MW->Cells(I)) << I;
    }
    for (int32_t Column = 0; Column < 7; ++Column)
      EXPECT_EQ(MW->HeaderColumnRect(Column), Mirror(Ltr->HeaderColumnRect(Column)));
    for (int32_t Row = 0; Row < MW->RowCount(); ++Row)
      EXPECT_EQ(MW->WeekBarRowRect(Row), Mirror(Ltr->WeekBarRowRect(Row)));
  }
  EXPECT_EQ(MW->Cells(0)->CellRect, Rect(410, 20, 478, 69)) << "Sunday 27 July at the right";
  EXPECT_EQ(MW->CellAt(1, 100), nullptr) << "the strip no column covers is at the left";
  EXPECT_EQ(MW->CellAt(478, 100), nullptr) << "the week bar";

  MW->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(MW->DaysRect(), Ltr->DaysRect()) << "only bdRightToLeft mirrors";
}

// The lines that do not follow from the rectangles: the bar's edge, the header's separators, the
// grid lines, and the alignment of the cells' texts.
TEST_F(MirrorTest, EdgesSeparatorsLinesAndTextsFaceTheMirroredSide) {
  MW->SetBiDiMode(bdRightToLeft);
  MW->Header()->SetFlat(true);
  MW->SetOnGetText([](TCustomMonthweave*, PDayCell, TMWTextType, String& Text) { Text = "x"; });
  PaintRecorded();
  std::vector<int32_t> BarEdges, Separators, Verticals;
  uint32_t StaticFormat = 0, InfoFormat = 0;
  const TRect Cell8 = MW->Cells(8)->CellRect;
  for (const TCanvasRecord& R : Recording().Records()) {
    if (R.Op == coLine && R.From.X == R.To.X) {
      if (R.From.X >= 478)
        BarEdges.push_back(R.From.X);
      else if (R.From.Y < 20)
        Separators.push_back(R.From.X);
      else
        Verticals.push_back(R.From.X);
    }
    if (R.Op == coDrawText && R.R == MW->Cells(8)->StaticRect) StaticFormat = R.Format;
    if (R.Op == coDrawText && R.R.Top > Cell8.Top + 10 && R.R.Left == Cell8.Left + 4)
      InfoFormat = R.Format;
  }
  EXPECT_EQ(BarEdges, (std::vector<int32_t>{480, 478})) << "white 3 in, gray on the edge";
  EXPECT_EQ(Separators, (std::vector<int32_t>{410, 342, 274, 206, 138, 70}));
  EXPECT_EQ(Verticals, (std::vector<int32_t>{70, 138, 206, 274, 342, 410}));
  EXPECT_EQ(StaticFormat, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER) << "at the left";
  EXPECT_EQ(InfoFormat, DT_END_ELLIPSIS | DT_WORDBREAK | DT_RIGHT);
}

TEST_F(MirrorTest, LeftMovesForwardAndRightBack) {
  MW->SetBiDiMode(bdRightToLeft);
  PaintRecorded();
  EXPECT_EQ(Window().PressKey(VK_LEFT, {}), 0);
  EXPECT_EQ(MW->Date(), Aug6_2003 + 1);
  EXPECT_EQ(Window().PressKey(VK_RIGHT, {}), 0);
  EXPECT_EQ(Window().PressKey(VK_RIGHT, {}), 0);
  EXPECT_EQ(MW->Date(), Aug6_2003 - 1);
  EXPECT_EQ(Window().PressKey(VK_UP, {}), 0);
  EXPECT_EQ(MW->Date(), Aug6_2003 - 8) << "up and down keep their meaning";
}

// Hebrew names (Sunday first, as in Israel) in the header from right to left.
TEST_F(MirrorTest, HeaderReadsFromTheRight) {
  MW->SetLocale("he_IL");
  MW->SetBiDiMode(bdRightToLeft);
  PaintRecorded();
  std::vector<const TCanvasRecord*> Names;
  for (const TCanvasRecord& R : Recording().Records())
    if (R.Op == coTextOut) Names.push_back(&R);
  ASSERT_EQ(Names.size(), 7u);
  EXPECT_EQ(Names[0]->Text, FormatDayName("he_IL", 7, false));
  EXPECT_NE(Names[0]->Text, "Sun");
  for (size_t I = 1; I < Names.size(); ++I)
    EXPECT_LT(Names[I]->From.X, Names[I - 1]->From.X) << "each next day to the left";
  EXPECT_GT(Names[0]->From.X, MW->HeaderColumnRect(0).Left);
}

// Placements on the raster canvas: each the left-to-right one in a mirror. The grid is
// (0, 20, 478, 317); the picture 100 x 60 has a 5 x 5 blue mark at its own top left.
class MirrorPixelsTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    MonthweaveTest::SetUp();
    Image = QImage(503, 317, QImage::Format_RGB32);
    Raster = std::make_unique<TRasterCanvas>(&Image);
    Window().SetDeviceCanvas(Raster.get());
    MW->SetBiDiMode(bdRightToLeft);
    MW->SetBackgroundImageColor(clYellow);
    TBitmap Picture;
    Picture.SetSize(100, 60);
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect(Rect(0, 0, 100, 60));
    Picture.Canvas()->Brush()->SetColor(clBlue);
    Picture.Canvas()->FillRect(Rect(0, 0, 5, 5));
    MW->BackgroundImage()->Assign(&Picture);
    MW->SetOptions({moBackground});
  }
  void TearDown() override { Window().SetDeviceCanvas(nullptr); }
  TColor At(int32_t X, int32_t Y) const {
    const QRgb P = Image.pixel(X, Y);
    return RGB(uint8_t(qRed(P)), uint8_t(qGreen(P)), uint8_t(qBlue(P)));
  }

  QImage Image;
  std::unique_ptr<TRasterCanvas> Raster;
};

TEST_F(MirrorPixelsTest, PlacementsSwapLeftAndRight) {
  struct TCase {
    const char* Name;
    TMonthweaveBackgroundDisplay Display;
    int32_t PictureLeft, PictureTop;
  };
  const TCase Cases[] = {
      {"left top is at the top right", dsLeftTop, 378, 20},
      {"right top is at the top left", dsRightTop, 0, 20},
      {"left bottom is at the bottom right", dsLeftBottom, 378, 257},
      {"tiles start at the right", dsTile, 378 - 300, 20 + 60},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    MW->SetBackgroundDisplay(C.Display);
    Window().PaintNow();
    EXPECT_EQ(At(C.PictureLeft, C.PictureTop), clBlue);
    EXPECT_EQ(At(C.PictureLeft + 5, C.PictureTop + 5), clRed);
    EXPECT_EQ(At(C.PictureLeft + 99, C.PictureTop + 59), clRed);
    if (C.Display == dsTile) continue;  // copies on every side
    const int32_t Beside = C.PictureLeft > 0 ? C.PictureLeft - 1 : C.PictureLeft + 100;
    EXPECT_EQ(At(Beside, C.PictureTop + 30), clYellow);
  }
}
