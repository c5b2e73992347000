// The widget's conversions between Qt's values and the control's: colours, fonts, the colours an
// item role may hold, and dates as messages name them.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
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
// The date in ISO form (years below 1000 and past 9999 too, which Qt's ISO form leaves empty);
// "(invalid)" for an invalid date.
QString iso(QDate date);

}  // namespace mw

#pragma GCC visibility pop
