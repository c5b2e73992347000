// The memo's text and options, and the push button.
#include <monthweave/StdCtrls.h>

namespace mw {

// Holds the memo's text and options; a setter ignores an equal value and otherwise stores the new
// one before telling the window, and SetText then raises OnChange.
TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
}

void TMemo::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  WindowPropertyChanged();
  Change();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  WindowPropertyChanged();
}

void TMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  WindowPropertyChanged();
}

void TMemo::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  WindowPropertyChanged();
}

void TMemo::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // The memo gets exactly one kind of border added to the base class's styles: a sunken edge with
  // Ctl3D, otherwise a thin line.
  if (Ctl3D())
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  else
    Params.Style |= WS_BORDER;
}

void TMemo::Change() {
  if (FOnChange) FOnChange(this);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

}  // namespace mw
