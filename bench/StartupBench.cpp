// Start-up to first picture: the demonstration program started with --screenshot, from the
// spawn until the process has written its PNG and exited, against a minimal Qt program that
// does the same with a QCalendarWidget.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Bench.h"

extern char** environ;

namespace {

// Runs Program --screenshot File and waits for it; the error text, empty on success.
std::string RunScreenshot(const std::string& Program, const std::string& File) {
  std::remove(File.c_str());
  std::string Flag = "--screenshot";
  std::string Target = File;
  char* Argv[] = {const_cast<char*>(Program.c_str()), Flag.data(), Target.data(), nullptr};
  pid_t Pid = 0;
  if (const int E = posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv, environ); E != 0)
    return "cannot start " + Program;
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0) {
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return Program + " failed";
  struct stat Info {};
  if (stat(File.c_str(), &Info) != 0 || Info.st_size == 0) return Program + " wrote no PNG";
  return {};
}

void Startup(benchmark::State& State, std::string Program) {
  const std::string File =
      "/tmp/monthweave_bench_" + std::to_string(getpid()) + "_startup.png";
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

}  // namespace

void RegisterStartupBenchmarks() {
#ifdef MONTHWEAVE_DEMO_PROGRAM
  Configure(benchmark::RegisterBenchmark("Startup/UserDataMWDemo", Startup,
                                         std::string(MONTHWEAVE_DEMO_PROGRAM)),
            3.0)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#endif
  Configure(benchmark::RegisterBenchmark("Startup/QCalendarWidget", Startup,
                                         std::string(MONTHWEAVE_QCALENDAR_SCREENSHOT)),
            3.0)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}
