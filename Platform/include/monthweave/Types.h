// Plain geometry types and the rectangle helpers the controls draw with.
// Rectangles are half-open: Right and Bottom are the first pixels outside.
#pragma once

#include <cstdint>
#include <string>

namespace mw {

using String = std::string;  // UTF-8 text throughout the platform and the control

// A point in pixels.
struct TPoint {
  // The coordinates; (0, 0) by default.
  // @{
  int32_t X = 0;
  int32_t Y = 0;
  // @}
  // Equal when both coordinates are.
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An extent in pixels: cx wide, cy high.
struct TSize {
  // The width and the height; 0 by 0 by default.
  // @{
  int32_t cx = 0;
  int32_t cy = 0;
  // @}
  // Equal when both extents are.
  friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle in pixels, half-open: Right and Bottom are the first pixels outside it.
struct TRect {
  // The edges: Left and Top inside, Right and Bottom the first pixels outside; all 0 by default.
  // @{
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  // @}
  // Equal when all four edges are.
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A rectangle and a point from their coordinates.
// @{
constexpr TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  return TRect{Left, Top, Right, Bottom};
}
constexpr TPoint Point(int32_t X, int32_t Y) { return TPoint{X, Y}; }
// @}

// The rectangle of no pixels at the origin.
inline constexpr TRect EmptyRect{0, 0, 0, 0};

// Width and height may be negative for inverted rectangles; they are computed in 64 bits and
// clamped so that extreme coordinates never overflow.
// @{
constexpr int32_t ClampToInt32(int64_t V) {
  return V > INT32_MAX ? INT32_MAX : (V < INT32_MIN ? INT32_MIN : static_cast<int32_t>(V));
}
constexpr int32_t RectWidth(const TRect& R) { return ClampToInt32(int64_t{R.Right} - R.Left); }
constexpr int32_t RectHeight(const TRect& R) { return ClampToInt32(int64_t{R.Bottom} - R.Top); }
// @}

// The second argument wins a tie, as the platform's Min and Max do.
// @{
constexpr int32_t Min(int32_t A, int32_t B) { return A < B ? A : B; }
constexpr int32_t Max(int32_t A, int32_t B) { return A > B ? A : B; }
// @}

// Moves every edge outwards by (DX, DY); negative values shrink the rectangle.
constexpr void InflateRect(TRect& R, int32_t DX, int32_t DY) {
  R.Left = ClampToInt32(int64_t{R.Left} - DX);
  R.Top = ClampToInt32(int64_t{R.Top} - DY);
  R.Right = ClampToInt32(int64_t{R.Right} + DX);
  R.Bottom = ClampToInt32(int64_t{R.Bottom} + DY);
}

// Moves the rectangle by (DX, DY).
constexpr void OffsetRect(TRect& R, int32_t DX, int32_t DY) {
  R.Left = ClampToInt32(int64_t{R.Left} + DX);
  R.Top = ClampToInt32(int64_t{R.Top} + DY);
  R.Right = ClampToInt32(int64_t{R.Right} + DX);
  R.Bottom = ClampToInt32(int64_t{R.Bottom} + DY);
}

// Left <= X < Right and Top <= Y < Bottom.
constexpr bool PtInRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// True when the rectangle has no pixels: zero or negative width or height.
constexpr bool IsRectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// True when the two rectangles have a pixel in common.
constexpr bool RectsIntersect(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom &&
         !IsRectEmpty(A) && !IsRectEmpty(B);
}

}  // namespace mw
