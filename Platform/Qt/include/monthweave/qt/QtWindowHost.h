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

}  // namespace mw
