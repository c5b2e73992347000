// One full paint of the calendar against its references (Qt's QCalendarWidget, a hand-written
// QPainter frame), and the same paint at growing client sizes, plain and over a background.
#include <algorithm>
#include <chrono>
#include <string>

#include "Bench.h"
#include "Scenes.h"

using namespace mw;

namespace {

// Times repeated paints of a scene that is built before the loop, so construction counts neither
// as time nor as allocations. The allocation counters are read just before the loop and their
// growth is spread over the iterations afterwards. The reference paints follow the same pattern,
// and the scaled paint adds a clock of its own to give a cost per pixel. The summary finds the
// results by their registered names.
void PaintMonthweave(benchmark::State& State) {
  TCalendarScene Scene;
  const uint64_t Before = NewCount(), MallocsBefore = AllocationCount();
  for (auto _ : State) {
    Scene.Paint();
    benchmark::DoNotOptimize(Scene.BackBuffer().constBits());
  }
  // Heap allocations of a repeated paint, ours and Qt's together: operator new calls, and
  // every allocation at malloc level.
  CountPerIteration(State, "allocs_per_paint", NewCount() - Before);
  CountPerIteration(State, "mallocs_per_paint", AllocationCount() - MallocsBefore);
}

void PaintQCalendarWidget(benchmark::State& State) {
  TQCalendarScene Scene;
  const uint64_t Before = AllocationCount();
  for (auto _ : State) {
    Scene.Paint();
    benchmark::DoNotOptimize(Scene.Image().constBits());
  }
  CountPerIteration(State, "mallocs_per_paint", AllocationCount() - Before);
}

// The frame is prepared from the calendar's control before the loop, so only its painting is
// timed. The target has the back buffer's size, which keeps the pixel count equal to the
// calendar's.
void PaintHandWritten(benchmark::State& State) {
  TCalendarScene Scene;
  const THandWrittenFrame Frame(Scene.Control());
  QImage Target(Scene.BackBuffer().size(), QImage::Format_RGB32);
  for (auto _ : State) {
    Frame.Paint(Target);
    benchmark::DoNotOptimize(Target.constBits());
  }
}

void PaintScaled(benchmark::State& State, TSceneOptions Options) {
  TCalendarScene Scene(Options);
  std::chrono::steady_clock::duration Painting{};
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Scene.Paint();
    benchmark::DoNotOptimize(Scene.BackBuffer().constBits());
    Painting += std::chrono::steady_clock::now() - Start;
  }
  // Ten paints at 503x317 (159451 pixels) taking 15945100 ns in total give 10 ns per pixel.
  const double Pixels = double(Options.ClientWidth) * Options.ClientHeight;
  State.counters["ns_per_px"] = std::chrono::duration<double, std::nano>(Painting).count() /
                                (double(State.iterations()) * Pixels);
}

}  // namespace

void RegisterPaintBenchmarks() {
  Configure(benchmark::RegisterBenchmark("Paint/Monthweave", PaintMonthweave));
  Configure(benchmark::RegisterBenchmark("Paint/QCalendarWidget", PaintQCalendarWidget));
  Configure(benchmark::RegisterBenchmark("Paint/HandWritten", PaintHandWritten));
}

void RegisterScalingBenchmarks() {
  for (bool Background : {false, true})
    for (const TSceneSize& Size : ScalingSizes()) {
      // The summary builds the same names, such as Scaling/Plain/1920x1080; a name that differs
      // there turns its figure into n/a.
      const std::string Name =
          std::string("Scaling/") + (Background ? "Background/" : "Plain/") + Size.Name();
      Configure(benchmark::RegisterBenchmark(Name.c_str(), PaintScaled,
                                             TSceneOptions{Size.Width, Size.Height, Background}));
    }
}
