// The Qt window host on the offscreen platform: a custom control's paint and border in the
// widget's pixels, presses and double clicks with their shift state, tooltips from CMHintShow,
// errors from handlers reaching HandleException while the program goes on, child placement,
// sizes from Qt, a control freed from inside its own event, and handlers that clear their own
// slot while Qt delivers their event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <monthweave/Backend.h>
#include <monthweave/Controls.h>
#include <monthweave/Forms.h>
#include <monthweave/StdCtrls.h>
#include "GuiApp.h"
#include <monthweave/qt/QtConvert.h>
#include <monthweave/qt/QtWindowHost.h>

using namespace mw;

namespace {

// Sends synthetic Qt events to the widget behind a recording control and checks the result as
// pixels, recorded calls or collected error texts. The fixture builds a new host and a swatch
// without a window for each test, so a test can set styles first; the first call for the widget
// creates the window. Errors that handlers throw land in a list, because the fixture takes over
// the application's exception slot until teardown. Tests that destroy a window during its own
// event then deliver Qt's deferred deletions by hand, since no event loop runs here.
class TSwatch : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Kept apart from the control's own Color, so a test can tell what Paint drew from what the host
  // filled in.
  TColor Fill = clRed;
  // Read only in CreateParams, so a change needs a window not yet created, or a RecreateWnd.
  uint32_t ExStyle = 0, Style = 0;
  // Both throw before anything is drawn or recorded, so a failed press leaves Presses as it was.
  bool FailPaint = false, FailPress = false;
  std::vector<std::string> Presses;
  TShiftState LastShift;
  TMouseButton LastButton = mbLeft;
  TPoint LastAt;
  std::function<void(TSwatch& Self)> AfterFill;  // a handler run at the end of the paint

 protected:
  // The base class fills Params first; the test's bits are then added to its styles and replace
  // none of them.
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style |= Style;
    Params.ExStyle |= ExStyle;
  }
  void Paint() override {
    if (FailPaint) throw EInvalidOperation("paint failed");
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
    if (AfterFill) AfterFill(*this);
  }
  // Everything is recorded before the base call, because that call can run an OnMouseDown handler
  // that deletes this control. Nothing may touch a member after it.
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    if (FailPress) throw EInvalidOperation("press failed");
    LastButton = Button;
    LastShift = Shift;
    LastAt = Point(X, Y);
    Presses.push_back(Shift.Contains(ssDouble) ? "double" : "single");
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  // Puts the cursor position into the text, so one string shows both that this method ran and
  // which coordinates it got.
  void CMHintShow(THintInfo& Info) override {
    Info.HintStr =
        "at " + std::to_string(Info.CursorPos.X) + "," + std::to_string(Info.CursorPos.Y);
  }
};

// Drops the alpha byte, so an opaque red pixel 0xFFFF0000 becomes RGB(255, 0, 0) and compares
// equal to clRed. System colours have to pass through ColorToRGB before such a comparison.
TColor PixelAt(const QImage& Image, int X, int Y) {
  const QRgb P = Image.pixel(X, Y);
  return RGB(uint8_t(qRed(P)), uint8_t(qGreen(P)), uint8_t(qBlue(P)));
}

class QtHostTest : public ::testing::Test {
 public:  // the table of cases below reaches the fixture
  // Also called by hand between the cases of a table, so it must work again after TearDown. The
  // swatch gets no parent, which makes its window a top-level one.
  void SetUp() override {
    EnsureGuiApp();
    Host = std::make_unique<TQtWindowHost>();
    Previous = Application->OnException();
    // The handler captures the fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    Application->SetOnException(
        [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); });
    Swatch = new TSwatch(&Owner);
    Swatch->SetBounds(0, 0, 40, 30);
  }
  // The control goes while its host still exists, and pending events run while errors are still
  // collected. Only then are the old handler restored and the host released.
  void TearDown() override {
    delete Swatch;
    QCoreApplication::processEvents();
    Application->SetOnException(Previous);
    Host.reset();
  }

  // Fetch the widget anew after anything that may re-create the window; a pointer from before then
  // belongs to the old window.
  QWidget* Widget() {
    Swatch->HandleNeeded();
    return TQtWindowHost::WidgetOf(*Swatch);
  }
  // QWidget::grab paints before it returns, even for a widget that was never shown, so a changed
  // Fill is visible at once.
  QImage Grab() { return Widget()->grab().toImage(); }

  // Delivers the event before returning. At is in widget coordinates, so it counts any border,
  // unlike the client position the control receives.
  void Send(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButton Button,
            Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // Qt reports the buttons as they are after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button;
    QMouseEvent E(Type, QPointF(At), QPointF(W->mapToGlobal(At)), Button, Held, Modifiers);
    QCoreApplication::sendEvent(W, &E);
  }

  std::unique_ptr<TQtWindowHost> Host;
  TComponent Owner{nullptr};
  TSwatch* Swatch = nullptr;
  TExceptionEvent Previous;
  std::vector<std::string> Errors;
};

TEST_F(QtHostTest, ACustomControlsPaintIsWhatTheWidgetShows) {
  const QImage Image = Grab();
  ASSERT_EQ(Image.size(), QSize(40, 30));
  EXPECT_EQ(PixelAt(Image, 0, 0), clRed);
  EXPECT_EQ(PixelAt(Image, 39, 29), clRed);

  Swatch->Fill = clLime;
  EXPECT_EQ(PixelAt(Grab(), 20, 15), clLime) << "the next paint draws through the same canvas";
}

TEST_F(QtHostTest, TheBorderOfTheStylesIsDrawnAroundTheClientArea) {
  struct Case {
    const char* Name;
    uint32_t Style, ExStyle;
    std::vector<std::pair<TPoint, TColor>> Pixels;
  };
  // Points are widget coordinates. The client edge is two pixels wide, so in a 40x30 widget the
  // client area runs from (2, 2) to (37, 27); the plain border is one pixel wide, which gives (1,
  // 1) to (38, 28).
  const Case Cases[] = {
      {"WS_EX_CLIENTEDGE",
       0,
       WS_EX_CLIENTEDGE,
       {{Point(0, 0), ColorToRGB(clBtnShadow)},
        {Point(1, 1), ColorToRGB(cl3DDkShadow)},
        {Point(39, 29), ColorToRGB(clBtnHighlight)},
        {Point(38, 28), ColorToRGB(cl3DLight)},
        {Point(2, 2), clRed},
        {Point(37, 27), clRed}}},
      {"WS_BORDER",
       WS_BORDER,
       0,
       {{Point(0, 0), ColorToRGB(clWindowFrame)},
        {Point(39, 15), ColorToRGB(clWindowFrame)},
        {Point(1, 1), clRed},
        {Point(38, 28), clRed}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Swatch->Style = C.Style;
    Swatch->ExStyle = C.ExStyle;
    // The window of the previous case still has the old styles; they are read again only when a
    // window is created.
    Swatch->RecreateWnd();
    const QImage Image = Grab();
    for (const auto& [At, Color] : C.Pixels)
      EXPECT_EQ(PixelAt(Image, At.X, At.Y), Color) << "at " << At.X << "," << At.Y;
  }
}

TEST_F(QtHostTest, PressesReachMouseDownWithButtonShiftAndClientPosition) {
  Swatch->ExStyle = WS_EX_CLIENTEDGE;
  QWidget* W = Widget();
  Send(W, QEvent::MouseButtonPress, QPoint(12, 7), Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(Swatch->LastButton, mbRight);
  // The shift state holds the pressed button as well as the modifier key.
  EXPECT_EQ(Swatch->LastShift, (TShiftState{ssCtrl, ssRight}));
  // The two-pixel edge is taken off each coordinate: 12 - 2 = 10 and 7 - 2 = 5.
  EXPECT_EQ(Swatch->LastAt, Point(10, 5)) << "client coordinates start inside the edge";

  Send(W, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
  EXPECT_EQ(Swatch->Presses.size(), 1u) << "a press on the border is not the client's";
}

TEST_F(QtHostTest, TheSecondPressOfADoubleClickCarriesSsDouble) {
  QWidget* W = Widget();
  Send(W, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::ShiftModifier);
  Send(W, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  // Qt sends the second press as a double-click event in place of another press, so this one event
  // has to produce a full MouseDown.
  Send(W, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::ShiftModifier);
  Send(W, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(Swatch->Presses, (std::vector<std::string>{"single", "double"}));
  EXPECT_EQ(Swatch->LastShift, (TShiftState{ssShift, ssLeft, ssDouble}));
}

TEST_F(QtHostTest, ALeftPressAndReleaseInsideIsAClick) {
  int Clicks = 0;
  Swatch->SetOnClick([&](TObject*) { ++Clicks; });
  QWidget* W = Widget();
  Send(W, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  Send(W, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::LeftButton);
  Send(W, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  // The swatch is 40 pixels wide, so x = 100 lies outside it and this pair adds no click.
  Send(W, QEvent::MouseButtonRelease, QPoint(100, 6), Qt::LeftButton);  // released outside
  EXPECT_EQ(Clicks, 1);
}

TEST_F(QtHostTest, ATooltipShowsTheHintStrOfCMHintShow) {
  QWidget* W = Widget();
  W->show();
  Swatch->SetHint("ignored: CMHintShow decides");
  // The help event is sent directly, which spares the test the hover delay.
  QHelpEvent Off(QEvent::ToolTip, QPoint(3, 4), W->mapToGlobal(QPoint(3, 4)));
  QCoreApplication::sendEvent(W, &Off);
  EXPECT_FALSE(QToolTip::isVisible()) << "ShowHint is off";

  Swatch->SetShowHint(true);
  QHelpEvent On(QEvent::ToolTip, QPoint(3, 4), W->mapToGlobal(QPoint(3, 4)));
  QCoreApplication::sendEvent(W, &On);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "at 3,4");
  // The tooltip is shared by the whole application, so it must not stay up for later tests.
  QToolTip::hideText();
}

TEST_F(QtHostTest, ErrorsFromPaintAndPressGoToHandleExceptionAndTheProgramGoesOn) {
  Swatch->FailPaint = true;
  Grab();
  QCoreApplication::processEvents();  // a paint's error is shown once the paint is over
  ASSERT_EQ(Errors, (std::vector<std::string>{"paint failed"}));

  Swatch->FailPress = true;
  Send(Widget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(Errors.back(), "press failed");

  Swatch->FailPaint = false;
  Swatch->FailPress = false;
  EXPECT_EQ(PixelAt(Grab(), 5, 5), clRed);
  Send(Widget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  // The press that threw was never recorded, so only the last one counts.
  EXPECT_EQ(Swatch->Presses.size(), 1u);
  // One error from the paint and one from the press; the paint and press after them added none.
  EXPECT_EQ(Errors.size(), 2u);
}

TEST_F(QtHostTest, TimersFireOnceInTheEventLoopUnlessDestroyedAndReportWhatTheyRaise) {
  std::vector<std::string> Fired;
  auto First = StartTimer(1, [&] { Fired.push_back("first"); });
  auto Cancelled = StartTimer(1, [&] { Fired.push_back("cancelled"); });
  auto Failing = StartTimer(1, [] { throw std::runtime_error("timer failed"); });
  ASSERT_NE(First, nullptr);
  Cancelled.reset();
  QElapsedTimer Clock;
  Clock.start();
  while ((Fired.empty() || Errors.empty()) && Clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(Fired, std::vector<std::string>{"first"});
  EXPECT_EQ(Errors, std::vector<std::string>{"timer failed"});
}

TEST_F(QtHostTest, AWindowIsShownOnlyWhileItsWidgetIsOnScreen) {
  QWidget* W = Widget();
  W->show();
  EXPECT_TRUE(Swatch->Window()->Shown());
  Swatch->SetVisible(false);
  EXPECT_FALSE(Swatch->Window()->Shown());
  Swatch->SetVisible(true);
  W->window()->hide();
  EXPECT_FALSE(Swatch->Window()->Shown());
}

TEST_F(QtHostTest, ChildrenArePlacedInsideTheParentsClientArea) {
  Swatch->ExStyle = WS_EX_CLIENTEDGE;
  auto* Child = new TSwatch(&Owner);
  Child->Fill = clBlue;
  Child->SetBounds(4, 6, 10, 8);
  Child->SetParent(Swatch);
  // Creating the parent's window creates the child's too: nothing here asks for the child's
  // handle.
  QWidget* W = Widget();
  QWidget* C = TQtWindowHost::WidgetOf(*Child);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->parentWidget(), W);
  // Bounds are relative to the parent's client area, so (4, 6) becomes (6, 8) in the widget once
  // the two-pixel edge is added.
  EXPECT_EQ(C->geometry(), QRect(6, 8, 10, 8));
  const QImage Image = Grab();
  EXPECT_EQ(PixelAt(Image, 6, 8), clBlue);
  EXPECT_EQ(PixelAt(Image, 5, 8), clRed);

  Child->SetBounds(0, 0, 5, 5);
  EXPECT_EQ(C->geometry(), QRect(2, 2, 5, 5));
}

TEST_F(QtHostTest, ATopLevelWindowResizedByQtResizesTheControl) {
  int Resizes = 0;
  Swatch->SetOnResize([&](TObject*) { ++Resizes; });
  QWidget* W = Widget();
  W->show();
  // Showing the window may already have resized it, so counting starts afresh here.
  Resizes = 0;
  W->resize(70, 50);
  QCoreApplication::processEvents();
  EXPECT_EQ(Swatch->Width(), 70);
  EXPECT_EQ(Swatch->Height(), 50);
  // Exactly one: taking over Qt's size must not set off a second resize.
  EXPECT_EQ(Resizes, 1);
  EXPECT_EQ(PixelAt(Grab(), 69, 49), clRed) << "the back buffer follows the new size";
}

TEST_F(QtHostTest, AControlFreedByItsOwnPressLeavesQtSound) {
  auto* Doomed = new TSwatch(&Owner);
  Doomed->SetBounds(0, 0, 10, 10);
  Doomed->SetParent(Swatch);
  Doomed->SetOnMouseDown([&](TObject* Sender, TMouseButton, TShiftState, int32_t, int32_t) {
    delete static_cast<TSwatch*>(Sender);
  });
  Widget();
  // A QPointer turns null when its widget is destroyed, which lets the test see when that happens.
  QPointer<QWidget> ChildWidget = TQtWindowHost::WidgetOf(*Doomed);
  Send(ChildWidget, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
  // The control is already gone by now, so the widget has to cope with an event that has no
  // control behind it.
  Send(ChildWidget, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton);
  EXPECT_EQ(Swatch->ControlCount(), 0);
  ASSERT_FALSE(ChildWidget.isNull()) << "the widget waits until Qt is done with it";
  EXPECT_TRUE(ChildWidget->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ChildWidget.isNull());
  EXPECT_TRUE(Errors.empty());
}

// A one-shot handler: it clears its own slot first, then checks that what it captured is still
// there for the rest of its run.
struct TOneShot {
  // Shares ownership of the token, which therefore expires when the last copy of the handler is
  // destroyed.
  std::shared_ptr<int> Kept;
  std::function<void()> Clear;
  // Watch and Alive point at locals of the test loop, so they stay valid even if the handler
  // itself is destroyed.
  const std::weak_ptr<int>* Watch;
  bool* Alive;
  // Accepts any arguments, so one type fits the click, mouse, resize and exception slots.
  template <typename... TArgs>
  void operator()(TArgs&&...) const {
    // The pointers are copied to locals first, because Reset may destroy this object and its
    // members with it.
    bool* Result = Alive;
    const std::weak_ptr<int>* Observed = Watch;
    const std::function<void()> Reset = Clear;  // the slot's copy may go with the slot
    Reset();
    *Result = !Observed->expired();
  }
};

using TArm = std::function<TOneShot(std::function<void()> Clear)>;

TEST_F(QtHostTest, HandlersDispatchedByQtMayClearTheirOwnSlot) {
  struct TCase {
    const char* Name;
    // Installs Arm's handler in a slot and makes Qt deliver that slot's event once.
    void (*Run)(QtHostTest& T, const TArm& Arm);
  };
  // The lambdas capture nothing, as a plain function pointer requires; what they need comes in
  // through T and Arm.
  const TCase Cases[] = {
      {"button click",
       [](QtHostTest& T, const TArm& Arm) {
         auto* B = new TButton(&T.Owner);
         B->SetParent(T.Swatch);
         B->SetOnClick(Arm([B] { B->SetOnClick(nullptr); }));
         T.Widget();
         qobject_cast<QAbstractButton*>(TQtWindowHost::WidgetOf(*B))->click();
       }},
      {"memo edited",
       [](QtHostTest& T, const TArm& Arm) {
         auto* M = new TMemo(&T.Owner);
         M->SetParent(T.Swatch);
         M->SetOnChange(Arm([M] { M->SetOnChange(nullptr); }));
         T.Widget();
         // The text is changed through the Qt widget, not the memo, so the change reaches the
         // control from Qt's side.
         qobject_cast<QPlainTextEdit*>(TQtWindowHost::WidgetOf(*M))->setPlainText("typed");
       }},
      {"press",
       [](QtHostTest& T, const TArm& Arm) {
         TSwatch* S = T.Swatch;
         S->SetOnMouseDown(Arm([S] { S->SetOnMouseDown(nullptr); }));
         T.Send(T.Widget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
       }},
      {"resize by Qt",
       [](QtHostTest& T, const TArm& Arm) {
         TSwatch* S = T.Swatch;
         QWidget* W = T.Widget();
         W->show();
         QCoreApplication::processEvents();
         // Installed only after the window is shown and its events have run; otherwise a resize
         // from showing could use up the one-shot handler.
         S->SetOnResize(Arm([S] { S->SetOnResize(nullptr); }));
         W->resize(77, 55);
         QCoreApplication::processEvents();
       }},
      {"error of a press",
       [](QtHostTest& T, const TArm& Arm) {
         T.Swatch->FailPress = true;
         // This replaces the fixture's collector, so the error goes to the one-shot handler and
         // not to Errors.
         Application->SetOnException(Arm([] { Application->SetOnException(nullptr); }));
         T.Send(T.Widget(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts with a new host and control. The last SetUp is matched by the TearDown that
    // gtest runs after the test.
    TearDown();
    SetUp();
    auto Token = std::make_shared<int>(7);
    const std::weak_ptr<int> Watch = Token;
    bool Alive = false, Called = false;
    // Arm may be called only once per case: it moves the token out, and a second handler would
    // hold an empty pointer.
    C.Run(*this, [&](std::function<void()> Clear) {
      return TOneShot{std::move(Token),
                      [Clear = std::move(Clear), &Called] {
                        Called = true;
                        Clear();
                      },
                      &Watch, &Alive};
    });
    EXPECT_TRUE(Called);
    EXPECT_TRUE(Alive) << "the handler's captures outlive its call";
    // Holds only if the slot and every copy made for the dispatch are gone once the event has been
    // delivered.
    EXPECT_TRUE(Watch.expired()) << "and are released after it";
  }
}

TEST_F(QtHostTest, AWindowLivesUntilItsPaintIsOver) {
  // A border change from inside the paint re-creates the window once the paint is over.
  QPointer<QWidget> Old = Widget();
  TWindow* During = nullptr;
  Swatch->AfterFill = [&](TSwatch& Self) {
    Self.AfterFill = nullptr;
    Self.ExStyle = WS_EX_CLIENTEDGE;
    Self.SetCtl3D(!Self.Ctl3D());
    During = Self.Window();
  };
  // Taken before the paint, to compare with the window seen from inside it.
  TWindow* Before = Swatch->Window();
  Old->grab();
  EXPECT_EQ(During, Before) << "the paint kept its window";
  // Uses WidgetOf and not Widget(), whose HandleNeeded could create the window itself and hide a
  // missing re-creation.
  QWidget* New = TQtWindowHost::WidgetOf(*Swatch);
  ASSERT_NE(New, nullptr);
  EXPECT_NE(New, Old.data());
  EXPECT_EQ(Swatch->FrameWidth(), 2);
  EXPECT_EQ(PixelAt(New->grab().toImage(), 3, 3), clRed);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Old.isNull());

  // A control freed by its own paint: its window goes after Qt is done with it.
  auto* Doomed = new TSwatch(&Owner);
  Doomed->SetBounds(0, 0, 10, 10);
  Doomed->AfterFill = [](TSwatch& Self) { Free(&Self); };
  Doomed->HandleNeeded();
  QPointer<QWidget> DoomedWidget = TQtWindowHost::WidgetOf(*Doomed);
  DoomedWidget->grab();
  // The freed control has left its owner's list, although its widget may still be waiting for
  // deletion.
  EXPECT_EQ(Owner.ComponentCount(), 1) << "only the fixture's control is left";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(DoomedWidget.isNull());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(QtHostTest, BorderWidthCursorAndTheMouseReleaseAndMove) {
  Swatch->ExStyle = WS_EX_CLIENTEDGE;
  Swatch->SetColor(clBlue);
  Swatch->SetBorderWidth(3);
  Swatch->SetBounds(0, 0, 40, 30);
  // Two pixels of edge and three of border width on each side take 10 off both sizes: 40 - 10 = 30
  // and 30 - 10 = 20.
  EXPECT_EQ(Swatch->ClientRect(), Rect(0, 0, 30, 20));
  const QImage Image = Grab();
  // Pixels 0 and 1 are the edge, 2 to 4 the band, and the client area starts at 5.
  EXPECT_EQ(PixelAt(Image, 3, 3), clBlue) << "the band inside the edge has the control's colour";
  EXPECT_EQ(PixelAt(Image, 5, 5), clRed) << "the client area starts inside it";

  Swatch->SetCursor(crHandPoint);
  EXPECT_EQ(Widget()->cursor().shape(), Qt::PointingHandCursor);
  Swatch->SetCursor(crDefault);
  // The swatch has no parent to take a cursor from, so the default comes out as the arrow.
  EXPECT_EQ(Widget()->cursor().shape(), Qt::ArrowCursor) << "the parent's again";

  std::vector<std::string> Seen;
  Swatch->SetOnMouseUp([&](TObject*, TMouseButton B, TShiftState, int32_t X, int32_t Y) {
    Seen.push_back("up " + std::to_string(int(B)) + " " + std::to_string(X) + "," +
                   std::to_string(Y));
  });
  Swatch->SetOnMouseMove([&](TObject*, TShiftState, int32_t X, int32_t Y) {
    Seen.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
  });
  Swatch->SetOnClick([&](TObject*) { Seen.push_back("click"); });
  Send(Widget(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
  Send(Widget(), QEvent::MouseMove, QPoint(12, 10), Qt::LeftButton);
  Send(Widget(), QEvent::MouseButtonRelease, QPoint(12, 10), Qt::LeftButton);
  Send(Widget(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
  Send(Widget(), QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton);
  // Positions lose the five-pixel frame: (12, 10) becomes (7, 5). The click comes before the left
  // button's release, and the right button gives a release but no click.
  EXPECT_EQ(Seen, (std::vector<std::string>{"move 7,5", "click", "up 0 7,5", "up 1 5,5"}));
}

TEST_F(QtHostTest, WindowsNeedTheParentsWindow) {
  auto* Child = new TSwatch(&Owner);
  Child->SetParent(Swatch);
  TCreateParams Params;
  Params.Parent = Swatch;
  // Nothing has asked for the swatch's handle, so the parent has no window yet when the host is
  // called directly.
  EXPECT_THROW(Host->CreateWindow(*Child, Params), EInvalidOperation);
}

}  // namespace

// A window paints straight into what Qt gives it, whatever its size: no buffer of its own
// caps it.
TEST_F(QtHostTest, AWindowOfAnySizePaintsEveryPartQtAsksFor) {
  Swatch->SetColor(clBlue);
  Swatch->SetBounds(0, 0, 16000, 4300);  // more pixels than a decoded picture may have
  QImage Part(8, 8, QImage::Format_RGB32);
  for (const QPoint At : {QPoint(0, 0), QPoint(15990, 4290)}) {
    Part.fill(Qt::black);
    Widget()->render(&Part, QPoint(), QRegion(At.x(), At.y(), 8, 8));
    EXPECT_EQ(PixelAt(Part, 4, 4), clRed) << At.x();
  }
  EXPECT_TRUE(Errors.empty());
}

// Positions, sizes, borders and font heights at 0, -1, 2^30, 2^31-1 and -2^31 reach Qt inside
// their bounds: no arithmetic overflows on the way (the sanitize preset traps it), and no
// window asks Qt for more than the largest window it can back.
TEST_F(QtHostTest, ExtremeNumbersReachQtInsideTheirBounds) {
  for (int32_t V : {0, -1, 1 << 30, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(V);
    Swatch->SetBounds(V, V, V, V);
    EXPECT_LE(Widget()->width(), MaxControlExtent);
    EXPECT_LE(Widget()->height(), MaxControlExtent);
    EXPECT_LE(std::abs(int64_t{Widget()->x()}), MaxControlOffset);
    Swatch->SetBounds(0, 0, 40, 30);
    Swatch->SetBorderWidth(V);
    Swatch->SetClientSize(V, 10);
    EXPECT_LE(Widget()->width(), MaxControlExtent);
    EXPECT_GE(RectWidth(Swatch->ClientRect()), 0);
    Swatch->SetBorderWidth(0);
    Swatch->SetBounds(0, 0, 40, 30);
    Swatch->Font()->SetHeight(V);
    const QFont Font = QtHost::ToQFont(*Swatch->Font());
    EXPECT_GE(Font.pixelSize(), 1);
    EXPECT_LE(Font.pixelSize(), MaxFontHeight);
    Swatch->Font()->SetSize(V);
    EXPECT_LE(QtHost::ToQFont(*Swatch->Font()).pixelSize(), MaxFontHeight);
    QImage Part(8, 8, QImage::Format_RGB32);
    Widget()->render(&Part, QPoint(), QRegion(0, 0, 8, 8));
  }
  EXPECT_TRUE(Errors.empty());
}
