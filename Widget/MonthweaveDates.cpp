// The date conversions of the widget's interface, through the platform's own date encoding.
#include <monthweave/MonthweaveDates.h>

#include <QtGlobal>

#include "MonthweaveQtValues.h"

namespace mw {

namespace {

bool InRange(int Year) { return Year >= 1 && Year <= 9999; }

}  // namespace

QString iso(QDate date) {
  if (!date.isValid()) return QStringLiteral("(invalid)");
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Day 0 is 30 December 1899, Julian day 2415019; both count in the proleptic Gregorian
// calendar, so the day number is all a QDate needs.
QDate ToQDate(TDateTime D) {
  if (!IsValidDateTime(D)) {
    qWarning("ToQDate: %.17g is no date of the years 1 to 9999", D);
    return QDate();
  }
  constexpr qint64 JulianDayOfDayZero = 2415019;
  return QDate::fromJulianDay(JulianDayOfDayZero + static_cast<qint64>(DateOf(D)));
}

TDate FromQDate(QDate D) {
  if (!D.isValid() || !InRange(D.year())) {
    qWarning("FromQDate: %s is no date of the years 1 to 9999", qPrintable(iso(D)));
    return NoDate;
  }
  return EncodeDate(D.year(), D.month(), D.day());
}

std::chrono::year_month_day ToYearMonthDay(TDateTime D) {
  if (!IsValidDateTime(D)) {
    qWarning("ToYearMonthDay: %.17g is no date of the years 1 to 9999", D);
    return std::chrono::year_month_day{};
  }
  int Year, Month, Day;
  DecodeDate(D, Year, Month, Day);
  return std::chrono::year{Year} / Month / Day;
}

TDate FromYearMonthDay(std::chrono::year_month_day D) {
  const int Year = int(D.year());
  const unsigned Month = unsigned(D.month()), Day = unsigned(D.day());
  if (!D.ok() || !InRange(Year)) {
    qWarning("FromYearMonthDay: %d-%u-%u is no date of the years 1 to 9999", Year, Month, Day);
    return NoDate;
  }
  return EncodeDate(Year, int(Month), int(Day));
}

}  // namespace mw
