// The fairer references: the pre-shaped QPainter frame, both calendars through QWidget::render,
// the first paint after a month change with new texts and after a resize, every background
// placement at 1920 x 1080 and 3840 x 2160, and start-up and peak memory paired run by run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "Scenes.h"

using namespace mw;

namespace {

using TClockTime = std::chrono::steady_clock;

double Seconds(TClockTime::duration D) { return std::chrono::duration<double>(D).count(); }

void PaintPreShaped(benchmark::State& State, TSceneSize Size) {
  TCalendarScene Scene(TSceneOptions{Size.Width, Size.Height});
  const TPreShapedFrame Frame(Scene.Control());
  QImage Target(Scene.BackBuffer().size(), QImage::Format_RGB32);
  const uint64_t Before = AllocationCount();
  for (auto _ : State) {
    Frame.Paint(Target);
    benchmark::DoNotOptimize(Target.constBits());
  }
  CountPerIteration(State, "mallocs_per_paint", AllocationCount() - Before);
}

void RenderMonthweave(benchmark::State& State) {
  TWidgetScene Scene;
  const uint64_t Before = AllocationCount();
  for (auto _ : State) {
    Scene.Paint();
    benchmark::DoNotOptimize(Scene.Image().constBits());
  }
  CountPerIteration(State, "mallocs_per_paint", AllocationCount() - Before);
}

// The paint after each NextMonth, whose month brings info texts not painted before; the
// navigation itself is not timed.
void MonthFirstPaint(benchmark::State& State) {
  TSceneOptions Options;
  Options.DatedTexts = true;
  TCalendarScene Scene(Options);
  uint64_t Mallocs = 0;
  int Months = 0;
  for (auto _ : State) {
    if (++Months == 1200) {  // a century on: back to the start, whose texts are long forgotten
      Scene.Control().SetDate(Aug6_2003);
      Months = 0;
    }
    Scene.Control().NextMonth();
    const uint64_t Before = AllocationCount();
    const auto Start = TClockTime::now();
    Scene.Paint();
    State.SetIterationTime(Seconds(TClockTime::now() - Start));
    Mallocs += AllocationCount() - Before;
  }
  CountPerIteration(State, "mallocs_per_paint", Mallocs);
}

// The paint after each change of size, 1920 x 1080 and up to 96 pixels smaller each way; the
// resize itself (the layout's regions, a new back buffer) is not timed.
void ResizeFirstPaint(benchmark::State& State) {
  TCalendarScene Scene(TSceneOptions{1920, 1080});
  int Step = 0;
  for (auto _ : State) {
    Step = (Step + 1) % 97;
    Scene.Resize(1920 - Step, 1080 - Step);
    const auto Start = TClockTime::now();
    Scene.Paint();
    State.SetIterationTime(Seconds(TClockTime::now() - Start));
  }
}

void PaintPlacement(benchmark::State& State, TSceneOptions Options) {
  TCalendarScene Scene(Options);
  for (auto _ : State) {
    Scene.Paint();
    benchmark::DoNotOptimize(Scene.BackBuffer().constBits());
  }
}

// ---- Start-up and peak memory, paired ------------------------------------------------------

// Through run_measured, which times the program from its fork to its exit and reads its peak.
TMeasuredRun RunScreenshot(const std::string& Program, const std::string& File) {
  std::remove(File.c_str());
  return RunMeasured({Program, "--screenshot", File});
}

// The two programs in turn, 30 pairs (one when smoking); counters: the medians of each and of
// the per-pair ratios of time and of peak resident memory.
void StartupPaired(benchmark::State& State, std::string Ours, std::string Theirs) {
  const std::string File = "/tmp/monthweave_bench_" + std::to_string(getpid()) + "_paired.png";
  const int Pairs = BenchSettings().Smoke ? 1 : 30;
  std::vector<double> TimeRatio, PeakRatio, OurTimes, TheirTimes, OurPeaks, TheirPeaks;
  for (auto _ : State) {
    for (int I = 0; I < Pairs; ++I) {
      // Alternating which goes first, so neither always meets a warm cache.
      const bool OursFirst = I % 2 == 0;
      TMeasuredRun A = RunScreenshot(OursFirst ? Ours : Theirs, File);
      TMeasuredRun B = RunScreenshot(OursFirst ? Theirs : Ours, File);
      if (!OursFirst) std::swap(A, B);
      const std::string Error = !A.Error.empty() ? A.Error : B.Error;
      if (!Error.empty()) {
        State.SkipWithError(Error.c_str());
        std::remove(File.c_str());
        return;
      }
      TimeRatio.push_back(A.Seconds / B.Seconds);
      PeakRatio.push_back(double(A.PeakKiB) / double(B.PeakKiB));
      OurTimes.push_back(A.Seconds * 1e3);
      TheirTimes.push_back(B.Seconds * 1e3);
      OurPeaks.push_back(A.PeakKiB / 1024.0);
      TheirPeaks.push_back(B.PeakKiB / 1024.0);
    }
    State.SetIterationTime(1);
  }
  std::remove(File.c_str());
  State.counters["pairs"] = double(TimeRatio.size());
  State.counters["ours_ms"] = Median(OurTimes);
  State.counters["theirs_ms"] = Median(TheirTimes);
  State.counters["time_ratio"] = Median(TimeRatio);
  State.counters["ours_peak_MiB"] = Median(OurPeaks);
  State.counters["theirs_peak_MiB"] = Median(TheirPeaks);
  State.counters["peak_ratio"] = Median(PeakRatio);
}

const char* DisplayName(TMonthweaveBackgroundDisplay D) {
  static constexpr const char* Names[] = {"LeftTop", "LeftBottom", "RightTop", "RightBottom",
                                          "Center",  "Tile",       "Stretch"};
  return Names[D];
}

}  // namespace

std::string mw::PlacementName(const TSceneSize& Size, TMonthweaveBackgroundDisplay Display,
                              bool Blended) {
  return "Placement/" + Size.Name() + "/" + DisplayName(Display) +
         (Blended ? "/blended" : "/plain");
}

void RegisterFairBenchmarks() {
  Configure(benchmark::RegisterBenchmark("Paint/PreShaped", PaintPreShaped,
                                         TSceneSize{DemoClientWidth, DemoClientHeight}));
  Configure(benchmark::RegisterBenchmark("Paint/PreShaped/1920x1080", PaintPreShaped,
                                         TSceneSize{1920, 1080}));
  Configure(benchmark::RegisterBenchmark("Render/Monthweave", RenderMonthweave));
  Configure(benchmark::RegisterBenchmark("Month/FirstPaint", MonthFirstPaint), 0, ckManualTime);
  Configure(benchmark::RegisterBenchmark("Resize/FirstPaint/1920x1080", ResizeFirstPaint), 0,
            ckManualTime);
  for (const TSceneSize& Size : PlacementSizes())
    for (int D = dsLeftTop; D <= dsStretch; ++D)
      for (bool Blended : {false, true}) {
        const auto Display = static_cast<TMonthweaveBackgroundDisplay>(D);
        Configure(benchmark::RegisterBenchmark(
            PlacementName(Size, Display, Blended).c_str(), PaintPlacement,
            TSceneOptions{Size.Width, Size.Height, true, Display, Blended}));
      }
#ifdef MONTHWEAVE_DEMO_PROGRAM
  Configure(benchmark::RegisterBenchmark("Startup/Paired", StartupPaired,
                                         std::string(MONTHWEAVE_DEMO_PROGRAM),
                                         std::string(MONTHWEAVE_QCALENDAR_SCREENSHOT)),
            0, ckManualTime)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
#endif
}
