// TSpeedButton: a small tool button, flat until the pointer is over it when Flat is set. The
// Windows library draws it without a window of its own; here every control gets a Qt widget,
// so it is a windowed control like the others.
#pragma once

#include <monthweave/Controls.h>

namespace mw {

// A small tool button, 23 by 22 pixels; Flat draws it without a frame until the pointer is over
// it.
class TSpeedButton : public TWinControl {
 public:
  // A button that is not flat.
  explicit TSpeedButton(TComponent* AOwner);

  // Without a frame until the pointer is over it; off by default.
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);

 private:
  bool FFlat = false;
};

}  // namespace mw
