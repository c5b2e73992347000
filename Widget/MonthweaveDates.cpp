// The date conversions of the widget's interface, through the platform's own date encoding.
#include <monthweave/MonthweaveDates.h>

#include <monthweave/SysUtils.h>

namespace mw {

QDate ToQDate(TDateTime D) {
  int Year, Month, Day;
  DecodeDate(D, Year, Month, Day);
  return QDate(Year, Month, Day);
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
