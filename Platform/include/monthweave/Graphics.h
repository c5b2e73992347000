// Colours, fonts, brushes and pens; the canvas every drawing goes through; bitmaps with row
// access to their pixels; and pictures that load images from files or memory.
// TCanvas is a front: its public calls normalise their input and keep the drawing state
// (Font, Brush, Pen, pen position); backends implement only the protected Do... primitives.
#pragma once

#include <array>

#include <cstdint>
#include <memory>
#include <vector>

#include <monthweave/Classes.h>
#include <monthweave/Sets.h>
#include <monthweave/Types.h>

namespace mw {

// ---- Colours ---------------------------------------------------------------------------------

// $00BBGGRR for plain colours; a high byte of $FF names a system colour by its index.
using TColor = int32_t;

// The sixteen basic colours and four of the classic palette's extra ones, as $00BBGGRR.
// @{
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSkyBlue = static_cast<TColor>(0xF0CAA6);
inline constexpr TColor clMoneyGreen = static_cast<TColor>(0xC0DCC0);
inline constexpr TColor clCream = static_cast<TColor>(0xF0FBFF);
inline constexpr TColor clMedGray = static_cast<TColor>(0xA4A0A0);
// @}

// The marker of a system colour; its low byte is the index.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
// The system colours, the classic Windows set: what they are drawn in is looked up when drawn
// (ColorToRGB), from the fixed table or the application's palette.
// @{
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
// @}

inline constexpr int SystemColorCount = 25;  // clScrollBar .. clInfoBk
// Plain colours for the system colours, indexed like clScrollBar .. clInfoBk.
using TSystemColorTable = std::array<TColor, SystemColorCount>;

// No colour, and the class's default colour: markers that form resources carry.
// @{
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
// @}

// The plain $00BBGGRR value of a colour: system colours are looked up in the platform's one
// table of them (clWindow white, clWindowText black, clBtnFace $F0F0F0, ...); plain colours
// come back unchanged.
TColor ColorToRGB(TColor Color);

// Where ColorToRGB takes the system colours from: the fixed table (the default), or the palette
// the back end reads from the application (Qt's QPalette). Switching on reads the palette; a
// program without a back end that reads one keeps the fixed table.
// @{
void SetSystemColorsFromPalette(bool Value);
bool SystemColorsFromPalette();
// @}
// The back end's palette changed: read it again when the system colours come from it.
void SystemPaletteChanged();

// WCAG 2 relative luminance (0 black .. 1 white) and the contrast ratio of two colours
// (1 .. 21), system colours resolved first.
// @{
double RelativeLuminance(TColor Color);
double ContrastRatio(TColor A, TColor B);
// @}
// Fore, or Fore moved towards black or white (whichever stands out more against Back) just far
// enough for a contrast of MinContrast (at most 4.5 is always reachable).
TColor ReadableColor(TColor Fore, TColor Back, double MinContrast = 4.5);

// The red, green and blue bytes of a plain colour, and a plain colour from them.
// @{
constexpr uint8_t GetRValue(TColor C) { return static_cast<uint8_t>(C & 0xFF); }
constexpr uint8_t GetGValue(TColor C) { return static_cast<uint8_t>((C >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor C) { return static_cast<uint8_t>((C >> 16) & 0xFF); }
constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TColor>(R | (G << 8) | (B << 16));
}
// @}

// ---- Fonts, brushes, pens --------------------------------------------------------------------

// Base of the canvas state objects: OnChange after every change, and a generation counter that
// lets a canvas see cheaply whether the state moved since it last looked.
class TGraphicsObject : public TPersistent {
 public:
  // After every change; a single slot (the owner of the object puts its handler here).
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  // Counts the changes; it grows by one with each, OnChange or not.
  uint32_t Generation() const { return FGeneration; }

 protected:
  // Counts the change and fires OnChange; the setters call it after every change.
  void Changed();

 private:
  TSlot<TNotifyEvent> FOnChange;
  uint32_t FGeneration = 0;
};

// A font style: bold, italic, underlined, struck out.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A font's styles; empty is regular.
using TFontStyles = TSet<TFontStyle, uint8_t>;
// A font's character set by the classic numbers (kept; the text is UTF-8 whatever it says).
using TFontCharset = uint8_t;
// The user's default character set, the value fonts start with.
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

// Pixel sizes are derived at 96 DPI so a layout is the same on every screen:
// Height = -MulDiv(Size, 96, 72), negative meaning the character height without leading.
inline constexpr int FontPixelsPerInch = 96;

// The largest pixel height of a font, either sign: no glyph is taller than the largest window
// (MaxControlExtent), and sizes derived from it stay far from overflow.
inline constexpr int MaxFontHeight = 32767;

// A font: family name, size (points, or pixel Height), style, colour and charset. Every change
// fires OnChange.
class TFont : public TGraphicsObject {
 public:
  // Tahoma, 8 points (Height -11), regular, clWindowText, DEFAULT_CHARSET.
  TFont();

  // The family name; a family the system lacks is replaced by a similar one when drawn.
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  // The size in points; SetSize stores the matching Height (saturated as SetHeight does).
  // @{
  int Size() const;  // points, derived from Height
  void SetSize(int Value);
  // @}
  // The size in pixels at 96 DPI: negative, the character height without leading; positive,
  // the cell height with it. SetHeight saturates at -MaxFontHeight and MaxFontHeight.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  // Bold, italic, underline, strike-out; none by default.
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  // The text colour; clWindowText by default.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The character set; DEFAULT_CHARSET by default.
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);

  // Accepts another TFont: copies every attribute, colour included, with one OnChange.
  void Assign(TPersistent* Source) override;
  // Whether every attribute equals Other's.
  bool SameAs(const TFont& Other) const;

 private:
  String FName;
  int FHeight;
  TFontStyles FStyle;
  TColor FColor;
  TFontCharset FCharset;
};

// A brush fills (bsSolid) or leaves what is beneath (bsClear).
enum TBrushStyle : uint8_t { bsSolid, bsClear };

// How shapes are filled: a colour, solid or clear (white and solid by default).
class TBrush : public TGraphicsObject {
 public:
  // The fill colour. Setting it also makes a bsClear brush bsSolid.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Solid or clear.
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // Copies another TBrush's colour and style.
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// A pen's line: solid, dashed, dotted, dash-dot, dash-dot-dot, or none (psClear).
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

// How lines and outlines are drawn: a colour, a width in pixels and a style (black, 1 pixel,
// solid by default).
class TPen : public TGraphicsObject {
 public:
  // The line colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The line width in pixels.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  // The line's pattern.
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  // Copies another TPen's colour, width and style.
  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

// ---- Canvas ----------------------------------------------------------------------------------

// DrawText format flags.
inline constexpr uint32_t DT_TOP = 0x0000;           // at the top of the rectangle (the default)
inline constexpr uint32_t DT_LEFT = 0x0000;          // at the left (the default)
inline constexpr uint32_t DT_CENTER = 0x0001;        // centred across
inline constexpr uint32_t DT_RIGHT = 0x0002;         // at the right
inline constexpr uint32_t DT_VCENTER = 0x0004;       // centred down (with DT_SINGLELINE)
inline constexpr uint32_t DT_BOTTOM = 0x0008;        // at the bottom (with DT_SINGLELINE)
inline constexpr uint32_t DT_WORDBREAK = 0x0010;     // wrapped at words to the rectangle's width
inline constexpr uint32_t DT_SINGLELINE = 0x0020;    // one line; line breaks are not honoured
inline constexpr uint32_t DT_NOPREFIX = 0x0800;      // "&" is shown, not an accelerator mark
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;  // a line too long ends in "..."

class TGraphic;

// A drawing surface: shapes, lines, text and images drawn with the current Font, Brush and Pen,
// in pixel coordinates with right and bottom edges exclusive.
class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The persistent drawing state: it carries over between calls and between paints.
  // @{
  TFont* Font() { return &FFont; }
  TBrush* Brush() { return &FBrush; }
  TPen* Pen() { return &FPen; }
  void SetFont(TFont* Value) { FFont.Assign(Value); }
  // @}
  // Where the next LineTo starts: set by MoveTo, moved by LineTo.
  TPoint PenPos() const { return FPenPos; }

  // Fills R with the brush (a bsClear brush paints nothing). Right and bottom edges exclusive.
  void FillRect(const TRect& R);
  // Outline with the pen, inside filled with the brush; the outline covers Left..Right-1.
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  // Like Rectangle with corners rounded by an ellipse X3 wide and Y3 high.
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
  // Moves the pen to (X, Y) without drawing.
  void MoveTo(int32_t X, int32_t Y);
  // A pen line from the pen position up to, not including, (X, Y); the pen moves there.
  void LineTo(int32_t X, int32_t Y);
  // Text with its top-left corner at (X, Y); a bsSolid brush paints the text cell behind it.
  void TextOut(int32_t X, int32_t Y, const String& Text);
  // The size of Text on one line in the current font, in pixels (the cell TextOut fills).
  // @{
  int32_t TextWidth(const String& Text);
  int32_t TextHeight(const String& Text);
  TSize TextExtent(const String& Text);
  // @}
  // Text laid out in R by the DT_ flags; returns the height of the text drawn. The text is
  // taken by const reference and never changed (an ellipsis is applied to a copy).
  int32_t DrawText(const String& Text, const TRect& R, uint32_t Format);
  // A graphic at its own size with its top-left corner at (X, Y); nothing for nil or empty.
  void Draw(int32_t X, int32_t Y, const TGraphic* Graphic);
  // A graphic scaled to fill R; nothing for nil or empty.
  void StretchDraw(const TRect& R, const TGraphic* Graphic);
  // Copies SourceRect of Source into Dest of this canvas.
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);

  // Where drawing can land now, in this canvas's coordinates: the bounds of the device's clip
  // (in a window's paint, of the region being repainted). Nothing drawn wholly outside it shows,
  // so a paint may leave such parts out. A canvas that knows no bounds answers a rectangle
  // spanning every coordinate; one with nothing to draw on, an empty rectangle.
  TRect ClipRect() { return DoClipRect(); }
  // Whether drawing inside R can show: R meets the clip itself, not only its bounds (a paint of
  // two days far apart repaints those two). Empty rectangles never show.
  bool RectVisible(const TRect& R) { return !IsRectEmpty(R) && DoRectVisible(R); }

  // Ends drawing that a backend may still hold pending (for example before the pixels beneath
  // are read directly). Drawing may continue afterwards.
  virtual void Flush() {}

 protected:
  // The primitives a backend implements, one for each public call above, with the current Font,
  // Brush and Pen. The public calls have sorted out the rest: empty rectangles, empty texts and
  // empty or missing graphics never arrive, corner sizes are at least 0, and a line has two
  // different ends (the second one not drawn).
  // @{
  virtual void DoFillRect(const TRect& R) = 0;
  virtual void DoRectangle(const TRect& R) = 0;
  virtual void DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) = 0;
  virtual void DoLine(TPoint From, TPoint To) = 0;
  virtual void DoTextOut(int32_t X, int32_t Y, const String& Text) = 0;
  virtual TSize DoTextExtent(const String& Text) = 0;
  virtual int32_t DoDrawText(const String& Text, const TRect& R, uint32_t Format) = 0;
  virtual void DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) = 0;
  virtual void DoStretchDraw(const TRect& R, const TGraphic& Graphic) = 0;
  virtual void DoCopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) = 0;
  // @}
  // ClipRect's answer; every coordinate by default.
  virtual TRect DoClipRect() { return Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); }
  // RectVisible's answer for a rectangle with pixels; whether it meets ClipRect by default.
  virtual bool DoRectVisible(const TRect& R) { return RectsIntersect(R, DoClipRect()); }

 private:
  TFont FFont;
  TBrush FBrush;
  TPen FPen;
  TPoint FPenPos;
};

// ---- Graphics, bitmaps, pictures -------------------------------------------------------------

class TBitmap;

// An image that can be drawn on a canvas. Every graphic keeps its decoded pixels as a bitmap.
class TGraphic : public TPersistent {
 public:
  // The size in pixels.
  // @{
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // @}
  // Whether the graphic has no pixels to draw.
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // The decoded pixels, which drawing uses.
  virtual const TBitmap& Pixels() const = 0;
  // A copy of the same class holding the same image.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  // After the image changed: resized, converted, assigned or loaded. A TPicture holding the
  // graphic takes this slot for itself.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

 protected:
  // Fires OnChange.
  void Changed();

 private:
  TSlot<TNotifyEvent> FOnChange;
};

// pfDevice: the screen's format, 4 bytes a pixel blue, green, red, unused.
// pf24bit: 3 bytes a pixel blue, green, red. pf32bit: blue, green, red, alpha (straight).
enum TPixelFormat : uint8_t { pfDevice, pf24bit, pf32bit };

// Decoded images larger than this raise EInvalidGraphic instead of being allocated.
inline constexpr int64_t MaxDecodedImageBytes = int64_t{256} * 1024 * 1024;

// An image of pixels in memory, with a canvas to draw on it and row access to its pixels, in
// one of the TPixelFormat layouts.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  // The size in pixels; 0 by 0 at first. Each setter is SetSize.
  // @{
  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  void SetWidth(int32_t Value) { SetSize(Value, FHeight); }
  void SetHeight(int32_t Value) { SetSize(FWidth, Value); }
  // @}
  // Resizes the pixel store (new pixels are black); an unchanged size keeps the pixels.
  // Negative sizes count as 0; a size over MaxDecodedImageBytes raises EInvalidGraphic.
  void SetSize(int32_t Width, int32_t Height);
  // The layout of the pixels; pfDevice at first. Setting it converts the pixels.
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);

  // 3 for pf24bit, 4 for the others.
  int32_t BytesPerPixel() const;
  int32_t Stride() const { return FStride; }  // bytes per row, a multiple of 4
  // Row Y, top-down (row 1 follows row 0 by Stride bytes). EInvalidGraphic when Y is outside.
  // @{
  uint8_t* ScanLine(int32_t Y);
  const uint8_t* ScanLine(int32_t Y) const;
  // @}

  // A raster canvas over the pixels, created on first use and kept.
  TCanvas* Canvas();
  void Assign(TPersistent* Source) override;  // another TBitmap: size, format and pixels
  // The bitmap itself.
  const TBitmap& Pixels() const override { return *this; }
  std::unique_ptr<TGraphic> Clone() const override;

 private:
  void Reallocate(int32_t Width, int32_t Height, TPixelFormat Format);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStride = 0;
  TPixelFormat FPixelFormat = pfDevice;
  std::vector<uint8_t> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
};

// Pixel kernels over a bitmap's rows.
// Moves every byte of a pf24bit bitmap halfway towards Rgb's blue, green and red, rounded down:
// (a + b) / 2 per byte. Other formats are left alone.
void HalveTowards(TBitmap& Bitmap, TColor Rgb);
// Copies the pixels of SourceRect of Source into Dest, which has SourceRect's size, converting
// between pfDevice and pf24bit. False, with nothing copied, when the sizes differ, SourceRect is
// not wholly inside Source or either format has an alpha.
bool CopyPixels(TBitmap& Dest, const TBitmap& Source, const TRect& SourceRect);
// Count pixels from 3 bytes (blue, green, red) to 4 (an opaque fourth byte), and back.
// @{
void ExpandPixels(const uint8_t* From, uint8_t* To, size_t Count);
void PackPixels(const uint8_t* From, uint8_t* To, size_t Count);
// @}

// Holds at most one graphic. Loading replaces it only when the new image decoded completely;
// a file that cannot be read or decoded raises EInvalidGraphic naming the file and the reason
// and leaves the picture as it was.
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  // The graphic held; nil for an empty picture. Setting stores a copy of Value (nil clears the
  // picture).
  TGraphic* Graphic() const { return FGraphic.get(); }
  void SetGraphic(const TGraphic* Value);
  // The graphic's size in pixels; 0 without one.
  // @{
  int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }
  // @}

  // Another TPicture or a TGraphic (copied); nil clears.
  void Assign(TPersistent* Source) override;

  // JPEG through libjpeg-turbo; BMP, PNG, GIF and ICO through Qt's image readers.
  // Name stands for the data in errors.
  // @{
  void LoadFromFile(const String& FileName);
  void LoadFromMemory(const void* Data, size_t Size, const String& Name = "<memory>");
  // @}

  // After the graphic was replaced, loaded or cleared, and after every change of the graphic.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

 private:
  void Changed();

  std::unique_ptr<TGraphic> FGraphic;
  TSlot<TNotifyEvent> FOnChange;
};

// The colour constants by name ("clWindowText", "clSkyBlue", ...), for form resources.
bool IdentToColor(const String& Ident, TColor& Color);

}  // namespace mw
