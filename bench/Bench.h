// What the benchmark files share: the run's settings, the registration helper that applies
// them, and the heap allocation counter behind the allocation figures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct TBenchSettings {
  bool Smoke = false;  // one iteration of every benchmark: they build and run, nothing is timed
};

const TBenchSettings& BenchSettings();
void SetBenchSettings(const TBenchSettings& Settings);

// How a benchmark is timed: the wall clock around its loop, or the times it reports itself.
enum TClock { ckRealTime, ckManualTime };

// Applies the run's settings to a registered benchmark: one iteration when smoking, otherwise
// at least MinSeconds of measurement (0: the library's default).
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* B, double MinSeconds = 0,
                                          TClock Clock = ckRealTime);

// Heap allocations since the process started, counted at malloc level (malloc, calloc, realloc
// and the aligned forms, whoever calls them: Qt, the C++ library, our code); the program
// replaces them. NewCount counts only the global operator new (every form), which allocates
// through them.
uint64_t AllocationCount();
uint64_t NewCount();

// Sets State's counter Name to Count per iteration (allocations per paint, for instance).
inline void CountPerIteration(benchmark::State& State, const char* Name, uint64_t Count) {
  State.counters[Name] = double(Count) / double(std::max<int64_t>(State.iterations(), 1));
}

// The median of V (0 when empty).
inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t N = V.size();
  return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

// A program run through run_measured, which forks it from a small address space of its own
// (a process forked from the benchmark would report the benchmark's pages as its peak): its
// time from fork to exit, its peak resident memory, the moment of the fork (CLOCK_MONOTONIC,
// nanoseconds), and an error text, empty when it exited 0. Its output goes nowhere.
struct TMeasuredRun {
  double Seconds = 0;
  long PeakKiB = 0;
  int64_t ForkedNs = 0;
  std::string Error;
};
TMeasuredRun RunMeasured(const std::vector<std::string>& Command);

// Writes the pictures of the window figures (each calendar and reference at each size, after a
// month change, over the background) as PNG files into Folder; 0 on success.
int DumpWindows(const std::string& Folder);

// Each file registers its benchmarks, in the order they are reported.
void RegisterPaintBenchmarks();
void RegisterScalingBenchmarks();
void RegisterNavigationBenchmarks();
void RegisterBlendBenchmarks();
void RegisterStartupBenchmarks();
void RegisterFairBenchmarks();
void RegisterWindowBenchmarks();
void RegisterWindowStartupBenchmarks();
