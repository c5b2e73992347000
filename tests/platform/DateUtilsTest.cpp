// The date operations: calendar results, the negative-value convention, range errors, DateToStr.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

#include <monthweave/DateUtils.h>
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// The last millisecond of a day, 23:59:59.999, as a fraction: a day has 86400000 milliseconds.
constexpr double EndOfDay = 86399999.0 / 86400000.0;

// Short form for the tables below. It raises EConvertError for a date that does not exist, so a
// mistyped table entry cannot go unnoticed.
TDateTime D(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

// Day plus a time of day, with the sign convention of values before the epoch.
TDateTime DT(int Year, int Month, int Day, double Time) {
  const TDateTime Date = D(Year, Month, Day);
  // The whole part names the day and the fraction counts away from zero. 29 December 1899 is -1,
  // so 06:00 on it is -1 - 0.25 = -1.25; adding would give -0.75, which is a time on day 0. Day 0
  // itself takes the plus branch.
  return Date < 0 ? Date - Time : Date + Time;
}

struct TYmd {
  int Year, Month, Day;
};

// Gathers the three output arguments of DecodeDate into one value that the checks can read.
TYmd Decoded(TDateTime Value) {
  TYmd R{};
  DecodeDate(Value, R.Year, R.Month, R.Day);
  return R;
}

// A macro and not a function, so that a failure is reported at the line that uses it. The do/while
// makes it a single statement, and Value is evaluated once.
#define EXPECT_YMD(Value, Y, M, Dd) \
  do {                              \
    const TYmd R_ = Decoded(Value); \
    EXPECT_EQ(R_.Year, Y);          \
    EXPECT_EQ(R_.Month, M);         \
    EXPECT_EQ(R_.Day, Dd);          \
  } while (0)

TEST(DateUtils, EncodeAndDecodeKnownDays) {
  // Day 0 is 30 December 1899, so 1 January 1900 is 2 and the day before the epoch is -1.
  struct {
    int Year, Month, Day;
    TDateTime Value;
  } Cases[] = {
      {1899, 12, 30, 0},    {1900, 1, 1, 2},        {1899, 12, 29, -1},      {2003, 8, 6, 37839},
      {2000, 2, 29, 36585}, {1, 1, 1, MinDateTime}, {9999, 12, 31, 2958465},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(EncodeDate(C.Year, C.Month, C.Day), C.Value);
    EXPECT_YMD(C.Value, C.Year, C.Month, C.Day);
  }
  // The time of day does not move the date, on either side of the epoch.
  EXPECT_YMD(37839.999, 2003, 8, 6);
  // The whole part -1 gives 29 December, and 0.75 is 18:00 on it. Rounding down to -2 would give
  // the 28th.
  EXPECT_YMD(-1.75, 1899, 12, 29);
  // The whole part is 0, so -0.5 is noon on 30 December, the same moment as 0.5.
  EXPECT_YMD(-0.5, 1899, 12, 30);
}

TEST(DateUtils, EncodeDateRejectsInvalidDates) {
  // 1900 divides by 100 but not by 400, so it has no 29 February. The last three cases need the
  // range check to come before any narrowing: 257 cut to 8 bits and 65537 cut to 16 bits both
  // become 1, which would pass as a valid part.
  struct {
    int Year, Month, Day;
  } Cases[] = {
      {2003, 2, 30}, {2001, 2, 29},  {1900, 2, 29},  {2003, 4, 31}, {2003, 13, 1},
      {2003, 0, 1},  {2003, 1, 0},   {2003, 1, 32},  {0, 1, 1},     {10000, 1, 1},
      {-1, 1, 1},    {2003, 257, 1}, {2003, 1, 257}, {65537, 1, 1},  // would wrap in narrow fields
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Year << "-" << C.Month << "-" << C.Day);
    EXPECT_THROW(EncodeDate(C.Year, C.Month, C.Day), EConvertError);
  }
}

TEST(DateUtils, DateOfTruncatesTowardZero) {
  EXPECT_EQ(DateOf(37839.75), 37839.0);
  // Rounding down would give -2, the wrong day.
  EXPECT_EQ(DateOf(-1.25), -1.0);
  EXPECT_EQ(DateOf(MaxDateTime), 2958465.0);
  const TDateTime NoonBeforeEpoch = DateOf(-0.5);
  EXPECT_EQ(NoonBeforeEpoch, 0.0);
  // Truncating -0.5 gives negative zero, which compares equal to 0.0, so the check above cannot
  // tell them apart. The sign bit can.
  EXPECT_FALSE(std::signbit(NoonBeforeEpoch));
}

TEST(DateUtils, PartsAndWeekday) {
  struct {
    TDateTime Value;
    // Weekdays run from 1 for Monday to 7 for Sunday. Day 0 is a 6 and day -1 a 5, so the count
    // has to go on backwards below zero, where the % operator of C++ gives negative remainders.
    uint16_t Year, Month, Day, Weekday;
  } Cases[] = {
      {37839.0, 2003, 8, 6, 3},                              // a Wednesday
      {37839.9, 2003, 8, 6, 3},  {37843.0, 2003, 8, 10, 7},  // Sunday
      {37844.0, 2003, 8, 11, 1},                             // Monday
      {0.0, 1899, 12, 30, 6},                                // a Saturday
      {-1.5, 1899, 12, 29, 5},   {MinDateTime, 1, 1, 1, 1}, {2958465.5, 9999, 12, 31, 5},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(YearOf(C.Value), C.Year);
    EXPECT_EQ(MonthOf(C.Value), C.Month);
    EXPECT_EQ(DayOf(C.Value), C.Day);
    EXPECT_EQ(DayOfTheWeek(C.Value), C.Weekday);
  }
}

TEST(DateUtils, StartAndEndOfMonthAndYear) {
  struct {
    const char* Name;
    TDateTime Value, MonthStart, MonthLastDay, YearStart;
  } Cases[] = {
      {"mid August 2003", DT(2003, 8, 6, 0.5), D(2003, 8, 1), D(2003, 8, 31), D(2003, 1, 1)},
      {"leap February", D(2004, 2, 10), D(2004, 2, 1), D(2004, 2, 29), D(2004, 1, 1)},
      {"common February", D(2003, 2, 28), D(2003, 2, 1), D(2003, 2, 28), D(2003, 1, 1)},
      {"century February", D(1900, 2, 3), D(1900, 2, 1), D(1900, 2, 28), D(1900, 1, 1)},
      {"last day of 9999", MaxDateTime, D(9999, 12, 1), D(9999, 12, 31), D(9999, 1, 1)},
      {"before the epoch", DT(1800, 2, 10, 0.25), D(1800, 2, 1), D(1800, 2, 28), D(1800, 1, 1)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(StartOfTheMonth(C.Value), C.MonthStart);
    EXPECT_EQ(StartOfTheYear(C.Value), C.YearStart);
    const TDateTime End = EndOfTheMonth(C.Value);
    // The end of a month is the last millisecond of its last day. Before the epoch the time is
    // subtracted: the end of February 1800 lies just under one below the value of the 28th.
    EXPECT_EQ(End, C.MonthLastDay < 0 ? C.MonthLastDay - EndOfDay : C.MonthLastDay + EndOfDay);
    // This also runs for December 9999, so the end of the last month must still be a valid value.
    EXPECT_EQ(DateOf(End), C.MonthLastDay);
  }
}

TEST(DateUtils, IncDayAndIncWeekKeepTheTime) {
  EXPECT_EQ(IncDay(DT(2003, 8, 6, 0.75), 1), DT(2003, 8, 7, 0.75));
  // Stepping back moves the day from 6 August to 27 July and leaves 18:00 alone.
  EXPECT_EQ(IncDay(DT(2003, 8, 6, 0.75), -10), DT(2003, 7, 27, 0.75));
  EXPECT_EQ(IncWeek(DT(2003, 8, 6, 0.5), 2), DT(2003, 8, 20, 0.5));
  EXPECT_EQ(IncWeek(D(2003, 8, 6), -1), D(2003, 7, 30));
  // Crossing the epoch keeps the time of day rather than the raw fraction.
  EXPECT_EQ(IncDay(-1.25, 2), 1.25);
  // 1.25 is 31 December 06:00, and two days earlier is 29 December 06:00, written -1.25. Plain
  // subtraction gives -0.75, which is 18:00 on the 30th.
  EXPECT_EQ(IncDay(1.25, -2), -1.25);
  // Plain addition gives -0.25. That is the same moment, but on day 0 the result has the positive
  // form.
  EXPECT_EQ(IncDay(-1.25, 1), 0.25);
  // Day -1 plus 7 is day 6, and 06:00 is added back as 0.25.
  EXPECT_EQ(IncWeek(-1.25, 1), 6.25);
}

TEST(DateUtils, IncMonthClampsAndCarries) {
  // The day is cut to the length of the month arrived at, not of the months passed through: 31
  // January 2004 less 13 months is 31 December 2002, with its 31 intact. 29 January 2003 plus 25
  // months lands in February 2005 and becomes the 28th. The longest step, 9998 * 12 + 11 = 119987
  // months, goes from January of year 1 to December 9999.
  struct {
    const char* Name;
    TDateTime From;
    int32_t Months;
    TDateTime Expected;
  } Cases[] = {
      {"31 Jan 2003 + 1 month", D(2003, 1, 31), 1, D(2003, 2, 28)},
      {"31 Jan 2004 + 1 month", D(2004, 1, 31), 1, D(2004, 2, 29)},
      {"31 Mar 2004 - 1 month", D(2004, 3, 31), -1, D(2004, 2, 29)},
      {"31 Mar 2003 + 1 month", D(2003, 3, 31), 1, D(2003, 4, 30)},
      {"Dec -> Jan", D(2003, 12, 15), 1, D(2004, 1, 15)},
      {"Jan -> Dec", D(2004, 1, 15), -1, D(2003, 12, 15)},
      {"zero months", D(2003, 8, 6), 0, D(2003, 8, 6)},
      {"-13 months", D(2004, 1, 31), -13, D(2002, 12, 31)},
      {"25 months", D(2003, 1, 29), 25, D(2005, 2, 28)},
      {"time kept", DT(2003, 1, 31, 0.5), 1, DT(2003, 2, 28, 0.5)},
      {"before the epoch", DT(1800, 1, 15, 0.25), 1, DT(1800, 2, 15, 0.25)},
      {"into the epoch", DT(1899, 11, 30, 0.25), 1, 0.25},
      {"across the epoch", DT(1899, 11, 30, 0.25), 2, DT(1900, 1, 30, 0.25)},
      {"back across the epoch", DT(1900, 1, 30, 0.25), -2, DT(1899, 11, 30, 0.25)},
      {"year 1 to year 9999", D(1, 1, 31), 9998 * 12 + 11, D(9999, 12, 31)},
      {"year 9999 to year 1", D(9999, 12, 31), -(9998 * 12 + 11), D(1, 1, 31)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Exact comparison works because the times used, 0.25 and 0.5, have exact binary forms.
    EXPECT_EQ(IncMonth(C.From, C.Months), C.Expected);
  }
}

TEST(DateUtils, IncYearIsTwelveMonths) {
  // 2005 has no 29 February, so the day is cut to the 28th, as in IncMonth; the steps of four
  // years below land in leap years and keep the 29th.
  EXPECT_EQ(IncYear(D(2004, 2, 29), 1), D(2005, 2, 28));
  EXPECT_EQ(IncYear(D(2004, 2, 29), 4), D(2008, 2, 29));
  EXPECT_EQ(IncYear(D(2004, 2, 29), -4), D(2000, 2, 29));
  EXPECT_EQ(IncYear(DT(2003, 8, 6, 0.5), -10), DT(1993, 8, 6, 0.5));
}

TEST(DateUtils, StepsThatLeaveTheYearsRaise) {
  struct {
    const char* Name;
    // Wrapped in a function so that the step runs inside EXPECT_THROW and not while the table is
    // being built. The INT32 limits must raise too: seven days a week or twelve months a year
    // overflows 32 bits, and a wrapped product could land on a valid date.
    std::function<TDateTime()> Step;
  } Cases[] = {
      {"IncDay past 9999", [] { return IncDay(D(9999, 12, 31), 1); }},
      {"IncDay before year 1", [] { return IncDay(D(1, 1, 1), -1); }},
      {"IncDay by INT32_MAX", [] { return IncDay(D(2003, 8, 6), INT32_MAX); }},
      {"IncWeek by INT32_MIN", [] { return IncWeek(D(2003, 8, 6), INT32_MIN); }},
      {"IncMonth past 9999", [] { return IncMonth(D(9999, 12, 1), 1); }},
      {"IncMonth before year 1", [] { return IncMonth(D(1, 1, 31), -1); }},
      {"IncMonth by INT32_MAX", [] { return IncMonth(D(2003, 8, 6), INT32_MAX); }},
      {"IncMonth by INT32_MIN", [] { return IncMonth(D(2003, 8, 6), INT32_MIN); }},
      {"IncYear past 9999", [] { return IncYear(D(9999, 1, 1), 1); }},
      {"IncYear by INT32_MAX", [] { return IncYear(D(2003, 8, 6), INT32_MAX); }},
      {"IncYear by INT32_MIN", [] { return IncYear(D(2003, 8, 6), INT32_MIN); }},
      // A time of day on 1 January 1 cannot be stored below MinDateTime.
      {"IncDay to 1 Jan 1 with a time", [] { return IncDay(DT(1, 1, 2, 0.5), -1); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(C.Step(), EConvertError);
  }
  try {
    IncMonth(D(9999, 12, 1), 1);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    // The message names the function, the value and the step. 2958435 is 1 December 9999, 30 days
    // before the last day, 2958465.
    EXPECT_STREQ(E.what(), "IncMonth(2958435, 1) leaves the years 1 to 9999");
  }
}

TEST(DateUtils, DaysBetweenCountsWholeDays) {
  // Near the epoch the raw difference misleads. From -1.75 (29 December 18:00) to 0.25 (30
  // December 06:00) it is 2.0, but just twelve hours pass, so the count is 0. From -1.25 to 0.25
  // it is 1.5, and exactly one day passes.
  struct {
    const char* Name;
    TDateTime A, B;
    int32_t Days;
  } Cases[] = {
      {"same day", DT(2003, 8, 6, 0.1), DT(2003, 8, 6, 0.9), 0},
      {"one day less a moment", DT(2003, 8, 6, 0.9), DT(2003, 8, 7, 0.8), 0},
      {"exactly one day", DT(2003, 8, 6, 0.3), DT(2003, 8, 7, 0.3), 1},
      {"reversed", D(2003, 9, 6), D(2003, 8, 6), 31},
      {"across the epoch", -1.25, 0.25, 1},
      {"before the epoch", -1.75, -2.25, 1},  // 28 Dec 06:00 to 29 Dec 18:00
      {"half a day across the epoch", -1.75, 0.25, 0},
      {"the whole range", MinDateTime, MaxDateTime, 3652058},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DaysBetween(C.A, C.B), C.Days);
    // The order of the arguments does not matter; the count is not signed.
    EXPECT_EQ(DaysBetween(C.B, C.A), C.Days);
  }
  // A naive Trunc(B - A) gives 0 here: the two times round differently across a power of two.
  const TDateTime A = 32767.001, B = 32768.001;
  // Makes sure the pair really shows the effect. If the difference were not below 1, the next
  // check would prove nothing.
  ASSERT_LT(B - A, 1.0);
  EXPECT_EQ(DaysBetween(A, B), 1);
}

TEST(DateUtils, WeekSpanKeepsTheFraction) {
  EXPECT_DOUBLE_EQ(WeekSpan(D(2003, 8, 6), D(2003, 8, 13)), 1.0);
  // 10.5 days divided by 7 is 1.5. The later date comes first here and the result is still
  // positive.
  EXPECT_DOUBLE_EQ(WeekSpan(DT(2003, 8, 16, 0.5), D(2003, 8, 6)), 1.5);
  EXPECT_DOUBLE_EQ(WeekSpan(-1.25, 0.25), 1.0 / 7);  // 29 Dec 06:00 to 30 Dec 06:00
}

TEST(DateUtils, TruncTowardZeroWithinInt64) {
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(-0.5), 0);
  // -2^63 is itself an int64 value, so the lower limit is included, while 2^63 is not and appears
  // among the bad values below.
  EXPECT_EQ(Trunc(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(Trunc(9223372036854774784.0), 9223372036854774784);  // largest double below 2^63
  // The finite values near the limits are 2^63 itself and the next double below -2^63. Converting
  // such a value to an integer is undefined in C++, so the range must be checked before the cast;
  // NaN fails every ordered comparison and needs a check that allows for that.
  for (double Bad : {NaN, Inf, -Inf, 9223372036854775808.0, -9223372036854777856.0, 1e300}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(Trunc(Bad), EConvertError);
  }
}

TEST(DateUtils, EveryOperationRejectsInvalidValues) {
  const TDateTime Good = D(2003, 8, 6);
  // Functions with two dates appear twice, so that each argument is tested with the other one
  // good. The Inc functions get a step of 0: a step that changes nothing must still check the
  // value.
  struct {
    const char* Name;
    std::function<void(TDateTime)> Call;
  } Operations[] = {
      {"CheckDateTime", [](TDateTime V) { CheckDateTime(V); }},
      {"DecodeDate",
       [](TDateTime V) {
         int Y, M, Dd;
         DecodeDate(V, Y, M, Dd);
       }},
      {"DateOf", [](TDateTime V) { DateOf(V); }},
      {"YearOf", [](TDateTime V) { YearOf(V); }},
      {"MonthOf", [](TDateTime V) { MonthOf(V); }},
      {"DayOf", [](TDateTime V) { DayOf(V); }},
      {"DayOfTheWeek", [](TDateTime V) { DayOfTheWeek(V); }},
      {"StartOfTheMonth", [](TDateTime V) { StartOfTheMonth(V); }},
      {"EndOfTheMonth", [](TDateTime V) { EndOfTheMonth(V); }},
      {"StartOfTheYear", [](TDateTime V) { StartOfTheYear(V); }},
      {"IncDay", [](TDateTime V) { IncDay(V, 0); }},
      {"IncWeek", [](TDateTime V) { IncWeek(V, 0); }},
      {"IncMonth", [](TDateTime V) { IncMonth(V, 0); }},
      {"IncYear", [](TDateTime V) { IncYear(V, 0); }},
      {"DaysBetween first", [&](TDateTime V) { DaysBetween(V, Good); }},
      {"DaysBetween second", [&](TDateTime V) { DaysBetween(Good, V); }},
      {"WeekSpan first", [&](TDateTime V) { WeekSpan(V, Good); }},
      {"WeekSpan second", [&](TDateTime V) { WeekSpan(Good, V); }},
      {"DateToStr", [](TDateTime V) { DateToStr(V); }},
  };
  // The last two lie a millionth of a day, under a tenth of a second, outside the limits, so the
  // time of day counts in the check and not just the day.
  const TDateTime BadValues[] = {
      NaN, Inf, -Inf, 1e300, -1e9, MaxDateTime + 1e-6, MinDateTime - 1e-6};
  for (const auto& Op : Operations) {
    SCOPED_TRACE(Op.Name);
    // Shows that the call itself works, so the errors below come from the value.
    EXPECT_NO_THROW(Op.Call(Good));
    for (TDateTime Bad : BadValues) {
      SCOPED_TRACE(Bad);
      EXPECT_THROW(Op.Call(Bad), EConvertError);
    }
  }
  // The predicate answers false where the other operations raise, and both limits count as valid.
  EXPECT_FALSE(IsValidDateTime(NaN));
  EXPECT_TRUE(IsValidDateTime(MinDateTime));
  EXPECT_TRUE(IsValidDateTime(MaxDateTime));
}

TEST(DateUtils, ErrorMessagesNameTheValue) {
  // Values that are not finite have a message of their own. 2958466.5 must appear in full: six
  // significant digits, the default of streams and printf, would turn it into 2.95847e+06.
  struct {
    TDateTime Value;
    const char* Message;
  } Cases[] = {
      {NaN, "Invalid date value: nan"},
      {Inf, "Invalid date value: inf"},
      {-Inf, "Invalid date value: -inf"},
      {1e300, "1e+300 is not a date of the years 1 to 9999"},
      {-1e9, "-1e+09 is not a date of the years 1 to 9999"},
      {2958466.5, "2958466.5 is not a date of the years 1 to 9999"},
  };
  for (const auto& C : Cases) {
    try {
      DateOf(C.Value);
      // ADD_FAILURE and not FAIL, which would leave the test and skip the remaining cases.
      ADD_FAILURE() << "no error for " << C.Message;
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

TEST(DateUtils, TodayAndNowAreLocal) {
  const auto LocalDate = [] {
    const std::time_t T = std::time(nullptr);
    std::tm L{};
    localtime_r(&T, &L);
    // The tm structure counts years from 1900 and months from 0, hence the two corrections.
    return D(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday);
  };
  // Read twice around the calls so that a midnight in between cannot fail the test.
  const TDateTime Before = LocalDate();
  const TDateTime T = Today();
  const TDateTime N = Now();
  const TDateTime After = LocalDate();
  EXPECT_TRUE(T == Before || T == After) << T;
  EXPECT_TRUE(DateOf(N) == Before || DateOf(N) == After) << N;
  EXPECT_EQ(T, DateOf(T));
  // Holds because Now is read after Today and current dates lie after the epoch, where a later
  // time is a larger number.
  EXPECT_GE(N, T);
}

TEST(DateUtils, DateToStrUsesTheLocaleShortFormat) {
  struct {
    TDateTime Value;
    QDate Expected;
  } Cases[] = {
      {D(2003, 8, 6), QDate(2003, 8, 6)}, {DT(2003, 8, 6, 0.99), QDate(2003, 8, 6)},
      {-1.5, QDate(1899, 12, 29)},        {D(1, 1, 1), QDate(1, 1, 1)},
      {MaxDateTime, QDate(9999, 12, 31)},
  };
  // The expected text comes from the same system locale, so the test does not depend on how the
  // machine writes dates. The times in the table must not show: 0.99 does not round up to 7
  // August, and -1.5 is still 29 December.
  const QLocale Locale = QLocale::system();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(DateToStr(C.Value), Locale.toString(C.Expected, QLocale::ShortFormat).toStdString());
  }
}

}  // namespace
