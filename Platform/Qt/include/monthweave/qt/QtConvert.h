// Conversions between the platform's values and Qt's, one set for the raster canvas and the
// widgets alike, so painted text and widget text use the same faces and sizes.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <monthweave/Graphics.h>

namespace mw::QtHost {

// UTF-8 text to Qt's and back.
// @{
inline QString ToQString(const String& S) {
  return QString::fromUtf8(S.data(), qsizetype(S.size()));
}
inline String FromQString(const QString& S) { return S.toStdString(); }
// @}

// The colour a TColor is drawn in (system colours resolved), opaque.
inline QColor ToQColor(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

// Windows face names the control and forms ask for, mapped once per process to a face every
// Linux machine has (DejaVu Sans).
void RegisterFontSubstitutions();
// The font for Font: substitutions registered, pixel size from Height (0: 11 pixels), style.
QFont ToQFont(const TFont& Font);

}  // namespace mw::QtHost
