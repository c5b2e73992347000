// TPanel: a container with a raised or lowered bevel and a centred caption. Its aligned children
// share the area inside the bevels.
#pragma once

#include <monthweave/Controls.h>

namespace mw {

// A panel, 185 by 41 pixels at first: a bevelled container whose children are aligned inside
// the bevels.
class TPanel : public TWinControl {
 public:
  // A panel with a raised outer bevel, no inner one, 1 pixel wide.
  explicit TPanel(TComponent* AOwner);

  // The outer and the inner bevel (bvRaised and bvNone by default) and their width in pixels.
  // Each draws a band BevelWidth wide inside the last; a change repaints and aligns the
  // children again.
  // @{
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int32_t Value);  // at least 1
                                      // @}

 protected:
  // The area inside the bevels.
  void AdjustClientRect(TRect& Rect) override;

 private:
  void BevelChanged();

  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int32_t FBevelWidth = 1;
};

}  // namespace mw
