// The weekday header's names as the widget shows them, and the widest of them: kept for the
// locale, name format and font they were made for, so a paint (which asks for the size hint
// and every name) formats and measures nothing again.
#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

#include <array>

#include <monthweave/Types.h>

namespace mw {

class TWidgetHeaderNames {
 public:
  // The names of the days in Locale's Format, measured in Font (bold when Bold); made again
  // only when one of these differs from the last call's. The library's own: not exported.
  __attribute__((visibility("hidden"))) void Follow(const QLocale& Locale,
                                                    QLocale::FormatType Format, const QFont& Font,
                                                    bool Bold);
  // Day 1 (Monday) .. 7 (Sunday), as Qt's and as the control's strings.
  const QString& Name(int Day) const { return FNames[size_t(Day)]; }
  const String& Text(int Day) const { return FTexts[size_t(Day)]; }
  // The widest name's advance.
  int Widest() const { return FWidest; }

 private:
  bool FValid = false;
  QLocale FLocale;
  QLocale::FormatType FFormat = QLocale::ShortFormat;
  QFont FFont;
  bool FBold = false;
  std::array<QString, 8> FNames;
  std::array<String, 8> FTexts;
  int FWidest = 0;
};

}  // namespace mw
