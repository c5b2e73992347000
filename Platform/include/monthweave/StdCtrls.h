// The standard text controls: TMemo, a multi-line edit whose text lives here and is shown and
// edited in its window, and TButton, a push button that fires OnClick when pressed.
#pragma once

#include <utility>

#include <monthweave/Controls.h>

namespace mw {

// The scroll bars a memo shows: none, the horizontal, the vertical or both.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text edit, 185 by 89 pixels at first; OnChange follows every change of Text.
class TMemo : public TWinControl {
 public:
  // An empty memo in clWindow: no scroll bars, wrapping words, editable.
  explicit TMemo(TComponent* AOwner);

  // Lines end as they were set; the user's edits come back with "\n" between lines.
  const String& Text() const { return FText; }
  void SetText(const String& Value);  // OnChange when it differs
  // The scroll bars shown; ssNone by default.
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  // Whether long lines wrap at words to the memo's width; on by default.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Whether the user may only read and select the text; off by default.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

  // After every change of Text, by the program or by the user.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

 protected:
  void CreateParams(TCreateParams& Params) override;  // the sunken edge of an edit
  // Fires OnChange; called after every change of Text.
  virtual void Change();

 private:
  String FText;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FReadOnly = false;
  TSlot<TNotifyEvent> FOnChange;
};

// A push button, 75 by 25 pixels at first, showing Caption; a press fires OnClick.
class TButton : public TWinControl {
 public:
  // A button without a caption.
  explicit TButton(TComponent* AOwner);
};

}  // namespace mw
