// TStatusBar: the strip at the bottom of a form. In simple-panel mode it shows one text.
#pragma once

#include <monthweave/Controls.h>

namespace mw {

// The status bar at the bottom of a form; in simple-panel mode it shows SimpleText.
class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* AOwner);  // aligned to the bottom, 19 pixels high

  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  // Shown while SimplePanel is on.
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);

 private:
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
};

}  // namespace mw
