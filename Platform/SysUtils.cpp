// Assert, IntToStr and the process-wide pseudo-random generator.
#include <monthweave/SysUtils.h>

#include <chrono>
#include <mutex>
#include <random>

namespace mw {

void Assert(bool Condition, const char* Message) {
  if (!Condition) throw EAssertionFailed(Message);
}

void Assert(bool Condition, const String& Message) {
  if (!Condition) throw EAssertionFailed(Message);
}

String IntToStr(int64_t Value) { return std::to_string(Value); }

namespace {

// One generator for the whole process, as the platform's Random has always been; the lock keeps
// it sound if a worker thread ever draws numbers too.
struct TRandomState {
  std::mutex Lock;
  std::mt19937_64 Engine;
};

TRandomState& RandomState() {
  static TRandomState State;
  return State;
}

}  // namespace

void Randomize() {
  const auto Ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  RandSeed(static_cast<uint64_t>(Ticks));
}

void RandSeed(uint64_t Seed) {
  TRandomState& S = RandomState();
  std::lock_guard<std::mutex> Guard(S.Lock);
  S.Engine.seed(Seed);
}

int32_t Random(int32_t N) {
  if (N <= 0) return 0;
  TRandomState& S = RandomState();
  std::lock_guard<std::mutex> Guard(S.Lock);
  return std::uniform_int_distribution<int32_t>(0, N - 1)(S.Engine);
}

}  // namespace mw
