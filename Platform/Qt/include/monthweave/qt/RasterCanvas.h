// The raster canvas: TCanvas drawn with QPainter, on a QImage owned elsewhere, on the pixels of
// a TBitmap, or through a painter the caller has begun (a widget's, in its paintEvent). Shapes are
// drawn without antialiasing so that pixels land exactly where the half-open rectangles say; text
// goes through QFontMetrics and QTextLayout. Fonts and their metrics are kept between calls, and
// one QPainter stays open until Flush, a rebind or the end of the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <monthweave/Graphics.h>

class QImage;
class QPainter;

namespace mw {

// A TCanvas drawn with QPainter: on a QImage, a TBitmap's pixels, or a painter handed to it.
class TRasterCanvas : public TCanvas {
 public:
  // A canvas drawing on Target (see SetTarget); nil draws nothing.
  explicit TRasterCanvas(QImage* Target = nullptr);
  // A canvas over Bitmap's pixels. The bitmap's own Canvas() keeps its painter open, as the
  // bitmap flushes it before its pixels move; any other canvas made this way ends its painter
  // after every call, since nothing tells it when the pixels move.
  explicit TRasterCanvas(TBitmap& Bitmap);
  ~TRasterCanvas() override;
  // Text needs Qt's fonts: measuring or drawing it before a QGuiApplication exists raises
  // EInvalidOperation.

  // Draws on Target from now on (nil: nothing is drawn, texts are still measured). A target
  // image must not be reallocated while drawing is pending: Flush or rebind first.
  void SetTarget(QImage* Target);
  // Draws with Painter from now on (nil: nothing is drawn, as with SetTarget(nullptr)). The
  // painter is the caller's, already begun on its device (a widget in its paintEvent, whose
  // backing store it then writes, or an image) and possibly translated and clipped (to the paint
  // event's region, say): its transform and clip stand, and the device's pixel ratio is honoured
  // as on an image. Drawing that falls outside the painter's clip is left out before any work.
  // The canvas keeps nothing of the device's pixels and never ends the painter; it saves the
  // painter's state at its first drawing and restores it at Flush, SetPainter or SetTarget, one
  // of which must come before the painter ends.
  //   QPainter P(this);
  //   P.setClipRegion(Event->region());
  //   Canvas.SetPainter(&P);
  //   Control.PaintWindow();
  //   Canvas.SetPainter(nullptr);
  void SetPainter(QPainter* Painter);
  // The image drawn on; for a bitmap canvas, an image over the bitmap's current pixels; nil
  // while drawing with a handed painter.
  QImage* Image();
  void Flush() override;
  // The painter the canvas draws with, for drawing of the caller's between canvas calls (a
  // widget's paintCell); nil without a target. The canvas never relies on the painter's font
  // (its glyph runs carry theirs); the caller leaves the rest of the painter's state as it
  // found it, and calls LendPainter once more after drawing.
  QPainter* LendPainter();

  // How often a cache had what was asked for, and how often it had to make it.
  struct TCacheCounts {
    uint64_t Hits = 0, Misses = 0;
  };
  // What the caches have done and hold, for tests and benchmarks.
  struct TCacheReport {
    TCacheCounts Strings, Shapes, Layouts, GlyphMasks;
    // Extents of texts in fonts only measured (a search through sizes), by font and text.
    TCacheCounts Measures;
    size_t Bytes = 0;  // held by all caches together, by their own count
  };
  TCacheReport Caches() const;
  // Every kept entry computed afresh and compared with what is kept, the bytes counted again
  // and the budget checked: empty when all holds, otherwise a line for each fault. Slow.
  std::string CheckCaches();
  // Off, nothing is kept from one call to the next and glyphs are always drawn by Qt: a
  // reference to compare the caches against. On by default.
  void SetCaching(bool On);
  static constexpr size_t CacheBudget = size_t{32} << 20;

 protected:
  void DoFillRect(const TRect& R) override;
  void DoRectangle(const TRect& R) override;
  void DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) override;
  void DoLine(TPoint From, TPoint To) override;
  void DoTextOut(int32_t X, int32_t Y, const String& Text) override;
  TSize DoTextExtent(const String& Text) override;
  int32_t DoDrawText(const String& Text, const TRect& R, uint32_t Format) override;
  void DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) override;
  void DoStretchDraw(const TRect& R, const TGraphic& Graphic) override;
  void DoCopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // The device within the painter's clip (its bounding rectangle); empty without a target.
  TRect DoClipRect() override;
  // Within those bounds, whether R meets the region Qt repaints (a handed painter's system clip).
  bool DoRectVisible(const TRect& R) override;

 private:
  friend std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& Bitmap);

  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

// A raster canvas over a bitmap's pixels; the back end installs it as every bitmap's canvas.
std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& Bitmap);

}  // namespace mw
