// The date conversions of the widget's interface, through the platform's own date encoding.
#include <monthweave/MonthweaveDates.h>

#include <monthweave/SysUtils.h>

namespace mw {

// Day 0 is 30 December 1899, Julian day 2415019; both count in the proleptic Gregorian
// calendar, so the day number is all a QDate needs (DateOf checks the range).
QDate ToQDate(TDateTime D) {
  constexpr qint64 JulianDayOfDayZero = 2415019;
  return QDate::fromJulianDay(JulianDayOfDayZero + static_cast<qint64>(DateOf(D)));
}

TDate FromQDate(QDate D) {
  if (!D.isValid()) throw EConvertError("An invalid QDate is no date");
  return EncodeDate(D.year(), D.month(), D.day());
}

std::chrono::year_month_day ToYearMonthDay(TDateTime D) {
  int Year, Month, Day;
  DecodeDate(D, Year, Month, Day);
  return std::chrono::year{Year} / Month / Day;
}

TDate FromYearMonthDay(std::chrono::year_month_day D) {
  // EncodeDate refuses what is not ok(), naming the three numbers.
  return EncodeDate(int(D.year()), int(unsigned(D.month())), int(unsigned(D.day())));
}

}  // namespace mw
