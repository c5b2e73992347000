// Keyboard, wheel and focus on the headless host: every key in single and multiple selection,
// keys that leave the grid and the ends of the supported dates, focus by Tab and by a click, and
// the focus indication in pixels, present only while the control has keyboard focus.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "../platform/GuiApp.h"
#include "MonthweaveFixture.h"
#include <monthweave/qt/RasterCanvas.h>

using namespace mw;

namespace {

struct TKey {
  uint16_t Key;
  TShiftState Shift{};
};

const TShiftState Ctrl{ssCtrl};

TDateTime D(int Y, int M, int Day) { return EncodeDate(Y, M, Day); }

struct KeyCase {
  const char* Name;
  TDateTime Start;
  std::vector<TKey> Keys;
  TDateTime Date;       // Date afterwards
  TDateTime Focus;      // the focused cell's date afterwards (0: none)
  TDateTime GridStart;  // StartDate afterwards: which month is built
  std::vector<TDateTime> Selected;
  int SelectDays;  // OnSelectDay calls made by the keys
  TMonthweaveOptions Options = {moTrailingDays, moLines, moAutoFontSize, moClickTrailingDay};
};

// Grids: August 2003 starts on Sunday 27 July; July 2003 on 29 June; September on 31 August.
const TDateTime Aug = D(2003, 7, 27), Jul = D(2003, 6, 29), Sep = D(2003, 8, 31);
const TMonthweaveOptions NoClickTrailing = {moTrailingDays, moLines, moAutoFontSize};
const TMonthweaveOptions HiddenTrailing = {moLines, moAutoFontSize, moClickTrailingDay};

}  // namespace

class KeyboardTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetTabStop(true);
    MW->SetOnSelectDay([this](TCustomMonthweave*, PDayCell) { ++SelectDays; });
  }

  // Runs a case from its start date; the checks name the case.
  void Run(const KeyCase& C, bool Multi) {
    SCOPED_TRACE(C.Name);
    MW->SetMultiSelect(false);
    MW->SetOptions(C.Options);
    MW->SetDate(C.Start);
    MW->SetMultiSelect(Multi);
    SelectDays = 0;
    for (const TKey& K : C.Keys) EXPECT_EQ(Window().PressKey(K.Key, K.Shift), 0) << "handled";
    EXPECT_EQ(MW->Date(), C.Date);
    EXPECT_EQ(MW->FocusedCell() ? MW->FocusedCell()->Date : 0.0, C.Focus);
    EXPECT_EQ(MW->StartDate(), C.GridStart);
    std::vector<TDateTime> Selected;
    for (int32_t I = 0; I < MW->SelectedCount(); ++I) Selected.push_back(MW->Selected(I)->Date);
    EXPECT_EQ(Selected, C.Selected);
    EXPECT_EQ(SelectDays, C.SelectDays);
    EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
  }

  int SelectDays = 0;
};

// Each row: start date, keys, then Date, the focused day and the grid's first day afterwards,
// the selection and the number of OnSelectDay calls.
// clang-format off
TEST_F(KeyboardTest, KeysInSingleSelectionActAsClicksAndNavigation) {
  const TDateTime A6 = Aug6_2003, A7 = D(2003, 8, 7);
  const KeyCase Cases[] = {
    {"Right: the next day", A6, {{VK_RIGHT}}, A7, A7, Aug, {A7}, 1},
    {"Left: the day before", A6, {{VK_LEFT}}, D(2003, 8, 5), D(2003, 8, 5), Aug, {D(2003, 8, 5)}, 1},
    {"Down: a week on", A6, {{VK_DOWN}}, D(2003, 8, 13), D(2003, 8, 13), Aug, {D(2003, 8, 13)}, 1},
    {"Ctrl+Right moves by a day too", A6, {{VK_RIGHT, Ctrl}}, A7, A7, Aug, {A7}, 1},
    // A trailing day is clicked: moClickTrailingDay builds its month.
    {"Up onto a trailing day", A6, {{VK_UP}}, D(2003, 7, 30), D(2003, 7, 30), Jul, {D(2003, 7, 30)}, 1},
    {"Up onto a trailing day, without moClickTrailingDay", A6, {{VK_UP}},
     D(2003, 7, 30), D(2003, 7, 30), Aug, {D(2003, 7, 30)}, 1, NoClickTrailing},
    // A day that is not drawn cannot be clicked; the key sets it as Date instead.
    {"Up onto a hidden trailing day", A6, {{VK_UP}},
     D(2003, 7, 30), D(2003, 7, 30), Jul, {D(2003, 7, 30)}, 1, HiddenTrailing},
    {"Down off the grid", D(2003, 8, 31), {{VK_DOWN}}, D(2003, 9, 7), D(2003, 9, 7), Sep, {D(2003, 9, 7)}, 1},
    {"Home: the 1st", A6, {{VK_HOME}}, D(2003, 8, 1), D(2003, 8, 1), Aug, {D(2003, 8, 1)}, 1},
    {"End: the last day", A6, {{VK_END}}, D(2003, 8, 31), D(2003, 8, 31), Aug, {D(2003, 8, 31)}, 1},
    {"Page Up: PrevMonth", A6, {{VK_PRIOR}}, D(2003, 7, 6), D(2003, 7, 6), Jul, {D(2003, 7, 6)}, 1},
    {"Page Down: NextMonth, 31st to 30th", D(2003, 8, 31), {{VK_NEXT}},
     D(2003, 9, 30), D(2003, 9, 30), Sep, {D(2003, 9, 30)}, 1},
    {"Ctrl+Page Up: PrevYear", A6, {{VK_PRIOR, Ctrl}}, D(2002, 8, 6), D(2002, 8, 6), D(2002, 7, 28), {D(2002, 8, 6)}, 1},
    {"Ctrl+Page Down: NextYear", A6, {{VK_NEXT, Ctrl}}, D(2004, 8, 6), D(2004, 8, 6), D(2004, 8, 1), {D(2004, 8, 6)}, 1},
    // A click on the selected day selects it again without an event.
    {"Space on the selected day", A6, {{VK_SPACE}}, A6, A6, Aug, {A6}, 0},
    // The ends of the supported dates: nothing happens where SetDate would raise.
    {"Page Up into January of year 1", D(1, 2, 6), {{VK_PRIOR}}, D(1, 2, 6), D(1, 2, 6), D(1, 1, 28), {D(1, 2, 6)}, 0},
    {"Ctrl+Page Up before year 1", D(1, 2, 6), {{VK_PRIOR, Ctrl}}, D(1, 2, 6), D(1, 2, 6), D(1, 1, 28), {D(1, 2, 6)}, 0},
    {"Left to the grid's first day, then Up", D(1, 2, 1), {{VK_LEFT}, {VK_LEFT}, {VK_LEFT}, {VK_LEFT}, {VK_UP}},
     D(1, 1, 28), D(1, 1, 28), D(1, 1, 28), {D(1, 1, 28)}, 4},
    {"Page Down into December 9999", D(9999, 11, 6), {{VK_NEXT}},
     D(9999, 11, 6), D(9999, 11, 6), D(9999, 10, 31), {D(9999, 11, 6)}, 0},
    {"Ctrl+Page Down past 9999", D(9999, 11, 6), {{VK_NEXT, Ctrl}},
     D(9999, 11, 6), D(9999, 11, 6), D(9999, 10, 31), {D(9999, 11, 6)}, 0},
    {"Right onto December's days of the November 9999 grid, then Down", D(9999, 11, 30), {{VK_RIGHT}, {VK_DOWN}},
     D(9999, 12, 1), D(9999, 12, 1), D(9999, 10, 31), {D(9999, 12, 1)}, 1},
  };
  for (const KeyCase& C : Cases) Run(C, false);
}

TEST_F(KeyboardTest, ArrowsOnlyMoveTheFocusInMultipleSelection) {
  const TDateTime A6 = Aug6_2003, A7 = D(2003, 8, 7);
  const KeyCase Cases[] = {
    {"Right", A6, {{VK_RIGHT}}, A6, A7, Aug, {A6}, 0},
    {"Left, Up", A6, {{VK_LEFT}, {VK_UP}}, A6, D(2003, 7, 29), Aug, {A6}, 0},
    {"Home, End", A6, {{VK_HOME}, {VK_END}}, A6, D(2003, 8, 31), Aug, {A6}, 0},
    // The focus stays on the grid: a new month would drop the selection.
    {"End, Down off the grid", A6, {{VK_END}, {VK_DOWN}}, A6, D(2003, 8, 31), Aug, {A6}, 0},
    {"Left, Up onto a hidden trailing day", A6, {{VK_LEFT}, {VK_UP}}, A6, D(2003, 8, 5), Aug, {A6}, 0, HiddenTrailing},
    {"Space selects the focused day alone", A6, {{VK_RIGHT}, {VK_SPACE}}, A7, A7, Aug, {A7}, 1},
    {"Ctrl+Space adds it", A6, {{VK_RIGHT}, {VK_SPACE, Ctrl}}, A7, A7, Aug, {A6, A7}, 1},
    {"Ctrl+Space removes it and keeps the focus", A6, {{VK_RIGHT}, {VK_SPACE, Ctrl}, {VK_SPACE, Ctrl}},
     A7, A7, Aug, {A6}, 1},
    {"Ctrl+Space on a trailing day builds its month", A6, {{VK_UP}, {VK_SPACE, Ctrl}},
     D(2003, 7, 30), D(2003, 7, 30), Jul, {D(2003, 7, 30)}, 1},
    {"Page Down: NextMonth", A6, {{VK_NEXT}}, D(2003, 9, 6), D(2003, 9, 6), Sep, {D(2003, 9, 6)}, 1},
    {"Page Up: PrevMonth", A6, {{VK_PRIOR}}, D(2003, 7, 6), D(2003, 7, 6), Jul, {D(2003, 7, 6)}, 1},
    {"Ctrl+Page Up: PrevYear", A6, {{VK_PRIOR, Ctrl}}, D(2002, 8, 6), D(2002, 8, 6), D(2002, 7, 28), {D(2002, 8, 6)}, 1},
    {"Ctrl+Page Down: NextYear", A6, {{VK_NEXT, Ctrl}}, D(2004, 8, 6), D(2004, 8, 6), D(2004, 8, 1), {D(2004, 8, 6)}, 1},
    {"Home, Left to year 1's first grid day, Up", D(1, 2, 1), {{VK_HOME}, {VK_LEFT}, {VK_LEFT}, {VK_LEFT}, {VK_LEFT}, {VK_UP}},
     D(1, 2, 1), D(1, 1, 28), D(1, 1, 28), {D(1, 2, 1)}, 0},
  };
  for (const KeyCase& C : Cases) Run(C, true);
}
// clang-format on

TEST_F(KeyboardTest, OtherKeysAndAltAreLeftToTheForm) {
  for (const TKey K : {TKey{VK_RETURN}, TKey{VK_ESCAPE}, TKey{'A'}, TKey{VK_RIGHT, {ssAlt}}}) {
    EXPECT_EQ(Window().PressKey(K.Key, K.Shift), K.Key);
    EXPECT_EQ(MW->Date(), Aug6_2003);
  }
}

TEST_F(KeyboardTest, OnKeyDownSeesTheKeyFirstAndMayTakeIt) {
  std::vector<uint16_t> Seen;
  MW->SetOnKeyDown([&](TObject*, uint16_t& Key, TShiftState) {
    Seen.push_back(Key);
    if (Key == VK_LEFT) Key = 0;
  });
  Window().PressKey(VK_LEFT);
  Window().PressKey(VK_RIGHT);
  EXPECT_EQ(Seen, (std::vector<uint16_t>{VK_LEFT, VK_RIGHT}));
  EXPECT_EQ(MW->Date(), D(2003, 8, 7));
}

TEST_F(KeyboardTest, WheelMovesAMonthPerNotchOnlyWithTabStop) {
  EXPECT_TRUE(Window().Wheel(WHEEL_DELTA));
  EXPECT_EQ(MW->Date(), D(2003, 7, 6));
  EXPECT_TRUE(Window().Wheel(-2 * WHEEL_DELTA));
  EXPECT_EQ(MW->Date(), D(2003, 9, 6));
  // Parts of a notch add up.
  Window().Wheel(WHEEL_DELTA / 2);
  EXPECT_EQ(MW->Date(), D(2003, 9, 6));
  Window().Wheel(WHEEL_DELTA / 2);
  EXPECT_EQ(MW->Date(), D(2003, 8, 6));

  // At the ends of the supported dates a notch that would leave them does nothing.
  MW->SetDate(D(1, 2, 6));
  Window().Wheel(WHEEL_DELTA);
  EXPECT_EQ(MW->Date(), D(1, 2, 6));
  MW->SetDate(D(9999, 11, 6));
  Window().Wheel(-WHEEL_DELTA);
  EXPECT_EQ(MW->Date(), D(9999, 11, 6));

  MW->SetDate(D(2003, 8, 6));
  MW->SetTabStop(false);
  EXPECT_FALSE(Window().Wheel(WHEEL_DELTA));
  EXPECT_EQ(MW->Date(), D(2003, 8, 6));
}

// ---- Focus -------------------------------------------------------------------------------------

namespace {

class TBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

}  // namespace

TEST(KeyboardFocusTest, TabFollowsTheTabOrderAndSkipsControlsWithoutTabStop) {
  THeadlessHost Host;
  TWinControl Form(nullptr);
  TBox First(nullptr), Hidden(nullptr);
  TMonthweave Calendar(nullptr), Plain(nullptr);
  for (TWinControl* C : std::initializer_list<TWinControl*>{&Calendar, &Plain, &Hidden, &First})
    C->SetParent(&Form);
  Form.HandleNeeded();
  EXPECT_FALSE(Plain.TabStop()) << "a calendar placed on a form takes no focus";
  Calendar.SetTabStop(true);
  First.SetTabStop(true);
  Hidden.SetTabStop(true);
  Hidden.SetVisible(false);
  Calendar.SetTabOrder(1);
  First.SetTabOrder(0);

  int Enters = 0, Exits = 0;
  Calendar.SetOnEnter([&](TObject*) { ++Enters; });
  Calendar.SetOnExit([&](TObject*) { ++Exits; });

  First.SetFocus();
  EXPECT_EQ(Host.WindowOf(First)->PressKey(VK_TAB), 0);
  EXPECT_TRUE(Calendar.Focused());
  EXPECT_EQ(Enters, 1);
  Host.WindowOf(Calendar)->PressKey(VK_TAB);  // wraps around
  EXPECT_TRUE(First.Focused());
  EXPECT_EQ(Exits, 1);
  Host.WindowOf(First)->PressKey(VK_TAB, {ssShift});
  EXPECT_TRUE(Calendar.Focused());
  EXPECT_EQ(Form.FindNextControl(nullptr, true), &First);
}

TEST_F(KeyboardTest, AClickFocusesTheControlOnlyWithTabStop) {
  const TPoint P = Point(263, 93);  // 6 August
  MW->SetTabStop(false);
  Window().Press(mbLeft, {}, P.X, P.Y);
  EXPECT_FALSE(MW->Focused());
  MW->SetTabStop(true);
  Window().Press(mbLeft, {}, P.X, P.Y);
  EXPECT_TRUE(MW->Focused());
}

// ---- The focus indication ----------------------------------------------------------------------

// The client area painted into an image; cell 10 (6 August) has the inner rectangle
// (230, 70, 296, 117), framed in the focus colour on its edge.
class FocusPaintTest : public KeyboardTest {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    KeyboardTest::SetUp();
    Image = QImage(503, 317, QImage::Format_RGB32);
    Raster = std::make_unique<TRasterCanvas>(&Image);
    Window().SetDeviceCanvas(Raster.get());
    MW->SetOnPaintText(
        [](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType, bool& Handled) { Handled = true; });
  }
  void TearDown() override {
    Window().SetDeviceCanvas(nullptr);
    Raster.reset();
  }
  TColor At(int X, int Y) {
    const QRgb P = Image.pixel(X, Y);
    return RGB(qRed(P), qGreen(P), qBlue(P));
  }
  std::vector<TColor> Ring(int Inset) {
    const int L = 230 + Inset, T = 70 + Inset, R = 295 - Inset, B = 116 - Inset;
    return {At(263, T), At(263, B), At(L, 93), At(R, 93)};
  }
  void Paint() {
    Window().PaintNow();
    Raster->Flush();
  }

  QImage Image;
  std::unique_ptr<TRasterCanvas> Raster;
};

TEST_F(FocusPaintTest, DrawnInsideTheFrameOnlyWhileFocused) {
  const auto All = [](TColor C) { return std::vector<TColor>(4, C); };
  // A flat mid grey, the colour the rings stand out from least.
  TBitmap Grey;
  Grey.SetSize(600, 400);
  Grey.Canvas()->Brush()->SetColor(RGB(119, 119, 119));
  Grey.Canvas()->FillRect(Rect(0, 0, 600, 400));
  MW->BackgroundImage()->Assign(&Grey);
  struct Scene {
    const char* Name;
    TMonthweaveOptions Options;
    int32_t Ellipse;
  };
  const Scene Scenes[] = {{"plain", {}, 0},
                          {"lines", {moLines}, 0},
                          {"rounded", {}, 8},
                          {"blended", {moAlphaBlendingSelection}, 0},
                          {"over a picture", {moBackground}, 0},
                          {"blended over a picture", {moBackground, moAlphaBlendingSelection}, 0}};
  for (const Scene& S : Scenes) {
    SCOPED_TRACE(S.Name);
    MW->SetOptions(S.Options);
    MW->SetSelectionEllipse(S.Ellipse);
    TMonthweave Elsewhere(nullptr);
    Elsewhere.HandleNeeded();
    Elsewhere.SetFocus();
    ASSERT_FALSE(MW->Focused());
    Paint();
    // Without keyboard focus the ring's places show the day's own colour.
    const TColor Day = At(263, 100);
    EXPECT_EQ(Ring(1), All(Day));
    EXPECT_EQ(Ring(2), All(Day));

    Window().Press(mbLeft, {}, 500, 316);  // nowhere: nothing changes but the focus
    ASSERT_TRUE(MW->Focused());
    Paint();
    if (S.Ellipse == 0) {
      EXPECT_EQ(Ring(0), All(MW->FocusFrameColor));
    }
    EXPECT_EQ(Ring(1), All(clBlack));
    EXPECT_EQ(Ring(2), All(clWhite));
    EXPECT_EQ(At(263, 100), Day);

    Elsewhere.SetFocus();
    Paint();
    EXPECT_EQ(Ring(1), All(Day));
    EXPECT_EQ(Ring(2), All(Day));
  }
}

TEST_F(FocusPaintTest, WithoutFocusThePaintIsTheSameCallForCall) {
  Window().SetDeviceCanvas(nullptr);
  PaintRecorded();
  const auto Before = Recording().Dump();
  MW->SetFocus();
  Window().SetDeviceCanvas(nullptr);
  PaintRecorded();
  EXPECT_NE(Recording().Dump(), Before);
  TMonthweave Elsewhere(nullptr);
  Elsewhere.HandleNeeded();
  Elsewhere.SetFocus();
  PaintRecorded();
  EXPECT_EQ(Recording().Dump(), Before);
}

// Black outside, white inside: whatever lies beneath (any colour set, a blend, a picture), one of
// the two rings stands out by at least 4.5:1. The worst case is a mid grey.
TEST(FocusRingContrastTest, OneRingStandsOutOverEveryColour) {
  double Worst = 21;
  for (int R = 0; R < 256; R += 5)
    for (int G = 0; G < 256; G += 5)
      for (int B = 0; B < 256; B += 5) {
        const TColor C = RGB(uint8_t(R), uint8_t(G), uint8_t(B));
        Worst = std::min(Worst, std::max(ContrastRatio(clBlack, C), ContrastRatio(clWhite, C)));
      }
  std::printf("focus rings: at least %.2f:1 over any colour\n", Worst);
  EXPECT_GE(Worst, 4.5);
}
