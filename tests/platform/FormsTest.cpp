// The application and its forms on the Qt host (offscreen): making forms, the standard
// controls' widgets (clicks, memo text both ways, panel bevels, status text), the close
// protocol, the event loop, the screenshot mode and where errors are shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <monthweave/Buttons.h>
#include <monthweave/ComCtrls.h>
#include <monthweave/ExtCtrls.h>
#include <monthweave/Forms.h>
#include "GuiApp.h"
#include <monthweave/qt/QtWindowHost.h>
#include <monthweave/StdCtrls.h>

using namespace mw;

namespace {

// A form laid out the way a form resource lays one out: controls made in order, events bound
// in the constructor.
class TTestForm : public TForm {
 public:
  // Several tests compute expected positions and pixels from these numbers: the 200 x 120 client
  // area, the memo up to x = 130 and the button up to x = 85. Changing one means changing those
  // expectations too.
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Test form");
    SetClientSize(200, 120);
    Memo = new TMemo(this);
    Memo->SetParent(this);
    Memo->SetBounds(10, 10, 120, 60);
    Button = new TButton(this);
    Button->SetParent(this);
    Button->SetBounds(10, 80, 75, 25);
    Button->SetCaption("&Update");
  }

  TMemo* Memo;
  TButton* Button;
};

// CreateForm takes the variable by reference and assigns it. SetUp copies the pointer to Form,
// which the tests use.
TTestForm* MainRef = nullptr;

// Stripes of two colours across a custom control: a picture whose rows are not all alike.
class TStripes : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    // At the width of 50 used below, seven stripes start at 0, 8 and so on to 48. The last
    // rectangle runs to 56, past the right edge of the control.
    for (int32_t X = 0; X < Width(); X += 8) {
      Canvas()->Brush()->SetColor(X % 16 != 0 ? clNavy : clSkyBlue);
      Canvas()->FillRect(Rect(X, 0, X + 8, Height()));
    }
  }
};

// Binary mode keeps every byte for an exact comparison. A file that cannot be opened gives an
// empty string, not an error, so callers must check for that themselves.
std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Checks in OnCreate that the form variable already holds it, as a form's handlers expect.
class TSelfWatching;
// Declared ahead of the class because the handler inside the class compares this variable with its
// own form.
TSelfWatching* SelfWatching = nullptr;
class TSelfWatching : public TForm {
 public:
  explicit TSelfWatching(TComponent* AOwner) : TForm(AOwner) {
    // The comparison runs when OnCreate fires, not when the handler is set. SawItself stays false
    // if the event comes before the assignment or does not come at all.
    SetOnCreate([this](TObject*) { SawItself = SelfWatching == this; });
  }
  bool SawItself = false;
};

class FormsTest : public ::testing::Test {
 protected:
  // The order matters: Qt needs its application object before any widget exists, and the exception
  // handler is in place before the first form is made, so an error reported meanwhile lands in
  // Errors.
  void SetUp() override {
    EnsureGuiApp();
    Application->Initialize();
    Application->SetOnException(
        [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); });
    Application->CreateForm(MainRef);
    Form = MainRef;
  }
  // The form has to go after each test, because the next one expects the form it creates first to
  // become the main form.
  void TearDown() override {
    delete Form;
    // The handler captures this fixture, which is destroyed after the test, while Application
    // lives on.
    Application->SetOnException(nullptr);
    // Lets events still queued by this test run now and not in the middle of the next one.
    QCoreApplication::processEvents();
  }

  // Sends a press and a release to the middle of the widget. sendEvent delivers at once, so
  // OnClick has already run when this returns. The release names the left button as its cause but
  // reports no button still held.
  void Click(QWidget* W) {
    const QPoint At = W->rect().center();
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), QPointF(W->mapToGlobal(At)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At), QPointF(W->mapToGlobal(At)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Press);
    QCoreApplication::sendEvent(W, &Release);
  }

  // HandleNeeded makes the widget without showing the form. The cast gives null if the control is
  // hosted by a different widget class, which is how the tests check the class.
  template <typename T>
  T* WidgetOf(TWinControl* C) {
    C->HandleNeeded();
    return qobject_cast<T*>(TQtWindowHost::WidgetOf(*C));
  }

  TTestForm* Form = nullptr;
  std::vector<std::string> Errors;
};

TEST_F(FormsTest, CreateFormOwnsTheFormAndTheFirstIsTheMainForm) {
  EXPECT_EQ(Form->Owner(), Application);
  EXPECT_EQ(Application->MainForm(), Form);
  EXPECT_FALSE(Form->Visible()) << "forms start hidden";

  Application->CreateForm(SelfWatching);
  EXPECT_TRUE(SelfWatching->SawItself) << "OnCreate comes with the reference assigned";
  EXPECT_EQ(SelfWatching->Owner(), Application);
  EXPECT_EQ(Application->MainForm(), Form) << "only the first form is the main form";
  // TearDown deletes only Form, so the second form is removed here; doing so must not disturb the
  // main form.
  delete SelfWatching;
  EXPECT_EQ(Application->MainForm(), Form);
}

TEST_F(FormsTest, TheFormIsATopLevelWindowOfItsClientSizeCaptionAndColour) {
  Form->SetColor(clTeal);
  Form->Show();
  QWidget* W = TQtWindowHost::WidgetOf(*Form);
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->isWindow());
  EXPECT_TRUE(W->isVisible());
  EXPECT_EQ(W->windowTitle().toStdString(), "Test form");
  EXPECT_EQ(W->size(), QSize(200, 120));
  EXPECT_EQ(Form->ClientWidth(), 200);
  const QImage Image = W->grab().toImage();
  // The point (195, 5) lies clear of the memo and the button, so it shows the form's own
  // background.
  EXPECT_EQ(Image.pixelColor(195, 5), QColor(0x00, 0x80, 0x80));  // clTeal is $808000

  Form->SetCaption("Renamed");
  EXPECT_EQ(W->windowTitle().toStdString(), "Renamed");
  Form->SetClientHeight(150);
  EXPECT_EQ(W->size(), QSize(200, 150));
}

TEST_F(FormsTest, ControlsGetTheirWidgetsWhenTheFormsWindowIsMade) {
  // Making a control and setting its bounds creates no widget; Show makes the form's window and
  // those of its children.
  EXPECT_FALSE(Form->Memo->HandleAllocated());
  Form->Show();
  auto* Edit = qobject_cast<QPlainTextEdit*>(TQtWindowHost::WidgetOf(*Form->Memo));
  auto* Push = qobject_cast<QPushButton*>(TQtWindowHost::WidgetOf(*Form->Button));
  ASSERT_NE(Edit, nullptr);
  ASSERT_NE(Push, nullptr);
  EXPECT_EQ(Edit->parentWidget(), TQtWindowHost::WidgetOf(*Form));
  EXPECT_EQ(Push->geometry(), QRect(10, 80, 75, 25));
  // The ampersand goes through unchanged, since Qt marks a shortcut letter in the same way.
  EXPECT_EQ(Push->text().toStdString(), "&Update");
  EXPECT_TRUE(Push->isVisible());
}

TEST_F(FormsTest, ClickingTheButtonFiresOnClick) {
  int Clicks = 0;
  Form->Button->SetOnClick([&](TObject* Sender) {
    EXPECT_EQ(Sender, Form->Button);
    ++Clicks;
  });
  Form->Show();
  Click(TQtWindowHost::WidgetOf(*Form->Button));
  EXPECT_EQ(Clicks, 1);
}

TEST_F(FormsTest, MemoTextGoesBothWays) {
  // Counts one change for each SetText, also for the one made before the widget exists, and one
  // for the typed key. Making the widget fills it with the text but must not count, hence 2 and
  // then 3.
  int Changes = 0;
  Form->Memo->SetOnChange([&](TObject*) { ++Changes; });
  Form->Memo->SetText("before the window");
  auto* Edit = WidgetOf<QPlainTextEdit>(Form->Memo);
  ASSERT_NE(Edit, nullptr);
  EXPECT_EQ(Edit->toPlainText().toStdString(), "before the window");

  Form->Memo->SetText("first\r\nsecond");
  // The widget works with bare line feeds, so the carriage return is dropped on the way to it.
  EXPECT_EQ(Edit->toPlainText().toStdString(), "first\nsecond");
  EXPECT_EQ(Form->Memo->Text(), "first\r\nsecond") << "the program's text stays as it was set";
  EXPECT_EQ(Changes, 2);

  // The key is inserted at the cursor, which must be at the end for "!" to follow "second".
  Edit->moveCursor(QTextCursor::End);
  QKeyEvent Key(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
  QCoreApplication::sendEvent(Edit, &Key);  // typed by the user
  // After typing, the text is taken back from the widget, and so the line break set by the program
  // as "\r\n" now reads "\n".
  EXPECT_EQ(Form->Memo->Text(), "first\nsecond!");
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(Edit->toPlainText().toStdString(), "first\nsecond!");
}

TEST_F(FormsTest, MemoScrollBarsFollowTheStyle) {
  // The widget is made first, so each later SetScrollBars has to reach a live widget and not just
  // be remembered for its creation.
  auto* Edit = WidgetOf<QPlainTextEdit>(Form->Memo);
  EXPECT_EQ(Edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  Form->Memo->SetScrollBars(ssVertical);
  EXPECT_EQ(Edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  Form->Memo->SetScrollBars(ssBoth);
  EXPECT_EQ(Edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(FormsTest, SpeedButtonsAreToolButtonsThatClick) {
  auto* Speed = new TSpeedButton(Form);
  Speed->SetParent(Form);
  Speed->SetCaption(">");
  Speed->SetTag(7);
  intptr_t ClickedTag = 0;
  Speed->SetOnClick(
      [&](TObject* Sender) { ClickedTag = static_cast<TSpeedButton*>(Sender)->Tag(); });
  auto* Tool = WidgetOf<QToolButton>(Speed);
  ASSERT_NE(Tool, nullptr);
  EXPECT_FALSE(Tool->autoRaise());
  // Flat corresponds to auto-raise in Qt, where the frame appears only under the mouse.
  Speed->SetFlat(true);
  EXPECT_TRUE(Tool->autoRaise());
  Form->Show();
  // Tool was fetched before Show, so this also relies on the form keeping the widget it already
  // made.
  Click(Tool);
  EXPECT_EQ(ClickedTag, 7);
}

TEST_F(FormsTest, PanelBevelsAreFrameShadowsAndKeepAlignedChildrenInside) {
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetCaption("Panel");
  auto* Inside = new TPanel(Form);
  Inside->SetParent(Panel);
  Inside->SetAlign(alClient);
  EXPECT_EQ(Panel->BevelOuter(), bvRaised);
  // The panel is 185 x 41 by default. One pixel of bevel on each side leaves (1, 1, 184, 40), a
  // second bevel (2, 2, 183, 39), and no bevel the whole area.
  EXPECT_EQ(Inside->BoundsRect(), Rect(1, 1, 184, 40)) << "inside the one-pixel raised bevel";
  Panel->SetBevelInner(bvLowered);
  EXPECT_EQ(Inside->BoundsRect(), Rect(2, 2, 183, 39));

  auto* Frame = WidgetOf<QLabel>(Panel);
  ASSERT_NE(Frame, nullptr);
  EXPECT_EQ(Frame->text().toStdString(), "Panel");
  // The inner bevel is lowered at this point, yet the frame is raised: the shadow follows the
  // outer bevel.
  EXPECT_EQ(Frame->frameShadow(), QFrame::Raised);
  Panel->SetBevelInner(bvNone);
  Panel->SetBevelOuter(bvLowered);
  EXPECT_EQ(Frame->frameShadow(), QFrame::Sunken);
  Panel->SetBevelOuter(bvNone);
  EXPECT_EQ(Frame->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Inside->BoundsRect(), Rect(0, 0, 185, 41));
}

TEST_F(FormsTest, TheStatusBarSitsAtTheBottomAndShowsItsSimpleText) {
  auto* Bar = new TStatusBar(Form);
  Bar->SetParent(Form);
  EXPECT_EQ(Bar->Align(), alBottom);
  // The bar takes the full width and is 19 pixels high by default: 120 - 19 = 101.
  EXPECT_EQ(Bar->BoundsRect(), Rect(0, 101, 200, 120));
  Bar->SetSimpleText("3 May 2024");
  auto* Status = WidgetOf<QStatusBar>(Bar);
  ASSERT_NE(Status, nullptr);
  auto* Label = Status->findChild<QLabel*>();
  ASSERT_NE(Label, nullptr);
  // The text was stored before the widget existed and stays hidden until simple-panel mode is on;
  // switching the mode shows it without setting it again.
  EXPECT_EQ(Label->text().toStdString(), "") << "not in simple-panel mode";
  Bar->SetSimplePanel(true);
  EXPECT_EQ(Label->text().toStdString(), "3 May 2024");
  Bar->SetSimpleText("4 May 2024");
  EXPECT_EQ(Label->text().toStdString(), "4 May 2024");
}

TEST_F(FormsTest, CloseDoesWhatOnCloseSays) {
  TTestForm* Other = nullptr;
  Application->CreateForm(Other);
  Other->Show();
  // The handler captures this by reference, so changing it before each Close changes what the same
  // handler answers.
  TCloseAction Answer = caNone;
  Other->SetOnClose([&](TObject*, TCloseAction& Action) {
    // The action starts as caHide, so a handler that leaves it alone hides the form.
    EXPECT_EQ(Action, caHide);
    Action = Answer;
  });
  Other->Close();
  EXPECT_TRUE(Other->Visible()) << "caNone keeps it";
  Answer = caHide;
  Other->Close();
  EXPECT_FALSE(Other->Visible());
  // Form and Other: hiding keeps the form in its owner's list.
  EXPECT_EQ(Application->ComponentCount(), 2);

  Other->Show();
  Answer = caFree;
  Other->Close();
  EXPECT_FALSE(Other->Visible());
  EXPECT_EQ(Application->ComponentCount(), 2) << "freed later, not inside its handler";
  // The deferred deletion happens here, after which Other points to a destroyed form and must not
  // be used.
  Application->ProcessMessages();
  EXPECT_EQ(Application->ComponentCount(), 1);
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(FormsTest, ClosingTheWindowAsksTheForm) {
  bool Asked = false;
  Form->SetOnClose([&](TObject*, TCloseAction& Action) {
    Asked = true;
    Action = caNone;
  });
  Form->Show();
  // Closes the Qt window directly, as a window manager would. The request must still pass through
  // OnClose, and caNone must keep both the form and its window visible.
  TQtWindowHost::WidgetOf(*Form)->close();
  EXPECT_TRUE(Asked);
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(TQtWindowHost::WidgetOf(*Form)->isVisible());
}

TEST_F(FormsTest, RunShowsTheMainFormUntilItCloses) {
  bool WasVisible = false;
  // A zero timer fires only once the event loop is running, so this executes inside Run. Closing
  // the main form is what makes Run return.
  QTimer::singleShot(0, [&] {
    WasVisible = Form->Visible() && TQtWindowHost::WidgetOf(*Form)->isVisible();
    Form->Close();
  });
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_TRUE(WasVisible);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(Form->Visible());
}

TEST_F(FormsTest, ScreenshotWritesTheMainFormsWindowAsPng) {
  Form->SetColor(clYellow);
  const std::string File = std::string(MONTHWEAVE_BINARY_DIR) + "/forms-screenshot.png";
  // Removes a picture left by an earlier run, which could otherwise pass for the new one.
  std::filesystem::remove(File);
  ASSERT_EQ(Application->RunScreenshot(File), 0);
  QImage Shot(QString::fromStdString(File));
  ASSERT_FALSE(Shot.isNull());
  EXPECT_EQ(Shot.size(), QSize(200, 120));
  // Near the bottom right corner, outside both controls, where only the form's colour shows.
  EXPECT_EQ(Shot.pixelColor(195, 115), QColor(0xFF, 0xFF, 0x00));
  std::filesystem::remove(File);

  testing::internal::CaptureStderr();
  // A file that cannot be written gives a non-zero result and exactly one line on stderr.
  EXPECT_NE(Application->RunScreenshot("/nonexistent-dir/shot.png"), 0);
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Err, "Cannot write the screenshot to /nonexistent-dir/shot.png\n");
}

// A form without pixels never paints: the screenshot says so at once instead of waiting for a
// paint until its timeout (five seconds).
TEST_F(FormsTest, AScreenshotOfAFormWithoutPixelsFailsAtOnce) {
  auto* Stripes = new TStripes(Form);
  Stripes->SetParent(Form);
  Stripes->SetAlign(alClient);
  Form->SetClientSize(200, 0);
  testing::internal::CaptureStderr();
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_NE(Application->RunScreenshot(std::string(MONTHWEAVE_BINARY_DIR) + "/empty.png"), 0);
  EXPECT_LT(Clock.elapsed(), 2500) << "waited for a paint that cannot come";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The main form has no pixels to take a screenshot of\n");
}

TEST_F(FormsTest, ScreenshotIsTheFileQtWritesOfTheFormsPicture) {
  auto* Stripes = new TStripes(Form);
  Stripes->SetParent(Form);
  // Placed to the right of the memo, which ends at x = 130, so the stripes are not covered.
  Stripes->SetBounds(140, 10, 50, 100);
  const std::string Dir = std::string(MONTHWEAVE_BINARY_DIR);
  const std::string Shot = Dir + "/forms-screenshot-ours.png", Grab = Dir + "/forms-grab-qt.png";
  ASSERT_EQ(Application->RunScreenshot(Shot), 0);
  // Hidden again, the custom control has let its back buffer go; shown once more off screen
  // the form paints the same picture, which Qt's grab and PNG writer make the same file of.
  QWidget* W = TQtWindowHost::WidgetOf(*Form);
  // With this attribute Show lays out and paints the form as visible without putting a window on
  // the screen.
  W->setAttribute(Qt::WA_DontShowOnScreen, true);
  Form->Show();
  // For PNG the quality value selects the compression, so with another number the bytes would
  // differ even for equal pixels.
  ASSERT_TRUE(W->grab().save(QString::fromStdString(Grab), "PNG", 80));
  Form->Hide();
  W->setAttribute(Qt::WA_DontShowOnScreen, false);
  const std::string Written = ReadFile(Shot);
  // Without this check two unreadable files would compare as equal, since ReadFile returns an
  // empty string for both.
  EXPECT_FALSE(Written.empty());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
  EXPECT_TRUE(Written == ReadFile(Grab)) << "the screenshot differs from Qt's file";
  std::filesystem::remove(Shot);
  std::filesystem::remove(Grab);
}

TEST_F(FormsTest, HandleExceptionGoesToOnExceptionElseToOneLineOfStderr) {
  Application->HandleException(EInvalidOperation("first"));
  EXPECT_EQ(Errors, (std::vector<std::string>{"first"}));

  Application->SetOnException(nullptr);
  Form->Show();  // a main window, but nobody could dismiss a box on the offscreen platform
  testing::internal::CaptureStderr();
  // The line break inside the message becomes a space, which keeps the report to a single line.
  Application->HandleException(EInvalidOperation("two\nlines"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "two lines\n");
}

TEST_F(FormsTest, CentredFormsSitInTheMiddleOfTheScreen) {
  const TRect Area = ScreenWorkArea();
  ASSERT_FALSE(IsRectEmpty(Area));
  Form->SetPosition(poScreenCenter);
  Form->Show();
  // Half of the space left over, counted from the work area's own corner: in an area 800 wide
  // starting at 0 the form begins at 300.
  EXPECT_EQ(Form->Left(), Area.Left + (RectWidth(Area) - 200) / 2);
  EXPECT_EQ(Form->Top(), Area.Top + (RectHeight(Area) - 120) / 2);
}

TEST(FormsParams, ParamStrIsTheCommandLine) {
  EXPECT_NE(Application->ParamStr(0).find("platform_tests"), std::string::npos);
  EXPECT_GE(Application->ParamCount(), 0);
  // An index past the last parameter or below zero gives an empty string and no error.
  EXPECT_EQ(Application->ParamStr(Application->ParamCount() + 1), "");
  EXPECT_EQ(Application->ParamStr(-1), "");
}

}  // namespace
