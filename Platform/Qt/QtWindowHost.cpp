// The Qt window host: which window each control gets, and the windows of custom controls
// (painted through a back buffer), forms (top-level) and plain windowed controls.
#include <monthweave/qt/QtWindowHost.h>

#include <QApplication>
#include <QImage>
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
  void hideEvent(QHideEvent* E) override;
};

// The back buffer has the limit of a decoded picture: a window larger than that (Qt allows
// 16 million pixels a side) is painted in its top rows only, as many as the limit holds, and
// shows its colour below, rather than asking for gigabytes.
QSize BufferSize(QSize Pixels) {
  const int64_t Row = int64_t{Pixels.width()} * 4;
  if (Row * Pixels.height() <= MaxDecodedImageBytes) return Pixels;
  const int64_t Rows = std::max<int64_t>(1, MaxDecodedImageBytes / Row);
  return QSize(int(std::min<int64_t>(Pixels.width(), MaxDecodedImageBytes / 4)), int(Rows));
}

// A custom control: PaintWindow draws on a back buffer of the client size (in device pixels,
// so HiDPI screens get sharp pixels), which is then drawn inside the border.
class TCustomWindow : public TQtWindow {
 public:
  TCustomWindow(TWinControl& Control, const TCreateParams& Params) : TQtWindow(Control, Params) {
    auto* W = new TPaintWidget(Link(), ParentWidget());
    W->setAttribute(Qt::WA_OpaquePaintEvent);
    W->setAttribute(Qt::WA_NoSystemBackground);
    W->setMouseTracking(true);  // OnMouseMove hears the pointer without a button held
    Attach(W);
  }
  ~TCustomWindow() override { FCanvas.SetTarget(nullptr); }
  // A hidden window keeps no back buffer; the next paint makes one again.
  void ReleaseBuffer() {
    FCanvas.SetTarget(nullptr);
    FBuffer = QImage();
  }

 protected:
  bool ClicksOnRelease() const override { return true; }
  void ApplyProperties() override {
    TQtWindow::ApplyProperties();
    // Tab and a click focus a control with TabStop; without it the widget never takes focus.
    Widget()->setFocusPolicy(Control().TabStop() ? Qt::StrongFocus : Qt::NoFocus);
  }

  void PaintRequested(QPaintEvent*) override {
    // Keeps this window alive until the end: declared first, it ends last.
    TWinControl::TPaintScope Painting(Control());
    QWidget* W = Widget();
    const int B = Border();
    const QSize Client(std::max(0, W->width() - 2 * B), std::max(0, W->height() - 2 * B));
    std::exception_ptr Failure;
    if (Client.isEmpty()) {
      FCanvas.SetTarget(nullptr);
      FBuffer = QImage();
    } else {
      const qreal Ratio = W->devicePixelRatioF();
      const QSize Pixels = BufferSize(
          QSize(int(std::ceil(Client.width() * Ratio)), int(std::ceil(Client.height() * Ratio))));
      if (FBuffer.size() != Pixels || FBuffer.devicePixelRatio() != Ratio) {
        FCanvas.SetTarget(nullptr);  // no painter may stay open on the old buffer
        FBuffer = QImage(Pixels, QImage::Format_RGB32);
        FBuffer.setDevicePixelRatio(Ratio);
        FCanvas.SetTarget(&FBuffer);
      }
      FCanvas.Flush();
      TWinControl& C = Control();
      // The background erase of the Windows library, unless the control paints every pixel.
      if (!C.ControlStyle().Contains(csOpaque)) FBuffer.fill(ToQColor(C.Color()));
      try {
        TDispatchScope Scope;
        C.PaintWindow();
      } catch (...) {
        Failure = std::current_exception();
      }
      FCanvas.Flush();
    }
    QPainter P(W);
    DrawFrame(P);
    if (!FBuffer.isNull()) {
      P.drawImage(QPoint(B, B), FBuffer);
      // Below a capped buffer the window shows its colour.
      const int Covered = int(FBuffer.height() / FBuffer.devicePixelRatio());
      if (Covered < Client.height())
        P.fillRect(B, B + Covered, Client.width(), Client.height() - Covered,
                   ToQColor(Control().Color()));
    }
    P.end();
    if (Failure) ReportLater(Failure);
  }

 private:
  QImage FBuffer;
};

void TPaintWidget::hideEvent(QHideEvent* E) {
  THostWidget::hideEvent(E);
  if (auto* W = dynamic_cast<TCustomWindow*>(HostWindow())) W->ReleaseBuffer();
}

// A windowed control without a paint of its own: its colour, and its border if it has one.
class TPlainWidget : public THostWidget<QWidget> {
 public:
  using THostWidget::THostWidget;

 protected:
  void paintEvent(QPaintEvent* E) override {
    THostWidget::paintEvent(E);
    if (TQtWindow* W = HostWindow()) {
      if (W->Border() > 0) {
        QPainter P(this);
        W->DrawFrame(P);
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
