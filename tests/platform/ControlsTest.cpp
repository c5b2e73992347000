// Controls on the headless host: when windows exist and what they are made with, the border's
// share of the client rectangle, size notifications, font messages and their propagation, the
// platform's alignment order, parents and children, and the control canvas's state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <monthweave/Controls.h>
#include <monthweave/testing/HeadlessHost.h>

using namespace mw;

namespace {

// Removes any installed host for a test's scope.
class TNoHost {
 public:
  // SetWindowHost hands back the host it replaces, which is kept here and reinstalled by the
  // destructor. In a ControlsTest that is the fixture's Host. The guard does not own the pointer,
  // so it has to end before the host it displaced, as a local in a test body does.
  TNoHost() : FPrevious(SetWindowHost(nullptr)) {}
  ~TNoHost() { SetWindowHost(FPrevious); }

 private:
  TWindowHost* FPrevious;
};

// A custom control whose window styles a test chooses, and which counts its notifications.
class TProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

  // Extra style bits that CreateParams merges in. Before a window exists they show in ClientRect
  // at once. After that, a change has no effect until the window is made again.
  uint32_t Style = 0, ExStyle = 0;
  int FontMessages = 0;
  int Resizes = 0;
  // Not owned, and shared by several probes so that one vector shows the order across controls.
  // Null means no logging.
  std::vector<std::string>* CreationLog = nullptr;
  std::string Name;

  void CreateWnd() override {  // public, so a test can call it without a host
    // Logged before the base call, so the entry marks where creation starts and is there even when
    // the base call throws.
    if (CreationLog) CreationLog->push_back(Name);
    TCustomControl::CreateWnd();
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    // Merged with OR after the base has filled in its own styles, so a test can add bits this way
    // but cannot take away bits the base sets.
    Params.Style |= Style;
    Params.ExStyle |= ExStyle;
  }
  void CMFontChanged() override {
    ++FontMessages;
    // The base call must stay: FontMessageRepaintsByDefault uses this class to check the default
    // reaction to the message.
    TCustomControl::CMFontChanged();
  }
  void Resize() override {
    ++Resizes;
    TCustomControl::Resize();
  }
};

// Member order matters. Host is built before Owner and destroyed after it, so the controls that
// Owner frees still find a host while they let go of their windows. Having Host as a member is
// enough to install it; no test does so by hand.
class ControlsTest : public ::testing::Test {
 protected:
  THeadlessHost Host;
  TComponent Owner{nullptr};

  // Makes a probe that Owner will free; Parent only links to it and may be null for a top-level
  // control. The size is set before the parent, so the probe joins its parent with its final
  // bounds. A test may delete a probe earlier, since an owned component leaves its owner when it
  // is destroyed.
  TProbe* Make(TWinControl* Parent, int W = 100, int H = 50) {
    auto* P = new TProbe(&Owner);
    P->SetBounds(0, 0, W, H);
    P->SetParent(Parent);
    return P;
  }
};

TEST_F(ControlsTest, WindowExistsOnlyAfterHandleNeeded) {
  TProbe* Form = Make(nullptr);
  TProbe* Child = Make(Form);
  EXPECT_FALSE(Form->HandleAllocated());
  EXPECT_FALSE(Child->HandleAllocated());
  EXPECT_EQ(THeadlessHost::WindowOf(*Child), nullptr);

  // Asking for the child's window makes the parent's first, and the parent makes its children's.
  Child->HandleNeeded();
  ASSERT_TRUE(Form->HandleAllocated());
  ASSERT_TRUE(Child->HandleAllocated());
  EXPECT_EQ(THeadlessHost::WindowOf(*Child)->Params().Parent, Form);
  // Two windows, not three: the child gets its window while the parent makes its children's, and
  // its own request must not then make a second one.
  EXPECT_EQ(Host.CreateCount(), 2);

  Child->HandleNeeded();  // already there: nothing new
  EXPECT_EQ(Host.CreateCount(), 2);
}

TEST_F(ControlsTest, WindowsAreMadeParentFirstThenChildrenInInsertionOrder) {
  std::vector<std::string> Log;
  TProbe* Form = Make(nullptr);
  // B goes in before A so that insertion order and name order differ.
  TProbe* B = Make(Form);
  TProbe* A = Make(Form);
  TProbe* Inner = Make(B);
  const std::vector<std::pair<TProbe*, std::string>> Names = {
      {Form, "form"}, {B, "b"}, {A, "a"}, {Inner, "inner"}};
  for (const auto& [P, N] : Names) {
    P->CreationLog = &Log;
    P->Name = N;
  }
  Form->HandleNeeded();
  // The order is depth first: b's child comes before b's sibling a.
  EXPECT_EQ(Log, (std::vector<std::string>{"form", "b", "inner", "a"}));
  // Each got its first size notification once its window (and its children's) existed.
  for (TProbe* P : {Form, B, A, Inner}) EXPECT_EQ(P->Resizes, 1);
}

TEST_F(ControlsTest, WithoutAHostHandleNeededWaitsAndCreateWndRaises) {
  // A local, so the fixture's host is back before Owner frees the probe.
  TNoHost None;
  TProbe* P = Make(nullptr);
  P->HandleNeeded();
  EXPECT_FALSE(P->HandleAllocated());
  EXPECT_THROW(P->CreateWnd(), EInvalidOperation);
  // EXPECT_THROW checks only the type, so a second call is made to read the message. A call that
  // does not throw has already failed the check above.
  try {
    P->CreateWnd();
  } catch (const EInvalidOperation& E) {
    EXPECT_STREQ(E.what(), "No window host");
  }
}

TEST_F(ControlsTest, CreateParamsDescribeTheControl) {
  TProbe* Form = Make(nullptr);
  TProbe* Child = Make(Form, 30, 20);
  // Moves the child away from the 0, 0 that Make gives, so that X and Y can be told from defaults.
  Child->SetBounds(5, 6, 30, 20);
  Child->SetCaption("Hello");
  TProbe* Hidden = Make(Form);
  Hidden->SetVisible(false);
  Form->HandleNeeded();

  const TCreateParams& P = THeadlessHost::WindowOf(*Child)->Params();
  EXPECT_EQ(P.Style, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  EXPECT_EQ(P.Caption, "Hello");
  // Params hold a position and a size, while TRect holds edges: 5 + 30 = 35 and 6 + 20 = 26.
  EXPECT_EQ((TRect{P.X, P.Y, P.X + P.Width, P.Y + P.Height}), Rect(5, 6, 35, 26));
  EXPECT_EQ(P.WinClassName, Child->ClassName());
  // A control without a parent gets no WS_CHILD.
  EXPECT_EQ(THeadlessHost::WindowOf(*Form)->Params().Style, WS_VISIBLE | WS_CLIPCHILDREN);
  EXPECT_EQ(THeadlessHost::WindowOf(*Hidden)->Params().Style & WS_VISIBLE, 0u);
  EXPECT_FALSE(THeadlessHost::WindowOf(*Hidden)->Visible());
}

TEST_F(ControlsTest, BorderStylesShrinkTheClientRectOnEverySide) {
  struct Case {
    const char* Name;
    uint32_t Style, ExStyle;
    TRect Client;
  };
  // The border is taken from both sides: one pixel gives 100 - 2 = 98 and 50 - 2 = 48, two pixels
  // give 96 and 46. With both styles the result is still 96 x 46, so the widths are not added up
  // to three. The rectangle starts at 0, 0 whatever the border, because it is in client
  // coordinates.
  const Case Cases[] = {
      {"no border", 0, 0, Rect(0, 0, 100, 50)},
      {"WS_BORDER", WS_BORDER, 0, Rect(0, 0, 98, 48)},
      {"WS_EX_CLIENTEDGE", 0, WS_EX_CLIENTEDGE, Rect(0, 0, 96, 46)},
      {"both: the edge wins", WS_BORDER, WS_EX_CLIENTEDGE, Rect(0, 0, 96, 46)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new probe for each case, because a window that exists would keep the styles of the case
    // before.
    TProbe* P = Make(nullptr);
    P->Style = C.Style;
    P->ExStyle = C.ExStyle;
    EXPECT_EQ(P->ClientRect(), C.Client) << "before the window exists";
    P->HandleNeeded();
    EXPECT_EQ(P->ClientRect(), C.Client) << "with the window";
    EXPECT_EQ(P->FrameWidth(), BorderWidthOf(P->WindowParams()));
  }
}

TEST_F(ControlsTest, ClientRectNeverHasANegativeSize) {
  // The edge takes two pixels a side, so 3 - 4 = -1 and 1 - 4 = -3; both are cut to 0.
  TProbe* P = Make(nullptr, 3, 1);
  P->ExStyle = WS_EX_CLIENTEDGE;
  EXPECT_EQ(P->ClientRect(), Rect(0, 0, 0, 0));
  // Negative sizes are cut when they are stored, not just when the client rectangle is worked out.
  P->SetBounds(0, 0, -5, -5);
  EXPECT_EQ(P->Width(), 0);
  EXPECT_EQ(P->Height(), 0);
}

TEST_F(ControlsTest, RecreateWndAppliesNewCreateParams) {
  TProbe* P = Make(nullptr);
  P->HandleNeeded();
  // Kept for the failure message below. Comparing it with the new pointer would prove nothing,
  // since a new window may get the old address; the create and window counts show the replacement
  // instead.
  TWindow* First = P->Window();
  P->ExStyle = WS_EX_CLIENTEDGE;
  // The window keeps the styles it was made with until it is made again.
  EXPECT_EQ(P->ClientRect(), Rect(0, 0, 100, 50));
  P->RecreateWnd();
  EXPECT_NE(P->Window(), nullptr);
  EXPECT_EQ(THeadlessHost::WindowOf(*P)->Params().ExStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(P->ClientRect(), Rect(0, 0, 96, 46));
  EXPECT_EQ(Host.CreateCount(), 2);
  EXPECT_EQ(Host.WindowCount(), 1) << "the first window " << First << " is gone";

  P->Style = WS_BORDER;
  P->ExStyle = 0;
  P->SetCtl3D(false);  // a changed Ctl3D makes the window again
  // The new window also picks up the Style and ExStyle set just before: the edge is gone and the
  // one-pixel border is in its place.
  EXPECT_EQ(P->ClientRect(), Rect(0, 0, 98, 48));
  EXPECT_EQ(Host.CreateCount(), 3);
}

TEST_F(ControlsTest, RecreateWndWithoutAWindowMakesNone) {
  TProbe* P = Make(nullptr);
  // Making a window again presupposes one. A control that has none stays without, even though a
  // host is installed.
  P->RecreateWnd();
  EXPECT_FALSE(P->HandleAllocated());
}

TEST_F(ControlsTest, SizeChangesReachTheWindowThenResize) {
  TProbe* P = Make(nullptr);
  int Fired = 0;
  P->SetOnResize([&](TObject* Sender) {
    EXPECT_EQ(Sender, P);
    ++Fired;
  });
  P->SetBounds(0, 0, 120, 60);  // no window yet: stored only
  EXPECT_EQ(Fired, 0);
  P->HandleNeeded();
  EXPECT_EQ(Fired, 1) << "the first size notification";
  // This pointer stays good for the rest of the test, because changes of bounds go to the existing
  // window and do not replace it.
  THeadlessWindow* W = THeadlessHost::WindowOf(*P);
  EXPECT_EQ(W->Bounds(), Rect(0, 0, 120, 60));

  P->SetBounds(0, 0, 140, 60);
  EXPECT_EQ(W->Bounds(), Rect(0, 0, 140, 60));
  EXPECT_EQ(Fired, 2);
  P->SetBounds(7, 8, 140, 60);  // moved, same size
  // A move reaches the window, with the edges at 7 + 140 = 147 and 8 + 60 = 68, but it is not a
  // size change, so the handler stays at two calls.
  EXPECT_EQ(W->Bounds(), Rect(7, 8, 147, 68));
  EXPECT_EQ(Fired, 2);
  P->SetBounds(7, 8, 140, 60);
  EXPECT_EQ(Fired, 2);
}

TEST_F(ControlsTest, EveryFontChangeSendsCMFontChanged) {
  TProbe* P = Make(nullptr);
  P->Font()->SetSize(12);
  P->Font()->SetName("Arial");
  P->Font()->SetStyle({fsBold});
  P->Font()->SetColor(clRed);
  // One message per setter; changes made in a row are not gathered into one.
  EXPECT_EQ(P->FontMessages, 4);
  P->Font()->SetSize(12);  // no change, no message
  EXPECT_EQ(P->FontMessages, 4);

  TFont Other;
  Other.SetSize(20);
  // Other differs from the probe's font in size, name, style and colour, yet replacing the whole
  // font counts as one change and sends one message.
  P->SetFont(&Other);
  EXPECT_EQ(P->FontMessages, 5);
}

TEST_F(ControlsTest, FontMessageRepaintsByDefault) {
  TProbe* P = Make(nullptr);
  P->HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(*P);
  // Drops whatever was counted while the window was being made, so the 1 below belongs to the font
  // change alone.
  W->ResetCounts();
  P->Font()->SetSize(14);
  EXPECT_EQ(W->InvalidateCount(), 1);
}

TEST_F(ControlsTest, ParentFontTravelsDownUntilAChildSetsItsOwn) {
  TProbe* Form = Make(nullptr);
  TProbe* Panel = Make(Form);
  TProbe* Inner = Make(Panel);
  TProbe* Own = Make(Form);
  Own->Font()->SetName("Courier New");
  EXPECT_FALSE(Own->ParentFont()) << "a font of its own ends the inheritance";
  EXPECT_TRUE(Panel->ParentFont());

  // Setting up the family may already have sent messages, so counting starts afresh here.
  for (TProbe* P : {Panel, Inner, Own}) P->FontMessages = 0;
  Form->Font()->SetSize(14);
  EXPECT_EQ(Panel->Font()->Size(), 14);
  EXPECT_EQ(Inner->Font()->Size(), 14);
  EXPECT_TRUE(Panel->ParentFont()) << "inherited changes keep the inheritance";
  EXPECT_TRUE(Inner->ParentFont());
  // One message each, also for Inner, which is two levels below the font that changed.
  EXPECT_EQ(Panel->FontMessages, 1);
  EXPECT_EQ(Inner->FontMessages, 1);
  EXPECT_NE(Own->Font()->Size(), 14);
  EXPECT_EQ(Own->FontMessages, 0);

  Own->SetParentFont(true);  // copies the parent's font at once
  EXPECT_TRUE(Own->Font()->SameAs(*Form->Font()));
  EXPECT_TRUE(Own->ParentFont());
}

TEST_F(ControlsTest, ANewParentGivesItsFontToAParentFontChild) {
  TProbe* Form = Make(nullptr);
  Form->Font()->SetSize(16);
  // Made without a parent, so the font can come only from the later SetParent. The copy must not
  // count as a font of its own, or ParentFont would turn false and later changes of the form's
  // font would pass the child by.
  TProbe* Child = Make(nullptr);
  Child->SetParent(Form);
  EXPECT_EQ(Child->Font()->Size(), 16);
  EXPECT_TRUE(Child->ParentFont());
}

// Lays out children of a 200 x 100 form whose one-pixel border leaves 198 x 98. These tests make
// no window: the layout works from the client rectangle the form would have. Style is therefore
// set before the first child arrives, as setting the field does not itself start a layout.
class ControlsAlignTest : public ControlsTest {
 protected:
  void SetUp() override {
    Form = Make(nullptr, 200, 100);
    Form->Style = WS_BORDER;  // aligned children share the client area only
  }
  // The child joins the form first and is aligned second, so it and its siblings are in place on
  // return. The size across the stretched direction is a dummy 1 that the layout replaces. The
  // order of calls is the insertion order, which breaks ties between children on the same side.
  TProbe* Aligned(TAlign A, int W, int H) {
    TProbe* P = Make(Form, W, H);
    P->SetAlign(A);
    return P;
  }
  TProbe* Form = nullptr;
};

TEST_F(ControlsAlignTest, TopBottomLeftRightThenClientTakesTheRest) {
  // Made in an order unlike the layout order: the order of the alignments decides.
  TProbe* Client = Aligned(alClient, 1, 1);
  TProbe* Right = Aligned(alRight, 15, 1);
  TProbe* Left = Aligned(alLeft, 30, 1);
  TProbe* Bottom = Aligned(alBottom, 1, 20);
  TProbe* Top = Aligned(alTop, 1, 10);
  // The client area is 198 x 98 inside the one-pixel border.
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 198, 10));
  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 78, 198, 98));
  EXPECT_EQ(Left->BoundsRect(), Rect(0, 10, 30, 78));
  // Right keeps its width: 198 - 15 = 183. Left and Right fill just the band from 10 to 78,
  // because Top and Bottom took their full-width strips before them.
  EXPECT_EQ(Right->BoundsRect(), Rect(183, 10, 198, 78));
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 10, 183, 78));

  Form->SetBounds(0, 0, 300, 200);  // a new client size lays them out again
  // The new client area is 298 x 198, so Bottom starts at 198 - 20 = 178, and Client ends at 298 -
  // 15 = 283, where Right begins.
  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 178, 298, 198));
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 10, 283, 178));
}

TEST_F(ControlsAlignTest, SameSideChildrenStackByPosition) {
  TProbe* A = Aligned(alTop, 1, 10);
  TProbe* B = Aligned(alTop, 1, 5);  // the same Top: the one inserted first stays first
  EXPECT_EQ(A->BoundsRect(), Rect(0, 0, 198, 10));
  EXPECT_EQ(B->BoundsRect(), Rect(0, 10, 198, 15));
  // The value only decides the order. The layout then overwrites it, so B ends at 0 and not at -1.
  B->SetTop(-1);  // moved above: now first
  EXPECT_EQ(B->BoundsRect(), Rect(0, 0, 198, 5));
  EXPECT_EQ(A->BoundsRect(), Rect(0, 5, 198, 15));

  TProbe* Lower = Aligned(alBottom, 1, 10);
  TProbe* Upper = Aligned(alBottom, 1, 10);
  Upper->SetTop(-100);  // above the other: stacks on top of it
  // At the bottom, stacking runs upwards: the lower child gets the edge, 98 - 10 = 88, and the
  // next one sits on it at 88 - 10 = 78. The -100 again serves only for the order.
  EXPECT_EQ(Lower->BoundsRect(), Rect(0, 88, 198, 98));
  EXPECT_EQ(Upper->BoundsRect(), Rect(0, 78, 198, 88));
}

TEST_F(ControlsAlignTest, ChildChangesLayOutTheSiblingsAgain) {
  TProbe* Top = Aligned(alTop, 1, 10);
  TProbe* Client = Aligned(alClient, 1, 1);
  Top->SetHeight(30);
  EXPECT_EQ(Client->BoundsRect(), Rect(0, 30, 198, 98));
  Top->SetVisible(false);
  // A hidden child gives up its strip, although it keeps its alignment.
  EXPECT_EQ(Client->BoundsRect(), Rect(0, 0, 198, 98));
  Top->SetVisible(true);
  // Visible again but no longer aligned, Top takes no room, and Client lies across the same area.
  Top->SetAlign(alNone);
  EXPECT_EQ(Client->BoundsRect(), Rect(0, 0, 198, 98));
  // Takes Top out of the form's children, so the layout that the next child starts must not meet
  // it.
  delete Top;
  Aligned(alLeft, 40, 1);
  EXPECT_EQ(Client->BoundsRect(), Rect(40, 0, 198, 98));
}

TEST_F(ControlsAlignTest, TooLittleRoomGivesEmptyRatherThanNegativeSizes) {
  Form->SetBounds(0, 0, 12, 12);  // 10 x 10 inside
  TProbe* Top = Aligned(alTop, 1, 8);
  TProbe* Bottom = Aligned(alBottom, 1, 8);
  TProbe* Client = Aligned(alClient, 1, 1);
  // Top leaves 10 - 8 = 2 pixels, yet Bottom keeps its 8 and is not squeezed. What remains is 10 -
  // 8 - 8 = -6, which Client gets as 0.
  EXPECT_EQ(Top->Height(), 8);
  EXPECT_EQ(Bottom->Height(), 8);
  EXPECT_EQ(Client->Width(), 10);
  EXPECT_EQ(Client->Height(), 0);
}

TEST_F(ControlsTest, ParentsAndChildrenUnlinkWhenEitherGoes) {
  TProbe* Form = Make(nullptr);
  TProbe* A = Make(Form);
  TProbe* B = Make(Form);
  EXPECT_EQ(Form->ControlCount(), 2);
  delete A;
  ASSERT_EQ(Form->ControlCount(), 1);
  // B moved down from index 1, so an index held across a deletion no longer names the same child.
  EXPECT_EQ(Form->Controls(0), B);

  Form->HandleNeeded();
  delete Form;  // the child stays: its owner frees it
  EXPECT_EQ(B->Parent(), nullptr);
  EXPECT_TRUE(B->HandleAllocated() == false) << "its window went with the parent's";
  // Both windows are gone, though only the form was deleted. B itself is still a valid object,
  // which is why it can be asked above.
  EXPECT_EQ(Host.WindowCount(), 0);
}

TEST_F(ControlsTest, MovingToAnotherParentMakesTheWindowUnderIt) {
  TProbe* One = Make(nullptr);
  TProbe* Two = Make(nullptr);
  TProbe* Child = Make(One);
  One->HandleNeeded();
  Two->HandleNeeded();
  Child->SetParent(Two);
  EXPECT_EQ(One->ControlCount(), 0);
  // Nobody asked for this window: a child that moves to a parent with a window gets one there
  // straight away.
  ASSERT_TRUE(Child->HandleAllocated());
  EXPECT_EQ(THeadlessHost::WindowOf(*Child)->Params().Parent, Two);
  Child->SetParent(nullptr);
  // Losing its parent takes the child's window away, and none is made for it as a top-level
  // control until one is asked for.
  EXPECT_FALSE(Child->HandleAllocated());
}

TEST_F(ControlsTest, AControlCannotBePlacedInsideItself) {
  TProbe* Outer = Make(nullptr);
  TProbe* Inner = Make(Outer);
  EXPECT_THROW(Outer->SetParent(Outer), EInvalidOperation);
  // The indirect case: the check has to follow the new parent's own parents upwards, not just
  // compare the two controls.
  EXPECT_THROW(Outer->SetParent(Inner), EInvalidOperation);
  // The refusal comes before anything is changed, so the control is still where it was.
  EXPECT_EQ(Outer->Parent(), nullptr);
}

TEST_F(ControlsTest, PropertySettersCompareBeforeTheyRepaint) {
  TProbe* P = Make(nullptr);
  P->HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(*P);
  W->ResetCounts();
  P->SetColor(clRed);
  P->SetColor(clRed);
  P->SetCaption("x");
  P->SetCaption("x");
  // Four calls but two changes: the second call with the same value does nothing.
  EXPECT_EQ(W->InvalidateCount(), 2);
  EXPECT_EQ(W->ChangeCount(), 2);
  EXPECT_EQ(P->Color(), clRed);
  EXPECT_EQ(P->Caption(), "x");
}

TEST_F(ControlsTest, ClickAndMouseDownFireTheirEvents) {
  TProbe* P = Make(nullptr);
  int Clicks = 0;
  P->SetOnClick([&](TObject* Sender) {
    EXPECT_EQ(Sender, P);
    ++Clicks;
  });
  TShiftState Got;
  // Starts as a button other than the one sent, so a handler that is not called shows up below. X
  // and Y differ for a like reason: swapped coordinates would fail.
  TMouseButton GotButton = mbLeft;
  TPoint At;
  P->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
    GotButton = B;
    Got = S;
    At = Point(X, Y);
  });
  P->PerformClick();
  P->PerformMouseDown(mbMiddle, {ssMiddle, ssAlt}, 4, 9);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(GotButton, mbMiddle);
  EXPECT_EQ(Got, (TShiftState{ssMiddle, ssAlt}));
  EXPECT_EQ(At, Point(4, 9));
}

// ---- The control canvas ------------------------------------------------------------------------

// A control whose Paint fills its client area with the brush its canvas has.
class TFiller : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  // Sets no brush of its own, so the recorded fill shows what state the canvas brought to the
  // device. One paint makes one record.
  void Paint() override { Canvas()->FillRect(ClientRect()); }
};

// The control starts without a window and without a parent; each test decides when a device comes
// into being.
class ControlsCanvasTest : public ControlsTest {
 protected:
  void SetUp() override {
    Control = new TFiller(&Owner);
    Control->SetBounds(0, 0, 20, 10);
  }
  TFiller* Control = nullptr;
};

TEST_F(ControlsCanvasTest, WithoutAWindowNothingIsDrawnAndTextsMeasureNothing) {
  TCanvas* C = Control->Canvas();
  C->FillRect(Rect(0, 0, 5, 5));
  C->TextOut(0, 0, "x");
  EXPECT_EQ(C->TextExtent("31"), (TSize{0, 0}));
  EXPECT_EQ(C->DrawText("31", Rect(0, 0, 50, 50), DT_SINGLELINE), 0);
  // The cast is unchecked and relies on a custom control's canvas being a TControlCanvas.
  EXPECT_EQ(static_cast<TControlCanvas*>(C)->Device(), nullptr);
}

TEST_F(ControlsCanvasTest, StateSetBeforeTheWindowReachesItsDevice) {
  Control->Canvas()->Brush()->SetColor(clYellow);
  Control->Canvas()->Font()->SetSize(9);
  Control->HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(*Control);
  W->PaintNow();
  ASSERT_EQ(W->Recording().Records().size(), 1u);
  EXPECT_EQ(W->Recording().Records()[0].BrushColor, clYellow);
  // The same call gives 0 x 0 without a window; now there is a device to measure with.
  EXPECT_EQ(Control->Canvas()->TextExtent("31"), (TSize{13, 15}));
}

TEST_F(ControlsCanvasTest, StateCarriesAcrossPaintsAndToANewDevice) {
  Control->HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(*Control);
  Control->Canvas()->Brush()->SetColor(clAqua);
  W->PaintNow();
  W->PaintNow();
  for (const TCanvasRecord& R : W->Recording().Records()) EXPECT_EQ(R.BrushColor, clAqua);

  TRecordingCanvas Other;
  // Swaps the device under a living window. The new one has seen none of the earlier settings, so
  // sending only what changed since the last paint would leave its brush at its own colour.
  W->SetDeviceCanvas(&Other);
  W->PaintNow();
  ASSERT_EQ(Other.Records().size(), 1u);
  EXPECT_EQ(Other.Records()[0].BrushColor, clAqua) << "applied to the device it now draws on";
  EXPECT_EQ(Other.Records()[0].Op, coFillRect);
  EXPECT_EQ(Other.Records()[0].R, Rect(0, 0, 20, 10));
}

TEST_F(ControlsCanvasTest, ADeviceChangedBehindTheCanvasIsSyncedAgain) {
  Control->HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(*Control);
  Control->Canvas()->Brush()->SetColor(clLime);
  W->PaintNow();
  W->DeviceCanvas().Brush()->SetColor(clRed);  // someone else drew with the device
  // Empties the recording so that record 0 below comes from the next paint.
  W->Recording().Clear();
  W->PaintNow();
  ASSERT_EQ(W->Recording().Records().size(), 1u);
  EXPECT_EQ(W->Recording().Records()[0].BrushColor, clLime);
}

TEST_F(ControlsCanvasTest, ANewWindowGetsTheStateAgain) {
  Control->HandleNeeded();
  Control->Canvas()->Pen()->SetColor(clNavy);
  Control->Canvas()->MoveTo(0, 0);
  Control->Canvas()->LineTo(5, 0);
  Control->RecreateWnd();
  // Fetched after RecreateWnd, because a pointer to the earlier window would be dangling.
  THeadlessWindow* W = THeadlessHost::WindowOf(*Control);
  Control->Canvas()->LineTo(5, 5);
  // One line, not two: the first was drawn to the window that is gone. The second starts at 5, 0,
  // where the first ended, so the position outlived the device.
  ASSERT_EQ(W->Recording().Count(coLine), 1);
  const TCanvasRecord* Line = W->Recording().Find(coLine)[0];
  EXPECT_EQ(Line->PenColor, clNavy);
  EXPECT_EQ(Line->From, Point(5, 0)) << "the pen position is the canvas's, not the device's";
}

}  // namespace
