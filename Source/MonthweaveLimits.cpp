// Date limits and enabled days: MinDate and MaxDate, the clamp SetDate applies, and the search
// for the next day the user may pick.
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

namespace {

// A year of steps: keys skip disabled days, but never search without end.
constexpr int32_t MaxSkippedDays = 366;

TDateTime WholeDayOrNone(TDate D) {
  if (D == 0) return 0;
  CheckDateTime(D);
  return DateOf(D);
}

}  // namespace

void TCustomMonthweave::SetMinDate(TDate Value) { SetDateRange(Value, FMaxDate); }

void TCustomMonthweave::SetMaxDate(TDate Value) { SetDateRange(FMinDate, Value); }

void TCustomMonthweave::SetDateRange(TDate Min, TDate Max) {
  const TDateTime First = WholeDayOrNone(Min), Last = WholeDayOrNone(Max);
  if (First != 0 && Last != 0 && First > Last)
    throw EDateRangeError("MinDate " + DateToStr(First) + " is later than MaxDate " +
                          DateToStr(Last));
  if (First == FMinDate && Last == FMaxDate) return;
  FMinDate = First;
  FMaxDate = Last;
  Invalidate();  // days change between enabled and disabled
  const TDateTime Inside = ClampToLimits(FDate);
  if (Inside != FDate) SetDate(Inside);
}

TDateTime TCustomMonthweave::ClampToLimits(TDateTime D) const {
  if (FMinDate != 0 && D < FMinDate) return FMinDate;
  if (FMaxDate != 0 && DateOf(D) > FMaxDate) return FMaxDate;
  return D;
}

bool TCustomMonthweave::IsDayEnabled(TDateTime D) {
  const TDateTime Day = DateOf(D);
  if ((FMinDate != 0 && Day < FMinDate) || (FMaxDate != 0 && Day > FMaxDate)) return false;
  bool Enabled = true;
  DoGetDayEnabled(Day, Enabled);
  return Enabled;
}

std::optional<TDateTime> TCustomMonthweave::NextEnabledDay(TDateTime From, int32_t Step) {
  TMonthweaveWatch Watch(this);
  TDateTime D = From;
  for (int32_t I = 0; I < MaxSkippedDays; ++I) {
    D += Step;
    if (!IsValidDateTime(D) || ClampToLimits(D) != D) return std::nullopt;
    const bool Enabled = IsDayEnabled(D);
    if (Watch.Interrupted()) return std::nullopt;
    if (Enabled) return D;
  }
  return std::nullopt;
}

std::optional<TDateTime> TCustomMonthweave::NearestEnabledDay(TDateTime D, int32_t Step) {
  if (auto Here = NextEnabledDay(D - Step, Step)) return Here;
  return NextEnabledDay(D, -Step);
}

}  // namespace mw
