// The application's QPalette as the platform's system colours, for ColorToRGB when the
// application asks for them.
#include <QGuiApplication>
#include <QPalette>

#include <monthweave/qt/QtBackend.h>

namespace mw {

namespace {

// Takes the three 8-bit channels; any alpha in the palette colour is lost.
TColor FromQColor(const QColor& C) {
  return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
}

}  // namespace

// Without a GUI application there is no palette to read: the result is false and Colors is left
// untouched.
bool QtSystemPalette(std::array<TColor, SystemColorCount>& Colors) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QtPaletteColors(QGuiApplication::palette(), Colors);
  return true;
}

// Entries without a Set call below keep whatever the caller had in the table.
void QtPaletteColors(const QPalette& P, TSystemColorTable& Colors) {
  const auto Set = [&](TColor System, QPalette::ColorRole Role,
                       QPalette::ColorGroup Group = QPalette::Active) {
    // The low 24 bits of a system colour are its index: one ending in hexadecimal 000005 is stored
    // in Colors[5]. The high byte is masked off.
    Colors[static_cast<size_t>(System & 0xFFFFFF)] = FromQColor(P.color(Group, Role));
  };
  Set(clScrollBar, QPalette::Button);
  Set(clBackground, QPalette::Window);
  Set(clActiveCaption, QPalette::Highlight);
  Set(clInactiveCaption, QPalette::Window);
  Set(clMenu, QPalette::Window);
  Set(clWindow, QPalette::Base);
  Set(clWindowFrame, QPalette::Dark);
  Set(clMenuText, QPalette::WindowText);
  Set(clWindowText, QPalette::Text);
  Set(clCaptionText, QPalette::HighlightedText);
  Set(clActiveBorder, QPalette::Window);
  Set(clInactiveBorder, QPalette::Window);
  Set(clAppWorkSpace, QPalette::Dark);
  Set(clHighlight, QPalette::Highlight);
  Set(clHighlightText, QPalette::HighlightedText);
  Set(clBtnFace, QPalette::Button);
  Set(clBtnShadow, QPalette::Mid);
  // Greyed text is the one entry taken from the disabled group; the active Text colour already
  // serves clWindowText.
  Set(clGrayText, QPalette::Text, QPalette::Disabled);
  Set(clBtnText, QPalette::ButtonText);
  Set(clInactiveCaptionText, QPalette::WindowText);
  Set(clBtnHighlight, QPalette::Light);
  Set(cl3DDkShadow, QPalette::Shadow);
  Set(cl3DLight, QPalette::Midlight);
  Set(clInfoText, QPalette::ToolTipText);
  Set(clInfoBk, QPalette::ToolTipBase);
}

}  // namespace mw
