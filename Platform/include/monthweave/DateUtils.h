// TDateTime and the calendar operations the control relies on, in the proleptic Gregorian
// calendar. A TDateTime counts days since 30 December 1899; its fraction is the time of day
// (for negative values the fraction's magnitude, as the platform has always stored them).
// Every operation accepts only values within 1 January 1 .. 31 December 9999 and raises
// EConvertError for anything else (NaN, infinities, out-of-range numbers).
#pragma once

#include <cstdint>

#include <monthweave/Types.h>

namespace mw {

// A date and time: days since 30 December 1899, the fraction the time of day.
using TDateTime = double;
// A date: a TDateTime meant as a whole day.
using TDate = TDateTime;

// Milliseconds in a day.
inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr TDateTime MinDateTime = -693593.0;         // 1 January 0001, 00:00
inline constexpr TDateTime MaxDateTime = 2958465.99999999;  // 31 December 9999, 23:59:59.999

// Whether D is finite and within MinDateTime .. MaxDateTime.
bool IsValidDateTime(TDateTime D);
// Raises EConvertError naming the value unless IsValidDateTime(D).
void CheckDateTime(TDateTime D);

// A date from its year, month and day, and back.
// @{
TDateTime EncodeDate(int Year, int Month, int Day);  // EConvertError for an invalid date
void DecodeDate(TDateTime D, int& Year, int& Month, int& Day);
// @}

TDateTime DateOf(TDateTime D);  // the whole day D falls on
TDateTime Today();              // the local date, no time of day
TDateTime Now();                // local date and time
// Where Now and Today read the local date and time: the system clock, unless a test installs
// a reader of its own (nil puts the system clock back). SetClockReader returns the previous one.
// @{
using TClockReader = TDateTime (*)();
TClockReader SetClockReader(TClockReader Reader);
// @}

// The year, month, day and weekday of the day D falls on.
// @{
uint16_t YearOf(TDateTime D);
uint16_t MonthOf(TDateTime D);       // 1..12
uint16_t DayOf(TDateTime D);         // 1..31
uint16_t DayOfTheWeek(TDateTime D);  // 1 Monday .. 7 Sunday
// @}

TDateTime StartOfTheMonth(TDateTime D);  // the 1st, 00:00
TDateTime EndOfTheMonth(TDateTime D);    // the last day, 23:59:59.999
TDateTime StartOfTheYear(TDateTime D);   // 1 January, 00:00

// The ISO 8601 week of D, 1 to 53: weeks run Monday to Sunday, and week 1 is the one holding
// the year's first Thursday, so 29 December may be week 1 and 3 January week 53.
uint16_t WeekOfTheYear(TDateTime D);

// D moved by N days or N weeks (back for negative N), the time of day kept.
// @{
TDateTime IncDay(TDateTime D, int32_t N);
TDateTime IncWeek(TDateTime D, int32_t N);
// @}
// The same day N months later (earlier for negative N), clamped to the target month's last day;
// the time of day is kept. EConvertError when the result leaves the years 1..9999.
TDateTime IncMonth(TDateTime D, int32_t N);
TDateTime IncYear(TDateTime D, int32_t N);  // IncMonth(D, 12 * N)

int32_t DaysBetween(TDateTime A, TDateTime B);  // whole days, never negative
double WeekSpan(TDateTime A, TDateTime B);      // |A - B| / 7 days, with its fraction
int64_t Trunc(double X);  // integral part, toward zero (EConvertError if not finite)

// The date in the user's short date format (the locale's).
String DateToStr(TDateTime D);

}  // namespace mw
