// The speed button's look.
#include <monthweave/Buttons.h>

namespace mw {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  WindowPropertyChanged();
}

}  // namespace mw
