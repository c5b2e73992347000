// The Qt side of every window: TQtWindow, the TWindow behind a control's QWidget, and
// THostWidget, which wraps a Qt widget class so that its events reach the control. Nothing a
// handler raises crosses into Qt (it goes to Application->HandleException), and a window
// destroyed while Qt is delivering an event has its widget deleted once the delivery is over.
#pragma once

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <monthweave/Controls.h>
#include <monthweave/qt/QtConvert.h>
#include <monthweave/qt/RasterCanvas.h>

class QPainter;
class QPaintEvent;

namespace mw {

namespace QtHost {

// The frame of the window styles around a W x H window: BorderWidthOf(Params) pixels, in the
// system colours, or in Palette's when one is given.
void DrawBorder(QPainter& Painter, int Width, int Height, int Border,
                const QPalette* Palette = nullptr);

// Marks Qt delivering an event to one of the host's widgets while the scope lasts.
class TDispatchScope {
 public:
  TDispatchScope();
  ~TDispatchScope();
  TDispatchScope(const TDispatchScope&) = delete;
  TDispatchScope& operator=(const TDispatchScope&) = delete;
};
// Whether Qt is delivering an event to one of the host's widgets (a TDispatchScope is open).
bool Dispatching();

// Runs Call(Context) in a dispatch scope; what it raises is handed to
// Application->HandleException. True when it returned normally.
bool GuardedCall(void (*Call)(void* Context), void* Context);
// Runs Action (any callable) as GuardedCall does, without copying it: a call allocates nothing.
template <typename TAction>
bool Guarded(TAction&& Action) {
  using TPointer = std::remove_reference_t<TAction>*;
  return GuardedCall([](void* A) { (*static_cast<TPointer>(A))(); },
                     const_cast<void*>(static_cast<const volatile void*>(std::addressof(Action))));
}
// Hands a caught exception to HandleException once control is back in the event loop (for
// failures inside a paint, where no dialog may open); repeats while one waits are dropped.
void ReportLater(std::exception_ptr E);

}  // namespace QtHost

class TQtWindow;

// Shared by a window and its widget: the widget stops reaching the window once it is gone.
// Code that calls out to the application keeps a copy, as the call may free the window, and
// asks Control() afterwards before touching either.
struct TWindowLink {
  TQtWindow* Window = nullptr;  // nil once the window is gone
  // The window's control while the window and the control live and the control still owns the
  // window; nil otherwise.
  TWinControl* Control() const;
};

// The window of one TWinControl on Qt: a QWidget in its parent's widget (a THostWidget around
// the Qt class that fits the control), whose paints, input and focus it passes to the control.
class TQtWindow : public TWindow {
 public:
  // The window of Control, made from Params; a subclass makes the widget and Attaches it.
  TQtWindow(TWinControl& Control, const TCreateParams& Params);
  // Deletes the widget, or hides it and deletes it later when Qt is delivering an event.
  ~TQtWindow() override;
  TQtWindow(const TQtWindow&) = delete;
  TQtWindow& operator=(const TQtWindow&) = delete;

  // The widget; nil once Qt has deleted it (with its parent).
  QWidget* Widget() const { return FWidget; }
  // The control the window was made for. Only for the window's own set-up and the control's
  // calls into it: code run from Qt's events reaches the control through LiveControl.
  TWinControl& Control() const { return *FControl.Get(); }
  // The control while it lives and this is still its window (a window retired during its paint
  // is not); nil otherwise.
  TWinControl* LiveControl() const;
  // What the window was made from.
  const TCreateParams& Params() const { return FParams; }
  // The client area's (0, 0) in widget coordinates: inside the border of the window styles.
  QPoint ClientOrigin() const { return QPoint(FBorder, FBorder); }
  // The pixels the frame takes from each side (BorderWidthOf the params).
  int Border() const { return FBorder; }
  // The frame around the client area: the styles' border, then BorderWidth in Color (the
  // control's).
  void DrawFrame(QPainter& Painter, TColor Color) const;
  // The paints the widget has had, for tests.
  int PaintCount() const { return FPaintCount; }

  void SetBounds(const TRect& BoundsInParent) override;
  void SetVisible(bool Visible) override;
  bool Focused() const override;
  void SetFocus() override;
  bool TakesTabFocus() const override;
  bool Shown() const override { return FWidget && FWidget->isVisible(); }
  void Invalidate() override;
  void InvalidateRect(const TRect& Rect) override;
  void Repaint() override;
  TCanvas& DeviceCanvas() override { return FCanvas; }
  void ControlChanged() override { ApplyProperties(); }
  // The control let the window go while it paints: the widget leaves its parent at once (so
  // that a parent deleted meanwhile does not take it along) and goes with the window.
  void Retired() override;

  // Event hooks for THostWidget. None of them touches the window after the control ran.
  // @{
  void MousePressed(QMouseEvent* E, bool Double);
  void MouseReleased(QMouseEvent* E);
  void MouseMoved(QMouseEvent* E);
  // @}
  // A hint shown by this window stays, without asking the control again, while the pointer is
  // inside the rectangle it was shown for and has not left the widget or pressed.
  void ToolTipRequested(QHelpEvent* E);
  // The pointer left, pressed or the widget hid: the next hint asks the control again.
  void HintEnded() { FHintShown = false; }
  void GeometryChangedByQt();  // a top-level window moved or resized from outside
  // True when the control handled the key or the wheel; otherwise Qt's handling goes on.
  // @{
  bool KeyPressed(QKeyEvent* E);
  bool WheelTurned(QWheelEvent* E);
  // @}
  // The widget gained (true) or lost the keyboard focus; the control's DoEnter or DoExit runs.
  void FocusChanged(bool Gained);
  void PaletteChanged();  // the application's palette changed: the system colours may follow
  // Tab in a top-level window: the focus moves in the form's tab order. False when no control
  // of the form takes it, so that Qt's own chain goes on.
  bool TabPressed(bool Forward);
  // The user asked a top-level window to close: the base hides it (the control's Visible goes
  // off); a form's window asks the form instead.
  virtual void CloseRequested(QCloseEvent* E);
  // The widget is painted: counts the paint and runs PaintRequested.
  void Painting(QPaintEvent* E) {
    ++FPaintCount;
    PaintRequested(E);
  }

 protected:
  // Takes the widget a subclass made (owned from now on), then places, styles and shows it.
  // Called at the end of the most derived constructor.
  void Attach(QWidget* Widget);
  // The font, colours and whatever else the widget shows of the control.
  virtual void ApplyProperties();
  // Paints the widget; the base leaves it to the Qt class. A custom control's window overrides
  // it: the control's PaintWindow draws on the widget, inside the frame.
  virtual void PaintRequested(QPaintEvent* E) { (void)E; }
  // A left press and release inside the client area make the control's click.
  virtual bool ClicksOnRelease() const { return false; }
  // The link a subclass hands to the THostWidget it makes.
  const std::shared_ptr<TWindowLink>& Link() const { return FLink; }
  // The widget of the parent control's window; nil for a top-level window.
  QWidget* ParentWidget() const;
  // Applies the control's Color as the widget's background.
  void ApplyBackground();

  TRasterCanvas FCanvas;  // measures text; a custom control's paints draw through it

 private:
  TObjectGuard<TWinControl> FControl;
  TCreateParams FParams;
  int FBorder;
  std::shared_ptr<TWindowLink> FLink;
  QPointer<QWidget> FWidget;
  bool FFromQt = false;   // the control is taking a geometry Qt gave the widget
  bool FPlacing = false;  // the widget is taking the control's geometry
  bool FLeftPressed = false;
  bool FHintShown = false;
  QRect FHintRect;  // widget coordinates
  QString FHintText;
  int FPaintCount = 0;
};

// What every host widget answers, whatever its Qt class: the window it belongs to.
class THostedWidget {
 public:
  virtual ~THostedWidget() = default;
  // The window; nil once it is gone.
  virtual TQtWindow* HostWindow() const = 0;
};

// The window of a widget of this host; nil for other widgets and for a window that is gone.
TQtWindow* HostWindowOf(QWidget* Widget);

// A Qt widget class whose events go to the window of its control while the window lives.
template <typename Base>
class THostWidget : public Base, public THostedWidget {
 public:
  // A Base made from Args, reaching its window through Link.
  template <typename... TArgs>
  explicit THostWidget(std::shared_ptr<TWindowLink> Link, TArgs&&... Args)
      : Base(std::forward<TArgs>(Args)...), FLink(std::move(Link)) {}

  TQtWindow* HostWindow() const override { return FLink->Window; }

 protected:
  // Qt's events, each handed to the window's hook while the window lives, and to Base as Qt
  // would: a key or a wheel the control handled goes no further, a press or a release is the
  // widget's (not its parent's), and a top-level widget reports its moves, resizes and closes.
  // @{
  // A handler may delete this widget (its control freed with an embedding widget): after each
  // call into the control nothing of it is touched once it is gone.
  void keyPressEvent(QKeyEvent* E) override {
    const QPointer<QWidget> Self(this);
    if (TQtWindow* W = HostWindow(); W && W->KeyPressed(E)) {
      E->accept();
      return;
    }
    if (Self) Base::keyPressEvent(E);
  }
  void wheelEvent(QWheelEvent* E) override {
    if (TQtWindow* W = HostWindow(); W && W->WheelTurned(E)) {
      E->accept();
      return;
    }
    Base::wheelEvent(E);
  }
  void focusInEvent(QFocusEvent* E) override {
    Base::focusInEvent(E);
    if (TQtWindow* W = HostWindow()) W->FocusChanged(true);
  }
  void focusOutEvent(QFocusEvent* E) override {
    Base::focusOutEvent(E);
    if (TQtWindow* W = HostWindow()) W->FocusChanged(false);
  }
  bool focusNextPrevChild(bool Next) override {
    if (this->isWindow())
      if (TQtWindow* W = HostWindow(); W && W->TabPressed(Next)) return true;
    return Base::focusNextPrevChild(Next);
  }

  bool event(QEvent* E) override {
    QtHost::TDispatchScope Scope;
    if (E->type() == QEvent::ApplicationPaletteChange && HostWindow())
      HostWindow()->PaletteChanged();
    if (E->type() == QEvent::ToolTip && HostWindow()) {
      HostWindow()->ToolTipRequested(static_cast<QHelpEvent*>(E));
      return true;
    }
    if (E->type() == QEvent::Leave || E->type() == QEvent::MouseButtonPress ||
        E->type() == QEvent::MouseButtonDblClick || E->type() == QEvent::Hide)
      if (TQtWindow* W = HostWindow()) W->HintEnded();
    return Base::event(E);
  }
  void mousePressEvent(QMouseEvent* E) override {
    // Qt's default double-click handling presses again; that press is the double click's.
    const QPointer<QWidget> Self(this);
    if (!FInDoubleClick)
      if (TQtWindow* W = HostWindow()) W->MousePressed(E, false);
    if (!Self) return;
    Base::mousePressEvent(E);
    E->accept();  // a press on a child is not the parent's
  }
  void mouseDoubleClickEvent(QMouseEvent* E) override {
    const QPointer<QWidget> Self(this);
    if (TQtWindow* W = HostWindow()) W->MousePressed(E, true);
    if (!Self) return;
    FInDoubleClick = true;
    Base::mouseDoubleClickEvent(E);
    if (!Self) return;
    FInDoubleClick = false;
    E->accept();
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    const QPointer<QWidget> Self(this);
    if (TQtWindow* W = HostWindow()) W->MouseMoved(E);
    if (Self) Base::mouseMoveEvent(E);
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    const QPointer<QWidget> Self(this);
    if (TQtWindow* W = HostWindow()) W->MouseReleased(E);
    if (!Self) return;
    Base::mouseReleaseEvent(E);
    E->accept();
  }
  void resizeEvent(QResizeEvent* E) override {
    Base::resizeEvent(E);
    if (TQtWindow* W = HostWindow(); W && this->isWindow()) W->GeometryChangedByQt();
  }
  void moveEvent(QMoveEvent* E) override {
    Base::moveEvent(E);
    if (TQtWindow* W = HostWindow(); W && this->isWindow()) W->GeometryChangedByQt();
  }
  void closeEvent(QCloseEvent* E) override {
    if (TQtWindow* W = HostWindow())
      W->CloseRequested(E);
    else
      Base::closeEvent(E);
  }
  // @}

 private:
  std::shared_ptr<TWindowLink> FLink;
  bool FInDoubleClick = false;
};

// The windows of the standard controls (memo, buttons, panel, status bar); nil for others.
std::unique_ptr<TQtWindow> CreateStdWindow(TWinControl& Control, const TCreateParams& Params);

}  // namespace mw
