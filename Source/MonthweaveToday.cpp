// Watching the local date: with moWatchToday a shown control repaints when the date changes
// (midnight, or the clock moved) and fires OnTodayChange. The watch is a timer started by a
// paint; a timer that finds the window no longer shown stops, and the next paint starts it again.
#include <algorithm>
#include <utility>

#include <monthweave/Backend.h>
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

namespace {

constexpr double MillisecondsPerDay = 24.0 * 60 * 60 * 1000;
// A clock that moved is noticed within a minute.
constexpr double LongestWait = 60 * 1000;

}  // namespace

void TCustomMonthweave::WatchToday(TDateTime PaintDay) {
  if (!FOptions.Contains(moWatchToday)) return;
  FWatchedToday = PaintDay;
  if (!FTodayTimer) StartTodayTimer();
}

void TCustomMonthweave::StartTodayTimer() {
  const TDateTime Time = Now();
  // Just past the next midnight, or a minute, whichever comes first.
  const double ToMidnight = (DateOf(Time) + 1 - Time) * MillisecondsPerDay + 1;
  const auto Wait = static_cast<uint32_t>(std::clamp(ToMidnight, 1.0, LongestWait));
  FTodayTimer = StartTimer(Wait, [this] { TodayTimerFired(); });
}

void TCustomMonthweave::TodayTimerFired() {
  // The timer is spent; it goes when this returns, whatever a handler does meanwhile.
  const std::unique_ptr<TTimer> Spent = std::move(FTodayTimer);
  if (!FOptions.Contains(moWatchToday) || Window() == nullptr || !Window()->Shown()) return;
  TMonthweaveWatch Watch(this);
  const TDateTime Day = Today();
  if (Day != FWatchedToday) {
    FWatchedToday = Day;
    Invalidate();
    DoTodayChange();
    if (Watch.Freed()) return;  // by OnTodayChange
  }
  if (!FTodayTimer && FOptions.Contains(moWatchToday)) StartTodayTimer();
}

}  // namespace mw
