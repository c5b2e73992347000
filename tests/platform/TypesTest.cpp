// The rectangle helpers (half-open, overflow-safe) and the stored bits of TSet.
#include <gtest/gtest.h>

#include <cstdint>

#include <monthweave/Sets.h>
#include <monthweave/Types.h>

using namespace mw;

namespace {

// Checks the rectangle helpers and the set type mostly from tables of inputs and expected results.
// The rectangle cases go to both ends of the 32-bit range, where plain arithmetic would overflow;
// the set cases compare the stored bits, so they pin the layout as well as the membership.
TEST(Types, RectMeasuresAndEmptiness) {
  struct {
    const char* Name;
    TRect R;
    int32_t Width, Height;
    bool Empty;
  } Cases[] = {
      {"ordinary", Rect(10, 20, 30, 60), 20, 40, false},
      {"one pixel", Rect(5, 5, 6, 6), 1, 1, false},
      {"zero width", Rect(5, 5, 5, 9), 0, 4, true},
      {"zero height", Rect(5, 5, 9, 5), 4, 0, true},
      {"inverted", Rect(10, 10, 0, 5), -10, -5, true},
      {"full range clamps", Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX, INT32_MAX,
       false},
      {"inverted full range clamps", Rect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN), INT32_MIN,
       INT32_MIN, true},
  };
  // Inverted rectangles keep their negative measures, 0 - 10 = -10, yet count as empty. The full
  // range spans 2^32 - 1, too much for int32_t, so it clamps to INT32_MAX.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(RectWidth(C.R), C.Width);
    EXPECT_EQ(RectHeight(C.R), C.Height);
    EXPECT_EQ(IsRectEmpty(C.R), C.Empty);
  }
  EXPECT_TRUE(IsRectEmpty(EmptyRect));
}

TEST(Types, PtInRectExcludesRightAndBottom) {
  const TRect R = Rect(10, 20, 30, 40);
  struct {
    TPoint P;
    bool Inside;
  } Cases[] = {
      {Point(10, 20), true},  {Point(29, 39), true}, {Point(30, 20), false},
      {Point(10, 40), false}, {Point(9, 25), false}, {Point(15, 19), false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.P.X << "," << C.P.Y);
    EXPECT_EQ(PtInRect(R, C.P), C.Inside);
  }
  EXPECT_FALSE(PtInRect(EmptyRect, Point(0, 0)));
  EXPECT_TRUE(PtInRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), Point(INT32_MIN, 0)));
  // The right edge stays excluded even at INT32_MAX, so no rectangle can contain that column.
  EXPECT_FALSE(PtInRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), Point(INT32_MAX, 0)));
}

TEST(Types, InflateAndOffsetClampAtTheLimits) {
  struct {
    const char* Name;
    // Both helpers share this signature, so each row picks the one to run.
    void (*Apply)(TRect&, int32_t, int32_t);
    TRect From;
    int32_t DX, DY;
    TRect Expected;
  } Cases[] = {
      {"inflate", InflateRect, Rect(10, 10, 20, 20), 2, 3, Rect(8, 7, 22, 23)},
      {"deflate", InflateRect, Rect(10, 10, 20, 20), -2, -3, Rect(12, 13, 18, 17)},
      {"inflate clamps", InflateRect, Rect(INT32_MIN + 1, 0, INT32_MAX - 1, 1), 5, 0,
       Rect(INT32_MIN, 0, INT32_MAX, 1)},
      {"offset", OffsetRect, Rect(10, 10, 20, 20), -5, 7, Rect(5, 17, 15, 27)},
      {"offset clamps", OffsetRect, Rect(0, INT32_MIN + 2, 10, 0), INT32_MAX, -10,
       Rect(INT32_MAX, INT32_MIN, INT32_MAX, -10)},
  };
  // Each edge clamps by itself. In "offset clamps" the left reaches INT32_MAX exactly and the
  // right would pass it by 10, so the width of 10 shrinks to 0; the bottom simply moves to -10.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRect R = C.From;
    C.Apply(R, C.DX, C.DY);
    EXPECT_EQ(R, C.Expected);
  }
  EXPECT_EQ(Min(3, 4), 3);
  EXPECT_EQ(Max(3, 4), 4);
}

// Ordinal 15 is the highest bit a uint16_t can store.
enum TSample : uint8_t { s0, s1, s2, s3, s4, s5, s6, s7, s8, s15 = 15 };
using TSampleSet = TSet<TSample, uint16_t>;

TEST(Sets, MembersAreTheirOrdinalBits) {
  const TSampleSet S{s0, s3, s6, s8};
  // Bits 0, 3, 6 and 8: 1 + 8 + 64 + 256 = 329 = 0x0149.
  EXPECT_EQ(S.Bits(), 0x0149);
  EXPECT_TRUE(S.Contains(s3));
  EXPECT_FALSE(S.Contains(s1));
  EXPECT_EQ(TSampleSet{s15}.Bits(), 0x8000);
  EXPECT_EQ(TSampleSet::FromBits(0x0149), S);
  EXPECT_TRUE(TSampleSet{}.Empty());
}

TEST(Sets, UnionDifferenceIntersectionAndEdits) {
  const TSampleSet A{s0, s3, s6}, B{s3, s8};
  // A is 0x0049 and B is 0x0108; the shared s3 counts once in the union, and s8, absent from A,
  // leaves the difference alone.
  EXPECT_EQ((A + B).Bits(), 0x0149);
  EXPECT_EQ((A - B).Bits(), 0x0041);
  EXPECT_EQ((A * B).Bits(), 0x0008);
  TSampleSet S = A;
  // The chained calls must all edit S itself. Excluding s1, which isn't a member, changes nothing:
  // 0x0049 + 0x0100 - 0x0001 = 0x0148.
  S.Include(s8).Exclude(s0).Exclude(s1);
  EXPECT_EQ(S.Bits(), 0x0148);
}

}  // namespace
