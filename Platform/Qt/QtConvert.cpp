// Fonts for the raster canvas and the widgets: the face substitutions and the pixel size.
#include <monthweave/qt/QtConvert.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace mw::QtHost {

void RegisterFontSubstitutions() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    const QString Target = QStringLiteral("DejaVu Sans");
    for (const char* Name :
         {"MS Shell Dlg 2", "MS Shell Dlg", "MS Sans Serif", "Tahoma", "Segoe UI", "Arial"}) {
      const QString Face = QString::fromLatin1(Name);
      if (!QFont::substitutes(Face).contains(Target)) QFont::insertSubstitution(Face, Target);
    }
  });
}

QFont ToQFont(const TFont& Font) {
  RegisterFontSubstitutions();
  QFont Q(ToQString(Font.Name()));
  // Height 0 asks for the default size.
  const int64_t Pixels = Font.Height() == 0 ? 11 : std::abs(int64_t{Font.Height()});
  Q.setPixelSize(static_cast<int>(std::clamp<int64_t>(Pixels, 1, MaxFontHeight)));
  Q.setBold(Font.Style().Contains(fsBold));
  Q.setItalic(Font.Style().Contains(fsItalic));
  Q.setUnderline(Font.Style().Contains(fsUnderline));
  Q.setStrikeOut(Font.Style().Contains(fsStrikeOut));
  return Q;
}

}  // namespace mw::QtHost
