// The widget's conversions between Qt's values and the control's: colours, fonts and the
// colours an item role may hold.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QVariant>

#include <optional>

#include <monthweave/Graphics.h>

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

TColor toTColor(const QColor& color);
// Font takes the family, the pixel size (points at 96 DPI) and the style of font.
void assignQFont(TFont& target, const QFont& font);
// The colour of a QColor or a QBrush; none for anything else.
std::optional<QColor> colorOf(const QVariant& value);
// The colours of a marker value: one QColor, or a QList<QColor>.
QList<QColor> markerColors(const QVariant& value);
// base with every property of over that over sets.
QTextCharFormat mergedFormat(QTextCharFormat base, const QTextCharFormat& over);

}  // namespace mw

#pragma GCC visibility pop
