// The Qt window host: which window each control gets, and the windows of custom controls
// (painted straight into the widget), forms (top-level) and plain windowed controls.
#include <monthweave/qt/QtWindowHost.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include <monthweave/Forms.h>
#include <monthweave/qt/QtWindow.h>

namespace mw {

using namespace QtHost;

namespace {

// A widget that calls its window to paint and otherwise draws nothing itself.
class TPaintWidget : public THostWidget<QWidget> {
 public:
  using THostWidget::THostWidget;

 protected:
  void paintEvent(QPaintEvent* E) override {
    if (TQtWindow* W = HostWindow()) W->Painting(E);
  }
};

// Moves P's origin onto the nearest whole device pixel and returns the client area in whole
// device pixels (in P's coordinates). At a fractional scale a widget may start inside a device
// pixel, and the canvas's pixel rules (lines one device pixel wide, edges where the fills beside
// them end) count from a whole one; the area then ends inside one, which it takes whole.
QRectF AlignToDevicePixels(QPainter& P, QSize Client) {
  const QTransform T = P.deviceTransform();
  const QRectF Logical(QPointF(0, 0), QSizeF(Client));
  if (T.type() > QTransform::TxScale || T.m11() <= 0 || T.m22() <= 0) return Logical;
  const qreal SX = T.m11(), SY = T.m22();
  const QPointF At = T.map(QPointF(0, 0));
  const QPointF Whole(std::round(At.x()), std::round(At.y()));
  P.translate((Whole.x() - At.x()) / SX, (Whole.y() - At.y()) / SY);
  return QRectF(0, 0, std::ceil(Client.width() * SX) / SX, std::ceil(Client.height() * SY) / SY);
}

// The part of Area (whole device pixels) that the client's whole logical pixels leave out, at
// its right and bottom edges, gets Color.
void FillPartialEdges(QPainter& P, QSize Client, const QRectF& Area, const QColor& Color) {
  if (Area.width() > Client.width())
    P.fillRect(QRectF(Client.width(), 0, Area.width() - Client.width(), Area.height()), Color);
  if (Area.height() > Client.height())
    P.fillRect(QRectF(0, Client.height(), Area.width(), Area.height() - Client.height()), Color);
}

// A custom control: PaintWindow draws through a painter on the widget, inside the frame and
// clipped to the region Qt repaints, straight into the window's backing store (in device
// pixels, so HiDPI screens get sharp pixels). A control that is not csOpaque gets its colour
// first, as the Windows library erases the background.
class TCustomWindow : public TQtWindow {
 public:
  TCustomWindow(TWinControl& Control, const TCreateParams& Params) : TQtWindow(Control, Params) {
    auto* W = new TPaintWidget(Link(), ParentWidget());
    W->setAttribute(Qt::WA_OpaquePaintEvent);
    W->setAttribute(Qt::WA_NoSystemBackground);
    W->setMouseTracking(true);  // OnMouseMove hears the pointer without a button held
    Attach(W);
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    // Tab and a click focus a control with TabStop; without it the widget never takes focus.
    Widget()->setFocusPolicy(Control().TabStop() ? Qt::StrongFocus : Qt::NoFocus);
  }

  void PaintRequested(QPaintEvent* E) override {
    TWinControl* C = LiveControl();
    if (!C) return;  // retired: nothing of the control is left to show
    // Keeps this window alive until the end: declared first, it ends last.
    TWinControl::TPaintScope Painting(*C);
    QWidget* W = Widget();
    QPainter P(W);
    DrawFrame(P, C->Color());
    const int B = Border();
    const QRect Client(B, B, std::max(0, W->width() - 2 * B), std::max(0, W->height() - 2 * B));
    if (Client.isEmpty()) return;
    // The bounds of the region Qt repaints (which stays the device's own clip) as the painter's
    // clip too, where the canvas sees it and leaves out what falls outside before any work. A
    // rectangle, not the region: Qt fills inside a clip region row by row, inside a rectangle
    // at once.
    P.setClipRect(E->region().boundingRect());
    P.translate(B, B);
    const QRectF Area = AlignToDevicePixels(P, Client.size());
    if (B > 0) P.setClipRect(Area, Qt::IntersectClip);
    const QColor Color = ToQColor(C->Color());
    if (!C->ControlStyle().Contains(csOpaque))
      P.fillRect(Area, Color);
    else
      FillPartialEdges(P, Client.size(), Area, Color);
    std::exception_ptr Failure;
    FCanvas.SetPainter(&P);
    try {
      TDispatchScope Scope;
      C->PaintWindow();
    } catch (...) {
      Failure = std::current_exception();
    }
    // The control may be gone; this window and its widget last until the scope ends.
    FCanvas.SetPainter(nullptr);
    P.end();
    if (Failure) ReportLater(Failure);
  }
};

// A windowed control without a paint of its own: its colour, and its border if it has one.
class TPlainWidget : public THostWidget<QWidget> {
 public:
  using THostWidget::THostWidget;

 protected:
  void paintEvent(QPaintEvent* E) override {
    THostWidget::paintEvent(E);
    if (TQtWindow* W = HostWindow()) {
      if (TWinControl* C = W->LiveControl(); C && W->Border() > 0) {
        QPainter P(this);
        W->DrawFrame(P, C->Color());
      }
      W->Painting(E);
    }
  }
};

class TPlainWindow : public TQtWindow {
 public:
  TPlainWindow(TWinControl& Control, const TCreateParams& Params) : TQtWindow(Control, Params) {
    Attach(new TPlainWidget(Link(), ParentWidget()));
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    ApplyBackground();
  }
};

// A form: a top-level window titled with the caption; closing it asks the form.
class TFormWindow : public TPlainWindow {
 public:
  TFormWindow(TWinControl& Control, const TCreateParams& Params) : TPlainWindow(Control, Params) {
    ApplyProperties();  // the base's constructor could not reach this class's part
  }

  void CloseRequested(QCloseEvent* E) override {
    E->ignore();  // the form decides, and hides itself if it closes
    auto* Form = dynamic_cast<TForm*>(&Control());
    if (Form) Guarded([Form] { Form->Close(); });
  }

 protected:
  void ApplyProperties() override {
    TPlainWindow::ApplyProperties();
    if (Widget()->isWindow()) Widget()->setWindowTitle(ToQString(Control().Caption()));
  }
};

}  // namespace

TQtWindowHost& TQtWindowHost::Ensure() {
  if (auto* Current = dynamic_cast<TQtWindowHost*>(WindowHost())) return *Current;
  if (WindowHost())
    throw EInvalidOperation("Another window host than Qt's is installed; Qt widgets need Qt's");
  // Only pointers change when it goes, so being destroyed among the statics is harmless.
  static TQtWindowHost ProcessHost;
  if (WindowHost() != &ProcessHost) SetWindowHost(&ProcessHost);  // reinstalled after a reset
  return ProcessHost;
}

TQtWindowHost::TQtWindowHost() : FPrevious(SetWindowHost(this)) {}

TQtWindowHost::~TQtWindowHost() {
  if (WindowHost() == this) SetWindowHost(FPrevious);
}

std::unique_ptr<TWindow> TQtWindowHost::CreateWindow(TWinControl& Control,
                                                     const TCreateParams& Params) {
  // Making a QWidget without a QApplication would end the process.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw EInvalidOperation("Windows need the application's window system (a QApplication)");
  if (auto W = CreateStdWindow(Control, Params)) return W;
  if (dynamic_cast<TCustomControl*>(&Control))
    return std::make_unique<TCustomWindow>(Control, Params);
  if (dynamic_cast<TForm*>(&Control)) return std::make_unique<TFormWindow>(Control, Params);
  return std::make_unique<TPlainWindow>(Control, Params);
}

QWidget* TQtWindowHost::WidgetOf(const TWinControl& Control) {
  auto* W = dynamic_cast<TQtWindow*>(Control.Window());
  return W ? W->Widget() : nullptr;
}

int TQtWindowHost::PaintCountOf(const TWinControl& Control) {
  auto* W = dynamic_cast<TQtWindow*>(Control.Window());
  return W ? W->PaintCount() : 0;
}

}  // namespace mw
