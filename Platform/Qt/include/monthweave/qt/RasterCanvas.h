// The raster canvas: TCanvas drawn with QPainter on a QImage, either an image owned elsewhere
// or the pixels of a TBitmap, or through a painter handed to it (a window's, in its paint). Shapes
// are drawn without antialiasing so that pixels land exactly where the half-open rectangles say;
// text goes through QFontMetrics and QTextLayout. Fonts and their metrics are kept between calls,
// and one QPainter stays open until Flush, a rebind or the end of the canvas.
#pragma once

#include <memory>

#include <monthweave/Graphics.h>

class QImage;
class QPainter;

namespace mw {

// A TCanvas drawn with QPainter: on a QImage, a TBitmap's pixels or a painter it is handed.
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
  // Draws through Painter from now on: a painter already begun on any device (a widget in its
  // paint event, whose backing store it then writes). Its transform and clip stand (the paint
  // event's region is its device's clip); the canvas keeps nothing of the device's pixels and
  // leaves the painter open. Drawing goes through it until SetPainter(nil) or SetTarget, which
  // must come before the painter ends. Nil draws nothing, as SetTarget(nil) does.
  void SetPainter(QPainter* Painter);
  // The image drawn on; for a bitmap canvas, an image over the bitmap's current pixels; nil
  // while drawing through a painter.
  QImage* Image();
  void Flush() override;
  // The canvas's own painter, for drawing of the caller's between canvas calls (a widget's
  // paintCell); nil without a target. What the canvas has pending is drawn first, and it
  // trusts nothing it knew of the pixels or of the painter's font from now on. The caller
  // leaves the painter's state as it found it, and calls LendPainter once more after drawing
  // so that the canvas forgets what it drew.
  QPainter* LendPainter();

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

 private:
  friend std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& Bitmap);

  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

// A raster canvas over a bitmap's pixels; the back end installs it as every bitmap's canvas.
std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& Bitmap);

}  // namespace mw
