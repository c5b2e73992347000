// TStatusBar: the strip at the bottom of a form. In simple-panel mode it shows one text.
#pragma once

#include <monthweave/Controls.h>

namespace mw {

// The status bar at the bottom of a form; in simple-panel mode it shows SimpleText.
class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);  // aligned to the bottom, 19 pixels high

  // Whether the bar shows SimpleText across its width; off by default.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  // Shown while SimplePanel is on.
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  // Whether the bar shows a grip for resizing the window at its right end; on by default.
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);

 private:
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
};

}  // namespace mw
