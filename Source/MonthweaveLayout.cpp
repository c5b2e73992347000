// The layout: the week bar, header and day grid regions, the cell size, each cell's four
// rectangles (computed lazily) and the font size of the day numbers.
#include <string>

#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

namespace {

// Coordinates are summed in 64 bits and clamped, so extreme bar sizes or client sizes give
// degenerate rectangles instead of overflowing.
int32_t Add(int64_t A, int64_t B) { return ClampToInt32(A + B); }

// R mirrored about the vertical centre line of Around (right edges stay exclusive).
TRect Mirrored(const TRect& R, const TRect& Around) {
  const int64_t Sum = int64_t{Around.Left} + Around.Right;
  return Rect(ClampToInt32(Sum - R.Right), R.Top, ClampToInt32(Sum - R.Left), R.Bottom);
}

constexpr int32_t MinWeekBarWidth = 25;
constexpr int32_t MinHeaderHeight = 20;
// The font-size search counts up until "31" no longer fits; this bounds it for canvases whose
// measure does not grow (no device) and for cells thousands of pixels large.
constexpr int32_t MaxDayFontSize = 1000;

}  // namespace

bool TCustomMonthweave::HeaderVisible() const { return FHeader->Visible(); }

bool TCustomMonthweave::WeekBarVisible() const { return FWeekBar->Visible(); }

void TCustomMonthweave::CalcLayout() {
  Assert(FGrid.RowCount > 0, "Assertion failure");
  const TRect C = ClientRect();
  FDaysRect = C;
  if (WeekBarVisible()) {
    const int32_t W = Max(FWeekBar->Width(), MinWeekBarWidth);
    FWeekBarRect = Rect(C.Left, C.Top, Add(C.Left, W), C.Bottom);
    FDaysRect.Left = Add(C.Left, W);
  }
  if (HeaderVisible()) {
    const int32_t H = Max(FHeader->Height(), MinHeaderHeight);
    const int32_t X = WeekBarVisible() ? FWeekBarRect.Right : C.Left;
    FHeaderRect = Rect(X, C.Top, C.Right, Add(C.Top, H));
    FDaysRect.Top = Add(C.Top, H);
  }
  FCellWidth = RectWidth(FDaysRect) / 7;
  FCellHeight = RectHeight(FDaysRect) / FGrid.RowCount;
  if (RightToLeft()) {
    // The same regions, mirrored about the client area; a hidden bar's is left as it was.
    if (WeekBarVisible()) FWeekBarRect = Mirrored(FWeekBarRect, C);
    if (HeaderVisible()) FHeaderRect = Mirrored(FHeaderRect, C);
    FDaysRect = Mirrored(FDaysRect, C);
  }
  InvalidateCellRects();
  FDayFontDirty = true;
  FLayoutValid = true;
}

TRect TCustomMonthweave::HeaderColumnRect(int32_t Column) const {
  const int32_t Left = RightToLeft() ? Add(FHeaderRect.Right, -(int64_t{Column} + 1) * FCellWidth)
                                     : Add(FHeaderRect.Left, int64_t{Column} * FCellWidth);
  return Rect(Left, FHeaderRect.Top, Add(Left, FCellWidth), FHeaderRect.Bottom);
}

// The bar's text area stops short of its edge lines, as the paint draws them.
TRect TCustomMonthweave::WeekBarRowRect(int32_t Row) const {
  const int32_t Top = Add(FDaysRect.Top, int64_t{Row} * FCellHeight);
  const int32_t Edge = FWeekBar->Flat() ? 2 : 3;
  if (RightToLeft())
    return Rect(Add(FWeekBarRect.Left, Edge), Top, FWeekBarRect.Right, Add(Top, FCellHeight));
  return Rect(FWeekBarRect.Left, Top, Add(FWeekBarRect.Right, -Edge), Add(Top, FCellHeight));
}

void TCustomMonthweave::InvalidateCellRects() {
  const int32_t Count = FGrid.CellCount > 0 ? FGrid.CellCount : MaxCells;
  for (int32_t I = 0; I < Count; ++I) CalcCellRects(&FCells[static_cast<size_t>(I)], true);
}

void TCustomMonthweave::CalcCellRects(PDayCell Cell, bool Reset) {
  if (Reset)
    ResetCellRects(Cell);
  else
    ComputeCellRects(Cell);
}

void TCustomMonthweave::ResetCellRects(PDayCell Cell) { Cell->States.Exclude(dcRectsValid); }

void TCustomMonthweave::ComputeCellRects(PDayCell Cell) {
  const int32_t Column = Cell->Index % 7;
  const int32_t Row = Cell->Index / 7;
  const int32_t Left = RightToLeft() ? Add(FDaysRect.Right, -(int64_t{Column} + 1) * FCellWidth)
                                     : Add(FDaysRect.Left, int64_t{Column} * FCellWidth);
  const int32_t Top = Add(FDaysRect.Top, int64_t{Row} * FCellHeight);
  Cell->CellRect = Rect(Left, Top, Add(Left, FCellWidth), Add(Top, FCellHeight));

  TRect R = Cell->CellRect;
  InflateRect(R, -2, -2);
  if (FOptions.Contains(moDayOnly) || FCellWidth < int64_t{3} * FDigitExtent.cx) {
    Cell->DayRect = R;
    Cell->StaticRect = EmptyRect;
    Cell->InfoRect = EmptyRect;
  } else {
    const int32_t D = Min(RectHeight(R) / 3, RectWidth(R) / 3);
    const bool Info = FCellHeight >= int64_t{2} * FDigitExtent.cy;
    if (FDayNumberAlignment == daCenter) {
      // Three strips across the cell: the static text, the number in the middle, the info text.
      const int32_t Top = Add(R.Top, (int64_t{RectHeight(R)} - D) / 2);
      Cell->DayRect = Rect(R.Left, Top, R.Right, Add(Top, D));
      Cell->StaticRect = Rect(R.Left, R.Top, R.Right, Add(R.Top, D));
      Cell->InfoRect = Info ? Rect(R.Left, Add(Top, D), R.Right, R.Bottom) : EmptyRect;
    } else {
      Cell->DayRect = Rect(R.Left, R.Top, Add(R.Left, D), Add(R.Top, D));
      Cell->StaticRect = Rect(Add(R.Left, D), R.Top, R.Right, Add(R.Top, D));
      Cell->InfoRect = Info ? Rect(R.Left, Add(R.Top, D), R.Right, R.Bottom) : EmptyRect;
    }
    if (RightToLeft() && FDayNumberAlignment == daTopLeft) {
      // The day number at the top right, the static text left of it.
      Cell->DayRect = Mirrored(Cell->DayRect, R);
      if (!IsRectEmpty(Cell->StaticRect)) Cell->StaticRect = Mirrored(Cell->StaticRect, R);
    }
  }
  if (FDayFontDirty) CalcDayFontSize(Cell->DayRect);
  Cell->States.Include(dcRectsValid);
}

namespace {

// Puts a font's size back when the search ends, also when a measure throws.
class TFontSizeRestore {
 public:
  explicit TFontSizeRestore(TFont* Font) : FFont(Font), FSize(Font->Size()) {}
  ~TFontSizeRestore() { FFont->SetSize(FSize); }
  TFontSizeRestore(const TFontSizeRestore&) = delete;
  TFontSizeRestore& operator=(const TFontSizeRestore&) = delete;

 private:
  TFont* FFont;
  int32_t FSize;
};

}  // namespace

void TCustomMonthweave::CalcDayFontSize(const TRect& DayRect) {
  if (!FOptions.Contains(moAutoFontSize)) {
    FDayFontSize = FFontSize;
  } else {
    TFont* CanvasFont = Canvas()->Font();
    const TFontSizeRestore Restore(CanvasFont);
    CanvasFont->SetSize(6);
    for (;;) {
      const TSize Extent = Canvas()->TextExtent("31");
      CanvasFont->SetSize(CanvasFont->Size() + 1);
      if (RectWidth(DayRect) < Extent.cx || RectHeight(DayRect) < Extent.cy) break;
      if (CanvasFont->Size() > MaxDayFontSize) break;
    }
    FDayFontSize = CanvasFont->Size() - 1;
  }
  FDayFontDirty = false;
}

void TCustomMonthweave::SetDayNumberAlignment(TDayNumberAlignment Value) {
  if (Value > daCenter)
    throw EConvertError("DayNumberAlignment " + std::to_string(int(Value)) + " is no alignment");
  if (FDayNumberAlignment == Value) return;
  FDayNumberAlignment = Value;
  CalcLayout();
  Invalidate();
}

void TCustomMonthweave::CreateWnd() {
  TCustomControl::CreateWnd();
  FDigitExtent = Canvas()->TextExtent("31");
}

void TCustomMonthweave::Resize() {
  TMonthweaveWatch Watch(this);
  TCustomControl::Resize();
  if (Watch.Freed()) return;  // by OnResize
  CalcLayout();
}

void TCustomMonthweave::CMBiDiModeChanged() {
  TCustomControl::CMBiDiModeChanged();
  CalcLayout();
  Invalidate();
}

void TCustomMonthweave::CMFontChanged() {
  TCustomControl::CMFontChanged();
  FFontSize = Font()->Size();
  if (!FOptions.Contains(moAutoFontSize)) CalcLayout();
}

}  // namespace mw
