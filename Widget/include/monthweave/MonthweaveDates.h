// Conversions between the control's TDateTime and the date types of Qt and <chrono>. Only the
// day is converted: a time of day is dropped. Nothing raises: what is no date of the years 1 to
// 9999 (an invalid QDate, a year_month_day that is not ok(), a TDateTime outside MinDateTime ..
// MaxDateTime or NaN) gives a qWarning naming it, and the other side's "no date": an invalid
// QDate, a year_month_day that is not ok(), or NoDate.
#pragma once

#include <QDate>

#include <chrono>
#include <limits>

#include <monthweave/DateUtils.h>

namespace mw {

// What FromQDate and FromYearMonthDay give for what is no date: NaN, which every date setter of
// the control refuses with EConvertError and no cell matches.
inline constexpr TDate NoDate = std::numeric_limits<double>::quiet_NaN();

// The day of D as a QDate.
QDate ToQDate(TDateTime D);
// The QDate's day as a TDate (a whole number of days).
TDate FromQDate(QDate D);
// The day of D as a <chrono> calendar date.
std::chrono::year_month_day ToYearMonthDay(TDateTime D);
// The <chrono> calendar date's day as a TDate.
TDate FromYearMonthDay(std::chrono::year_month_day D);

}  // namespace mw
