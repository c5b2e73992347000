// Pixels of large texts kept for the exact baseline they were drawn at.
#include "PlacedTextImages.h"

#include <QHash>
#include <bit>
#include <cstdint>
#include <functional>

namespace mw {

// Caches drawn text as pixel boxes in a hash map, all taken from targets of one size. Find looks a
// text up; after a nil the caller draws it and passes the target to Keep, which stores the box's
// pixels, or a null image as a refusal. Keep may replace an entry or empty the map, so a pointer
// from Find must not be held across it.
bool TPlacedTextImages::TKey::operator==(const TKey& Other) const {
  // Positions compare bit for bit: a baseline a fraction of a pixel away rasterises apart.
  return Font == Other.Font && Fore == Other.Fore && Back == Other.Back &&
         std::bit_cast<uint64_t>(Baseline.x()) == std::bit_cast<uint64_t>(Other.Baseline.x()) &&
         std::bit_cast<uint64_t>(Baseline.y()) == std::bit_cast<uint64_t>(Other.Baseline.y()) &&
         Text == Other.Text;
}

size_t TPlacedTextImages::THash::operator()(const TKey& Key) const {
  size_t H = qHash(Key.Text) ^ std::hash<const void*>()(Key.Font);
  // Mixes the same bits that equality compares, so equal keys hash alike; 0.0 and -0.0 count as
  // different baselines.
  for (uint64_t Part :
       {std::bit_cast<uint64_t>(Key.Baseline.x()), std::bit_cast<uint64_t>(Key.Baseline.y()),
        (uint64_t{Key.Fore} << 32) | Key.Back})
    H = (H ^ size_t(Part)) * size_t{0x100000001b3};
  return H;
}

const QImage* TPlacedTextImages::Find(const TKey& Key, QSize TargetSize) const {
  if (TargetSize != FTargetSize) return nullptr;
  auto It = FImages.find(Key);
  return It == FImages.end() ? nullptr : &It->second;
}

void TPlacedTextImages::Clear() {
  FImages.clear();
  FBytes = 0;
}

namespace {

// Whether every pixel on the border of an RGB32 image is Color.
bool BorderIs(const QImage& Image, QRgb Color) {
  const int W = Image.width(), H = Image.height();
  auto Same = [&](int X, int Y) {
    // RGB32 leaves the top byte without meaning, so it is forced to ff on both sides: 00ffffff
    // matches ffffffff.
    return (reinterpret_cast<const QRgb*>(Image.constScanLine(Y))[X] | 0xff000000u) ==
           (Color | 0xff000000u);
  };
  for (int X = 0; X < W; ++X)
    if (!Same(X, 0) || !Same(X, H - 1)) return false;
  for (int Y = 1; Y + 1 < H; ++Y)
    if (!Same(0, Y) || !Same(W - 1, Y)) return false;
  return true;
}

}  // namespace

bool TPlacedTextImages::Keep(const TKey& Key, const QImage& Target, const QRect& Box) {
  if (Box.isEmpty() || !Target.rect().contains(Box) || Target.format() != QImage::Format_RGB32)
    return false;
  if (Target.size() != FTargetSize) {
    Clear();
    FTargetSize = Target.size();
  }
  QImage Pixels = Target.copy(Box);
  if (!BorderIs(Pixels, Key.Back)) Pixels = QImage();  // refused, and remembered
  const size_t Bytes = size_t(Pixels.sizeInBytes());
  // Must precede the lookup below, since clearing invalidates iterators. A refusal adds 0 bytes,
  // so only CountLimit bounds refusals.
  if (FBytes + Bytes > ByteLimit || FImages.size() >= CountLimit) Clear();
  const bool Kept = !Pixels.isNull();
  auto Old = FImages.find(Key);
  if (Old != FImages.end()) {
    // The replaced image's bytes leave the total before the new ones are added, keeping FBytes the
    // sum over the map.
    FBytes -= size_t(Old->second.sizeInBytes());
    Old->second = std::move(Pixels);
  } else {
    FImages.emplace(Key, std::move(Pixels));
  }
  FBytes += Bytes;
  return Kept;
}

}  // namespace mw
