// Conversions between the control's TDateTime and the date types of Qt and <chrono>. Only the
// day is converted: a time of day is dropped. A date outside 1 January 1 .. 31 December 9999, an
// invalid QDate and a year_month_day that is not ok() raise EConvertError.
#pragma once

#include <QDate>

#include <chrono>

#include <monthweave/DateUtils.h>

namespace mw {

// The day of D as a QDate.
QDate ToQDate(TDateTime D);
// The QDate's day as a TDate (a whole number of days).
TDate FromQDate(QDate D);
// The day of D as a <chrono> calendar date.
std::chrono::year_month_day ToYearMonthDay(TDateTime D);
// The <chrono> calendar date's day as a TDate.
TDate FromYearMonthDay(std::chrono::year_month_day D);

}  // namespace mw
