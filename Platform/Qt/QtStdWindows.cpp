// The Qt widgets behind the standard controls: TMemo (QPlainTextEdit, text kept in step both
// ways), TButton (QPushButton), TSpeedButton (QToolButton), TPanel (a framed QLabel) and
// TStatusBar (QStatusBar with a label).
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <monthweave/Buttons.h>
#include <monthweave/ComCtrls.h>
#include <monthweave/ExtCtrls.h>
#include <monthweave/qt/QtWindow.h>
#include <monthweave/StdCtrls.h>

namespace mw {

using namespace QtHost;

namespace {

// Changes one role in a copy of the widget's palette and sets it back, so the other roles keep
// their colours. With no group named, the colour applies to active, inactive and disabled alike.
void ApplyTextColor(QWidget* W, QPalette::ColorRole Role, const TFont& Font) {
  QPalette P = W->palette();
  P.setColor(Role, ToQColor(Font.Color()));
  W->setPalette(P);
}

// The memo's line breaks as the editor keeps them.
QString EditorText(const String& Text) {
  // "a\r\nb" turns into "a\nb", the form toPlainText returns, so that the two texts can be
  // compared.
  QString Q = ToQString(Text);
  Q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return Q;
}

class TMemoWindow : public TQtWindow {
 public:
  TMemoWindow(TMemo& Memo, const TCreateParams& Params) : TQtWindow(Memo, Params), FMemo(Memo) {
    auto* Edit = new THostWidget<QPlainTextEdit>(Link(), ParentWidget());
    FEdit = Edit;
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [L = Link(), this] {
      if (!L->Control() || FPushing) return;
      const String Text = FromQString(FEdit->toPlainText());
      TMemo& M = FMemo;
      FPulling = true;
      Guarded([&] { M.SetText(Text); });
      if (L->Window) FPulling = false;
    });
    Attach(Edit);
  }

 protected:
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    QPalette P = FEdit->palette();
    P.setColor(QPalette::Base, ToQColor(FMemo.Color()));
    P.setColor(QPalette::Text, ToQColor(FMemo.Font()->Color()));
    FEdit->setPalette(P);
    const TScrollStyle S = FMemo.ScrollBars();
    FEdit->setVerticalScrollBarPolicy(S == ssVertical || S == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    FEdit->setHorizontalScrollBarPolicy(S == ssHorizontal || S == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    FEdit->setLineWrapMode(FMemo.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    FEdit->setReadOnly(FMemo.ReadOnly());
    if (FPulling) return;  // the text came from the editor
    const QString Text = EditorText(FMemo.Text());
    // Equal text is left alone, since setPlainText would reset the cursor and the undo history.
    if (Text == FEdit->toPlainText()) return;
    // setPlainText emits textChanged before it returns, so the flag need only cover this call.
    FPushing = true;
    FEdit->setPlainText(Text);
    FPushing = false;
  }

 private:
  TMemo& FMemo;
  QPlainTextEdit* FEdit = nullptr;
  bool FPushing = false;  // the program's text is going into the editor
  bool FPulling = false;  // the user's text is going into the memo
};

// Buttons report their click as the control's; Qt decides what a click is.
template <typename TButtonClass>
void ConnectClick(TButtonClass* Button, const std::shared_ptr<TWindowLink>& Link) {
  QObject::connect(Button, &QAbstractButton::clicked, Button, [L = Link] {
    if (TWinControl* C = L->Control()) Guarded([C] { C->PerformClick(); });
  });
}

class TButtonWindow : public TQtWindow {
 public:
  TButtonWindow(TButton& Button, const TCreateParams& Params) : TQtWindow(Button, Params) {
    FButton = new THostWidget<QPushButton>(Link(), ParentWidget());
    ConnectClick(FButton, Link());
    Attach(FButton);
  }

 protected:
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    ApplyTextColor(FButton, QPalette::ButtonText, *Control().Font());
    FButton->setText(ToQString(Control().Caption()));
  }

 private:
  QPushButton* FButton;
};

class TSpeedButtonWindow : public TQtWindow {
 public:
  TSpeedButtonWindow(TSpeedButton& Button, const TCreateParams& Params)
      : TQtWindow(Button, Params), FSpeedButton(Button) {
    FButton = new THostWidget<QToolButton>(Link(), ParentWidget());
    FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ConnectClick(FButton, Link());
    Attach(FButton);
  }

 protected:
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    ApplyTextColor(FButton, QPalette::ButtonText, *Control().Font());
    FButton->setText(ToQString(Control().Caption()));
    FButton->setAutoRaise(FSpeedButton.Flat());
  }

 private:
  TSpeedButton& FSpeedButton;
  QToolButton* FButton;
};

class TPanelWindow : public TQtWindow {
 public:
  TPanelWindow(TPanel& Panel, const TCreateParams& Params)
      : TQtWindow(Panel, Params), FPanel(Panel) {
    FLabel = new THostWidget<QLabel>(Link(), ParentWidget());
    FLabel->setAlignment(Qt::AlignCenter);
    // Keeps Qt from reading a caption such as "<b>" as rich text.
    FLabel->setTextFormat(Qt::PlainText);
    Attach(FLabel);
  }

 protected:
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    ApplyBackground();
    ApplyTextColor(FLabel, QPalette::WindowText, *FPanel.Font());
    FLabel->setText(ToQString(FPanel.Caption()));
    const TBevelCut Outer = FPanel.BevelOuter(), Inner = FPanel.BevelInner();
    const int W = FPanel.BevelWidth();
    if (Outer == bvNone && Inner == bvNone) {
      FLabel->setFrameStyle(QFrame::NoFrame);
    } else if (Outer == bvNone || Inner == bvNone || Outer == Inner) {
      // One visible bevel, or two alike that merge into one of double width: both raised with a
      // BevelWidth of 2 give 4-pixel lines, a single raised one gives 2.
      const TBevelCut Cut = Outer != bvNone ? Outer : Inner;
      FLabel->setFrameStyle(QFrame::Panel | (Cut == bvRaised ? QFrame::Raised : QFrame::Sunken));
      FLabel->setLineWidth(Outer == Inner ? 2 * W : W);
    } else {
      // A raised ring around a lowered one is a ridge, the other way round a groove.
      FLabel->setFrameStyle(QFrame::Box | (Outer == bvRaised ? QFrame::Raised : QFrame::Sunken));
      // A box frame draws its line twice, outer and inner, so a BevelWidth of 2 takes 4 pixels
      // here too.
      FLabel->setLineWidth(W);
      FLabel->setMidLineWidth(0);
    }
  }

 private:
  TPanel& FPanel;
  QLabel* FLabel;
};

class TStatusBarWindow : public TQtWindow {
 public:
  TStatusBarWindow(TStatusBar& Bar, const TCreateParams& Params)
      : TQtWindow(Bar, Params), FBar(Bar) {
    FStatus = new THostWidget<QStatusBar>(Link(), ParentWidget());
    // The status bar is the label's parent and deletes it.
    FText = new QLabel(FStatus);
    FText->setTextFormat(Qt::PlainText);
    FStatus->addWidget(FText, 1);
    Attach(FStatus);
  }

 protected:
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    ApplyBackground();
    ApplyTextColor(FText, QPalette::WindowText, *FBar.Font());
    FText->setFont(ToQFont(*FBar.Font()));
    // Without SimplePanel the label is emptied, so earlier simple text does not linger.
    FText->setText(FBar.SimplePanel() ? ToQString(FBar.SimpleText()) : QString());
    FStatus->setSizeGripEnabled(FBar.SizeGrip());
  }

 private:
  TStatusBar& FBar;
  QStatusBar* FStatus;
  QLabel* FText;
};

}  // namespace

// Tries the classes in turn; a dynamic_cast also matches classes derived from them. Null means
// that the control is none of these.
std::unique_ptr<TQtWindow> CreateStdWindow(TWinControl& Control, const TCreateParams& Params) {
  if (auto* M = dynamic_cast<TMemo*>(&Control)) return std::make_unique<TMemoWindow>(*M, Params);
  if (auto* B = dynamic_cast<TButton*>(&Control))
    return std::make_unique<TButtonWindow>(*B, Params);
  if (auto* S = dynamic_cast<TSpeedButton*>(&Control))
    return std::make_unique<TSpeedButtonWindow>(*S, Params);
  if (auto* P = dynamic_cast<TPanel*>(&Control)) return std::make_unique<TPanelWindow>(*P, Params);
  if (auto* S = dynamic_cast<TStatusBar*>(&Control))
    return std::make_unique<TStatusBarWindow>(*S, Params);
  return nullptr;
}

}  // namespace mw
