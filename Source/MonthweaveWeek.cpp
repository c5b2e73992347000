// The week's rules: the weekday the grid's weeks start on, how the week bar numbers them, the
// weekend days, and the locale that suggests all three.
#include <string>

#include <monthweave/Backend.h>
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

void TCustomMonthweave::SetFirstDayOfWeek(int32_t Value) {
  if (Value < 1 || Value > 7)
    throw EConvertError("FirstDayOfWeek must be a weekday from 1 (Monday) to 7 (Sunday), not " +
                        std::to_string(Value));
  if (FFirstDayOfWeek == Value) return;
  const bool Built = FGrid.CellCount > 0;
  // January of year 1 starts on a Monday: its weeks from Sunday reach outside the years.
  if (Built && !TMonthGrid::Of(FGrid.MonthStart, static_cast<TWeek>(Value)).InRange())
    throw EConvertError("The month shown cannot start its weeks on weekday " +
                        std::to_string(Value) + ": they would reach outside the years 1 to 9999");
  FFirstDayOfWeek = static_cast<TWeek>(Value);
  if (!Built) return;
  // The month shown is built again as ShowMonth builds one, keeping Date and whether the month
  // shown is Date's.
  TMonthweaveWatch Watch(this);
  const TDateTime Month = FGrid.MonthStart;
  const bool Shown = FMonthShown;
  ShowMonth(YearOf(Month), MonthOf(Month));
  if (Watch.Freed()) return;
  if (FGrid.MonthStart == Month) FMonthShown = Shown;  // unless a handler showed another month
}

void TCustomMonthweave::SetWeekNumberRule(TWeekNumberRule Value) {
  if (Value > wrLocale)
    throw EConvertError("WeekNumberRule " + std::to_string(int(Value)) + " is no rule");
  if (FWeekNumberRule == Value) return;
  FWeekNumberRule = Value;
  if (WeekBarVisible()) PartChanged(FWeekBarRect);
}

int32_t TCustomMonthweave::WeekNumber(int32_t Row) {
  if (Row < 0 || Row >= FGrid.RowCount)
    throw EListError("Row " + std::to_string(Row) + " is not a row of the grid (0 to " +
                     std::to_string(FGrid.RowCount - 1) + ")");
  TWeekNumberRule Rule = FWeekNumberRule;
  if (Rule == wrLocale) {
    TLocaleWeek Week;
    ReadLocaleWeek(FLocale, Week);
    Rule = Week.FirstDay == 1 ? wrIso8601 : wrWeekOfJanuaryFirst;
  }
  int32_t Number = FGrid.WeekNumber(Row, Rule);
  DoGetWeekNumber(FGrid.RowStart(Row), FGrid.RowStart(Row) + 6, Number);
  return Number;
}

void TCustomMonthweave::SetLocale(const String& Value) {
  TLocaleWeek Week;
  if (!ReadLocaleWeek(Value, Week)) throw EConvertError("Unknown locale \"" + Value + "\"");
  if (FLocale == Value) return;
  TMonthweaveWatch Watch(this);
  SetFirstDayOfWeek(Week.FirstDay);  // first: it may refuse the month shown
  if (Watch.Freed()) return;         // by OnFreeDay
  SetWeekendDays(TWeekDays::FromBits(Week.WeekendDays));
  FLocale = Value;
  Invalidate();
}

void TCustomMonthweave::SetWeekendDays(TWeekDays Value) {
  if (Value.Contains(0)) throw EConvertError("WeekendDays holds weekday 0; weekdays are 1 to 7");
  if (FWeekendDays == Value) return;
  FWeekendDays = Value;
  Invalidate();
}

}  // namespace mw
