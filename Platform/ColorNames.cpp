// The names of the colour constants, as form resources write them.
#include <array>
#include <utility>

#include <monthweave/Graphics.h>

namespace mw {

// Turns a colour constant's name into its value by walking a fixed table from the top. The match
// is exact, case included, so "clred" is not found. Color is written only on a match; on false it
// keeps what the caller had in it, which lets a caller preset a default.
bool IdentToColor(const String& Ident, TColor& Color) {
  // The size is written out and must follow the rows: one row too many does not compile, while one
  // too few leaves a pair with a null name for the loop to compare against.
  static constexpr std::array<std::pair<const char*, TColor>, 46> Names{{
      {"clBlack", clBlack},
      {"clMaroon", clMaroon},
      {"clGreen", clGreen},
      {"clOlive", clOlive},
      {"clNavy", clNavy},
      {"clPurple", clPurple},
      {"clTeal", clTeal},
      {"clGray", clGray},
      {"clSilver", clSilver},
      {"clRed", clRed},
      {"clLime", clLime},
      {"clYellow", clYellow},
      {"clBlue", clBlue},
      {"clFuchsia", clFuchsia},
      {"clAqua", clAqua},
      {"clWhite", clWhite},
      {"clSkyBlue", clSkyBlue},
      {"clMoneyGreen", clMoneyGreen},
      {"clCream", clCream},
      {"clMedGray", clMedGray},
      {"clScrollBar", clScrollBar},
      {"clBackground", clBackground},
      {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption},
      {"clMenu", clMenu},
      {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame},
      {"clMenuText", clMenuText},
      {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText},
      {"clActiveBorder", clActiveBorder},
      {"clInactiveBorder", clInactiveBorder},
      {"clAppWorkSpace", clAppWorkSpace},
      {"clHighlight", clHighlight},
      {"clHighlightText", clHighlightText},
      {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow},
      {"clGrayText", clGrayText},
      {"clBtnText", clBtnText},
      {"clInactiveCaptionText", clInactiveCaptionText},
      {"clBtnHighlight", clBtnHighlight},
      {"cl3DDkShadow", cl3DDkShadow},
      {"cl3DLight", cl3DLight},
      {"clInfoText", clInfoText},
      {"clInfoBk", clInfoBk},
      {"clNone", clNone},
  }};
  for (const auto& [Name, Value] : Names)
    if (Ident == Name) {
      Color = Value;
      return true;
    }
  return false;
}

}  // namespace mw
