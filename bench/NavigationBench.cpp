// NextMonth over 1200 months (a century), timed per call and with the heap allocations each
// call makes; Qt's QCalendarWidget::showNextMonth beside it.

#include <chrono>

#include "Bench.h"
#include "Scenes.h"

using namespace mw;

namespace {

// Runs each navigation call in rounds of 1200, one round per benchmark iteration. Measure brackets
// a round with clock and counter readings and adds the differences to running totals, and the
// calendar is then put back to its starting month. After the loop, Report divides the totals by
// the number of calls. The library's own time is therefore per round, while the reported counters
// are per call.
constexpr int Months = 1200;

// Time and allocations of the navigation calls alone, without the reset between rounds.
class TNavigationCounts {
 public:
  // Round must make exactly Months calls, since FCalls grows by that number whatever Round does.
  // The clock is read innermost, so reading the counters is not timed.
  template <typename TRound>
  void Measure(TRound Round) {
    const uint64_t Before = NewCount(), MallocsBefore = AllocationCount();
    const auto Start = std::chrono::steady_clock::now();
    Round();
    FTime += std::chrono::steady_clock::now() - Start;
    FAllocations += NewCount() - Before;
    FMallocs += AllocationCount() - MallocsBefore;
    FCalls += Months;
  }
  void Report(benchmark::State& State) const {
    if (FCalls == 0) return;
    State.SetItemsProcessed(static_cast<int64_t>(FCalls));
    State.counters["ns_per_call"] =
        std::chrono::duration<double, std::nano>(FTime).count() / double(FCalls);
    // Two rounds are 2400 calls, so 1200 allocations over them give 0.5 per call.
    State.counters["allocs_per_call"] = double(FAllocations) / double(FCalls);
    State.counters["mallocs_per_call"] = double(FMallocs) / double(FCalls);
  }

 private:
  std::chrono::steady_clock::duration FTime{};
  uint64_t FAllocations = 0;  // operator new
  uint64_t FMallocs = 0;      // every allocation
  uint64_t FCalls = 0;
};

void NavigateMonthweave(benchmark::State& State) {
  TCalendarScene Scene;
  TBenchMonthweave& MW = Scene.Control();
  TNavigationCounts Counts;
  for (auto _ : State) {
    Counts.Measure([&] {
      for (int I = 0; I < Months; ++I) MW.NextMonth();
    });
    // Without the reset each round would start a century later than the one before.
    State.PauseTiming();
    MW.SetDate(Aug6_2003);
    State.ResumeTiming();
  }
  Counts.Report(State);
}

void NavigateQCalendarWidget(benchmark::State& State) {
  TQCalendarScene Scene;
  QCalendarWidget& W = Scene.Widget();
  TNavigationCounts Counts;
  for (auto _ : State) {
    Counts.Measure([&] {
      for (int I = 0; I < Months; ++I) W.showNextMonth();
    });
    State.PauseTiming();
    W.setCurrentPage(2003, 8);
    State.ResumeTiming();
  }
  Counts.Report(State);
}

}  // namespace

void RegisterNavigationBenchmarks() {
  Configure(benchmark::RegisterBenchmark("Navigation/Monthweave/NextMonth", NavigateMonthweave));
  Configure(benchmark::RegisterBenchmark("Navigation/QCalendarWidget/showNextMonth",
                                         NavigateQCalendarWidget));
}
