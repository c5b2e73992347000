// run_measured OUT PROGRAM ARGS...: runs PROGRAM and writes to OUT its wall time from fork to
// exit (microseconds), its peak resident memory (KiB) and the moment of the fork
// (CLOCK_MONOTONIC, nanoseconds), then exits with its status. The
// benchmark spawns this small program rather than the measured one, since a process spawned
// straight from the benchmark's large address space reports that space as its peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_measured OUT PROGRAM [ARGS...]\n");
    return 2;
  }
  timespec Forked{};
  clock_gettime(CLOCK_MONOTONIC, &Forked);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Pid = fork();
  if (Pid < 0) return 2;
  if (Pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int Status = 0;
  rusage Usage{};
  while (wait4(Pid, &Status, 0, &Usage) < 0 && errno == EINTR) {
  }
  const auto Micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - Start)
                          .count();
  if (FILE* Out = std::fopen(argv[1], "w")) {
    std::fprintf(Out, "%lld %ld %lld\n", static_cast<long long>(Micros), Usage.ru_maxrss,
                 static_cast<long long>(Forked.tv_sec) * 1000000000LL + Forked.tv_nsec);
    std::fclose(Out);
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 1;
}
