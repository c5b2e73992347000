// Qt values to the control's.
#include "MonthweaveQtValues.h"

#include <QBrush>

#include <cmath>

namespace mw {

TColor toTColor(const QColor& color) {
  const QColor C = color.toRgb();
  return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
}

void assignQFont(TFont& target, const QFont& font) {
  TFont F;
  F.Assign(&target);
  F.SetName(font.family().toStdString());
  const int Pixels = font.pixelSize() > 0
                         ? font.pixelSize()
                         : int(std::lround(font.pointSizeF() * FontPixelsPerInch / 72.0));
  F.SetHeight(-std::max(1, Pixels));
  TFontStyles Style;
  if (font.weight() >= QFont::DemiBold) Style.Include(fsBold);
  if (font.italic()) Style.Include(fsItalic);
  if (font.underline()) Style.Include(fsUnderline);
  if (font.strikeOut()) Style.Include(fsStrikeOut);
  F.SetStyle(Style);
  if (!F.SameAs(target)) target.Assign(&F);
}

std::optional<QColor> colorOf(const QVariant& value) {
  if (value.canConvert<QBrush>() && value.metaType().id() == QMetaType::QBrush)
    return value.value<QBrush>().color();
  if (value.metaType().id() == QMetaType::QColor) return value.value<QColor>();
  return std::nullopt;
}

QList<QColor> markerColors(const QVariant& value) {
  if (value.metaType().id() == QMetaType::QColor) return {value.value<QColor>()};
  if (value.canConvert<QList<QColor>>()) return value.value<QList<QColor>>();
  return {};
}

QTextCharFormat mergedFormat(QTextCharFormat base, const QTextCharFormat& over) {
  base.merge(over);
  return base;
}

}  // namespace mw
