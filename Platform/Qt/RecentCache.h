// A bounded map that forgets what has not been used for longest, roughly and cheaply.
//
// It holds two halves. New entries go into the newer half; when that half is full (by count
// or by weight), the older half is dropped and the newer one becomes the older. An entry found
// in the older half moves back into the newer. So whatever is used at least once while the
// newer half fills up is never forgotten: a calendar's day numbers stay kept however many
// texts a month brings in the same font, where clearing a full map would drop them with the
// rest. Both halves together hold at most twice a half's limits.
//
// Entries are nodes: a reference to a value stays valid until the value is dropped, which a
// value found or inserted survives for at least one more filling of the newer half.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

// The raster canvas's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

template <class TKey, class TValue, class THash = std::hash<TKey>,
          class TEqual = std::equal_to<TKey>>
class TRecentCache {
 public:
  explicit TRecentCache(size_t HalfCount, size_t HalfWeight = std::numeric_limits<size_t>::max())
      : FHalfCount(HalfCount), FHalfWeight(HalfWeight) {}

  // The value kept for K, or nil. Any key the hash and equality take (a view of the key, for
  // example, when both are transparent) finds its entry without building a key.
  template <class K>
  TValue* Find(const K& Key) {
    auto It = FNewer.find(Key);
    if (It != FNewer.end()) return &It->second.Value;
    auto Old = FOlder.find(Key);
    if (Old == FOlder.end()) return nullptr;
    auto Node = FOlder.extract(Old);
    FOlderWeight -= Node.mapped().Weight;
    MakeRoom(1, Node.mapped().Weight);
    FNewerWeight += Node.mapped().Weight;
    return &FNewer.insert(std::move(Node)).position->second.Value;
  }

  // Keeps V for K, which must not be kept yet, with the weight it counts for.
  TValue& Insert(TKey K, TValue V, size_t Weight = 0) {
    MakeRoom(1, Weight);
    FNewerWeight += Weight;
    return FNewer.emplace(std::move(K), TEntry{std::move(V), Weight}).first->second.Value;
  }

  // Adds to the weight of K's value, which grew since it was found or inserted (it is then in
  // the newer half). The half may turn over for it, which keeps the value, in the older half.
  template <class K>
  void AddWeight(const K& Key, size_t Weight) {
    auto It = FNewer.find(Key);
    if (It == FNewer.end()) return;
    It->second.Weight += Weight;
    FNewerWeight += Weight;
    if (FNewerWeight > FHalfWeight) TurnOver();
  }

  void Clear() {
    FNewer.clear();
    FOlder.clear();
    FNewerWeight = FOlderWeight = 0;
  }

  // Drops the older half; the newer one becomes the older. A budget shared by several caches
  // turns them all over when their weights together pass it.
  void TurnOver() {
    FOlder = std::move(FNewer);  // the nodes move along: their values stay where they are
    FNewer = TMap();
    FOlderWeight = FNewerWeight;
    FNewerWeight = 0;
  }

  size_t Size() const { return FNewer.size() + FOlder.size(); }
  // The weights of every value kept, and of those in the newer half.
  size_t Weight() const { return FNewerWeight + FOlderWeight; }
  size_t NewerWeight() const { return FNewerWeight; }

  // Visit(Key, Value, Weight) for every entry, without changing what is recent.
  template <class F>
  void ForEach(F&& Visit) const {
    for (const TMap* Half : {&FNewer, &FOlder})
      for (const auto& [Key, Entry] : *Half) Visit(Key, Entry.Value, Entry.Weight);
  }

 private:
  struct TEntry {
    TValue Value;
    size_t Weight;
  };
  using TMap = std::unordered_map<TKey, TEntry, THash, TEqual>;

  void MakeRoom(size_t Count, size_t Weight) {
    if (FNewer.size() + Count > FHalfCount || FNewerWeight + Weight > FHalfWeight) TurnOver();
  }

  size_t FHalfCount, FHalfWeight;
  TMap FNewer, FOlder;
  size_t FNewerWeight = 0, FOlderWeight = 0;
};

}  // namespace mw

#pragma GCC visibility pop
