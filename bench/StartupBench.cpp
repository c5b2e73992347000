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

}  // namespace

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
