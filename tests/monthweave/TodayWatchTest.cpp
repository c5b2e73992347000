// Watching the local date with moWatchToday: a timer started by a paint looks again at midnight
// (or within a minute, for a clock that moved), repaints and fires OnTodayChange while the
// control is shown, and no timer runs otherwise. The clock and the timers are the test's.
#include <functional>
#include <memory>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/Backend.h>
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime GNow = 0;
TDateTime ReadClock() { return GNow; }

// The timers started, in order; a destroyed one is marked cancelled.
struct TPendingTimer {
  uint32_t Milliseconds;
  std::function<void()> OnTimeout;
  bool Cancelled = false;
};
std::vector<std::shared_ptr<TPendingTimer>> GTimers;

class TTestTimer final : public TTimer {
 public:
  explicit TTestTimer(std::shared_ptr<TPendingTimer> P) : FPending(std::move(P)) {}
  ~TTestTimer() override { FPending->Cancelled = true; }

 private:
  std::shared_ptr<TPendingTimer> FPending;
};

std::unique_ptr<TTimer> StartTestTimer(uint32_t Milliseconds, std::function<void()> OnTimeout) {
  GTimers.push_back(
      std::make_shared<TPendingTimer>(TPendingTimer{Milliseconds, std::move(OnTimeout)}));
  return std::make_unique<TTestTimer>(GTimers.back());
}

// The timers that would still fire.
int Pending() {
  int N = 0;
  for (const auto& T : GTimers) N += T->Cancelled ? 0 : 1;
  return N;
}

}  // namespace

// 23:59:30 on 31 August 2003, with August on the grid.
class TodayWatchTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    GNow = EncodeDate(2003, 8, 31) + (23 * 3600 + 59 * 60 + 30) / 86400.0;
    FClock = SetClockReader(ReadClock);
    FStarter = SetTimerStarter(StartTestTimer);
    GTimers.clear();
    MonthweaveTest::SetUp();
    MW->SetOnTodayChange([this](TCustomMonthweave* Sender) {
      EXPECT_EQ(Sender, MW.get());
      ++Changes;
    });
  }
  void TearDown() override {
    MW.reset();
    GTimers.clear();
    SetTimerStarter(FStarter);
    SetClockReader(FClock);
  }
  void Watch() {
    SetOption(moWatchToday, true);
    Window().PaintNow();
  }
  // Fires the last timer started, as the event loop would.
  void FireLast() {
    ASSERT_FALSE(GTimers.empty());
    const auto Timer = GTimers.back();
    ASSERT_FALSE(Timer->Cancelled);
    Timer->OnTimeout();
  }

  int Changes = 0;
  TClockReader FClock = nullptr;
  TTimerStarter FStarter = nullptr;
};

TEST_F(TodayWatchTest, OffByDefaultNoTimerRuns) {
  Window().PaintNow();
  EXPECT_TRUE(GTimers.empty());
}

TEST_F(TodayWatchTest, MidnightRepaintsAndFiresOnceThenTheWatchGoesOn) {
  Watch();
  ASSERT_EQ(GTimers.size(), 1u);
  EXPECT_EQ(GTimers[0]->Milliseconds, 30001u) << "just past midnight";
  Window().PaintNow();
  EXPECT_EQ(GTimers.size(), 1u) << "a paint while the timer runs starts no other";

  GNow = EncodeDate(2003, 9, 1) + 0.00001;
  Window().ResetCounts();
  FireLast();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Window().InvalidateCount(), 1);
  EXPECT_EQ(Pending(), 1);
  EXPECT_EQ(GTimers.back()->Milliseconds, 60000u) << "a minute: a clock that moves is noticed";

  FireLast();  // the same day: nothing but the next look
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Window().InvalidateCount(), 1);
  EXPECT_EQ(Pending(), 1);

  GNow = EncodeDate(2003, 7, 4) + 0.5;  // the clock moved back
  FireLast();
  EXPECT_EQ(Changes, 2);
}

TEST_F(TodayWatchTest, NoTimerRunsWhileHiddenOrSwitchedOff) {
  Watch();
  MW->SetVisible(false);
  GNow += 1;
  FireLast();
  EXPECT_EQ(Changes, 0) << "not shown: nobody sees today";
  EXPECT_EQ(Pending(), 0);
  MW->SetVisible(true);
  Window().PaintNow();  // shown again: the paint shows the new today and watches again
  EXPECT_EQ(Pending(), 1);

  SetOption(moWatchToday, false);
  EXPECT_EQ(Pending(), 0);
  Window().PaintNow();
  EXPECT_EQ(Pending(), 0);
}

TEST_F(TodayWatchTest, AHandlerMayFreeTheControl) {
  Watch();
  MW->SetOnTodayChange([this](TCustomMonthweave*) { MW.reset(); });
  GNow += 1;
  FireLast();
  EXPECT_EQ(MW, nullptr);
  EXPECT_EQ(Pending(), 0);
}
