// The raster canvas's bounded caches: what is in use stays, the bound holds by count and by
// weight, and a value's address survives the turnover it was found or inserted before.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "RecentCache.h"

using namespace mw;

namespace {

struct TViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view S) const { return std::hash<std::string_view>()(S); }
};
struct TViewEqual {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const { return A == B; }
};
using TCache = TRecentCache<std::string, int, TViewHash, TViewEqual>;

}  // namespace

// A map cleared when full drops the texts a paint draws every time along with a month's new
// ones; here a text used once per filling of a half stays, however many others come and go.
TEST(RecentCacheTest, WhatIsUsedStaysWhileNewEntriesComeAndGo) {
  TCache Cache(4);
  Cache.Insert("day 1", 1);
  for (int I = 0; I < 100; ++I) {
    Cache.Insert("new " + std::to_string(I), I);
    if (I % 3 == 0) {
      const int* Day = Cache.Find(std::string_view("day 1"));
      ASSERT_NE(Day, nullptr) << "forgotten after " << I << " new entries";
      EXPECT_EQ(*Day, 1);
    }
    EXPECT_LE(Cache.Size(), 8u);
  }
  EXPECT_EQ(Cache.Find(std::string_view("new 0")), nullptr);  // unused: forgotten
  EXPECT_NE(Cache.Find(std::string_view("new 99")), nullptr);
}

TEST(RecentCacheTest, WeightTurnsTheNewerHalfOver) {
  TCache Cache(100, 10);
  Cache.Insert("a", 1, 6);
  Cache.Insert("b", 2, 6);  // past the half's weight: "a" goes to the older half
  // Found, "a" comes back with its weight, which turns the newer half over again: "b" is older.
  EXPECT_NE(Cache.Find(std::string_view("a")), nullptr);
  Cache.AddWeight(std::string_view("a"), 6);  // "a" grew past the half: now "a" is older
  Cache.Insert("c", 3, 6);                    // "b", untouched, is dropped
  Cache.Insert("d", 4, 6);                    // and then "a"
  EXPECT_EQ(Cache.Find(std::string_view("a")), nullptr);
  EXPECT_EQ(Cache.Find(std::string_view("b")), nullptr);
  EXPECT_NE(Cache.Find(std::string_view("c")), nullptr);
  EXPECT_NE(Cache.Find(std::string_view("d")), nullptr);
  Cache.Clear();
  EXPECT_EQ(Cache.Size(), 0u);
}

TEST(RecentCacheTest, AValueStaysInPlaceOverOneTurnover) {
  TCache Cache(2);
  int& Kept = Cache.Insert("kept", 7);
  Cache.Insert("x", 0);
  Cache.Insert("y", 0);  // the newer half turns over; "kept" is now in the older one
  EXPECT_EQ(Kept, 7);
  int* Found = Cache.Find(std::string_view("kept"));
  EXPECT_EQ(Found, &Kept);  // moved back as a node, not copied
}
