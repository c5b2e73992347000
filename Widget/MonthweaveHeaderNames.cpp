// The header's names, formatted and measured once for each locale, format and font.
#include "MonthweaveHeaderNames.h"

#include <QFontMetrics>

#include <algorithm>

namespace mw {

void TWidgetHeaderNames::Follow(const QLocale& Locale, QLocale::FormatType Format,
                                const QFont& Font, bool Bold) {
  if (FValid && Format == FFormat && Bold == FBold && Locale == FLocale && Font == FFont) return;
  FLocale = Locale;
  FFormat = Format;
  FFont = Font;
  FBold = Bold;
  QFont Measured = Font;
  Measured.setBold(Bold);
  const QFontMetrics Metrics(Measured);
  FWidest = 0;
  for (int Day = 1; Day <= 7; ++Day) {
    FNames[size_t(Day)] = Locale.dayName(Day, Format);
    FTexts[size_t(Day)] = FNames[size_t(Day)].toStdString();
    FWidest = std::max(FWidest, Metrics.horizontalAdvance(FNames[size_t(Day)]));
  }
  FValid = true;
}

}  // namespace mw
