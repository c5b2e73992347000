// Pixels of texts that Qt fills as outlines, kept where they were drawn.
//
// Glyphs above the size of Qt's glyph cache are filled as paths at every drawing, which costs
// far more than copying their pixels. An outline's antialiasing depends by a shade here and
// there on where the text lies, so pixels are kept for one font, one baseline exactly (to the
// bit), the text's colour and the one colour under it, on a target of one size: a calendar
// draws its day numbers at the same places paint after paint, and copying the pixels back
// paints what filling the outlines did.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <unordered_map>

// The raster canvas's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

class TPlacedTextImages {
 public:
  struct TKey {
    const void* Font = nullptr;  // the font's entry; Clear before an entry is freed
    QString Text;
    QPointF Baseline;
    QRgb Fore = 0, Back = 0;
    bool operator==(const TKey& Other) const;
  };

  // The pixels kept for Key on a target of TargetSize; a null image when keeping them was
  // refused (draw the text), nil when nothing is known.
  const QImage* Find(const TKey& Key, QSize TargetSize) const;
  // Keeps the pixels of Box on Target, where Key's text has just been drawn over Key.Back and
  // nothing else, unless the text reached the box's outermost pixels (its ink could then go
  // beyond the box, and would be lost when only the box is copied back). Returns whether the
  // pixels were kept; a refusal is remembered as well. A target of another size than before
  // drops everything kept for the old one.
  bool Keep(const TKey& Key, const QImage& Target, const QRect& Box);
  void Clear();

  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FImages.size(); }
  // Past either of these everything kept is dropped. A calendar's day numbers at 3840 x 2160
  // take about a megabyte.
  static constexpr size_t ByteLimit = size_t{16} << 20;
  static constexpr size_t CountLimit = 1024;

 private:
  struct THash {
    size_t operator()(const TKey& Key) const;
  };
  std::unordered_map<TKey, QImage, THash> FImages;
  size_t FBytes = 0;
  QSize FTargetSize;
};

}  // namespace mw

#pragma GCC visibility pop
