// The window host over Qt Widgets: a QWidget for every TWinControl. Custom controls get a widget
// that paints them through a back buffer, forms become top-level windows and the standard
// controls the matching Qt widgets. It needs a QApplication (TApplication::Initialize makes one).
#pragma once

#include <memory>

#include <monthweave/Controls.h>

class QWidget;

namespace mw {

// Installs itself as the window host on construction and puts the previous one back on
// destruction.
class TQtWindowHost : public TWindowHost {
 public:
  // The installed Qt host; when no host is installed, one that lasts as long as the process is
  // installed now. EInvalidOperation when a host of another kind is installed.
  static TQtWindowHost& Ensure();

  TQtWindowHost();
  ~TQtWindowHost() override;
  TQtWindowHost(const TQtWindowHost&) = delete;
  TQtWindowHost& operator=(const TQtWindowHost&) = delete;

  // EInvalidOperation without a QApplication, or when the parent control has no Qt window.
  std::unique_ptr<TWindow> CreateWindow(TWinControl& Control, const TCreateParams& Params) override;

  // The control's widget; nil when it has no window of this host.
  static QWidget* WidgetOf(const TWinControl& Control);
  // How often the control's widget has painted; 0 without one.
  static int PaintCountOf(const TWinControl& Control);

 private:
  TWindowHost* FPrevious;
};

// A control that a Qt application embeds: while it has no parent control its window is a child of
// EmbeddingWidget() (a widget of the application's own) instead of a top-level window. The host
// asks at every window it makes, so a recreated window lands there too.
class TQtEmbedded {
 public:
  // The widget the control's window goes into while the control has no parent control.
  virtual QWidget* EmbeddingWidget() const = 0;

 protected:
  ~TQtEmbedded() = default;
};

}  // namespace mw
