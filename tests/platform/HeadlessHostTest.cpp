// The headless host: installing and restoring, deferred and immediate paints, painting into a
// canvas the test gives (pixels through a raster canvas), synthetic presses, hints and resizes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <monthweave/Controls.h>
#include "GuiApp.h"
#include <monthweave/qt/RasterCanvas.h>
#include <monthweave/testing/HeadlessHost.h>

using namespace mw;

namespace {

// Paints its client area in Fill and counts its paints; Fail makes the paint raise.
class TSwatch : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TColor Fill = clRed;
  int Paints = 0;
  bool Fail = false;
  String HintOverride;
  THintInfo LastHint;
  std::function<void(TSwatch& Self)> AfterFill;  // a handler run at the end of the paint

 protected:
  void Paint() override {
    // Counted before Fail is looked at, so a paint that raises counts too: the failing-paint test
    // gets 2 from one failed and one good paint.
    ++Paints;
    if (Fail) throw std::runtime_error("paint failed");
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
    if (AfterFill) AfterFill(*this);
  }
  void CMHintShow(THintInfo& Info) override {
    // The request is copied before the answer is changed, so LastHint.HintStr keeps the text the
    // control was asked with even when HintOverride replaces it.
    LastHint = Info;
    if (!HintOverride.empty()) Info.HintStr = HintOverride;
  }
};

// Each test gets its own host and one swatch at (3,4), 20 x 10, with its window already made.
// Owner frees the swatch, so tests don't have to.
class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Swatch = new TSwatch(&Owner);
    Swatch->SetBounds(3, 4, 20, 10);
    Swatch->HandleNeeded();
    Window = THeadlessHost::WindowOf(*Swatch);
    ASSERT_NE(Window, nullptr);
  }

  // Members end in reverse order: Owner goes first and frees Swatch while this host is still there
  // for the swatch's window.
  THeadlessHost Host;
  TComponent Owner{nullptr};
  TSwatch* Swatch = nullptr;
  THeadlessWindow* Window = nullptr;
};

TEST(HeadlessHostInstall, InstallsItselfAndRestoresThePreviousHost) {
  // Whatever host was there, perhaps none, is the one to find again; the nested blocks check that
  // hosts restore in the reverse order of their making.
  TWindowHost* Before = WindowHost();
  {
    THeadlessHost Outer;
    EXPECT_EQ(WindowHost(), &Outer);
    {
      THeadlessHost Inner;
      EXPECT_EQ(WindowHost(), &Inner);
    }
    EXPECT_EQ(WindowHost(), &Outer);
  }
  EXPECT_EQ(WindowHost(), Before);
}

TEST_F(HeadlessHostTest, InvalidateIsCountedAndDeferredUntilProcessPaints) {
  Window->ResetCounts();
  Swatch->Invalidate();
  Swatch->Invalidate();
  EXPECT_EQ(Window->InvalidateCount(), 2);
  EXPECT_EQ(Window->PaintCount(), 0);
  EXPECT_TRUE(Window->PaintPending());
  EXPECT_TRUE(Window->ProcessPaints());
  EXPECT_FALSE(Window->ProcessPaints()) << "two requests, one paint";
  EXPECT_EQ(Window->PaintCount(), 1);
  EXPECT_EQ(Swatch->Paints, 1);
}

TEST_F(HeadlessHostTest, RepaintPaintsAtOnce) {
  Window->ResetCounts();
  Swatch->Repaint();
  EXPECT_EQ(Window->RepaintCount(), 1);
  EXPECT_EQ(Window->PaintCount(), 1);
  EXPECT_EQ(Swatch->Paints, 1);
  EXPECT_EQ(Window->Recording().Count(coFillRect), 1);
}

TEST_F(HeadlessHostTest, TheHostPaintsEveryPendingWindow) {
  auto* Other = new TSwatch(&Owner);
  Other->HandleNeeded();
  Swatch->Invalidate();
  Other->Invalidate();
  EXPECT_EQ(Host.ProcessPaints(), 2);
  EXPECT_EQ(Host.ProcessPaints(), 0);
  EXPECT_EQ(Swatch->Paints + Other->Paints, 2);
}

TEST_F(HeadlessHostTest, PaintsGoToTheRecordingCanvasUnlessAnotherIsGiven) {
  Window->PaintNow();
  // Setting the brush colour leaves no record of its own; it shows as part of the FillRect entry,
  // so one paint is one record.
  ASSERT_EQ(Window->Recording().Records().size(), 1u);
  EXPECT_EQ(Window->Recording().Records()[0].ToString(),
            "FillRect (0,0,20,10) brush=$000000FF solid");

  EnsureGuiApp();
  TBitmap Pixels;
  Pixels.SetSize(20, 10);
  TRasterCanvas Raster(Pixels);
  Window->SetDeviceCanvas(&Raster);
  Swatch->Fill = clBlue;
  Window->PaintNow();  // flushes the device, so the pixels are there to read
  // The last of the 10 rows, and below it the last of the 20 pixels, so a fill that stops short
  // shows. Four bytes a pixel put it at byte 76, stored blue, green, red.
  const uint8_t* Row = Pixels.ScanLine(9);
  EXPECT_EQ(RGB(Row[19 * 4 + 2], Row[19 * 4 + 1], Row[19 * 4]), clBlue);
  EXPECT_EQ(Window->Recording().Records().size(), 1u) << "nothing more recorded";

  Window->SetDeviceCanvas(nullptr);
  EXPECT_EQ(&Window->DeviceCanvas(), &Window->Recording());
}

TEST_F(HeadlessHostTest, AFailingPaintRaisesToTheCallerAndClearsThePendingPaint) {
  Swatch->Fail = true;
  Swatch->Invalidate();
  EXPECT_THROW(Window->ProcessPaints(), std::runtime_error);
  // The request is used up even though the paint raised, so the next ProcessPaints does not run
  // the failing paint again.
  EXPECT_FALSE(Window->PaintPending());
  Swatch->Fail = false;
  Window->PaintNow();
  EXPECT_EQ(Swatch->Paints, 2);
}

TEST_F(HeadlessHostTest, PressDeliversMouseDownInClientCoordinates) {
  int Presses = 0;
  Swatch->SetOnMouseDown([&](TObject* Sender, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    ++Presses;
    EXPECT_EQ(Sender, Swatch);
    EXPECT_EQ(B, mbRight);
    EXPECT_EQ(S, (TShiftState{ssRight, ssShift}));
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 6);
  });
  Window->Press(mbRight, {ssRight, ssShift}, 5, 6);
  EXPECT_EQ(Presses, 1);
}

TEST_F(HeadlessHostTest, HintAtAsksTheControlOnlyWhenItShowsHints) {
  Swatch->SetHint("plain");
  EXPECT_EQ(Window->HintAt(1, 2), "");
  Swatch->SetShowHint(true);
  EXPECT_EQ(Window->HintAt(1, 2), "plain");
  EXPECT_EQ(Swatch->LastHint.HintControl, Swatch);
  EXPECT_EQ(Swatch->LastHint.CursorPos, Point(1, 2));
  EXPECT_EQ(Swatch->LastHint.CursorRect, Swatch->ClientRect());
  EXPECT_EQ(Swatch->LastHint.HintStr, "plain");
  Swatch->HintOverride = "the 3rd";
  EXPECT_EQ(Window->HintAt(7, 8), "the 3rd");
}

TEST_F(HeadlessHostTest, ResizeActsLikeTheUserResizingTheWindow) {
  int Resizes = 0;
  Swatch->SetOnResize([&](TObject*) { ++Resizes; });
  Window->Resize(50, 40);
  // Only the size changes: the corner stays at (3,4), so the far edges are 3 + 50 = 53 and 4 + 40
  // = 44.
  EXPECT_EQ(Swatch->BoundsRect(), Rect(3, 4, 53, 44));
  EXPECT_EQ(Window->Bounds(), Rect(3, 4, 53, 44));
  EXPECT_EQ(Resizes, 1);
}

TEST_F(HeadlessHostTest, WindowsLeaveTheHostWhenDestroyed) {
  EXPECT_EQ(Host.WindowCount(), 1);
  // Owner has to let go of a control deleted directly, or it would free it again when the fixture
  // ends.
  delete Swatch;
  EXPECT_EQ(Host.WindowCount(), 0);
}

TEST_F(HeadlessHostTest, AWindowLivesUntilItsPaintIsOver) {
  // A border change re-creates the window once the paint is over; the rest of the paint and
  // the host's flush go to the window that began it.
  const int Created = Host.CreateCount();
  TWindow* During = nullptr;
  Swatch->AfterFill = [&](TSwatch& Self) {
    Self.AfterFill = nullptr;
    Self.SetCtl3D(!Self.Ctl3D());
    During = Self.Window();
  };
  Window->Repaint();
  // The border setting was changed inside the paint, yet the control still answered with the
  // window that began it.
  EXPECT_EQ(During, Window);
  EXPECT_EQ(Host.CreateCount(), Created + 1) << "re-created after the paint";
  // Window must not be used from here on, as the re-creation replaced what it points to; the
  // current window is looked up again.
  ASSERT_NE(THeadlessHost::WindowOf(*Swatch), nullptr);
  EXPECT_EQ(Host.WindowCount(), 1);

  // A control freed by its own paint: its window is freed after the host is done with it.
  Swatch->AfterFill = [](TSwatch& Self) { Free(&Self); };
  THeadlessHost::WindowOf(*Swatch)->Repaint();
  EXPECT_EQ(Host.WindowCount(), 0);
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

}  // namespace

// A press focuses first: a handler of that focus change may free the control pressed, or
// another control's may; the press then reaches nothing freed.
TEST_F(HeadlessHostTest, AControlFreedByTheFocusChangeOfItsPressIsNotPressed) {
  auto* Other = new TSwatch(&Owner);
  Other->SetTabStop(true);
  Other->HandleNeeded();
  THeadlessHost::WindowOf(*Other)->SetFocus();
  Swatch->SetTabStop(true);
  int Downs = 0;
  Swatch->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++Downs; });
  Other->SetOnExit([&](TObject*) { Free(Swatch); });
  Window->Press(mbLeft, {}, 2, 2);
  EXPECT_EQ(Downs, 0);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  Swatch = nullptr;
}
