// Start-up to first picture: the demonstration program started with --screenshot, from the
// spawn until the process has written its PNG and exited, against a minimal Qt program that
// does the same with a QCalendarWidget.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Bench.h"

extern char** environ;

namespace {

// Runs Program --screenshot File and waits for it; the error text, empty on success.
std::string RunScreenshot(const std::string& Program, const std::string& File) {
  std::remove(File.c_str());
  std::string Flag = "--screenshot";
  std::string Target = File;
  char* Argv[] = {const_cast<char*>(Program.c_str()), Flag.data(), Target.data(), nullptr};
  // The programs' own chatter (Qt's notes about the platform) would interleave the table.
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Pid = 0;
  const int Started = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Started != 0) return "cannot start " + Program + ": " + std::strerror(Started);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    return Program + " --screenshot failed (status " + std::to_string(Status) + ")";
  struct stat Info {};
  if (stat(File.c_str(), &Info) != 0 || Info.st_size == 0) return Program + " wrote no PNG";
  return {};
}

void Startup(benchmark::State& State, std::string Program) {
  const std::string File = "/tmp/monthweave_bench_" + std::to_string(getpid()) + "_startup.png";
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const std::string Error = RunScreenshot(Program, File);
    const auto End = std::chrono::steady_clock::now();
    if (!Error.empty()) {
      State.SkipWithError(Error.c_str());
      break;
    }
    State.SetIterationTime(std::chrono::duration<double>(End - Start).count());
  }
  std::remove(File.c_str());
}

// The time from fork to first frame of Program at Size, and its peak resident memory.
struct TFirstFrame {
  double Seconds = 0;
  long PeakKiB = 0;
  std::string Error;
};

TFirstFrame FirstFrame(const std::string& Program, const std::string& Size) {
  const std::string File = "/tmp/monthweave_bench_" + std::to_string(getpid()) + "_frame";
  std::remove(File.c_str());
  const TMeasuredRun Run = RunMeasured({Program, "--size", Size, "--first-frame", File});
  TFirstFrame Frame{0, Run.PeakKiB, Run.Error};
  long long PaintedNs = 0;
  if (FILE* In = std::fopen(File.c_str(), "r")) {
    if (std::fscanf(In, "%lld", &PaintedNs) != 1) PaintedNs = 0;
    std::fclose(In);
  }
  std::remove(File.c_str());
  if (Frame.Error.empty() && PaintedNs <= Run.ForkedNs)
    Frame.Error = Program + " reported no frame";
  Frame.Seconds = double(PaintedNs - Run.ForkedNs) / 1e9;
  return Frame;
}

// Our widget's program and QCalendarWidget's in turn (which goes first alternates), 20 pairs
// (one when smoking); counters: the medians of each and of the per-pair ratios.
void WindowStartup(benchmark::State& State, std::string Size) {
  const int Pairs = BenchSettings().Smoke ? 1 : 20;
  std::vector<double> TimeRatio, PeakRatio, Ours, Theirs, OurPeaks, TheirPeaks;
  for (auto _ : State) {
    for (int I = 0; I < Pairs; ++I) {
      const bool OursFirst = I % 2 == 0;
      TFirstFrame A =
          FirstFrame(OursFirst ? MONTHWEAVE_FIRST_FRAME_OURS : MONTHWEAVE_FIRST_FRAME_QCAL, Size);
      TFirstFrame B =
          FirstFrame(OursFirst ? MONTHWEAVE_FIRST_FRAME_QCAL : MONTHWEAVE_FIRST_FRAME_OURS, Size);
      if (!OursFirst) std::swap(A, B);
      if (const std::string& Error = !A.Error.empty() ? A.Error : B.Error; !Error.empty()) {
        State.SkipWithError(Error.c_str());
        return;
      }
      TimeRatio.push_back(A.Seconds / B.Seconds);
      PeakRatio.push_back(double(A.PeakKiB) / double(B.PeakKiB));
      Ours.push_back(A.Seconds * 1e3);
      Theirs.push_back(B.Seconds * 1e3);
      OurPeaks.push_back(A.PeakKiB / 1024.0);
      TheirPeaks.push_back(B.PeakKiB / 1024.0);
    }
    State.SetIterationTime(Median(Ours) / 1e3);
  }
  State.counters["pairs"] = double(TimeRatio.size());
  State.counters["ours_ms"] = Median(Ours);
  State.counters["qcal_ms"] = Median(Theirs);
  State.counters["time_ratio"] = Median(TimeRatio);
  State.counters["ours_peak_MiB"] = Median(OurPeaks);
  State.counters["qcal_peak_MiB"] = Median(TheirPeaks);
  State.counters["peak_ratio"] = Median(PeakRatio);
}

}  // namespace

void RegisterWindowStartupBenchmarks() {
  for (const char* Size : {"503x317", "1920x1080"})
    Configure(benchmark::RegisterBenchmark((std::string("Startup/Window/") + Size).c_str(),
                                           WindowStartup, std::string(Size)),
              0, ckManualTime)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void RegisterStartupBenchmarks() {
#ifdef MONTHWEAVE_DEMO_PROGRAM
  Configure(benchmark::RegisterBenchmark("Startup/UserDataMWDemo", Startup,
                                         std::string(MONTHWEAVE_DEMO_PROGRAM)),
            3.0, ckManualTime)
      ->Unit(benchmark::kMillisecond);
#endif
  Configure(benchmark::RegisterBenchmark("Startup/QCalendarWidget", Startup,
                                         std::string(MONTHWEAVE_QCALENDAR_SCREENSHOT)),
            3.0, ckManualTime)
      ->Unit(benchmark::kMillisecond);
}
