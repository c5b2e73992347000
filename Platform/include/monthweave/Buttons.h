// TSpeedButton: a small tool button, flat until the pointer is over it when Flat is set. The
// Windows library draws it without a window of its own; here every control gets a Qt widget,
// so it is a windowed control like the others.
#pragma once

#include <monthweave/Controls.h>

namespace mw {

class TSpeedButton : public TWinControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);

  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);

 private:
  bool FFlat = false;
};

}  // namespace mw
