// The window behind every control's widget: placement, input and hints delivered to the
// control, and the boundary that keeps exceptions and deletions out of Qt's event delivery.
#include <monthweave/qt/QtWindow.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <monthweave/Forms.h>
#include <monthweave/qt/QtBackend.h>
#include <monthweave/qt/QtWindowHost.h>

namespace mw {

namespace QtHost {

namespace {

// A depth rather than a flag, because handlers nest: one that runs the event loop, as a message
// box does, can lead to another Guarded call before it returns.
int GDispatchDepth = 0;
// True from the queuing of a report until it runs, so a repeated failure gives one message and not
// a pile of them.
bool GReportPending = false;

void Report(const std::exception& E) {
  if (Application)
    Application->HandleException(E);
  else
    std::fprintf(stderr, "%s\n", E.what());
}

}  // namespace

void DrawBorder(QPainter& P, int W, int H, int Border, const QPalette* Palette) {
  if (Border <= 0 || W <= 0 || H <= 0) return;
  TSystemColorTable Own{};
  if (Palette) QtPaletteColors(*Palette, Own);
  const auto ToQColor = [&](TColor C) {
    return QtHost::ToQColor(Palette ? Own[static_cast<size_t>(C & 0xFFFFFF)] : C);
  };
  if (Border == 1) {
    const QColor Frame = ToQColor(clWindowFrame);
    P.fillRect(0, 0, W, 1, Frame);
    P.fillRect(0, H - 1, W, 1, Frame);
    P.fillRect(0, 0, 1, H, Frame);
    P.fillRect(W - 1, 0, 1, H, Frame);
    return;
  }
  // A sunken edge: each ring lit from the top left, its bottom and right drawn last.
  const auto Ring = [&](int I, TColor TopLeft, TColor BottomRight) {
    const int RW = W - 2 * I, RH = H - 2 * I;
    if (RW <= 0 || RH <= 0) return;
    P.fillRect(I, I, RW, 1, ToQColor(TopLeft));
    P.fillRect(I, I, 1, RH, ToQColor(TopLeft));
    P.fillRect(I, I + RH - 1, RW, 1, ToQColor(BottomRight));
    P.fillRect(I + RW - 1, I, 1, RH, ToQColor(BottomRight));
  };
  Ring(0, clBtnShadow, clBtnHighlight);
  Ring(1, cl3DDkShadow, cl3DLight);
}

TDispatchScope::TDispatchScope() { ++GDispatchDepth; }
TDispatchScope::~TDispatchScope() { --GDispatchDepth; }
bool Dispatching() { return GDispatchDepth > 0; }

bool GuardedCall(void (*Call)(void* Context), void* Context) {
  TDispatchScope Scope;
  try {
    Call(Context);
    return true;
  } catch (const std::exception& E) {
    Report(E);
  } catch (...) {
    Report(Exception("An unknown error occurred"));
  }
  return false;
}

// Without an application object, or with a report already waiting, the exception is dropped.
// Otherwise it is kept alive by its pointer and reported from the event loop.
void ReportLater(std::exception_ptr E) {
  QCoreApplication* App = QCoreApplication::instance();
  if (!App || GReportPending) return;
  GReportPending = true;
  QMetaObject::invokeMethod(
      App,
      [E] {
        // Cleared before reporting, so an error that arises while the message is shown can be
        // queued in its turn.
        GReportPending = false;
        try {
          std::rethrow_exception(E);
        } catch (const std::exception& X) {
          Report(X);
        } catch (...) {
          Report(Exception("An unknown error occurred"));
        }
      },
      Qt::QueuedConnection);
}

}  // namespace QtHost

using namespace QtHost;

// ---- TQtWindow ---------------------------------------------------------------------------------

TWinControl* TWindowLink::Control() const { return Window ? Window->LiveControl() : nullptr; }

TQtWindow::TQtWindow(TWinControl& Control, const TCreateParams& Params)
    : FControl(&Control),
      FParams(Params),
      FBorder(BorderWidthOf(Params)),
      FLink(std::make_shared<TWindowLink>(TWindowLink{this})) {}

TQtWindow::~TQtWindow() {
  // Cleared first, so that lambdas and methods holding the link see the window as gone before the
  // widget is hidden or deleted.
  FLink->Window = nullptr;
  QWidget* W = FWidget;
  if (!W) return;
  if (Dispatching()) {
    // Qt may still be inside one of this widget's handlers (or its parent's).
    W->hide();
    W->deleteLater();
  } else {
    delete W;
  }
}

TWinControl* TQtWindow::LiveControl() const {
  TWinControl* C = FControl.Get();
  return C && C->Window() == this ? C : nullptr;
}

void TQtWindow::Retired() {
  // The widget may be painting still: a parent deleted now (the application's widget that
  // holds the control) would delete it under the painter and under Qt's paint of it. It waits
  // in its top-level window, hidden, which Qt still paints and flushes.
  if (!FWidget || FWidget->isWindow() || FWidget->parentWidget() == FWidget->window()) return;
  FWidget->setParent(FWidget->window());
}

void TQtWindow::DrawFrame(QPainter& P, TColor Color) const {
  if (!FWidget || FBorder <= 0) return;
  const int W = FWidget->width(), H = FWidget->height();
  const int Style = StyleBorderOf(FParams);
  // With the system colours from the palette, the window's own (a widget's, inherited).
  DrawBorder(P, W, H, Style, SystemColorsFromPalette() ? &FWidget->palette() : nullptr);
  const int Band = FBorder - Style;
  if (Band <= 0 || W <= 2 * Style || H <= 2 * Style) return;
  const QColor C = ToQColor(Color);
  const int InW = W - 2 * Style, InH = H - 2 * Style;
  P.fillRect(Style, Style, InW, Band, C);
  P.fillRect(Style, H - Style - Band, InW, Band, C);
  P.fillRect(Style, Style, Band, InH, C);
  P.fillRect(W - Style - Band, Style, Band, InH, C);
}

QWidget* TQtWindow::ParentWidget() const {
  if (!FParams.Parent) {
    auto* Embedded = dynamic_cast<const TQtEmbedded*>(&Control());
    return Embedded ? Embedded->EmbeddingWidget() : nullptr;
  }
  auto* P = dynamic_cast<TQtWindow*>(FParams.Parent->Window());
  if (!P || !P->Widget())
    throw EInvalidOperation("The parent of " + Control().ClassName() + " has no window");
  return P->Widget();
}

namespace {

// Tells every control with a window of this host when the application's palette changes.
class TPaletteWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    // A filter on the application object sees the events of other objects as well, hence the check
    // on Watched.
    if (Watched == QCoreApplication::instance() && E->type() == QEvent::ApplicationPaletteChange) {
      SystemPaletteChanged();
      for (QWidget* W : QApplication::allWidgets())
        if (TQtWindow* Window = HostWindowOf(W)) Window->PaletteChanged();
    }
    return false;
  }
};

void WatchPalette() {
  QCoreApplication* App = QCoreApplication::instance();
  // Turns null when the application deletes the watch, so a later application gets a new one,
  // while repeated calls under the same one do nothing.
  static QPointer<TPaletteWatch> Watch;
  if (!App || Watch) return;
  Watch = new TPaletteWatch(App);  // the application owns it
  App->installEventFilter(Watch);
}

}  // namespace

void TQtWindow::Attach(QWidget* Widget) {
  WatchPalette();
  FWidget = Widget;
  Widget->setAttribute(Qt::WA_DeleteOnClose, false);
  SetBounds(Rect(FParams.X, FParams.Y, ClampToInt32(int64_t{FParams.X} + FParams.Width),
                 ClampToInt32(int64_t{FParams.Y} + FParams.Height)));
  ApplyProperties();
  // A child made after its parent was shown stays hidden unless shown itself.
  Widget->setVisible((FParams.Style & WS_VISIBLE) != 0);
}

namespace {

// The Qt shape of a stock cursor; false for crDefault (the parent's) and unknown numbers.
bool CursorShape(TCursor Cursor, Qt::CursorShape& Shape) {
  switch (Cursor) {
    case crNone: Shape = Qt::BlankCursor; return true;
    case crArrow: Shape = Qt::ArrowCursor; return true;
    case crCross: Shape = Qt::CrossCursor; return true;
    case crIBeam: Shape = Qt::IBeamCursor; return true;
    // Qt names the diagonals by their slope: BDiag runs like a slash, from bottom left to top
    // right, FDiag like a backslash.
    case crSizeNESW: Shape = Qt::SizeBDiagCursor; return true;
    case crSizeNS: Shape = Qt::SizeVerCursor; return true;
    case crSizeNWSE: Shape = Qt::SizeFDiagCursor; return true;
    case crSizeWE: Shape = Qt::SizeHorCursor; return true;
    case crUpArrow: Shape = Qt::UpArrowCursor; return true;
    case crHourGlass:
    case crSQLWait: Shape = Qt::WaitCursor; return true;
    case crDrag:
    case crMultiDrag: Shape = Qt::DragMoveCursor; return true;
    case crNoDrop:
    case crNo: Shape = Qt::ForbiddenCursor; return true;
    case crHSplit: Shape = Qt::SplitHCursor; return true;
    case crVSplit: Shape = Qt::SplitVCursor; return true;
    case crAppStart: Shape = Qt::BusyCursor; return true;
    case crHelp: Shape = Qt::WhatsThisCursor; return true;
    case crHandPoint: Shape = Qt::PointingHandCursor; return true;
    case crSizeAll: Shape = Qt::SizeAllCursor; return true;
    default: return false;
  }
}

}  // namespace

void TQtWindow::ApplyProperties() {
  if (!FWidget) return;
  FWidget->setFont(ToQFont(*Control().Font()));
  Qt::CursorShape Shape;
  if (CursorShape(Control().Cursor(), Shape))
    FWidget->setCursor(Shape);
  else
    FWidget->unsetCursor();
}

void TQtWindow::ApplyBackground() {
  if (!FWidget) return;
  QPalette P = FWidget->palette();
  P.setColor(QPalette::Window, ToQColor(Control().Color()));
  FWidget->setPalette(P);
  FWidget->setAutoFillBackground(true);
}

void TQtWindow::SetBounds(const TRect& R) {
  // FFromQt means that the control is taking over a geometry that came from the widget; placing
  // the widget again would be an echo.
  if (FFromQt || !FWidget) return;
  const int W = std::max(0, RectWidth(R)), H = std::max(0, RectHeight(R));
  // Moving and resizing a shown window reports back at once; those reports are this call's.
  const bool WasPlacing = std::exchange(FPlacing, true);
  // Restores the flag on the early return too, and to its old value rather than false, so that a
  // nested call does not end the outer one's placing.
  struct TRestore {
    bool& Flag;
    bool Old;
    ~TRestore() { Flag = Old; }
  } Restore{FPlacing, WasPlacing};
  if (FWidget->isWindow()) {
    // Left and Top place the frame, as on the Windows desktop; the size is the client's.
    FWidget->move(R.Left, R.Top);
    FWidget->resize(W, H);
    return;
  }
  QPoint Origin;
  if (FParams.Parent)
    if (auto* P = dynamic_cast<TQtWindow*>(FParams.Parent->Window())) Origin = P->ClientOrigin();
  // A child's Left and Top count from the parent's client area: with a client origin of (2, 2),
  // Left 10 and Top 5 land at (12, 7) in the parent widget.
  FWidget->setGeometry(R.Left + Origin.x(), R.Top + Origin.y(), W, H);
}

void TQtWindow::SetVisible(bool Visible) {
  if (FWidget) FWidget->setVisible(Visible);
}

void TQtWindow::Invalidate() {
  if (FWidget) FWidget->update();
}

void TQtWindow::InvalidateRect(const TRect& R) {
  if (!FWidget) return;
  const QRect Client(ClientOrigin(), QSize(RectWidth(R), RectHeight(R)));
  // At a fractional scale a pixel more each way: the paint may sit up to half a device pixel
  // off the logical grid. At a whole scale it sits on it, and the rectangle is exact.
  const qreal Scale = FWidget->devicePixelRatio();
  const int Margin = Scale == std::floor(Scale) ? 0 : 1;
  FWidget->update(Client.translated(R.Left, R.Top).adjusted(-Margin, -Margin, Margin, Margin));
}

void TQtWindow::Repaint() {
  if (FWidget) FWidget->repaint();
}

namespace {

// Out is filled even when the result is false, which the move, release and wheel handlers rely on.
// Positions are rounded: with an origin of 2, 10.6 gives 9 and 1 gives -1.
bool ClientPoint(const TWinControl& Control, QPoint Origin, const QPointF& Pos, TPoint& Out) {
  const QPoint P = Pos.toPoint() - Origin;
  Out = Point(P.x(), P.y());
  return PtInRect(Control.ClientRect(), Out);
}

TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState S;
  if (Modifiers & Qt::ShiftModifier) S.Include(ssShift);
  if (Modifiers & Qt::ControlModifier) S.Include(ssCtrl);
  if (Modifiers & Qt::AltModifier) S.Include(ssAlt);
  if (Buttons & Qt::LeftButton) S.Include(ssLeft);
  if (Buttons & Qt::RightButton) S.Include(ssRight);
  if (Buttons & Qt::MiddleButton) S.Include(ssMiddle);
  return S;
}

}  // namespace

void TQtWindow::MousePressed(QMouseEvent* E, bool Double) {
  TMouseButton Button;
  switch (E->button()) {
    case Qt::LeftButton: Button = mbLeft; break;
    case Qt::RightButton: Button = mbRight; break;
    case Qt::MiddleButton: Button = mbMiddle; break;
    default: return;
  }
  TWinControl* C = LiveControl();
  TPoint P;
  if (!C || !ClientPoint(*C, ClientOrigin(), E->position(), P)) return;  // gone, or on the border
  TShiftState Shift = ShiftOf(E->modifiers(), E->buttons() | E->button());
  if (Double) Shift.Include(ssDouble);
  if (Button == mbLeft) FLeftPressed = true;
  // Qt focuses on real presses already; a press sent by a program focuses too (and the control
  // hears of it first, which may free it).
  if (C->TabStop() && !FWidget->hasFocus()) {
    const std::shared_ptr<TWindowLink> Alive = FLink;
    FWidget->setFocus(Qt::MouseFocusReason);
    C = Alive->Control();
    if (!C) return;
  }
  Guarded([&] { C->PerformMouseDown(Button, Shift, P.X, P.Y); });
}

void TQtWindow::MouseReleased(QMouseEvent* E) {
  TMouseButton Button;
  switch (E->button()) {
    case Qt::LeftButton: Button = mbLeft; break;
    case Qt::RightButton: Button = mbRight; break;
    case Qt::MiddleButton: Button = mbMiddle; break;
    default: return;
  }
  const std::shared_ptr<TWindowLink> Alive = FLink;
  TWinControl* C = LiveControl();
  if (!C) return;
  TPoint P;
  const bool Inside = ClientPoint(*C, ClientOrigin(), E->position(), P);
  // As on the classic desktop: the click first, then the release, wherever it is.
  if (Button == mbLeft) {
    const bool WasPressed = std::exchange(FLeftPressed, false);
    if (WasPressed && Inside && ClicksOnRelease() && C->ControlStyle().Contains(csClickEvents)) {
      Guarded([&] { C->PerformClick(); });
      C = Alive->Control();
      if (!C) return;
    }
  }
  const TShiftState Shift = ShiftOf(E->modifiers(), E->buttons());
  Guarded([&] { C->PerformMouseUp(Button, Shift, P.X, P.Y); });
}

void TQtWindow::MouseMoved(QMouseEvent* E) {
  TWinControl* C = LiveControl();
  if (!C) return;
  TPoint P;
  ClientPoint(*C, ClientOrigin(), E->position(), P);
  const TShiftState Shift = ShiftOf(E->modifiers(), E->buttons());
  Guarded([&] { C->PerformMouseMove(Shift, P.X, P.Y); });
}

void TQtWindow::ToolTipRequested(QHelpEvent* E) {
  TWinControl* C = LiveControl();
  if (!C || !C->ShowHint()) {
    QToolTip::hideText();
    E->ignore();
    return;
  }
  // Qt asks at every rest of the pointer; the shown hint is kept as long as its rectangle holds
  // the pointer, so a new day under it is not asked for (it is once the pointer left).
  if (FHintShown && QToolTip::isVisible() && QToolTip::text() == FHintText &&
      FHintRect.contains(E->pos())) {
    E->accept();
    return;
  }
  FHintShown = false;
  const QPoint Origin = ClientOrigin();
  THintInfo Info;
  Info.HintControl = C;
  Info.CursorPos = Point(E->pos().x() - Origin.x(), E->pos().y() - Origin.y());
  Info.CursorRect = C->ClientRect();
  Info.HintStr = C->Hint();
  const std::shared_ptr<TWindowLink> Alive = FLink;
  const bool Ok = Guarded([&] { C->PerformHintShow(Info); });
  if (!Alive->Control()) return;  // the handler freed the control or its window
  if (Ok && !Info.HintStr.empty()) {
    const TRect& R = Info.CursorRect;
    const QRect Keep(R.Left + Origin.x(), R.Top + Origin.y(), RectWidth(R), RectHeight(R));
    FHintText = ToQString(Info.HintStr);
    QToolTip::showText(E->globalPos(), FHintText, FWidget, Keep);
    FHintShown = QToolTip::isVisible();
    FHintRect = Keep;
  } else {
    QToolTip::hideText();
    E->ignore();
  }
}

void TQtWindow::GeometryChangedByQt() {
  if (!FWidget || FFromQt || FPlacing) return;
  TWinControl* C = LiveControl();
  if (!C) return;
  const QPoint Pos = FWidget->pos();
  const QSize Size = FWidget->size();
  if (Pos.x() == C->Left() && Pos.y() == C->Top() && Size.width() == C->Width() &&
      Size.height() == C->Height())
    return;
  const std::shared_ptr<TWindowLink> Alive = FLink;
  FFromQt = true;
  Guarded([&] { C->SetBounds(Pos.x(), Pos.y(), Size.width(), Size.height()); });
  if (Alive->Window) FFromQt = false;
}

// Null for a null pointer and for widgets that are not hosted, such as the plain label inside the
// status bar.
TQtWindow* HostWindowOf(QWidget* Widget) {
  auto* Hosted = dynamic_cast<THostedWidget*>(Widget);
  return Hosted ? Hosted->HostWindow() : nullptr;
}

bool TQtWindow::Focused() const { return FWidget && FWidget->hasFocus(); }

void TQtWindow::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

// isVisibleTo asks whether the widget would show if its window did, so controls count even before
// their form is shown.
bool TQtWindow::TakesTabFocus() const {
  return FWidget && (FWidget->focusPolicy() & Qt::TabFocus) &&
         FWidget->isVisibleTo(FWidget->window()) && FWidget->isEnabled();
}

namespace {

// The Windows virtual key of a Qt key; 0 for keys the controls do not know.
uint16_t VirtualKeyOf(int Key) {
  switch (Key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; the modifiers still carry the Shift, so the direction
    // is not lost.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return 0;
  }
}

}  // namespace

bool TQtWindow::KeyPressed(QKeyEvent* E) {
  uint16_t Key = VirtualKeyOf(E->key());
  if (Key == 0) return false;
  TWinControl* C = LiveControl();
  if (!C) return false;
  const TShiftState Shift = ShiftOf(E->modifiers(), Qt::NoButton);
  Guarded([&] { C->PerformKeyDown(Key, Shift); });
  return Key == 0;
}

bool TQtWindow::WheelTurned(QWheelEvent* E) {
  const int Delta = E->angleDelta().y();
  if (Delta == 0) return false;
  TWinControl* C = LiveControl();
  if (!C) return false;
  TPoint P;
  ClientPoint(*C, ClientOrigin(), E->position(), P);
  const TShiftState Shift = ShiftOf(E->modifiers(), E->buttons());
  bool Handled = false;
  Guarded([&] { Handled = C->PerformMouseWheel(Shift, Delta, P); });
  return Handled;
}

void TQtWindow::FocusChanged(bool Gained) {
  if (TWinControl* C = LiveControl()) Guarded([&] { C->PerformFocusChanged(Gained); });
}

void TQtWindow::PaletteChanged() {
  if (TWinControl* C = LiveControl()) Guarded([&] { C->PerformSysColorChange(); });
}

bool TQtWindow::TabPressed(bool Forward) {
  TWinControl* C = LiveControl();
  if (!FWidget || !C) return false;
  TQtWindow* Current = HostWindowOf(QApplication::focusWidget());
  TWinControl* From = Current ? Current->LiveControl() : nullptr;
  TWinControl* Next = C->FindNextControl(From, Forward);
  if (!Next) return false;
  Guarded([&] { Next->SetFocus(); });
  return true;
}

void TQtWindow::CloseRequested(QCloseEvent* E) {
  // A control's own top-level window: closing hides it, and the control knows.
  E->accept();
  if (TWinControl* C = LiveControl()) Guarded([&] { C->SetVisible(false); });
}

}  // namespace mw
