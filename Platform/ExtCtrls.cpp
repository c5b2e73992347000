// The panel's bevels and the room they leave its aligned children.
#include <monthweave/ExtCtrls.h>

namespace mw {

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  BevelChanged();
}

void TPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  BevelChanged();
}

void TPanel::SetBevelWidth(int32_t Value) {
  // The clamp comes before the comparison, so asking for 0 on a panel whose width is already 1
  // counts as no change.
  Value = Max(Value, 1);
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  BevelChanged();
}

void TPanel::AdjustClientRect(TRect& Rect) {
  // Each bevel that is not bvNone counts as 1. With both present and a width of 2, every side
  // moves inwards by 4.
  const int32_t Bevels = (FBevelOuter != bvNone) + (FBevelInner != bvNone);
  InflateRect(Rect, -Bevels * FBevelWidth, -Bevels * FBevelWidth);
}

void TPanel::BevelChanged() {
  Realign();
  Invalidate();
  WindowPropertyChanged();
}

}  // namespace mw
