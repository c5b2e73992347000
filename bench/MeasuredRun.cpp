// RunMeasured: a program started through run_measured, and what it reported.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Bench.h"

extern char** environ;

TMeasuredRun RunMeasured(const std::vector<std::string>& Command) {
  TMeasuredRun Run;
  static int Serial = 0;
  const std::string Report = "/tmp/monthweave_bench_" + std::to_string(getpid()) + "_" +
                             std::to_string(++Serial) + ".measured";
  std::vector<std::string> Words{MONTHWEAVE_RUN_MEASURED, Report};
  Words.insert(Words.end(), Command.begin(), Command.end());
  std::vector<char*> Argv;
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  // The programs' own chatter (Qt's notes about the platform) would interleave the table.
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Pid = 0;
  const int Started = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Started != 0) {
    Run.Error = std::string("cannot start ") + Argv[0] + ": " + std::strerror(Started);
    return Run;
  }
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  long long Micros = 0, Forked = 0;
  if (FILE* In = std::fopen(Report.c_str(), "r")) {
    if (std::fscanf(In, "%lld %ld %lld", &Micros, &Run.PeakKiB, &Forked) != 3) Run.PeakKiB = 0;
    std::fclose(In);
  }
  std::remove(Report.c_str());
  Run.Seconds = double(Micros) / 1e6;
  Run.ForkedNs = Forked;
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || Run.PeakKiB <= 0)
    Run.Error = Command.front() + " failed (status " + std::to_string(Status) + ")";
  return Run;
}
