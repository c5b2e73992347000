// The system colour table, the canvas state objects, the canvas front, bitmaps and pictures.
#include <monthweave/Graphics.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <monthweave/Backend.h>

namespace mw {

// ---- Colours ---------------------------------------------------------------------------------

namespace {

// The default system colours of current Windows versions, indexed like clScrollBar..clInfoBk.
constexpr std::array<TColor, SystemColorCount> SystemColors = {
    0xC8C8C8,  // clScrollBar
    0x000000,  // clBackground
    0xD1B499,  // clActiveCaption
    0xDBCDBF,  // clInactiveCaption
    0xF0F0F0,  // clMenu
    0xFFFFFF,  // clWindow
    0x646464,  // clWindowFrame
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0x000000,  // clCaptionText
    0xB4B4B4,  // clActiveBorder
    0xFCF7F4,  // clInactiveBorder
    0xABABAB,  // clAppWorkSpace
    0xD77800,  // clHighlight
    0xFFFFFF,  // clHighlightText
    0xF0F0F0,  // clBtnFace
    0xA0A0A0,  // clBtnShadow
    0x6D6D6D,  // clGrayText
    0x000000,  // clBtnText
    0x000000,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight
    0x696969,  // cl3DDkShadow
    0xE3E3E3,  // cl3DLight
    0x000000,  // clInfoText
    0xE1FFFF,  // clInfoBk
};

}  // namespace

namespace {

std::array<TColor, SystemColorCount> GPaletteColors = SystemColors;
bool GFromPalette = false;

}  // namespace

void SetSystemColorsFromPalette(bool Value) {
  GFromPalette = false;
  if (Value) {
    GPaletteColors = SystemColors;
    GFromPalette = ReadSystemPalette(GPaletteColors);
  }
}

bool SystemColorsFromPalette() { return GFromPalette; }

void SystemPaletteChanged() {
  if (!GFromPalette) return;
  GPaletteColors = SystemColors;
  ReadSystemPalette(GPaletteColors);
}

TColor ColorToRGB(TColor Color) {
  if (Color == clNone) return clWhite;
  if (Color == clDefault) return clBlack;
  const uint32_t Bits = static_cast<uint32_t>(Color);
  if ((Bits & 0xFF000000u) == 0xFF000000u) {
    const uint32_t Index = Bits & 0x00FFFFFFu;
    const auto& Table = GFromPalette ? GPaletteColors : SystemColors;
    return Index < Table.size() ? Table[Index] : clBlack;
  }
  // Other high bytes carry no colour of their own here; the low three bytes are the colour.
  return static_cast<TColor>(Bits & 0x00FFFFFFu);
}

namespace {

double Linear(uint8_t Channel) {
  const double C = Channel / 255.0;
  return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

TColor Mix(TColor A, TColor B, int Step, int Steps) {
  const auto Channel = [&](uint8_t X, uint8_t Y) {
    return static_cast<uint8_t>((X * (Steps - Step) + Y * Step + Steps / 2) / Steps);
  };
  return RGB(Channel(GetRValue(A), GetRValue(B)), Channel(GetGValue(A), GetGValue(B)),
             Channel(GetBValue(A), GetBValue(B)));
}

}  // namespace

double RelativeLuminance(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return 0.2126 * Linear(GetRValue(C)) + 0.7152 * Linear(GetGValue(C)) +
         0.0722 * Linear(GetBValue(C));
}

double ContrastRatio(TColor A, TColor B) {
  const double LA = RelativeLuminance(A), LB = RelativeLuminance(B);
  return (std::max(LA, LB) + 0.05) / (std::min(LA, LB) + 0.05);
}

TColor ReadableColor(TColor Fore, TColor Back, double MinContrast) {
  const TColor F = ColorToRGB(Fore), B = ColorToRGB(Back);
  if (ContrastRatio(F, B) >= MinContrast) return F;
  const TColor Target = ContrastRatio(clBlack, B) >= ContrastRatio(clWhite, B) ? clBlack : clWhite;
  constexpr int Steps = 32;
  for (int Step = 1; Step < Steps; ++Step) {
    const TColor C = Mix(F, Target, Step, Steps);
    if (ContrastRatio(C, B) >= MinContrast) return C;
  }
  return Target;
}

// ---- Fonts, brushes, pens --------------------------------------------------------------------

void TGraphicsObject::Changed() {
  ++FGeneration;
  if (FOnChange) FOnChange(this);
}

namespace {

// Windows' MulDiv: A * B / C in 64 bits, rounded half away from zero.
int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  int64_t Product = int64_t{A} * B;
  const bool Negative = (Product < 0) != (C < 0);
  const int64_t Num = Product < 0 ? -Product : Product;
  const int64_t Den = C < 0 ? -int64_t{C} : C;
  const int64_t Q = (Num + Den / 2) / Den;
  return ClampToInt32(Negative ? -Q : Q);
}

}  // namespace

TFont::TFont()
    : FName("Tahoma"), FHeight(-11), FStyle(), FColor(clWindowText), FCharset(DEFAULT_CHARSET) {}

void TFont::SetName(const String& Value) {
  if (FName == Value) return;
  FName = Value;
  Changed();
}

// A positive Height is a cell height; it is read as the same size as its negative so that a
// size stays a size in points either way.
int TFont::Size() const {
  return FHeight < 0 ? -MulDiv(FHeight, 72, FontPixelsPerInch)
                     : MulDiv(FHeight, 72, FontPixelsPerInch);
}

void TFont::SetSize(int Value) {
  SetHeight(-Max(Min(MulDiv(Value, FontPixelsPerInch, 72), MaxFontHeight), -MaxFontHeight));
}

void TFont::SetHeight(int Value) {
  Value = Max(Min(Value, MaxFontHeight), -MaxFontHeight);
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (SameAs(*F)) return;
    FName = F->FName;
    FHeight = F->FHeight;
    FStyle = F->FStyle;
    FColor = F->FColor;
    FCharset = F->FCharset;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

bool TFont::SameAs(const TFont& Other) const {
  return FName == Other.FName && FHeight == Other.FHeight && FStyle == Other.FStyle &&
         FColor == Other.FColor && FCharset == Other.FCharset;
}

// Giving a brush a colour makes a clear brush solid again, as the classic canvas does: code
// that sets a colour and fills relies on it after text was drawn with a clear brush.
void TBrush::SetColor(TColor Value) {
  if (FColor == Value && FStyle == bsSolid) return;
  FColor = Value;
  FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    if (FColor == B->FColor && FStyle == B->FStyle) return;
    FColor = B->FColor;
    FStyle = B->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    if (FColor == P->FColor && FWidth == P->FWidth && FStyle == P->FStyle) return;
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// ---- Canvas ----------------------------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& R) {
  if (IsRectEmpty(R)) return;
  DoFillRect(R);
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const TRect R = Rect(X1, Y1, X2, Y2);
  if (IsRectEmpty(R)) return;
  DoRectangle(R);
}

void TCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  const TRect R = Rect(X1, Y1, X2, Y2);
  if (IsRectEmpty(R)) return;
  DoRoundRect(R, Max(X3, 0), Max(Y3, 0));
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = Point(X, Y); }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  const TPoint To = Point(X, Y);
  // The end point is excluded, so a line to the pen position has no pixels.
  if (To != FPenPos) DoLine(FPenPos, To);
  FPenPos = To;
}

void TCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  if (Text.empty()) return;
  DoTextOut(X, Y, Text);
}

int32_t TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

int32_t TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }

TSize TCanvas::TextExtent(const String& Text) { return DoTextExtent(Text); }

int32_t TCanvas::DrawText(const String& Text, const TRect& R, uint32_t Format) {
  if (Text.empty()) return 0;
  return DoDrawText(Text, R, Format);
}

void TCanvas::Draw(int32_t X, int32_t Y, const TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  DoDraw(X, Y, *Graphic);
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty() || IsRectEmpty(R)) return;
  DoStretchDraw(R, *Graphic);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
  if (!Source || IsRectEmpty(Dest) || IsRectEmpty(SourceRect)) return;
  DoCopyRect(Dest, *Source, SourceRect);
}

// ---- Graphics and bitmaps --------------------------------------------------------------------

void TGraphic::Changed() {
  if (FOnChange) FOnChange(this);
}

namespace {

int32_t BytesPerPixelOf(TPixelFormat Format) { return Format == pf24bit ? 3 : 4; }

int64_t StrideOf(int32_t Width, TPixelFormat Format) {
  return (int64_t{Width} * BytesPerPixelOf(Format) + 3) & ~int64_t{3};
}

void CheckBitmapSize(int32_t Width, int32_t Height, TPixelFormat Format) {
  if (StrideOf(Width, Format) * Height > MaxDecodedImageBytes)
    throw EInvalidGraphic("Bitmap of " + IntToStr(Width) + " x " + IntToStr(Height) +
                          " pixels exceeds the size limit");
}

// Black pixels of Format; pfDevice ones are opaque, as the screen format has no transparency.
std::vector<uint8_t> BlackPixels(int32_t Stride, int32_t Height, TPixelFormat Format) {
  std::vector<uint8_t> Pixels(static_cast<size_t>(Stride) * static_cast<size_t>(Height), 0);
  if (Format == pfDevice)
    for (size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = 0xFF;
  return Pixels;
}

}  // namespace

TBitmap::TBitmap() = default;

// The canvas is freed first: it may still hold a painter on the pixels.
TBitmap::~TBitmap() { FCanvas.reset(); }

int32_t TBitmap::BytesPerPixel() const { return BytesPerPixelOf(FPixelFormat); }

void TBitmap::SetSize(int32_t Width, int32_t Height) {
  Width = Max(Width, 0);
  Height = Max(Height, 0);
  if (Width == FWidth && Height == FHeight) return;
  CheckBitmapSize(Width, Height, FPixelFormat);
  Reallocate(Width, Height, FPixelFormat);
  Changed();
}

void TBitmap::Reallocate(int32_t Width, int32_t Height, TPixelFormat Format) {
  const int32_t Stride = static_cast<int32_t>(StrideOf(Width, Format));
  std::vector<uint8_t> Pixels = BlackPixels(Stride, Height, Format);
  if (FCanvas) FCanvas->Flush();
  FPixels.swap(Pixels);
  FWidth = Width;
  FHeight = Height;
  FStride = Stride;
  FPixelFormat = Format;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  CheckBitmapSize(FWidth, FHeight, Value);
  if (FCanvas) FCanvas->Flush();
  const int32_t Stride = static_cast<int32_t>(StrideOf(FWidth, Value));
  std::vector<uint8_t> Pixels = BlackPixels(Stride, FHeight, Value);
  const int32_t OldBpp = BytesPerPixel(), NewBpp = BytesPerPixelOf(Value);
  for (int32_t Y = 0; Y < FHeight; ++Y) {
    const uint8_t* S = FPixels.data() + size_t(Y) * size_t(FStride);
    uint8_t* D = Pixels.data() + size_t(Y) * size_t(Stride);
    for (int32_t X = 0; X < FWidth; ++X, S += OldBpp, D += NewBpp) {
      D[0] = S[0];
      D[1] = S[1];
      D[2] = S[2];
      // Straight alpha leaves the colour as it is, so dropping the alpha keeps the colour;
      // pixels that gain an alpha are opaque.
      if (NewBpp == 4) D[3] = 0xFF;
    }
  }
  FPixels.swap(Pixels);
  FStride = Stride;
  FPixelFormat = Value;
  Changed();
}

uint8_t* TBitmap::ScanLine(int32_t Y) {
  if (Y < 0 || Y >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  if (FCanvas) FCanvas->Flush();
  return FPixels.data() + size_t(Y) * size_t(FStride);
}

const uint8_t* TBitmap::ScanLine(int32_t Y) const {
  if (Y < 0 || Y >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  if (FCanvas) FCanvas->Flush();
  return FPixels.data() + size_t(Y) * size_t(FStride);
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = MakeBitmapCanvas(*this);
  return FCanvas.get();
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    const TBitmap& From = G->Pixels();
    if (From.FCanvas) From.FCanvas->Flush();
    std::vector<uint8_t> Pixels = From.FPixels;
    if (FCanvas) FCanvas->Flush();
    FPixels.swap(Pixels);
    FWidth = From.FWidth;
    FHeight = From.FHeight;
    FStride = From.FStride;
    FPixelFormat = From.FPixelFormat;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto Copy = std::make_unique<TBitmap>();
  Copy->Assign(const_cast<TBitmap*>(this));
  return Copy;
}

// ---- Pixel kernels ---------------------------------------------------------------------------

namespace {

// Halves every byte of Row towards the matching byte of the colour pattern (blue, green, red
// repeated): (a + b) / 2 rounded down, computed as (a & b) + ((a ^ b) >> 1) so that it never
// leaves the byte. A block of 96 bytes is a multiple of both 3 and the 32-byte vectors, so the
// pattern lines up with every block. On x86-64 the row loop is also compiled for AVX2 and the
// faster copy is chosen when the program starts; elsewhere each vector is two 16-byte halves.
constexpr size_t BlendBlock = 96;
using TByteVector = uint8_t __attribute__((vector_size(32)));
constexpr size_t VectorsPerBlock = BlendBlock / sizeof(TByteVector);

#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void HalveRow(uint8_t* Row, size_t Bytes, const std::array<uint8_t, BlendBlock>& Pattern) {
  TByteVector Colour[VectorsPerBlock];
  std::memcpy(Colour, Pattern.data(), BlendBlock);
  auto HalveBlock = [&](uint8_t* Block) {
    for (size_t K = 0; K < VectorsPerBlock; ++K) {
      TByteVector Pixels;
      std::memcpy(&Pixels, Block + K * sizeof(TByteVector), sizeof Pixels);
      Pixels = (Pixels & Colour[K]) + ((Pixels ^ Colour[K]) >> 1);
      std::memcpy(Block + K * sizeof(TByteVector), &Pixels, sizeof Pixels);
    }
  };
  size_t I = 0;
  for (; I + BlendBlock <= Bytes; I += BlendBlock) HalveBlock(Row + I);
  // The rest of the row (a cell's row seldom ends on a block) goes through one block on the
  // stack, so it takes vectors too.
  if (I < Bytes) {
    uint8_t Rest[BlendBlock] = {};
    std::memcpy(Rest, Row + I, Bytes - I);
    HalveBlock(Rest);
    std::memcpy(Row + I, Rest, Bytes - I);
  }
}

}  // namespace

namespace {

// Four pixels a step, as one byte shuffle of a 16-byte vector (one instruction with SSSE3 or
// AVX2, chosen at start on x86-64 as for the blend), byte by byte for the last few. A step
// reads or writes 16 bytes on the 3-byte side, 12 of them its own: it is taken only while
// those 16 lie inside the row, and the 4 bytes after its own are rewritten by the next step.
using TQuadVector = uint8_t __attribute__((vector_size(16)));
constexpr size_t QuadSteps = 6;  // pixels a step needs in front of it: 3 * (I + 6) >= 3 * I + 16

#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void ExpandRow(const uint8_t* From, uint8_t* To, size_t Count) {
  const TQuadVector Opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  size_t I = 0;
  for (; I + QuadSteps <= Count; I += 4) {
    TQuadVector V;
    std::memcpy(&V, From + 3 * I, sizeof V);
    V = __builtin_shufflevector(V, V, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0) | Opaque;
    std::memcpy(To + 4 * I, &V, sizeof V);
  }
  for (; I < Count; ++I) {
    To[4 * I] = From[3 * I];
    To[4 * I + 1] = From[3 * I + 1];
    To[4 * I + 2] = From[3 * I + 2];
    To[4 * I + 3] = 0xFF;
  }
}

#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void PackRow(const uint8_t* From, uint8_t* To, size_t Count) {
  size_t I = 0;
  for (; I + QuadSteps <= Count; I += 4) {
    TQuadVector V;
    std::memcpy(&V, From + 4 * I, sizeof V);
    V = __builtin_shufflevector(V, V, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
    std::memcpy(To + 3 * I, &V, sizeof V);
  }
  for (; I < Count; ++I) {
    To[3 * I] = From[4 * I];
    To[3 * I + 1] = From[4 * I + 1];
    To[3 * I + 2] = From[4 * I + 2];
  }
}

}  // namespace

void ExpandPixels(const uint8_t* From, uint8_t* To, size_t Count) { ExpandRow(From, To, Count); }

void PackPixels(const uint8_t* From, uint8_t* To, size_t Count) { PackRow(From, To, Count); }

void HalveTowards(TBitmap& Bitmap, TColor Rgb) {
  if (Bitmap.PixelFormat() != pf24bit || Bitmap.Empty()) return;
  std::array<uint8_t, BlendBlock> Pattern;
  for (size_t I = 0; I < BlendBlock; I += 3) {
    Pattern[I] = GetBValue(Rgb);
    Pattern[I + 1] = GetGValue(Rgb);
    Pattern[I + 2] = GetRValue(Rgb);
  }
  const size_t RowBytes = static_cast<size_t>(Bitmap.Width()) * 3;
  uint8_t* Row = Bitmap.ScanLine(0);  // flushes the bitmap's canvas once
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y, Row += Bitmap.Stride())
    HalveRow(Row, RowBytes, Pattern);
}

bool CopyPixels(TBitmap& Dest, const TBitmap& Source, const TRect& SourceRect) {
  const TPixelFormat From = Source.PixelFormat(), To = Dest.PixelFormat();
  if (From == pf32bit || To == pf32bit) return false;
  if (SourceRect.Left < 0 || SourceRect.Top < 0 || SourceRect.Right > Source.Width() ||
      SourceRect.Bottom > Source.Height() || RectWidth(SourceRect) != Dest.Width() ||
      RectHeight(SourceRect) != Dest.Height() || Dest.Empty())
    return false;
  const int32_t SB = Source.BytesPerPixel(), DB = Dest.BytesPerPixel();
  const uint8_t* S = Source.ScanLine(SourceRect.Top) + size_t(SourceRect.Left) * size_t(SB);
  uint8_t* D = Dest.ScanLine(0);
  for (int32_t Y = 0; Y < Dest.Height(); ++Y, S += Source.Stride(), D += Dest.Stride()) {
    if (SB == DB) {
      std::memcpy(D, S, size_t(Dest.Width()) * size_t(DB));
      continue;
    }
    if (DB == 4)
      ExpandPixels(S, D, size_t(Dest.Width()));
    else
      PackPixels(S, D, size_t(Dest.Width()));
  }
  return true;
}

// ---- Pictures --------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (FOnChange) FOnChange(this);
}

void TPicture::SetGraphic(const TGraphic* Value) {
  if (Value == FGraphic.get()) return;
  std::unique_ptr<TGraphic> Copy = Value ? Value->Clone() : nullptr;
  FGraphic = std::move(Copy);
  // Drawing on the held graphic is a change of the picture too.
  if (FGraphic) FGraphic->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

void TPicture::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* P = dynamic_cast<TPicture*>(Source)) {
    SetGraphic(P->Graphic());
  } else if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
  } else {
    TPersistent::Assign(Source);
  }
}

namespace {

struct TFileCloser {
  void operator()(std::FILE* F) const { std::fclose(F); }
};

}  // namespace

void TPicture::LoadFromFile(const String& FileName) {
  errno = 0;
  std::unique_ptr<std::FILE, TFileCloser> File(std::fopen(FileName.c_str(), "rb"));
  if (!File) {
    const int Error = errno;
    throw EInvalidGraphic("Cannot open " + FileName + ": " + std::strerror(Error));
  }
  // No image file larger than the limit decodes within it, so such a file is not read, and a
  // file of known size is read into a buffer of that size (no growing buffer beside it).
  const auto TooLarge = [&FileName] {
    return EInvalidGraphic(FileName + ": file exceeds the decoding limit");
  };
  std::vector<uint8_t> Data;
  std::error_code Unknown;
  if (std::filesystem::is_regular_file(FileName, Unknown)) {
    const std::uintmax_t Known = std::filesystem::file_size(FileName, Unknown);
    if (!Unknown && Known > static_cast<std::uintmax_t>(MaxDecodedImageBytes)) throw TooLarge();
    if (!Unknown) Data.reserve(static_cast<size_t>(Known));
  }
  uint8_t Chunk[65536];
  for (;;) {
    const size_t N = std::fread(Chunk, 1, sizeof Chunk, File.get());
    if (N < sizeof Chunk && std::ferror(File.get())) {
      const int Error = errno;
      throw EInvalidGraphic("Cannot read " + FileName + ": " + std::strerror(Error));
    }
    if (static_cast<int64_t>(Data.size() + N) > MaxDecodedImageBytes) throw TooLarge();
    Data.insert(Data.end(), Chunk, Chunk + N);
    if (N < sizeof Chunk) break;
  }
  LoadFromMemory(Data.data(), Data.size(), FileName);
}

void TPicture::LoadFromMemory(const void* Data, size_t Size, const String& Name) {
  const auto* Bytes = static_cast<const uint8_t*>(Data);
  if (!Bytes || Size == 0) throw EInvalidGraphic(Name + ": the file is empty");
  std::unique_ptr<TGraphic> Decoded;
  for (const TPictureFormat& Format : PictureFormats())
    if (Format.Matches(Bytes, Size)) {
      Decoded = Format.Decode(Bytes, Size, Name);
      break;
    }
  if (!Decoded) throw EInvalidGraphic(Name + ": unknown image format");
  FGraphic = std::move(Decoded);
  FGraphic->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

}  // namespace mw
