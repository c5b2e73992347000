// The status bar's simple panel.
#include <monthweave/ComCtrls.h>

namespace mw {

// Docks a status bar to the bottom of its parent; its setters store a changed value and then
// notify the window, while setting an equal value does nothing.
TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 19);
  SetAlign(alBottom);
}

void TStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  WindowPropertyChanged();
}

void TStatusBar::SetSimpleText(const String& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  WindowPropertyChanged();
}

void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  WindowPropertyChanged();
}

}  // namespace mw
