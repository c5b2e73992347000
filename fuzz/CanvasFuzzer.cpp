// Bytes read as a sequence of paints, each a run of canvas calls (fills, shapes, lines, texts of
// every size, pictures, copies) made alike on two canvases: the raster canvas under test, which
// lives through every paint and keeps its caches, and a reference made afresh for each paint
// with its caching off. Between paints both images are written alike from outside (filled,
// painted, a pixel or a row changed, reallocated at another size), and a paint may draw through
// a painter handed to the canvas, translated and clipped. After every paint the two images must
// hold the same pixels and the caches must pass their own consistency check; anything else is a
// finding. One thing may differ, by a shade: a text above Qt's glyph-cache size, which the canvas
// blends from coverage it keeps. Qt fills such a glyph from the outline FreeType gives it, and
// the outline moves a little with the hinting the face ran last (another size or text of the face
// in between), and, so moved, is not filled alike at every whole-pixel offset; coverage filled
// on an image of the glyph's box, or kept from before, and the outline filled on the device now
// can be a shade apart at an edge. Pixels inside such a text's reach may then differ by at most
// KeptGlyphShade; every other pixel must be equal. After the comparison the reference takes the
// canvas's pixels, so what one paint was allowed is not carried into the next.
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include <monthweave/Graphics.h>
#include <monthweave/qt/RasterCanvas.h>

using namespace mw;

namespace {

class TReader {
 public:
  TReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool AtEnd() const { return FPos >= FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // A value in [Low, High].
  int In(int Low, int High) {
    const unsigned Span = unsigned(High - Low) + 1;
    const unsigned Raw = Span > 256 ? unsigned(Byte()) | unsigned(Byte()) << 8 : Byte();
    return Low + int(Raw % Span);
  }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& From) {
    return From[size_t(In(0, int(N) - 1))];
  }

 private:
  const uint8_t* FData;
  size_t FSize, FPos = 0;
};

constexpr std::array<TColor, 8> Colours{clWhite, clBlack, clRed,     clNavy,
                                        clTeal,  clCream, clSkyBlue, clMoneyGreen};
constexpr std::array<const char*, 3> Faces{"Tahoma", "DejaVu Serif", "Arial"};
constexpr std::array<int, 8> Heights{0, -11, -12, 13, -20, -40, -80, -110};
constexpr std::array<const char*, 8> Texts{"28",
                                           "6",
                                           "InfoText 7",
                                           "Wg &Sun",
                                           "a wrapped info text that goes on",
                                           "Mi\nTwo lines",
                                           "",
                                           "31 Wednesday"};
constexpr std::array<uint32_t, 6> Formats{DT_SINGLELINE,
                                          DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                                          DT_SINGLELINE | DT_RIGHT | DT_BOTTOM,
                                          DT_WORDBREAK,
                                          DT_WORDBREAK | DT_END_ELLIPSIS,
                                          DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX};

// Pictures both canvases draw: opaque at 24 bits and in the device's format, and with alpha.
struct TPictures {
  std::array<TBitmap, 3> Bitmaps;
  TPictures() {
    const TPixelFormat Kinds[] = {pf24bit, pfDevice, pf32bit};
    for (size_t I = 0; I < Bitmaps.size(); ++I) {
      Bitmaps[I].SetPixelFormat(Kinds[I]);
      Bitmaps[I].SetSize(int32_t(9 + I * 7), int32_t(7 + I * 5));
      Bitmaps[I].Canvas()->Brush()->SetColor(Colours[I + 2]);
      Bitmaps[I].Canvas()->FillRect(Rect(0, 0, 40, 40));
      Bitmaps[I].Canvas()->Brush()->SetColor(clYellow);
      Bitmaps[I].Canvas()->FillRect(Rect(2, 2, 6, 5));
      Bitmaps[I].Canvas()->Flush();
    }
    uint8_t* Row = Bitmaps[2].ScanLine(1);
    for (int X = 0; X < Bitmaps[2].Width(); ++X) Row[X * 4 + 3] = uint8_t(X * 23);
  }
};

// How far an edge pixel's coverage moves with the face's hinting: the outline's points move by
// about one of the face's units (1/2048 of the em for these faces), so DejaVu Serif's italic "6"
// at 80 pixels moves by up to 0.047 pixels and 12 levels (fuzz/GlyphFillProbe.cpp); at 110
// pixels that is 16. Twice the first.
constexpr int KeptGlyphShade = 24;

// A text call with the font and brush it was made in, so that a later paint can make it again
// at the same place, as a calendar draws its day numbers paint after paint.
struct TTextCall {
  String Face;
  int32_t Height;
  TFontStyles Style;
  TColor Fore, Back;
  TBrushStyle Backing;
  std::function<void(TCanvas&)> Draw;
  TRect Reach;  // where its ink can be, in the canvas's coordinates

  TTextCall(TCanvas& C, std::function<void(TCanvas&)> ADraw, const TRect& AReach)
      : Face(C.Font()->Name()),
        Height(C.Font()->Height()),
        Style(C.Font()->Style()),
        Fore(C.Font()->Color()),
        Back(C.Brush()->Color()),
        Backing(C.Brush()->Style()),
        Draw(std::move(ADraw)),
        Reach(AReach) {}
  void Make(TCanvas& C) const {
    C.Font()->SetName(Face);
    C.Font()->SetHeight(Height);
    C.Font()->SetStyle(Style);
    C.Font()->SetColor(Fore);
    C.Brush()->SetColor(Back);
    C.Brush()->SetStyle(Backing);
    Draw(C);
  }
};

// Makes text calls alike on the canvas under test (A) and the reference (B) in one paint, and
// keeps them for the next. Where A blended a text from glyph coverage (made now or kept), the
// text's reach on the device (the painter's translation Shift) joins Kept.
struct TTexts {
  TRasterCanvas& A;
  TCanvas& B;
  QPoint Shift;
  QRegion Kept;
  std::vector<TTextCall> Made;

  void operator()(TTextCall Call) {
    const auto Blends = [this] {
      return A.Caches().GlyphMasks.Hits + A.Caches().GlyphMasks.Misses;
    };
    const uint64_t Blended = Blends();
    Call.Make(A);
    Call.Make(B);
    const TRect& R = Call.Reach;
    if (Blends() != Blended)
      Kept += QRect(R.Left, R.Top, RectWidth(R), RectHeight(R)).translated(Shift);
    if (Made.size() < 64) Made.push_back(std::move(Call));
  }
};

// One call, read from the input and made alike on A and B, texts through Texts.
void Call(TReader& In, TRasterCanvas& A, TCanvas& B, TPictures& Pictures, int W, int H,
          TTexts& Text) {
  auto Both = [&](auto&& Do) {
    Do(A);
    Do(B);
  };
  auto Coord = [&](int Size) { return In.In(-Size / 4, Size + Size / 4); };
  auto ReadRect = [&] {
    const int L = Coord(W), T = Coord(H);
    return Rect(L, T, L + In.In(-2, W), T + In.In(-2, H));
  };
  switch (In.In(0, 15)) {
    case 0: {
      const TColor C = In.Pick(Colours);
      Both([&](TCanvas& X) { X.Brush()->SetColor(C); });
      return;
    }
    case 1: {
      const TBrushStyle S = In.Byte() % 3 == 0 ? bsClear : bsSolid;
      Both([&](TCanvas& X) { X.Brush()->SetStyle(S); });
      return;
    }
    case 2: {
      const TColor C = In.Pick(Colours);
      const int Width = In.In(0, 4);
      const auto S = TPenStyle(In.In(0, 5));
      Both([&](TCanvas& X) {
        X.Pen()->SetColor(C);
        X.Pen()->SetWidth(Width);
        X.Pen()->SetStyle(S);
      });
      return;
    }
    case 3: {
      const char* Face = In.Pick(Faces);
      const int Height = In.Pick(Heights);
      const auto Style = uint8_t(In.Byte() & 0x0F);
      const TColor C = In.Pick(Colours);
      Both([&](TCanvas& X) {
        X.Font()->SetName(Face);
        X.Font()->SetHeight(Height);
        X.Font()->SetStyle(TFontStyles::FromBits(Style));
        X.Font()->SetColor(C);
      });
      return;
    }
    case 4:
    case 5: {
      const TRect R = ReadRect();
      Both([&](TCanvas& X) { X.FillRect(R); });
      return;
    }
    case 6: {
      const TRect R = ReadRect();
      Both([&](TCanvas& X) { X.Rectangle(R.Left, R.Top, R.Right, R.Bottom); });
      return;
    }
    case 7: {
      const TRect R = ReadRect();
      const int EW = In.In(0, 30), EH = In.In(0, 30);
      Both([&](TCanvas& X) { X.RoundRect(R.Left, R.Top, R.Right, R.Bottom, EW, EH); });
      return;
    }
    case 8: {
      const int X0 = Coord(W), Y0 = Coord(H), X1 = Coord(W);
      const int Y1 = In.Byte() % 2 ? Y0 : Coord(H);
      Both([&](TCanvas& X) {
        X.MoveTo(X0, Y0);
        X.LineTo(X1, Y1);
      });
      return;
    }
    case 9:
    case 10: {
      const int X0 = Coord(W), Y0 = Coord(H);
      const std::string S = In.Pick(Texts);
      // The line's box, and as far again as its height on every side (an italic's overhang,
      // ink above and below the line).
      const TSize E = B.TextExtent(S);
      Text(TTextCall(
          A, [=](TCanvas& X) { X.TextOut(X0, Y0, S); },
          Rect(X0 - E.cy, Y0 - E.cy, X0 + E.cx + E.cy, Y0 + 2 * E.cy)));
      return;
    }
    case 11:
    case 12: {
      const TRect R = ReadRect();
      const std::string S = In.Pick(Texts);
      const uint32_t Format = In.Pick(Formats);
      // Cut at its rectangle.
      Text(TTextCall(
          A, [=](TCanvas& X) { X.DrawText(S, R, Format); }, R));
      return;
    }
    case 13: {
      TBitmap& P = Pictures.Bitmaps[size_t(In.In(0, 2))];
      const int X0 = Coord(W), Y0 = Coord(H);
      Both([&](TCanvas& X) { X.Draw(X0, Y0, &P); });
      return;
    }
    case 14: {
      TBitmap& P = Pictures.Bitmaps[size_t(In.In(0, 2))];
      const TRect R = ReadRect();
      Both([&](TCanvas& X) { X.StretchDraw(R, &P); });
      return;
    }
    default: {
      TBitmap& P = Pictures.Bitmaps[size_t(In.In(0, 1))];
      const TRect D = ReadRect();
      const TRect S = Rect(In.In(-3, 8), In.In(-3, 8), In.In(1, 20), In.In(1, 20));
      Both([&](TCanvas& X) { X.CopyRect(D, P.Canvas(), S); });
      return;
    }
  }
}

// A write from outside the canvas, made alike on both images (and a change to a picture).
void Foreign(TReader& In, QImage& A, QImage& B, TPictures& Pictures) {
  const int W = A.width(), H = A.height();
  const int Kind = In.In(0, 4), X = In.In(0, W - 1), Y = In.In(0, H - 1);
  const QRgb C = qRgb(In.Byte(), In.Byte(), In.Byte());
  for (QImage* I : {&A, &B}) switch (Kind) {
      case 0: I->fill(C); break;
      case 1: I->setPixel(X, Y, C); break;
      case 2: {
        QPainter P(I);
        P.fillRect(X, Y, W / 3 + 1, H / 3 + 1, QColor(C));
        break;
      }
      case 3: reinterpret_cast<QRgb*>(I->scanLine(Y))[X] = C; break;
      default: break;
    }
  if (Kind == 4) Pictures.Bitmaps[size_t(X % 3)].ScanLine(0)[0] ^= 0xFF;
}

// Whether two pixels are apart by more than Shade in a channel.
bool Apart(QRgb A, QRgb B, int Shade) {
  return std::abs(qRed(A) - qRed(B)) > Shade || std::abs(qGreen(A) - qGreen(B)) > Shade ||
         std::abs(qBlue(A) - qBlue(B)) > Shade;
}

void SameTools(TCanvas& C) {
  C.Brush()->SetColor(clWhite);
  C.Brush()->SetStyle(bsSolid);
  C.Pen()->SetColor(clBlack);
  C.Pen()->SetWidth(1);
  C.Pen()->SetStyle(psSolid);
  C.Font()->SetName("Tahoma");
  C.Font()->SetHeight(-12);
  C.Font()->SetStyle(TFontStyles{});
  C.Font()->SetColor(clBlack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  StartFuzzApplication();
  TReader In(Data, Size);
  int W = In.In(8, 160), H = In.In(8, 120);
  QImage Subject(W, H, QImage::Format_RGB32), Reference(W, H, QImage::Format_RGB32);
  Subject.fill(Qt::black);
  Reference.fill(Qt::black);
  TPictures Pictures;
  TRasterCanvas Canvas(&Subject);
  std::vector<TTextCall> Earlier;  // the last paint's texts
  for (int Paint = 0; Paint < 12 && !In.AtEnd(); ++Paint) {
    const uint8_t Mode = In.Byte();
    const QPoint Offset(In.In(-4, 12), In.In(-4, 12));
    const QRect Clip(In.In(0, W / 2), In.In(0, H / 2), In.In(1, W), In.In(1, H));
    std::unique_ptr<QPainter> SubjectPainter, ReferencePainter;
    TRasterCanvas Fresh;
    Fresh.SetCaching(false);
    if (Mode & 1) {
      SubjectPainter = std::make_unique<QPainter>(&Subject);
      ReferencePainter = std::make_unique<QPainter>(&Reference);
      for (QPainter* P : {SubjectPainter.get(), ReferencePainter.get()}) {
        P->translate(Offset);
        if (Mode & 2) P->setClipRegion(QRegion(Clip) + QRegion(Clip.translated(W / 2, 3)));
      }
      Canvas.SetPainter(SubjectPainter.get());
      Fresh.SetPainter(ReferencePainter.get());
    } else {
      Canvas.SetTarget(&Subject);
      Fresh.SetTarget(&Reference);
    }
    TTexts Texts{Canvas, Fresh, (Mode & 1) ? Offset : QPoint(), {}, {}};
    // With bit 2 of the mode the paint begins with the last paint's texts, each in its font and
    // at its place.
    if (Mode & 4)
      for (TTextCall& T : Earlier) Texts(std::move(T));
    SameTools(Canvas);
    SameTools(Fresh);
    for (int I = In.In(1, 40); I > 0 && !In.AtEnd(); --I)
      Call(In, Canvas, Fresh, Pictures, W, H, Texts);
    Earlier = std::move(Texts.Made);
    const QRegion& Kept = Texts.Kept;
    Canvas.SetTarget(nullptr);
    Fresh.SetTarget(nullptr);
    SubjectPainter.reset();
    ReferencePainter.reset();

    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        if (Apart(Subject.pixel(X, Y), Reference.pixel(X, Y),
                  Kept.contains(QPoint(X, Y)) ? KeptGlyphShade : 0)) {
          const std::string Detail = "paint " + std::to_string(Paint) + " at (" +
                                     std::to_string(X) + ", " + std::to_string(Y) + ")";
          Finding("the canvas's pixels differ from a fresh canvas's", Detail.c_str());
        }
    if (const std::string Wrong = Canvas.CheckCaches(); !Wrong.empty())
      Finding("the caches are inconsistent", Wrong.c_str());
    if (!Kept.isEmpty()) Reference = Subject.copy();

    // Between paints: writes from outside, or new images of another size.
    if (In.Byte() % 5 == 0) {
      W = In.In(8, 160);
      H = In.In(8, 120);
      Subject = QImage(W, H, QImage::Format_RGB32);
      Reference = QImage(W, H, QImage::Format_RGB32);
      Subject.fill(Qt::black);
      Reference.fill(Qt::black);
    }
    for (int I = In.In(0, 3); I > 0; --I) Foreign(In, Subject, Reference, Pictures);
  }
  return 0;
}
