// Conversions between the control's TDateTime and the date types of Qt and <chrono>. Only the
// day is converted: a time of day is dropped. A date outside 1 January 1 .. 31 December 9999, an
// invalid QDate and a year_month_day that is not ok() raise EConvertError.
#pragma once

#include <QDate>

#include <chrono>

#include <monthweave/DateUtils.h>

namespace mw {

QDate ToQDate(TDateTime D);
TDate FromQDate(QDate D);
std::chrono::year_month_day ToYearMonthDay(TDateTime D);
TDate FromYearMonthDay(std::chrono::year_month_day D);

}  // namespace mw
