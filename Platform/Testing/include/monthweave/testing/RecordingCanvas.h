// A canvas for tests: every drawing call becomes one typed record with its arguments and the
// brush, pen and font state it drew with, printable as one readable line. Texts are measured
// with a metrics table the test may set; without an entry a text of N characters at size S
// measures round(N * S * 13 / 18) x trunc(S * 5 / 3) pixels ("31" is 13 x 15 at 9 points).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <monthweave/Graphics.h>

namespace mw {

enum TCanvasOp : uint8_t {
  coFillRect,
  coRectangle,
  coRoundRect,
  coLine,
  coTextOut,
  coDrawText,
  coDraw,
  coStretchDraw,
  coCopyRect
};

struct TCanvasRecord {
  TCanvasOp Op;
  TRect R;              // FillRect, Rectangle, RoundRect, DrawText, StretchDraw, CopyRect (dest)
  TPoint From, To;      // Line; TextOut and Draw use From as the position
  TSize Ellipse;        // RoundRect
  String Text;          // TextOut, DrawText
  uint32_t Format = 0;  // DrawText
  TRect SourceRect;     // CopyRect
  TSize GraphicSize;    // Draw, StretchDraw
  TColor BrushColor;
  TBrushStyle BrushStyle;
  TColor PenColor;
  int PenWidth;
  TPenStyle PenStyle;
  String FontName;
  int FontSize;
  TFontStyles FontStyle;
  TColor FontColor;

  // For example: FillRect (25,0,503,20) brush=$FF00000F solid
  String ToString() const;
};

class TRecordingCanvas : public TCanvas {
 public:
  const std::vector<TCanvasRecord>& Records() const { return FRecords; }
  void Clear() {
    FRecords.clear();
    FMeasureCount = 0;
  }
  // All records, one ToString line each, joined by newlines.
  String Dump() const;
  std::vector<const TCanvasRecord*> Find(TCanvasOp Op) const;
  int Count(TCanvasOp Op) const;

  // The extent Text measures at FontSize points (any face and style).
  void SetTextExtent(const String& Text, int FontSize, TSize Extent);
  // Number of TextExtent / TextWidth / TextHeight measures since the last Clear.
  int MeasureCount() const { return FMeasureCount; }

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
  TCanvasRecord& Record(TCanvasOp Op);

  std::vector<TCanvasRecord> FRecords;
  std::map<std::pair<String, int>, TSize> FExtents;
  int FMeasureCount = 0;
};

}  // namespace mw
