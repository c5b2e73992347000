// NextMonth over 1200 months (a century), timed per call and with the heap allocations each
// call makes; Qt's QCalendarWidget::showNextMonth beside it.
#include <QDate>

#include "Bench.h"
#include "Scenes.h"

namespace {

constexpr int Months = 1200;

void NavigateMonthweave(benchmark::State& State) {
  TCalendarScene Scene;
  TBenchMonthweave& MW = Scene.Control();
  uint64_t Allocations = 0;
  for (auto _ : State) {
    const uint64_t Before = AllocationCount();
    for (int I = 0; I < Months; ++I) MW.NextMonth();
    Allocations += AllocationCount() - Before;
    State.PauseTiming();
    MW.SetDate(Aug6_2003);
    State.ResumeTiming();
  }
  const double Calls = double(State.iterations()) * Months;
  State.SetItemsProcessed(static_cast<int64_t>(Calls));
  State.counters["allocs_per_call"] = double(Allocations) / Calls;
  State.counters["ns_per_call"] =
      benchmark::Counter(Months * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
}

void NavigateQCalendarWidget(benchmark::State& State) {
  TQCalendarScene Scene;
  QCalendarWidget& W = Scene.Widget();
  uint64_t Allocations = 0;
  for (auto _ : State) {
    const uint64_t Before = AllocationCount();
    for (int I = 0; I < Months; ++I) W.showNextMonth();
    Allocations += AllocationCount() - Before;
    State.PauseTiming();
    W.setCurrentPage(2003, 8);
    State.ResumeTiming();
  }
  const double Calls = double(State.iterations()) * Months;
  State.SetItemsProcessed(static_cast<int64_t>(Calls));
  State.counters["allocs_per_call"] = double(Allocations) / Calls;
  State.counters["ns_per_call"] =
      benchmark::Counter(Months * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
}

}  // namespace

void RegisterNavigationBenchmarks() {
  Configure(benchmark::RegisterBenchmark("Navigation/Monthweave/NextMonth", NavigateMonthweave));
  Configure(benchmark::RegisterBenchmark("Navigation/QCalendarWidget/showNextMonth",
                                         NavigateQCalendarWidget));
}
