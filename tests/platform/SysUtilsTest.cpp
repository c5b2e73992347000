// The assertion, integer-to-text, the random generator and the application's error handler.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <monthweave/SysUtils.h>

using namespace mw;

// Checks small runtime helpers by their results and by the exceptions they raise. The random seed
// and the application's exception handler are global state shared between calls, so the random
// test seeds before drawing and the handler tests put the previous handler back.
TEST(SysUtils, AssertRaisesWithItsMessage) {
  EXPECT_NO_THROW(Assert(true));
  try {
    Assert(false);
    // Reached only if Assert returns; FAIL leaves the test without throwing, so the catch below
    // can't hide it.
    FAIL() << "no exception";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), "Assertion failure");
  }
}

TEST(SysUtils, IntToStrCoversTheRange) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(31), "31");
  EXPECT_EQ(IntToStr(-7), "-7");
  // The lowest value has no positive counterpart in 64 bits, so plain negation would overflow.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(SysUtils, RandomStaysInRangeAndRepeatsForASeed) {
  RandSeed(42);
  std::vector<int32_t> First;
  std::set<int32_t> Seen;
  for (int I = 0; I < 2000; ++I) {
    const int32_t R = Random(99);
    ASSERT_GE(R, 0);
    ASSERT_LT(R, 99);
    First.push_back(R);
    Seen.insert(R);
  }
  EXPECT_EQ(Seen.size(), 99u) << "every value of 0..98 comes up in 2000 draws";
  RandSeed(42);
  // The same seed must replay all 2000 draws in order.
  for (int32_t Expected : First) ASSERT_EQ(Random(99), Expected);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(SysUtils, ApplicationHandleExceptionGoesToTheInstalledHandler) {
  String Seen;
  TExceptionHandler Previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { Seen = E.what(); });
  ApplicationHandleException(EConvertError("bad value"));
  EXPECT_EQ(Seen, "bad value");
  // The lambda refers to the local Seen, so it must not stay installed after the test.
  SetApplicationExceptionHandler(Previous);
}

TEST(SysUtils, AnExceptionHandlerMayRemoveItselfWhileItRuns) {
  auto Token = std::make_shared<int>(7);
  const std::weak_ptr<int> Watch = Token;
  bool CapturesAlive = false;
  // Token moves into the lambda, leaving it the sole owner; Watch can then tell when the handler
  // is destroyed.
  TExceptionHandler Previous = SetApplicationExceptionHandler(
      [Kept = std::move(Token), &Watch, &CapturesAlive](const std::exception&) {
        SetApplicationExceptionHandler(nullptr);  // a one-shot handler
        // Reads a capture after the handler has been replaced, which works only if the running
        // call keeps it alive.
        CapturesAlive = !Watch.expired() && *Kept == 7;
      });
  ApplicationHandleException(EConvertError("once"));
  EXPECT_TRUE(CapturesAlive);
  EXPECT_TRUE(Watch.expired()) << "released once the call is over";
  SetApplicationExceptionHandler(Previous);
}
