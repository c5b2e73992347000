// The date operations on std::chrono's calendar types. A TDateTime is split into a whole day
// number and a time of day; the calendar work happens on sys_days and year_month_day.
#include <monthweave/DateUtils.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include <monthweave/Backend.h>
#include <monthweave/SysUtils.h>

namespace mw {

namespace chr = std::chrono;

namespace {

constexpr chr::sys_days DateEpoch = chr::sys_days{chr::year{1899} / chr::December / 30};
constexpr int64_t MinDay = static_cast<int64_t>(MinDateTime);
constexpr int64_t MaxDay = static_cast<int64_t>(MaxDateTime);

// Shortest text that reads back as the same double ("nan", "1e+300", "37839.5").
String FloatToText(double V) {
  char Buffer[64];
  auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
  return String(Buffer, Result.ptr);
}

struct TDayTime {
  int64_t Day;  // days since the epoch, the integral part of the TDateTime
  double Time;  // 0 <= Time < 1
};

TDayTime Split(TDateTime D) {
  CheckDateTime(D);
  const double Whole = std::trunc(D);
  return {static_cast<int64_t>(Whole), std::fabs(D - Whole)};
}

chr::year_month_day ToYmd(int64_t Day) { return chr::year_month_day{DateEpoch + chr::days{Day}}; }

int64_t FromYmd(const chr::year_month_day& Ymd) { return (chr::sys_days{Ymd} - DateEpoch).count(); }

[[noreturn]] void RangeError(const char* Operation, TDateTime D, int64_t N) {
  throw EConvertError(String(Operation) + "(" + FloatToText(D) + ", " + std::to_string(N) +
                      ") leaves the years 1 to 9999");
}

// Puts a time of day back on a day; days before the epoch carry it with a negative sign.
// Raises for results outside the valid range, naming the operation that produced them.
TDateTime Compose(int64_t Day, double Time, const char* Operation, TDateTime D, int64_t N) {
  if (Day < MinDay || Day > MaxDay) RangeError(Operation, D, N);
  const double Whole = static_cast<double>(Day);
  const TDateTime Result = Day >= 0 ? Whole + Time : Whole - Time;
  if (!IsValidDateTime(Result)) RangeError(Operation, D, N);
  return Result;
}

TDateTime AddDays(TDateTime D, int64_t N, const char* Operation, int64_t ShownN) {
  const TDayTime P = Split(D);
  return Compose(P.Day + N, P.Time, Operation, D, ShownN);
}

TDateTime AddMonths(TDateTime D, int64_t N, const char* Operation, int64_t ShownN) {
  const TDayTime P = Split(D);
  const chr::year_month_day Ymd = ToYmd(P.Day);
  // Checked in 64 bits first so that the chrono arithmetic below only sees reachable years.
  const int64_t Months = int64_t{int(Ymd.year())} * 12 + (unsigned(Ymd.month()) - 1) + N;
  if (Months < 12 || Months >= int64_t{10000} * 12) RangeError(Operation, D, ShownN);
  const chr::year_month Target =
      chr::year_month{Ymd.year(), Ymd.month()} + chr::months{static_cast<int>(N)};
  const chr::day LastDay = (Target / chr::last).day();
  const chr::year_month_day Result{Target / std::min(Ymd.day(), LastDay)};
  return Compose(FromYmd(Result), P.Time, Operation, D, ShownN);
}

// Milliseconds on one continuous time line, whatever the sign of the value.
int64_t ToMilliseconds(TDateTime D) {
  const TDayTime P = Split(D);
  return P.Day * static_cast<int64_t>(MSecsPerDay) +
         static_cast<int64_t>(std::llround(P.Time * MSecsPerDay));
}

struct TLocalNow {
  chr::year_month_day Date;
  int64_t MSecs;  // of the day
};

TLocalNow LocalNow() {
  const auto Tp = chr::floor<chr::milliseconds>(chr::system_clock::now());
  const std::time_t Seconds = chr::system_clock::to_time_t(Tp);
  std::tm Local{};
  if (!localtime_r(&Seconds, &Local)) throw EConvertError("The local time is not available");
  const auto Millis = (Tp.time_since_epoch() % chr::seconds{1}).count();
  // A leap second is kept inside the day it belongs to.
  const int Second = Local.tm_sec > 59 ? 59 : Local.tm_sec;
  return {chr::year{Local.tm_year + 1900} / chr::month{unsigned(Local.tm_mon + 1)} /
              chr::day{unsigned(Local.tm_mday)},
          ((int64_t{Local.tm_hour} * 60 + Local.tm_min) * 60 + Second) * 1000 + Millis};
}

}  // namespace

bool IsValidDateTime(TDateTime D) {
  return std::isfinite(D) && D >= MinDateTime && D <= MaxDateTime;
}

void CheckDateTime(TDateTime D) {
  if (!std::isfinite(D)) throw EConvertError("Invalid date value: " + FloatToText(D));
  if (!IsValidDateTime(D))
    throw EConvertError(FloatToText(D) + " is not a date of the years 1 to 9999");
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  // The ranges are checked before the chrono types see the numbers, which they would truncate.
  const bool InRange =
      Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31;
  const chr::year_month_day Ymd{chr::year{InRange ? Year : 1},
                                chr::month{unsigned(InRange ? Month : 1)},
                                chr::day{unsigned(InRange ? Day : 1)}};
  if (!InRange || !Ymd.ok())
    throw EConvertError("Invalid date: year " + std::to_string(Year) + ", month " +
                        std::to_string(Month) + ", day " + std::to_string(Day));
  return static_cast<double>(FromYmd(Ymd));
}

void DecodeDate(TDateTime D, int& Year, int& Month, int& Day) {
  const chr::year_month_day Ymd = ToYmd(Split(D).Day);
  Year = int(Ymd.year());
  Month = int(unsigned(Ymd.month()));
  Day = int(unsigned(Ymd.day()));
}

TDateTime DateOf(TDateTime D) { return static_cast<double>(Split(D).Day); }

namespace {

TClockReader& ClockReader() {
  static TClockReader Reader = nullptr;
  return Reader;
}

}  // namespace

TClockReader SetClockReader(TClockReader Reader) { return std::exchange(ClockReader(), Reader); }

TDateTime Today() {
  if (ClockReader()) return DateOf(ClockReader()());
  return static_cast<double>(FromYmd(LocalNow().Date));
}

TDateTime Now() {
  if (ClockReader()) return ClockReader()();
  const TLocalNow L = LocalNow();
  return Compose(FromYmd(L.Date), static_cast<double>(L.MSecs) / MSecsPerDay, "Now", 0, 0);
}

uint16_t YearOf(TDateTime D) { return static_cast<uint16_t>(int(ToYmd(Split(D).Day).year())); }

uint16_t MonthOf(TDateTime D) {
  return static_cast<uint16_t>(unsigned(ToYmd(Split(D).Day).month()));
}

uint16_t DayOf(TDateTime D) { return static_cast<uint16_t>(unsigned(ToYmd(Split(D).Day).day())); }

uint16_t DayOfTheWeek(TDateTime D) {
  return static_cast<uint16_t>(chr::weekday{DateEpoch + chr::days{Split(D).Day}}.iso_encoding());
}

uint16_t WeekOfTheYear(TDateTime D) {
  // A week belongs to the year of its Thursday.
  const chr::sys_days Day = DateEpoch + chr::days{Split(D).Day};
  const chr::sys_days Thursday = Day + chr::days{4 - int(chr::weekday{Day}.iso_encoding())};
  const chr::sys_days FirstOfYear{chr::year_month_day{Thursday}.year() / chr::January / 1};
  return static_cast<uint16_t>((Thursday - FirstOfYear).count() / 7 + 1);
}

TDateTime StartOfTheMonth(TDateTime D) {
  const chr::year_month_day Ymd = ToYmd(Split(D).Day);
  return static_cast<double>(FromYmd(Ymd.year() / Ymd.month() / 1));
}

TDateTime EndOfTheMonth(TDateTime D) {
  const chr::year_month_day Ymd = ToYmd(Split(D).Day);
  const chr::year_month_day Last{Ymd.year() / Ymd.month() / chr::last};
  return Compose(FromYmd(Last), (MSecsPerDay - 1) / MSecsPerDay, "EndOfTheMonth", D, 0);
}

TDateTime StartOfTheYear(TDateTime D) {
  const chr::year_month_day Ymd = ToYmd(Split(D).Day);
  return static_cast<double>(FromYmd(Ymd.year() / chr::January / 1));
}

TDateTime IncDay(TDateTime D, int32_t N) { return AddDays(D, N, "IncDay", N); }

TDateTime IncWeek(TDateTime D, int32_t N) { return AddDays(D, int64_t{N} * 7, "IncWeek", N); }

TDateTime IncMonth(TDateTime D, int32_t N) { return AddMonths(D, N, "IncMonth", N); }

TDateTime IncYear(TDateTime D, int32_t N) { return AddMonths(D, int64_t{N} * 12, "IncYear", N); }

int32_t DaysBetween(TDateTime A, TDateTime B) {
  const int64_t Span = ToMilliseconds(A) - ToMilliseconds(B);
  return static_cast<int32_t>((Span < 0 ? -Span : Span) / static_cast<int64_t>(MSecsPerDay));
}

double WeekSpan(TDateTime A, TDateTime B) {
  const int64_t Span = ToMilliseconds(A) - ToMilliseconds(B);
  return static_cast<double>(Span < 0 ? -Span : Span) / MSecsPerDay / 7.0;
}

int64_t Trunc(double X) {
  if (!std::isfinite(X)) throw EConvertError("Invalid floating-point value: " + FloatToText(X));
  // 2^63 is exact as a double; every double below it in magnitude converts without overflow.
  constexpr double Limit = 9223372036854775808.0;
  if (X >= Limit || X < -Limit)
    throw EConvertError(FloatToText(X) + " is outside the range of a 64-bit integer");
  return static_cast<int64_t>(X);
}

String DateToStr(TDateTime D) {
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(D, Year, Month, Day);
  return FormatShortDate(Year, Month, Day);
}

}  // namespace mw
