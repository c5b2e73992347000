// The calendar in a real Qt window (offscreen platform): mouse events and tooltip requests sent
// to its widget reach the control as presses and hint requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QToolTip>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include <monthweave/Forms.h>
#include <monthweave/StdCtrls.h>
#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtWindowHost.h>

using namespace mw;

namespace {

// Qt wants one application for the process. The first test with windows makes it, if nobody
// did; it goes after the last test, before Qt's own statics do.
class TQtApplicationEnvironment : public ::testing::Environment {
 public:
  // Makes the QApplication on the first call and reuses it afterwards. The result is false when
  // the process already runs a QCoreApplication or QGuiApplication, because widgets cannot live
  // under those; the fixture then skips its tests.
  static bool Ensure() {
    if (QCoreApplication::instance() == nullptr) {
      // A platform set in the environment wins, so the same tests can be run on a visible display.
      if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      // QApplication keeps references to the argument count and array for as long as it lives, so
      // these have to be static rather than locals of this call.
      static int Argc = 1;
      static char Name[] = "monthweave_tests";
      static char* Argv[] = {Name, nullptr};
      FApplication = new QApplication(Argc, Argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  }
  void TearDown() override {
    // Null when Ensure found an application made elsewhere, and deleting null does nothing, so
    // that application is left to its owner.
    delete FApplication;
    FApplication = nullptr;
  }

 private:
  static inline QApplication* FApplication = nullptr;
};
// Registered while statics are initialised, before the tests start. GoogleTest takes ownership of
// the environment and calls its TearDown after the last test.
[[maybe_unused]] ::testing::Environment* const QtApplication =
    ::testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

// Integer division drops the half: the cell (365, 69, 433, 118) gives (399, 93).
TPoint Centre(const TRect& R) { return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

// A shown form holding a 507 x 321 calendar on 6 August 2003, painted once.
class QtClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TQtApplicationEnvironment::Ensure())
      GTEST_SKIP() << "another kind of Qt application is running";
    // Read before the Qt host exists, so that TearDown can check that the host in force before the
    // test is back.
    Previous = WindowHost();
    Host = std::make_unique<TQtWindowHost>();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(520, 340);
    MW = std::make_unique<TMonthweave>(nullptr);
    MW->SetParent(Form.get());
    MW->SetBounds(4, 4, 507, 321);
    MW->SetDate(EncodeDate(2003, 8, 6));
    // Installed after SetDate, so the selection made by the starting date is not recorded here.
    MW->SetOnSelectDay([this](TCustomMonthweave*, PDayCell Cell) { SelectDays.push_back(Cell); });
    MW->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState Shift, int32_t, int32_t) {
      Presses.push_back({Button, Shift});
    });
    Form->Show();
    Widget = TQtWindowHost::WidgetOf(*MW);
    ASSERT_NE(Widget, nullptr);
    ASSERT_TRUE(WaitForPaint());
    // The sunken edge takes two pixels on each side: 507 - 4 = 503 and 321 - 4 = 317.
    ASSERT_EQ(MW->ClientRect(), Rect(0, 0, 503, 317));
    ASSERT_EQ(MW->Cells(12)->CellRect, Rect(365, 69, 433, 118));  // painted: cells placed
  }

  void TearDown() override {
    // The control goes before the form that is its parent, and the host outlives both because
    // their windows come from it.
    MW.reset();
    Form.reset();
    Host.reset();
    EXPECT_EQ(WindowHost(), Previous);
  }

  // Lets Qt deliver what is pending until the calendar has painted once more.
  bool WaitForPaint() {
    // Compares with the count seen by the previous call, not the count at this moment. A paint
    // that happened between two calls therefore satisfies the wait at once, and the caller need
    // not catch it in progress.
    const int Before = PaintCount;
    QElapsedTimer Timer;
    Timer.start();
    while (TQtWindowHost::PaintCountOf(*MW) == Before && Timer.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      // Grabbing renders the widget whether or not the platform has sent an expose event, so the
      // wait does not depend on one arriving.
      if (TQtWindowHost::PaintCountOf(*MW) == Before) Widget->grab();
    }
    PaintCount = TQtWindowHost::PaintCountOf(*MW);
    return PaintCount > Before;
  }

  // The widget position of a client point: inside the two-pixel sunken edge.
  QPointF WidgetPoint(TPoint P) const {
    // Asked for at each call because the border can change. With an edge of 2, client point (399,
    // 93) becomes widget point (401, 95).
    const int32_t B = MW->FrameWidth();
    return QPointF(P.X + B, P.Y + B);
  }
  void Send(QEvent::Type Type, TPoint P, Qt::MouseButton Button,
            Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    const QPointF Local = WidgetPoint(P);
    // Qt reports the buttons still down after the event: a release no longer includes its own
    // button, while a press or double click does.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button;
    QMouseEvent E(Type, Local, Widget->mapToGlobal(Local), Button, Held, Keys);
    // sendEvent delivers before it returns, so a test can check the control's state on the next
    // line without running the event loop.
    QApplication::sendEvent(Widget, &E);
  }
  void Click(TPoint P, Qt::MouseButton Button = Qt::LeftButton,
             Qt::KeyboardModifiers Keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, P, Button, Keys);
    Send(QEvent::MouseButtonRelease, P, Button, Keys);
  }
  std::vector<int32_t> SelectedIndices() const {
    std::vector<int32_t> Indices;
    for (int32_t I = 0; I < MW->SelectedCount(); ++I) Indices.push_back(MW->Selected(I)->Index);
    return Indices;
  }

  struct TPressSeen {
    TMouseButton Button;
    TShiftState Shift;
  };

  TWindowHost* Previous = nullptr;
  std::unique_ptr<TQtWindowHost> Host;
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TMonthweave> MW;
  // Not owned here. It goes stale when the control gets a new window and must then be fetched
  // again with WidgetOf.
  QWidget* Widget = nullptr;
  int PaintCount = 0;
  std::vector<PDayCell> SelectDays;
  std::vector<TPressSeen> Presses;
};

TEST_F(QtClickTest, ClickOnAPaintedCellSelectsItsDayAndFiresOnSelectDay) {
  const PDayCell Cell = MW->Cells(12);  // 8 August 2003
  // Drops whatever was recorded during setup, so that the later comparison sees this click alone.
  SelectDays.clear();
  Click(Centre(Cell->CellRect));

  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 8));
  EXPECT_EQ(SelectedIndices(), std::vector<int32_t>{12});
  EXPECT_EQ(MW->FocusedCell(), Cell);
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{Cell});
  ASSERT_EQ(Presses.size(), 1u);
  EXPECT_EQ(Presses[0].Button, mbLeft);

  // The click's repaint shows the day in the selected colour (below its day number).
  ASSERT_TRUE(WaitForPaint());
  const QImage Shot = Widget->grab().toImage();
  // For this cell the client point is (399, 112), which is (401, 114) in the widget: near the
  // bottom edge, where the background shows and no digit is drawn.
  const QPointF Inside = WidgetPoint(Point(Cell->CellRect.Left + 34, Cell->CellRect.Bottom - 6));
  const TColor Selected = ColorToRGB(MW->Colors()->Selectday()->BackgroundColor());
  EXPECT_EQ(Shot.pixelColor(Inside.toPoint()),
            QColor(GetRValue(Selected), GetGValue(Selected), GetBValue(Selected)))
      << "at " << Inside.x() << ", " << Inside.y();
}

TEST_F(QtClickTest, CtrlRightAndDoubleClicksArriveAsTheControlExpectsThem) {
  MW->SetMultiSelect(true);
  Click(Centre(MW->Cells(12)->CellRect), Qt::LeftButton, Qt::ControlModifier);
  // Cell 10 is 6 August, selected by SetUp. The grid starts on 27 July, so index 10 is ten days
  // later; Ctrl adds cell 12 to it.
  EXPECT_EQ(SelectedIndices(), (std::vector<int32_t>{10, 12}));

  Click(Centre(MW->Cells(14)->CellRect), Qt::RightButton);  // ignored without the option
  EXPECT_EQ(SelectedIndices(), (std::vector<int32_t>{10, 12}));

  // A double click on 14: Qt sends press, release, double click, release.
  SelectDays.clear();
  Presses.clear();
  const TPoint P = Centre(MW->Cells(14)->CellRect);
  Click(P);
  Send(QEvent::MouseButtonDblClick, P, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, P, Qt::LeftButton);
  EXPECT_EQ(SelectedIndices(), std::vector<int32_t>{14});
  // The first press selects the day and the double click does not report it again, although both
  // arrive as presses.
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->Cells(14)});
  ASSERT_EQ(Presses.size(), 2u);
  EXPECT_FALSE(Presses[0].Shift.Contains(ssDouble));
  EXPECT_TRUE(Presses[1].Shift.Contains(ssDouble));
}

TEST_F(QtClickTest, TooltipShowsTheDaysHintTextAndTheControlsHintElsewhere) {
  MW->SetHint("Calendar");
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moHint});
  MW->SetOnGetHintText([](TCustomMonthweave*, PDayCell Cell, String& Text) {
    Text = "day " + std::to_string(Cell->Index);
  });
  // Sends the request Qt makes when the pointer rests, and returns the visible tip's text, or an
  // empty string when none is shown.
  const auto TipAt = [this](TPoint P) {
    const QPoint Local = WidgetPoint(P).toPoint();
    QHelpEvent E(QEvent::ToolTip, Local, Widget->mapToGlobal(Local));
    QApplication::sendEvent(Widget, &E);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : String();
  };
  EXPECT_EQ(TipAt(Centre(MW->Cells(12)->CellRect)), "day 12");
  QEvent Leave(QEvent::Leave);  // the pointer leaves the calendar and comes back
  QApplication::sendEvent(Widget, &Leave);
  EXPECT_EQ(TipAt(Point(200, 10)), "Calendar");  // the header
  // The tooltip is shared by the whole application, so one left showing would be visible to the
  // next test.
  QToolTip::hideText();
}

TEST_F(QtClickTest, AShownHintStaysWhileThePointerMovesToOtherDays) {
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moHint});
  // Records which days the handler was asked about. This tells a hint that stayed up from one that
  // was asked for again and gave the same text.
  std::vector<int32_t> Asked;
  MW->SetOnGetHintText([&](TCustomMonthweave*, PDayCell Cell, String& Text) {
    Asked.push_back(Cell->Index);
    Text = "day " + std::to_string(Cell->Index);
  });
  const auto RestAt = [this](TPoint P) {
    const QPoint Local = WidgetPoint(P).toPoint();
    QHelpEvent E(QEvent::ToolTip, Local, Widget->mapToGlobal(Local));
    QApplication::sendEvent(Widget, &E);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : String();
  };
  EXPECT_EQ(RestAt(Centre(MW->Cells(12)->CellRect)), "day 12");
  EXPECT_EQ(RestAt(Centre(MW->Cells(13)->CellRect)), "day 12") << "the shown hint stays";
  EXPECT_EQ(RestAt(Centre(MW->Cells(20)->CellRect)), "day 12");
  EXPECT_EQ(Asked, (std::vector<int32_t>{12}));

  QEvent Leave(QEvent::Leave);  // out and back in: the day under the pointer is asked for
  QApplication::sendEvent(Widget, &Leave);
  EXPECT_EQ(RestAt(Centre(MW->Cells(13)->CellRect)), "day 13");
  Click(Centre(MW->Cells(13)->CellRect));  // a press ends the hint too
  EXPECT_EQ(RestAt(Centre(MW->Cells(20)->CellRect)), "day 20");
  EXPECT_EQ(Asked, (std::vector<int32_t>{12, 13, 20}));
  QToolTip::hideText();
}

TEST_F(QtClickTest, ABorderChangedInOnGetTextTakesEffectAfterThePaint) {
  // QPointer turns null when its widget is destroyed, which lets the last check see that the old
  // window is really gone.
  QPointer<QWidget> Began = Widget;
  int Changes = 0;
  MW->SetOnGetText([&](TCustomMonthweave* Sender, PDayCell, TMWTextType, String&) {
    // The handler runs many times in a paint; the border is changed on the first call and later
    // calls are merely counted.
    if (Changes++ > 0) return;
    auto* M = static_cast<TMonthweave*>(Sender);
    M->SetBorderStyle(bsNone);
    M->SetCtl3D(false);
    EXPECT_EQ(TQtWindowHost::WidgetOf(*M), Began.data()) << "no new window while it paints";
  });
  Widget->grab();
  ASSERT_GT(Changes, 0);
  Widget = TQtWindowHost::WidgetOf(*MW);
  ASSERT_NE(Widget, nullptr);
  EXPECT_NE(Widget, Began.data());
  EXPECT_EQ(MW->FrameWidth(), 0);
  PaintCount = 0;  // the count of the new window
  ASSERT_TRUE(WaitForPaint());
  EXPECT_EQ(MW->ClientRect(), Rect(0, 0, 507, 321));
  // processEvents does not deliver deferred deletions when no event loop is running, so the old
  // widget's deletion is sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Began.isNull());
}

// ---- Keyboard, focus and wheel through Qt
// --------------------------------------------------------

namespace {

void SendKey(QWidget* To, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
  QApplication::sendEvent(To, &Press);
}

// Shows the form's window as the active one, so that focus and keys reach its widgets.
bool Activate(QWidget* Window) {
  Window->activateWindow();
  QElapsedTimer Timer;
  Timer.start();
  // Activation is asynchronous, so events are processed until the window is active; after five
  // seconds the function gives up and returns false.
  while (QApplication::activeWindow() != Window && Timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return QApplication::activeWindow() == Window;
}

}  // namespace

TEST_F(QtClickTest, TabStopGivesTheWidgetFocusByTabAndClickInTheFormsTabOrder) {
  EXPECT_EQ(Widget->focusPolicy(), Qt::NoFocus) << "off by default";
  // A local, so it is destroyed before TearDown destroys the form that is its parent.
  TButton Button(nullptr);
  Button.SetParent(Form.get());
  Button.SetBounds(4, 330, 80, 24);
  Button.SetTabOrder(0);
  MW->SetTabOrder(1);
  ASSERT_TRUE(Activate(Widget->window()));

  Button.SetFocus();
  ASSERT_TRUE(Button.Focused());
  SendKey(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_FALSE(MW->Focused()) << "no TabStop: Tab passes the calendar by";

  MW->SetTabStop(true);
  EXPECT_EQ(Widget->focusPolicy(), Qt::StrongFocus);
  // Focus goes back to the button so that Tab starts from the same place as before, with TabStop
  // as the one difference.
  Button.SetFocus();
  SendKey(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(MW->Focused());
  SendKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(Button.Focused());

  Click(Centre(MW->Cells(12)->CellRect));
  EXPECT_TRUE(MW->Focused());
}

TEST_F(QtClickTest, KeysAndTheWheelReachTheControl) {
  MW->SetTabStop(true);
  ASSERT_TRUE(Activate(Widget->window()));
  MW->SetFocus();
  SelectDays.clear();
  SendKey(Widget, Qt::Key_Right);
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 8, 7));
  // Ctrl with Page Down moves a whole year, from 7 August 2003 to 7 August 2004.
  SendKey(Widget, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(MW->Date(), EncodeDate(2004, 8, 7));
  EXPECT_EQ(SelectDays.size(), 2u);

  // A Qt key event starts out accepted, so finding it not accepted shows that the widget
  // explicitly ignored it.
  QKeyEvent Letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(Widget, &Letter);
  EXPECT_FALSE(Letter.isAccepted()) << "a key the calendar does not use goes on to its parent";

  const QPointF At = WidgetPoint(Point(100, 100));
  // An angle delta of 120 is one wheel notch away from the user, which takes the calendar back a
  // month, from 7 August to 7 July 2004.
  QWheelEvent Wheel(At, Widget->mapToGlobal(At), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Widget, &Wheel);
  EXPECT_EQ(MW->Date(), EncodeDate(2004, 7, 7));
}
