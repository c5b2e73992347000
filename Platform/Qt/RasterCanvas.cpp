// The raster canvas: QPainter on a QImage, a bitmap's pixels or a painter handed to it, with the
// platform's pixel rules (half-open shapes, line end points left out) enforced here rather than
// left to Qt's rasteriser. What it keeps between calls is memos of their inputs only (see
// RasterCanvas.h): no guess about the pixels an earlier paint left.
#include <monthweave/qt/RasterCanvas.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RecentCache.h"
#include <monthweave/qt/QtConvert.h>

namespace mw {

namespace {

using QtHost::ToQColor;
using QtHost::ToQFont;

QImage::Format QtFormatOf(TPixelFormat Format) {
  switch (Format) {
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit: return QImage::Format_ARGB32;
    case pfDevice: break;
  }
  return QImage::Format_RGB32;
}

// A read-only image over a bitmap's pixels (flushing the bitmap's own canvas first).
QImage WrapPixels(const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return QImage();
  return QImage(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.Stride(),
                QtFormatOf(Bitmap.PixelFormat()));
}

// The part of R inside Area, computed in 64 bits so extreme rectangles cannot overflow QRect;
// empty when nothing of R is inside.
QRect ClipTo(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, const QRect& Area) {
  const int64_t L = std::max<int64_t>(Left, Area.left()), T = std::max<int64_t>(Top, Area.top());
  const int64_t R = std::min<int64_t>(Right, int64_t{Area.right()} + 1),
                B = std::min<int64_t>(Bottom, int64_t{Area.bottom()} + 1);
  if (R <= L || B <= T) return QRect();
  return QRect(int(L), int(T), int(R - L), int(B - T));
}

QRect ClipTo(const TRect& R, const QRect& Area) {
  return ClipTo(R.Left, R.Top, R.Right, R.Bottom, Area);
}

QRectF ToQRectF(const TRect& R) {
  return QRectF(R.Left, R.Top, double(R.Right) - R.Left, double(R.Bottom) - R.Top);
}

// Dash patterns of cosmetic pens in pixels, on and off in turn (the ones Windows uses).
std::vector<int> DashPattern(TPenStyle Style) {
  switch (Style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    case psSolid:
    case psClear: break;
  }
  return {};
}

Qt::PenStyle QtPenStyle(TPenStyle Style) {
  switch (Style) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: break;
  }
  return Qt::NoPen;
}

// Mnemonic prefixes as the platform shows them: "&&" is one ampersand, a lone "&" is hidden.
QString StripPrefixes(const QString& S) {
  QString Out;
  Out.reserve(S.size());
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] == u'&') {
      if (I + 1 < S.size() && S[I + 1] == u'&') Out += u'&';
      ++I;
      if (I < S.size() && S[I] != u'&') Out += S[I];
      continue;
    }
    Out += S[I];
  }
  return Out;
}

// Whether a one-line QTextLayout of S advances as far as QFontMetrics::horizontalAdvance(S)
// measures: they differ only over these characters.
bool AdvancesAlike(const QString& S) {
  for (const QChar C : S) {
    const char16_t U = C.unicode();
    if (U == QChar::SoftHyphen || U == QChar::LineSeparator || U == QChar::ParagraphSeparator ||
        U == 0x9c)
      return false;
  }
  return true;
}

struct TTextLine {
  QString Text;
  int Width = 0;
  bool operator==(const TTextLine&) const = default;
};

// A text shaped once: its glyph runs with the baseline at y = 0, and its advance.
struct TShapedText {
  QList<QGlyphRun> Runs;
  int Width = 0;
  QRectF Ink;              // where the glyphs put pixels, relative to the start of the baseline
  bool Decorated = false;  // underlined, overlined or struck out: lines beyond the ink
};

// What a cache counts an entry for: its key's and value's own bytes and a node's upkeep.
constexpr size_t EntryBytes = 64;
size_t BytesOf(const QString& S) { return size_t(S.size()) * 2; }
size_t BytesOf(const String& S) { return S.size(); }
size_t BytesOf(const TShapedText& T) {
  size_t Bytes = sizeof(TShapedText);
  for (const QGlyphRun& Run : T.Runs)
    Bytes += EntryBytes + size_t(Run.glyphIndexes().size()) * (sizeof(quint32) + sizeof(QPointF));
  return Bytes;
}
size_t BytesOf(const std::vector<TTextLine>& Lines) {
  size_t Bytes = 0;
  for (const TTextLine& L : Lines) Bytes += sizeof(TTextLine) + BytesOf(L.Text);
  return Bytes;
}

struct TLayoutKey {
  String Text;
  int Width, Height;
  uint32_t Format;
};

// What a lookup of a kept layout compares: it refers to the caller's text, so finding a layout
// copies nothing, however long the text.
struct TLayoutKeyView {
  std::string_view Text;
  int Width, Height;
  uint32_t Format;
  bool operator==(const TLayoutKeyView&) const = default;
};

TLayoutKeyView View(const TLayoutKeyView& K) { return K; }
TLayoutKeyView View(const TLayoutKey& K) { return {K.Text, K.Width, K.Height, K.Format}; }

struct TLayoutKeyHash {
  using is_transparent = void;
  template <typename K>
  size_t operator()(const K& Key) const {
    const TLayoutKeyView V = View(Key);
    return std::hash<std::string_view>()(V.Text) ^
           (size_t(V.Width) * 31 + size_t(V.Height) * 131 + V.Format);
  }
};

// Two keys, kept or looked up, compared through their views.
struct TViewEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& L, const B& R) const {
    return View(L) == View(R);
  }
};

// A text's extent in a font the canvas keeps no entry for, by the font's name, height and style.
struct TMeasureKey {
  String Name;
  int Height;
  uint8_t Style;
  String Text;
};

// What a lookup compares: the caller's strings, copied only when a new extent is kept.
struct TMeasureKeyView {
  std::string_view Name;
  int Height;
  uint8_t Style;
  std::string_view Text;
  bool operator==(const TMeasureKeyView&) const = default;
};

TMeasureKeyView View(const TMeasureKeyView& K) { return K; }
TMeasureKeyView View(const TMeasureKey& K) { return {K.Name, K.Height, K.Style, K.Text}; }

struct TMeasureKeyHash {
  using is_transparent = void;
  template <typename K>
  size_t operator()(const K& Key) const {
    const TMeasureKeyView V = View(Key);
    return std::hash<std::string_view>()(V.Text) * 31 + std::hash<std::string_view>()(V.Name) +
           size_t(V.Height) * 131 + V.Style;
  }
};

// A text's glyphs at one baseline, as coverage (Alpha8): what Qt's rasteriser leaves of their
// outlines, taken from filling them once. Glyphs above the size of Qt's glyph cache are filled
// as outlines at every drawing, which costs far more than blending their coverage; blending it
// in the text's colour stores what filling does (see Colour). The coverage is kept for the
// exact baseline and device offset it was filled at: an outline's points are the glyph's
// positions plus the baseline in floating point, and where the sum rounds moves a shade of
// antialiasing here and there, so coverage filled at a sub-pixel phase alone would not be the
// same pixels. A calendar draws its day numbers at the same places paint after paint.
struct TGlyphMask {
  QImage Coverage;  // null: the ink reached the mask's edge, so the text is filled every time
  QPoint At;        // the mask's top-left corner on the device
  // The coverage in the colours it was last drawn in, premultiplied, the latest first: a day
  // number takes turns in a few (plain, selected, today), and colouring costs more than blending.
  struct TColoured {
    QRgb Colour = 0;
    QImage Pixels;
  };
  static constexpr size_t MaxColours = 4;
  std::vector<TColoured> Coloured;
  // The coverage in Fore, coloured when it is not kept yet; the bytes that added.
  const QImage& In(QRgb Fore, size_t& Added);
  size_t Bytes() const {
    size_t B = sizeof(TGlyphMask) + size_t(Coverage.sizeInBytes());
    for (const TColoured& C : Coloured) B += sizeof(TColoured) + size_t(C.Pixels.sizeInBytes());
    return B;
  }
};

struct TMaskKey {
  QString Text;
  QPointF Baseline;  // where the painter is asked to draw it
  QPoint Offset;     // the painter's translation onto its device
  bool operator==(const TMaskKey&) const = default;
};

struct TMaskKeyHash {
  size_t operator()(const TMaskKey& K) const {
    return qHash(K.Text) ^ (qHash(K.Baseline.x()) * 31 + qHash(K.Baseline.y()) * 131 +
                            qHash(K.Offset.x()) * 257 + qHash(K.Offset.y()));
  }
};

// Qt's product of two bytes scaled to 255, rounded as its raster engine rounds it: exactly
// what a span of coverage A does to a colour channel X.
constexpr uint ByteMul(uint X, uint A) {
  const uint T = X * A;
  return (T + (T >> 8) + 0x80) >> 8;
}

// Fills an ARGB32_Premultiplied image with Colour (opaque) at each pixel's coverage: drawn over
// a target with SourceOver, it stores dest = c + dest * (1 - a), the blend Qt's rasteriser makes
// of a solid colour at that coverage.
void Colour(const QImage& Coverage, QRgb Colour, QImage& Out) {
  if (Out.size() != Coverage.size())
    Out = QImage(Coverage.size(), QImage::Format_ARGB32_Premultiplied);
  // The pixel for each coverage, worked out once: a large glyph has tens of thousands.
  const uint R = qRed(Colour), G = qGreen(Colour), B = qBlue(Colour);
  std::array<QRgb, 256> Pixel;
  for (uint A = 0; A < 256; ++A)
    Pixel[A] =
        qRgba(int(ByteMul(R, A)), int(ByteMul(G, A)), int(ByteMul(B, A)), int(ByteMul(255, A)));
  const int W = Coverage.width();
  for (int Y = 0; Y < Coverage.height(); ++Y) {
    const uchar* A = Coverage.constScanLine(Y);
    auto* Row = reinterpret_cast<QRgb*>(Out.scanLine(Y));
    for (int X = 0; X < W; ++X) Row[X] = Pixel[A[X]];
  }
}

const QImage& TGlyphMask::In(QRgb Fore, size_t& Added) {
  auto It = std::find_if(Coloured.begin(), Coloured.end(),
                         [Fore](const TColoured& C) { return C.Colour == Fore; });
  const size_t Before = Bytes();
  if (It == Coloured.end()) {
    TColoured C{Fore, QImage()};
    if (Coloured.size() == MaxColours) {
      C.Pixels = std::move(Coloured.back().Pixels);  // its buffer is reused
      Coloured.pop_back();
    }
    Colour(Coverage, Fore, C.Pixels);
    Coloured.insert(Coloured.begin(), std::move(C));
  } else if (It != Coloured.begin()) {
    std::rotate(Coloured.begin(), It, It + 1);
  }
  const size_t After = Bytes();
  Added = After - Before;
  return Coloured.front().Pixels;
}

// A font with what has been measured and laid out in it. A calendar paints the same few dozen
// texts every time, so shaping each once (instead of three to five times a paint: measure,
// elide, wrap, draw) is most of what a paint costs. Every cache is a memo of its inputs: the
// font (this entry) and the key.
struct TFontEntry {
  TFontEntry(String AName, int AHeight, uint8_t AStyle, const QFont& AFont)
      : Name(std::move(AName)),
        Height(AHeight),
        Style(AStyle),
        Font(AFont),
        Metrics(AFont),
        Ascent(Metrics.ascent()),
        LineHeight(Metrics.height()) {}

  String Name;
  int Height;
  uint8_t Style;
  bool Drawn = false;  // drawn with, not only measured
  QFont Font;
  QFontMetrics Metrics;
  // Asked for at every line drawn; QFontMetrics looks them up in the font engine each time.
  int Ascent, LineHeight;
  // Bounded by the canvas's byte budget (TImpl::Trim), and by count here.
  static constexpr size_t CacheHalf = 1024;
  TRecentCache<String, QString> Converted{CacheHalf};
  TRecentCache<QString, TShapedText> Shaped{CacheHalf};
  TRecentCache<TLayoutKey, std::vector<TTextLine>, TLayoutKeyHash, TViewEqual> Layouts{CacheHalf};
  TRecentCache<TMaskKey, TGlyphMask, TMaskKeyHash> Masks{CacheHalf};

  size_t Weight() const {
    return Converted.Weight() + Shaped.Weight() + Layouts.Weight() + Masks.Weight();
  }
  size_t NewerWeight() const {
    return Converted.NewerWeight() + Shaped.NewerWeight() + Layouts.NewerWeight() +
           Masks.NewerWeight();
  }
  void Clear() {
    Converted.Clear();
    Shaped.Clear();
    Layouts.Clear();
    Masks.Clear();
  }
  void TurnOver() {
    Converted.TurnOver();
    Shaped.TurnOver();
    Layouts.TurnOver();
    Masks.TurnOver();
  }

  static TShapedText ShapeText(const QString& S, const QFont& Font, const QFontMetrics& Metrics) {
    TShapedText T;
    QTextLayout Layout(S, Font);
    // Without the cache endLayout drops the shaped glyphs, and glyphRuns shapes the text again.
    Layout.setCacheEnabled(true);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    if (Line.isValid()) Line.setLineWidth(1e6);
    Layout.endLayout();
    if (Line.isValid()) {
      // The layout's runs are its one line's, merged by font through a hash: with a single run
      // (one font) the line's own list is the same, without the merging.
      T.Runs = Line.glyphRuns(0, int(S.size()));
      if (T.Runs.size() > 1) T.Runs = Layout.glyphRuns();
      const qreal Ascent = Line.ascent();
      for (QGlyphRun& Run : T.Runs) {
        QList<QPointF> Positions = Run.positions();
        for (QPointF& P : Positions) P.ry() -= Ascent;
        Run.setPositions(Positions);
        // The run's own bounding box stays where the layout put it (and is the line's box,
        // not the ink), so the ink is taken from each glyph at its new place, widened by a
        // pixel for antialiasing.
        T.Decorated = T.Decorated || Run.underline() || Run.overline() || Run.strikeOut();
        const QRawFont Raw = Run.rawFont();
        const QList<quint32> Glyphs = Run.glyphIndexes();
        for (qsizetype I = 0; I < Glyphs.size() && I < Positions.size(); ++I)
          T.Ink |= Raw.boundingRect(Glyphs[I]).translated(Positions[I]);
      }
      if (!T.Ink.isEmpty()) T.Ink.adjust(-1, -1, 1, 1);
    }
    // The line's advance is the sum QFontMetrics would shape the text once more for, except
    // where the two treat a character apart: separators of lines and paragraphs, soft hyphens,
    // and QFontMetrics' separator of length variants (it measures only up to it).
    T.Width = Line.isValid() && Line.textLength() == S.size() && AdvancesAlike(S)
                  ? qRound(Line.horizontalAdvance())
                  : Metrics.horizontalAdvance(S);
    return T;
  }

  // The coverage of Shaped's glyphs drawn at Baseline by a painter translated by Offset onto
  // its device, filled by Qt as it fills them there (the same points, the same rounding), with
  // a pixel of room on every side: ink on that border could have gone beyond, so such a mask is
  // refused.
  static TGlyphMask MakeMask(const TShapedText& Shaped, QPointF Baseline, QPoint Offset) {
    TGlyphMask M;
    const QRect Box =
        Shaped.Ink.translated(Baseline + QPointF(Offset)).toAlignedRect().adjusted(-1, -1, 1, 1);
    M.At = Box.topLeft();
    M.Coverage = QImage(Box.size(), QImage::Format_Alpha8);
    M.Coverage.fill(0);
    {
      QPainter P(&M.Coverage);
      P.translate(Offset - Box.topLeft());
      P.setPen(Qt::white);
      for (const QGlyphRun& Run : Shaped.Runs) P.drawGlyphRun(Baseline, Run);
    }
    const int W = Box.width(), H = Box.height();
    bool Edge = false;
    for (int Y = 0; Y < H && !Edge; ++Y) {
      const uchar* Row = M.Coverage.constScanLine(Y);
      if (Y == 0 || Y == H - 1) {
        Edge = std::any_of(Row, Row + W, [](uchar A) { return A != 0; });
      } else {
        Edge = Row[0] != 0 || Row[W - 1] != 0;
      }
    }
    if (Edge) M.Coverage = QImage();
    return M;
  }
};

constexpr size_t FontCacheSize = 8;

}  // namespace

// The canvas's own state: not part of the API a shared library exports.
struct __attribute__((visibility("hidden"))) TRasterCanvas::Impl {
  TRasterCanvas& Owner;
  QImage* External = nullptr;
  TBitmap* Bitmap = nullptr;
  // A canvas the bitmap itself owns is flushed by the bitmap before its pixels move, so it may
  // keep its painter open; any other canvas over a bitmap ends the painter after every call.
  bool KeepsPainter = true;
  QImage BitmapImage;
  QPainter Painter;
  // A painter the caller began (SetPainter): drawn with, never begun or ended here. Its state is
  // saved at the first drawing and restored when drawing ends.
  QPainter* Handed = nullptr;
  bool HandedSaved = false;
  // Where drawing can land while a painter is open: the device, within the painter's clip; and
  // the device's pixel ratio (a widget looks it up through its screen at every question).
  QRect Area;
  qreal Scale = 1;

  std::vector<std::unique_ptr<TFontEntry>> Fonts;  // most recently used last
  TFontEntry* Current = nullptr;
  uint32_t CurrentGeneration = 0;
  bool Caching = true;
  TCacheReport Counts;

  // Extents measured in fonts that have no entry: a search through sizes (the day font's) would
  // otherwise make an entry, a QFont and its metrics, for every size it tries, at every search.
  static constexpr size_t MaxMeasured = 1024;
  std::unordered_map<TMeasureKey, TSize, TMeasureKeyHash, TViewEqual> Measured;

  // Brushes and text pens by colour. Made from a colour, a QBrush or QPen allocates its shared
  // data, and a paint sets the same few colours hundreds of times.
  std::unordered_map<QRgb, QBrush> Brushes;
  std::unordered_map<QRgb, QPen> TextPens;

  explicit Impl(TRasterCanvas& AOwner) : Owner(AOwner) {}

  template <typename T>
  static const T& Kept(std::unordered_map<QRgb, T>& Cache, const QColor& Color) {
    auto It = Cache.find(Color.rgba());
    if (It != Cache.end()) return It->second;
    if (Cache.size() >= 64) Cache.clear();
    return Cache.emplace(Color.rgba(), T(Color)).first->second;
  }
  const QBrush& BrushOf(const QColor& Color) { return Kept(Brushes, Color); }
  const QPen& TextPenOf(const QColor& Color) { return Kept(TextPens, Color); }

  QImage* Target() {
    if (External) return External;
    if (!Bitmap) return nullptr;
    if (!Painter.isActive()) BitmapImage = Bitmap->Empty() ? QImage() : RewrapBitmap();
    return &BitmapImage;
  }

  QImage RewrapBitmap() {
    return QImage(Bitmap->ScanLine(0), Bitmap->Width(), Bitmap->Height(), Bitmap->Stride(),
                  QtFormatOf(Bitmap->PixelFormat()));
  }

  // The open painter, begun on the current target when needed; nil when there is nothing to
  // draw on.
  QPainter* Begin() {
    if (Handed) return BeginHanded();
    if (Painter.isActive()) return &Painter;
    QImage* T = Target();
    if (!T || T->isNull() || !Painter.begin(T)) return nullptr;
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Area = QRect(0, 0, Painter.device()->width(), Painter.device()->height());
    Scale = Painter.device()->devicePixelRatio();
    return &Painter;
  }

  QPainter* BeginHanded() {
    if (HandedSaved) return Handed;
    if (!Handed->isActive()) return nullptr;
    Handed->save();
    Handed->setRenderHint(QPainter::Antialiasing, false);
    HandedSaved = true;
    // The device in the painter's coordinates (a superset at a fractional scale), within its
    // clip.
    Area = Handed->transform()
               .inverted()
               .mapRect(QRectF(0, 0, Handed->device()->width(), Handed->device()->height()))
               .toAlignedRect();
    if (Handed->hasClipping()) Area &= Handed->clipBoundingRect().toAlignedRect();
    Scale = Handed->device()->devicePixelRatio();
    return Handed;
  }

  void End() {
    if (HandedSaved) {
      Handed->restore();
      HandedSaved = false;
    }
    if (Painter.isActive()) Painter.end();
  }

  // Called when a primitive finishes.
  void Done() {
    if (!KeepsPainter) End();
  }

  // Whether nothing in P's state (transform, opacity, composition, a device scale) changes
  // what an opaque fill or copy stores.
  static bool PlainState(const QPainter& P) {
    return P.device()->devicePixelRatio() == 1 && P.transform().isIdentity() && P.opacity() == 1 &&
           P.compositionMode() == QPainter::CompositionMode_SourceOver;
  }
  // Whether P draws on the canvas's own image unclipped and in a plain state, so that pixels
  // may be written into its rows directly.
  bool WritesPlainly(const QPainter& P) const {
    return External && P.device() == External && External->format() == QImage::Format_RGB32 &&
           !P.hasClipping() && PlainState(P);
  }

  // ---- The caches ----------------------------------------------------------------------------

  TFontEntry& Font() {
    TFont& F = *Owner.Font();
    if (Current && CurrentGeneration == F.Generation()) return *Current;
    const uint8_t Style = F.Style().Bits();
    auto It = std::find_if(Fonts.begin(), Fonts.end(), [&](const auto& E) {
      return E->Height == F.Height() && E->Style == Style && E->Name == F.Name();
    });
    if (It != Fonts.end()) {
      std::rotate(It, It + 1, Fonts.end());
    } else {
      if (Fonts.size() == FontCacheSize) {
        // A font only measured goes first: a search through sizes (the day font's) must not
        // push out the fonts a paint draws with, and their kept texts.
        auto Victim =
            std::find_if(Fonts.begin(), Fonts.end(), [](const auto& E) { return !E->Drawn; });
        Fonts.erase(Victim != Fonts.end() ? Victim : Fonts.begin());
      }
      Fonts.push_back(MakeFont(F));
    }
    Current = Fonts.back().get();
    CurrentGeneration = F.Generation();
    return *Current;
  }

  static void RequireApplication() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      throw EInvalidOperation("Text cannot be measured or drawn before the application exists");
  }

  static std::unique_ptr<TFontEntry> MakeFont(const TFont& F) {
    RequireApplication();
    return std::make_unique<TFontEntry>(F.Name(), F.Height(), F.Style().Bits(), ToQFont(F));
  }

  // Whether the canvas's font has an entry, without making one.
  bool HasFont() {
    const TFont& F = *Owner.Font();
    if (Current && CurrentGeneration == F.Generation()) return true;
    const uint8_t Style = F.Style().Bits();
    return std::any_of(Fonts.begin(), Fonts.end(), [&](const auto& E) {
      return E->Height == F.Height() && E->Style == Style && E->Name == F.Name();
    });
  }

  // Text's extent in the canvas's font as a font entry only measured gives it.
  static TSize MeasureAfresh(const TFont& F, const String& Text) {
    RequireApplication();
    const QFontMetrics Metrics(ToQFont(F));
    return TSize{Metrics.horizontalAdvance(QString::fromStdString(Text)), Metrics.height()};
  }

  TSize Measure(const String& Text) {
    const TFont& F = *Owner.Font();
    const TMeasureKeyView Key{F.Name(), F.Height(), F.Style().Bits(), Text};
    if (const auto It = Measured.find(Key); It != Measured.end()) {
      ++Counts.Measures.Hits;
      return It->second;
    }
    ++Counts.Measures.Misses;
    const TSize Extent = MeasureAfresh(F, Text);
    if (Measured.size() >= MaxMeasured) Measured.clear();
    Measured.emplace(TMeasureKey{F.Name(), F.Height(), F.Style().Bits(), Text}, Extent);
    return Extent;
  }

  // Before and after each text primitive, never inside one (its references stay valid): past
  // the budget every cache drops its older half, and the rest becomes older.
  void Trim() {
    if (!Caching) {
      for (auto& F : Fonts) F->Clear();
      Measured.clear();
      return;
    }
    size_t Total = 0;
    for (const auto& F : Fonts) Total += F->Weight();
    if (Total <= CacheBudget) return;
    for (auto& F : Fonts) F->TurnOver();
  }

  const QString& Convert(TFontEntry& F, const String& S) {
    if (const QString* Kept = F.Converted.Find(S)) {
      ++Counts.Strings.Hits;
      return *Kept;
    }
    ++Counts.Strings.Misses;
    QString Q = QString::fromStdString(S);
    const size_t Bytes = EntryBytes + BytesOf(S) + BytesOf(Q);
    return F.Converted.Insert(S, std::move(Q), Bytes);
  }

  const TShapedText& Shape(TFontEntry& F, const QString& S) {
    if (const TShapedText* Kept = F.Shaped.Find(S)) {
      ++Counts.Shapes.Hits;
      return *Kept;
    }
    ++Counts.Shapes.Misses;
    TShapedText T = TFontEntry::ShapeText(S, F.Font, F.Metrics);
    const size_t Bytes = EntryBytes + BytesOf(S) + BytesOf(T);
    return F.Shaped.Insert(S, std::move(T), Bytes);
  }

  // Lines of Text as DrawText lays them out in R, at most as many as start inside R's height
  // (but at least one).
  const std::vector<TTextLine>& CachedLayout(const String& Text, const TRect& R, uint32_t Format,
                                             TFontEntry& F) {
    const TLayoutKeyView Key{Text, RectWidth(R), (Format & DT_SINGLELINE) ? 0 : RectHeight(R),
                             Format};
    if (const std::vector<TTextLine>* Kept = F.Layouts.Find(Key)) {
      ++Counts.Layouts.Hits;
      return *Kept;
    }
    ++Counts.Layouts.Misses;
    std::vector<TTextLine> Lines =
        LayoutText(Text, R, Format, F, [&](const QString& S) { return Shape(F, S).Width; });
    const size_t Bytes = EntryBytes + BytesOf(Text) + BytesOf(Lines);
    return F.Layouts.Insert(TLayoutKey{Text, Key.Width, Key.Height, Format}, std::move(Lines),
                            Bytes);
  }

  // Whether P fills the glyphs of Shaped in F as outlines that a coverage mask can stand for:
  // glyphs above the size of Qt's glyph cache (64 pixels), antialiased, drawn by a painter
  // that moves them onto its device by whole pixels only and blends as a plain fill does. The
  // whole text must lie in the drawing area, within a bounded size: Qt fills only what its clip
  // shows, a mask would hold all of it.
  static constexpr qreal MaxMaskPixels = 1 << 20;
  bool MasksGlyphs(const QPainter& P, const TFontEntry& F, const TShapedText& Shaped,
                   QPointF Baseline) const {
    const QTransform T = P.deviceTransform();
    const QRectF Ink = Shaped.Ink.translated(Baseline);
    return Caching && F.Font.pixelSize() > 64 && !Shaped.Decorated && !Shaped.Ink.isEmpty() &&
           Ink.width() * Ink.height() <= MaxMaskPixels && QRectF(Area).contains(Ink) &&
           T.type() <= QTransform::TxTranslate && T.dx() == std::floor(T.dx()) &&
           T.dy() == std::floor(T.dy()) && P.opacity() == 1 &&
           P.compositionMode() == QPainter::CompositionMode_SourceOver &&
           P.testRenderHint(QPainter::TextAntialiasing) &&
           !(F.Font.styleStrategy() & QFont::NoAntialias);
  }

  TGlyphMask& Mask(TFontEntry& F, const TMaskKey& Key, const TShapedText& Shaped) {
    if (TGlyphMask* Kept = F.Masks.Find(Key)) {
      ++Counts.GlyphMasks.Hits;
      return *Kept;
    }
    ++Counts.GlyphMasks.Misses;
    TGlyphMask M = TFontEntry::MakeMask(Shaped, Key.Baseline, Key.Offset);
    const size_t Bytes = EntryBytes + BytesOf(Key.Text) + M.Bytes();
    return F.Masks.Insert(Key, std::move(M), Bytes);
  }

  // Shaped's glyphs with the baseline at Baseline, in Fore: through the glyph cache or filled
  // as outlines by Qt, or blended from their coverage where that stores the same.
  void DrawGlyphs(QPainter& P, TFontEntry& F, const QString& Text, const TShapedText& Shaped,
                  QPointF Baseline, QRgb Fore) {
    if (MasksGlyphs(P, F, Shaped, Baseline)) {
      const QTransform T = P.deviceTransform();
      const TMaskKey Key{Text, Baseline, QPoint(int(T.dx()), int(T.dy()))};
      TGlyphMask& M = Mask(F, Key, Shaped);
      if (!M.Coverage.isNull()) {
        size_t Added = 0;
        const QImage& Coloured = M.In(Fore, Added);
        if (Added > 0) F.Masks.AddWeight(Key, Added);
        // Through the painter, so that its clip holds; at the mask's place on the device.
        P.drawImage(M.At - Key.Offset, Coloured);
        return;
      }
    }
    // A glyph run carries its font: the painter's plays no part (and setting it allocates).
    P.setPen(TextPenOf(QColor::fromRgb(Fore)));
    for (const QGlyphRun& Run : Shaped.Runs) P.drawGlyphRun(Baseline, Run);
  }

  std::string CheckCaches();

  // ---- Drawing -------------------------------------------------------------------------------

  // A pen line from From up to, not including, To: pixel i of n (n = the longer axis) lies at
  // From + i * (To - From) / n, rounded half up. Only the pixels near the drawing area are
  // visited.
  void Line(QPainter& P, TPoint From, TPoint To) {
    TPen& Pen = *Owner.Pen();
    if (Pen.Style() == psClear) return;
    const int W = std::max(Pen.Width(), 1);
    const QColor Color = ToQColor(Pen.Color());
    const int64_t DX = int64_t{To.X} - From.X, DY = int64_t{To.Y} - From.Y;
    const int64_t N = std::max(std::abs(DX), std::abs(DY));
    if (N == 0) return;
    const std::vector<int> Dashes = W == 1 ? DashPattern(Pen.Style()) : std::vector<int>{};

    if (Dashes.empty() && W == 1 && (DX == 0 || DY == 0)) {
      // From..To-1 (or To+1..From when going back) as one span.
      const int64_t FX = From.X, FY = From.Y, TX = To.X, TY = To.Y;
      const QRect Q = DX == 0
                          ? ClipTo(FX, std::min(FY, TY + 1), FX + 1, std::max(FY + 1, TY), Area)
                          : ClipTo(std::min(FX, TX + 1), FY, std::max(FX + 1, TX), FY + 1, Area);
      if (!Q.isEmpty()) FillSpan(P, Q, DX == 0, Color);
      return;
    }

    // Steps whose pixel can touch the image, found on the parametric line.
    const double Margin = W + 1;
    double T0 = 0, T1 = 1;
    auto ClipAxis = [&](double Start, double Delta, double Lo, double Hi) {
      if (Delta == 0) {
        if (Start < Lo || Start > Hi) T1 = -1;
        return;
      }
      double A = (Lo - Start) / Delta, B = (Hi - Start) / Delta;
      if (A > B) std::swap(A, B);
      T0 = std::max(T0, A);
      T1 = std::min(T1, B);
    };
    ClipAxis(From.X, double(DX), Area.left() - Margin, Area.right() + 1 + Margin);
    ClipAxis(From.Y, double(DY), Area.top() - Margin, Area.bottom() + 1 + Margin);
    if (T1 < T0) return;
    const int64_t First = std::max<int64_t>(0, int64_t(std::floor(T0 * double(N))) - 1);
    const int64_t Last = std::min<int64_t>(N - 1, int64_t(std::ceil(T1 * double(N))) + 1);

    int64_t Period = 0;
    for (int D : Dashes) Period += D;
    auto Round = [N](int64_t I, int64_t D) {
      // I * D / N rounded half up, for either sign of D; the product of two 33-bit spans
      // needs more than 64 bits.
      const __int128 Num = __int128{2} * I * D + N, Den = __int128{2} * N;
      return static_cast<int64_t>(Num >= 0 ? Num / Den : -((-Num + Den - 1) / Den));
    };
    QPolygon Points;
    for (int64_t I = First; I <= Last; ++I) {
      if (Period > 0) {
        int64_t Phase = I % Period;
        bool On = true;
        for (int D : Dashes) {
          if (Phase < D) break;
          Phase -= D;
          On = !On;
        }
        if (!On) continue;
      }
      Points << QPoint(int(From.X + Round(I, DX)), int(From.Y + Round(I, DY)));
    }
    QPen QtPen(Color, W, Qt::SolidLine, Qt::SquareCap);
    QtPen.setCosmetic(W == 1);
    P.setPen(QtPen);
    P.drawPoints(Points);
  }

  // A one-pixel pen span. At a fractional device scale a logical pixel covers one or two
  // device pixels depending on where it lies, so lines of one width would come out in two;
  // the span is given the thinnest a logical pixel maps to (which never reaches into its
  // neighbours), and its length ends where Qt ends the fills beside it.
  void FillSpan(QPainter& P, const QRect& Q, bool Vertical, const QColor& Color) {
    const qreal S = Scale;
    if (S == std::floor(S)) {
      if (!FillPixels(P, Q, Color)) P.fillRect(Q, BrushOf(Color));
      return;
    }
    const int Thickness = std::max(1, int(std::floor(S)));
    const int X0 = qRound(Q.left() * S), Y0 = qRound(Q.top() * S);
    int X1 = qRound((Q.right() + 1) * S), Y1 = qRound((Q.bottom() + 1) * S);
    (Vertical ? X1 : Y1) = (Vertical ? X0 : Y0) + Thickness;
    P.fillRect(QRectF(X0 / S, Y0 / S, (X1 - X0) / S, (Y1 - Y0) / S), BrushOf(Color));
  }

  static constexpr int NarrowFill = 4;
  // A narrow opaque fill of Q (inside the image) written straight into the back buffer's rows,
  // which is what QPainter's solid fill stores there, without its per-call set-up (a grid line is
  // hundreds of one-pixel spans to the rasteriser). False when the painter's state could make
  // the fill come out otherwise: the painter then fills.
  bool FillPixels(QPainter& P, const QRect& Q, const QColor& Color) {
    // Wider fills are left to the painter, whose row fill is vectorised.
    if (Q.width() > NarrowFill || Color.alpha() != 255 || !WritesPlainly(P) ||
        !External->rect().contains(Q))
      return false;
    const QRgb Value = Color.rgba();
    const qsizetype Stride = External->bytesPerLine();
    uchar* Row = External->bits() + Q.top() * Stride + qsizetype(Q.left()) * 4;
    const int W = Q.width(), H = Q.height();
    if (W == 1) {  // an upright line
      for (int Y = 0; Y < H; ++Y, Row += Stride) *reinterpret_cast<QRgb*>(Row) = Value;
      return true;
    }
    for (int Y = 0; Y < H; ++Y, Row += Stride) {
      auto* Pixels = reinterpret_cast<QRgb*>(Row);
      for (int X = 0; X < W; ++X) Pixels[X] = Value;
    }
    return true;
  }

  // Part (in target coordinates) of B drawn at (X, Y), opaque: the rows of a 24-bit bitmap are
  // converted straight into the image, as drawImage would after converting the whole bitmap in
  // a new image; a device bitmap is drawn by the painter.
  void CopyBitmap(QPainter& P, int32_t X, int32_t Y, const TBitmap& B, const QRect& Part) {
    if (B.PixelFormat() == pf24bit) {
      for (int Row = Part.top(); Row <= Part.bottom(); ++Row)
        ExpandPixels(B.ScanLine(Row - Y) + size_t(Part.left() - X) * 3,
                     External->scanLine(Row) + size_t(Part.left()) * 4, size_t(Part.width()));
      return;
    }
    P.drawImage(Part.topLeft(), WrapPixels(B), Part.translated(-X, -Y));
  }

  // Widths come from Advance(line), the shaped width of a line.
  template <class TAdvance>
  static std::vector<TTextLine> LayoutText(const String& Text, const TRect& R, uint32_t Format,
                                           const TFontEntry& F, TAdvance&& Advance) {
    QString S = QString::fromStdString(Text);
    if (!(Format & DT_NOPREFIX)) S = StripPrefixes(S);
    const QFontMetrics& M = F.Metrics;
    const int Width = std::max(RectWidth(R), 0);
    const bool Ellipsis = Format & DT_END_ELLIPSIS;
    // A line is shaped once, and kept for drawing it; only a line too long is elided (which
    // leaves a line that fits as it is).
    auto Fit = [&](const QString& Line) {
      const int Wide = Advance(Line);
      if (!Ellipsis || Wide <= Width) return TTextLine{Line, Wide};
      const QString Shown = M.elidedText(Line, Qt::ElideRight, Width);
      return TTextLine{Shown, Advance(Shown)};
    };

    if (Format & DT_SINGLELINE) {
      S.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      S.replace(u'\r', u' ').replace(u'\n', u' ');
      return {Fit(S)};
    }

    // A line whose top lies inside R is drawn and clipped at R's bottom, as the classic
    // DrawText does, so the start of a text that does not fit is still readable.
    const int LineHeight = std::max(M.height(), 1);
    const int64_t Height = std::max(RectHeight(R), 0);
    const auto MaxLines = std::max<int64_t>((Height + LineHeight - 1) / LineHeight, 1);
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList Paragraphs = S.split(u'\n');
    std::vector<TTextLine> Lines;
    std::pair<qsizetype, qsizetype> LastStart;  // paragraph and position of the last line
    for (qsizetype P = 0; P < Paragraphs.size(); ++P) {
      const QString& Para = Paragraphs[P];
      std::vector<std::pair<qsizetype, qsizetype>> Spans;  // start and length within Para
      if ((Format & DT_WORDBREAK) && !Para.isEmpty()) {
        QTextLayout Layout(Para, F.Font);
        QTextOption Option;
        Option.setWrapMode(QTextOption::WordWrap);
        Layout.setTextOption(Option);
        Layout.beginLayout();
        // One line more than fits tells whether text is left over.
        while (Lines.size() + Spans.size() <= size_t(MaxLines)) {
          QTextLine L = Layout.createLine();
          if (!L.isValid()) break;
          L.setLineWidth(Width);
          Spans.emplace_back(L.textStart(), L.textLength());
        }
        Layout.endLayout();
      } else {
        Spans.emplace_back(0, Para.size());
      }
      for (const auto& [Start, Length] : Spans) {
        if (Lines.size() == size_t(MaxLines)) {
          // Text is left over: the last line shown ends in an ellipsis when asked for.
          if (Ellipsis) {
            QString Rest = Paragraphs[LastStart.first].mid(LastStart.second);
            for (qsizetype Q = LastStart.first + 1; Q < Paragraphs.size(); ++Q)
              Rest += u' ' + Paragraphs[Q];
            Lines.back() = Fit(Rest.simplified());
          }
          return Lines;
        }
        QString LineText = Para.mid(Start, Length);
        while (!LineText.isEmpty() && LineText.back().isSpace()) LineText.chop(1);
        Lines.push_back(Fit(LineText));
        LastStart = {P, Start};
      }
    }
    return Lines;
  }
};

TRasterCanvas::TRasterCanvas(QImage* Target) : FImpl(std::make_unique<Impl>(*this)) {
  FImpl->External = Target;
}

TRasterCanvas::TRasterCanvas(TBitmap& Bitmap) : FImpl(std::make_unique<Impl>(*this)) {
  FImpl->Bitmap = &Bitmap;
  FImpl->KeepsPainter = false;
}

TRasterCanvas::~TRasterCanvas() { FImpl->End(); }

std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& Bitmap) {
  auto Canvas = std::make_unique<TRasterCanvas>(Bitmap);
  Canvas->FImpl->KeepsPainter = true;
  return Canvas;
}

void TRasterCanvas::SetTarget(QImage* Target) {
  FImpl->End();
  FImpl->External = Target;
  FImpl->Handed = nullptr;
  FImpl->Bitmap = nullptr;
  FImpl->KeepsPainter = true;
  FImpl->BitmapImage = QImage();
}

void TRasterCanvas::SetPainter(QPainter* Painter) {
  SetTarget(nullptr);
  FImpl->Handed = Painter;
}

QImage* TRasterCanvas::Image() { return FImpl->Target(); }

void TRasterCanvas::Flush() { FImpl->End(); }

QPainter* TRasterCanvas::LendPainter() { return FImpl->Begin(); }

TRasterCanvas::TCacheReport TRasterCanvas::Caches() const {
  TCacheReport R = FImpl->Counts;
  R.Bytes = 0;
  for (const auto& F : FImpl->Fonts) R.Bytes += F->Weight();
  for (const auto& [Key, Extent] : FImpl->Measured)
    R.Bytes += EntryBytes + BytesOf(Key.Name) + BytesOf(Key.Text) + sizeof(Extent);
  return R;
}

std::string TRasterCanvas::CheckCaches() { return FImpl->CheckCaches(); }

void TRasterCanvas::SetCaching(bool On) {
  FImpl->Caching = On;
  FImpl->Trim();
}

void TRasterCanvas::DoFillRect(const TRect& R) {
  if (Brush()->Style() == bsClear) return;
  QPainter* P = FImpl->Begin();
  if (!P) return;
  if (const QRect Q = ClipTo(R, FImpl->Area); !Q.isEmpty()) {
    const QColor Color = ToQColor(Brush()->Color());
    if (!FImpl->FillPixels(*P, Q, Color)) P->fillRect(Q, FImpl->BrushOf(Color));
  }
  FImpl->Done();
}

void TRasterCanvas::DoRectangle(const TRect& R) {
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const QRect& Area = FImpl->Area;
  // Every pen stays inside the rectangle.
  if (ClipTo(R, Area).isEmpty()) return FImpl->Done();
  if (Brush()->Style() == bsSolid) {
    const QRect Q = ClipTo(R, Area);
    if (!Q.isEmpty()) P->fillRect(Q, FImpl->BrushOf(ToQColor(Brush()->Color())));
  }
  const int PenWidth = Pen()->Width();
  if (Pen()->Style() != psClear && PenWidth <= 1) {
    FImpl->Line(*P, Point(R.Left, R.Top), Point(R.Right, R.Top));
    FImpl->Line(*P, Point(R.Left, R.Bottom - 1), Point(R.Right, R.Bottom - 1));
    FImpl->Line(*P, Point(R.Left, R.Top), Point(R.Left, R.Bottom));
    FImpl->Line(*P, Point(R.Right - 1, R.Top), Point(R.Right - 1, R.Bottom));
  } else if (Pen()->Style() != psClear) {
    // Wide pens stay inside the rectangle, so its edges keep meaning what they say.
    const QColor C = ToQColor(Pen()->Color());
    const int32_t TW = Min(PenWidth, RectWidth(R)), TH = Min(PenWidth, RectHeight(R));
    for (const TRect& Edge :
         {Rect(R.Left, R.Top, R.Right, R.Top + TH), Rect(R.Left, R.Bottom - TH, R.Right, R.Bottom),
          Rect(R.Left, R.Top, R.Left + TW, R.Bottom),
          Rect(R.Right - TW, R.Top, R.Right, R.Bottom)}) {
      const QRect Q = ClipTo(Edge, Area);
      if (!Q.isEmpty()) P->fillRect(Q, FImpl->BrushOf(C));
    }
  }
  FImpl->Done();
}

namespace {

// How many pixels each row of a rounded rectangle H rows high leaves out at either end, for
// corners of the given ellipse: row i and row H - 1 - i are cut alike, and so are both ends of
// a row, so the four corners are mirror images of each other.
std::vector<int> RoundedInsets(int W, int H, int EllipseWidth, int EllipseHeight) {
  const double RX = std::min(EllipseWidth, W) / 2.0, RY = std::min(EllipseHeight, H) / 2.0;
  std::vector<int> Insets(size_t(H), 0);
  for (int Y = 0; Y < (H + 1) / 2; ++Y) {
    // Measured at the pixel's centre, from the centre of the corner's ellipse.
    const double DY = RY - (Y + 0.5);
    if (DY <= 0) break;
    const double DX = RX * (1 - std::sqrt(std::max(0.0, 1 - (DY / RY) * (DY / RY))));
    const int Inset = std::min(int(std::lround(DX)), (W - 1) / 2);
    Insets[size_t(Y)] = Insets[size_t(H - 1 - Y)] = Inset;
  }
  return Insets;
}

}  // namespace

void TRasterCanvas::DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) {
  if (EllipseWidth <= 1 || EllipseHeight <= 1) {
    DoRectangle(R);
    return;
  }
  QPainter* P = FImpl->Begin();
  if (!P) return;
  {
    const int64_t Spread = std::max(Pen()->Width(), 1);  // a wide pen's outline is centred
    if (ClipTo(int64_t{R.Left} - Spread, int64_t{R.Top} - Spread, int64_t{R.Right} + Spread,
               int64_t{R.Bottom} + Spread, FImpl->Area)
            .isEmpty())
      return FImpl->Done();
  }
  const int64_t W64 = int64_t{R.Right} - R.Left, H64 = int64_t{R.Bottom} - R.Top;
  const bool NoPen = Pen()->Style() == psClear;
  const bool Simple = NoPen || (Pen()->Style() == psSolid && Pen()->Width() <= 1);
  if (W64 > 0 && H64 > 0 && Simple && W64 <= 1 << 16 && H64 <= 1 << 16) {
    // Drawn row by row from one table of insets, so the shape is symmetric both ways.
    const int W = int(W64), H = int(H64);
    const std::vector<int> Insets = RoundedInsets(W, H, EllipseWidth, EllipseHeight);
    const bool Filled = Brush()->Style() == bsSolid;
    if (NoPen && !Filled) return FImpl->Done();
    // Copies (no allocation): a second lookup may empty the kept brushes.
    const QBrush Fill = FImpl->BrushOf(ToQColor(Brush()->Color()));
    const QBrush Outline = NoPen ? Fill : FImpl->BrushOf(ToQColor(Pen()->Color()));
    auto Span = [&](int64_t From, int64_t To, int64_t Y, const QBrush& B) {
      const QRect Q = ClipTo(From, Y, To, Y + 1, FImpl->Area);
      if (!Q.isEmpty()) P->fillRect(Q, B);
    };
    for (int Y = 0; Y < H; ++Y) {
      const int Inset = Insets[size_t(Y)];
      const int64_t Top = int64_t{R.Top} + Y, Left = int64_t{R.Left} + Inset,
                    Right = int64_t{R.Right} - Inset;
      if (Y == 0 || Y == H - 1) {
        Span(Left, Right, Top, Outline);
        continue;
      }
      // The outline reaches back to where the row nearer the edge begins, so it stays closed.
      const int Nearer = Insets[size_t(Y < H / 2 ? Y - 1 : Y + 1)];
      const int64_t Edge = std::min<int64_t>(std::max(Inset + 1, Nearer) - Inset, W / 2);
      if (Filled) Span(Left + Edge, Right - Edge, Top, Fill);
      Span(Left, Left + Edge, Top, Outline);
      Span(Right - Edge, Right, Top, Outline);
    }
    FImpl->Done();
    return;
  }
  QPen QtPen(ToQColor(Pen()->Color()), std::max(Pen()->Width(), 1), QtPenStyle(Pen()->Style()));
  QtPen.setCosmetic(Pen()->Width() <= 1);
  P->setPen(QtPen);
  if (Brush()->Style() == bsSolid)
    P->setBrush(FImpl->BrushOf(ToQColor(Brush()->Color())));
  else
    P->setBrush(Qt::NoBrush);
  // An aliased 1-px outline of a W-1 wide path covers W pixels: Left..Right-1.
  const QRectF Path(R.Left, R.Top, double(R.Right) - R.Left - 1, double(R.Bottom) - R.Top - 1);
  P->drawRoundedRect(Path, EllipseWidth / 2.0, EllipseHeight / 2.0);
  P->setBrush(Qt::NoBrush);
  FImpl->Done();
}

void TRasterCanvas::DoLine(TPoint From, TPoint To) {
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const int64_t Spread = std::max(Pen()->Width(), 1) + 1;
  if (!ClipTo(std::min(From.X, To.X) - Spread, std::min(From.Y, To.Y) - Spread,
              int64_t{std::max(From.X, To.X)} + Spread, int64_t{std::max(From.Y, To.Y)} + Spread,
              FImpl->Area)
           .isEmpty())
    FImpl->Line(*P, From, To);
  FImpl->Done();
}

void TRasterCanvas::DoTextOut(int32_t X, int32_t Y, const String& Text) {
  TFontEntry& F = FImpl->Font();
  F.Drawn = true;
  FImpl->Trim();
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const QString& S = FImpl->Convert(F, Text);
  const TShapedText& Shaped = FImpl->Shape(F, S);
  // A text with no pixel in the drawing area draws nothing; far enough away, its baseline would
  // not even fit the painter's coordinates.
  const QRectF Reach = QRectF(X, Y, Shaped.Width, F.LineHeight) |
                       Shaped.Ink.translated(double(X), double(Y) + F.Ascent);
  if (Reach.intersects(FImpl->Area)) {
    if (Brush()->Style() == bsSolid)
      P->fillRect(QRectF(X, Y, Shaped.Width, F.LineHeight),
                  FImpl->BrushOf(ToQColor(Brush()->Color())));
    FImpl->DrawGlyphs(*P, F, S, Shaped, QPointF(X, Y + F.Ascent), ToQColor(Font()->Color()).rgb());
  }
  FImpl->Done();
  FImpl->Trim();
}

TSize TRasterCanvas::DoTextExtent(const String& Text) {
  if (FImpl->Caching && !FImpl->HasFont()) return FImpl->Measure(Text);
  TFontEntry& F = FImpl->Font();
  FImpl->Trim();
  const QString& S = FImpl->Convert(F, Text);
  // The same advance the shaped text keeps; a font only measured keeps no shapes.
  return TSize{F.Drawn ? FImpl->Shape(F, S).Width : F.Metrics.horizontalAdvance(S), F.LineHeight};
}

int32_t TRasterCanvas::DoDrawText(const String& Text, const TRect& R, uint32_t Format) {
  TFontEntry& F = FImpl->Font();
  F.Drawn = true;
  FImpl->Trim();
  const std::vector<TTextLine>& Lines = FImpl->CachedLayout(Text, R, Format, F);
  const int LineHeight = F.LineHeight;
  const int BlockHeight = LineHeight * int(Lines.size());
  int64_t Top = R.Top;
  if (Format & DT_BOTTOM)
    Top = int64_t{R.Bottom} - BlockHeight;
  else if ((Format & DT_VCENTER) && (Format & DT_SINGLELINE))
    Top = R.Top + (int64_t{RectHeight(R)} - BlockHeight) / 2;

  QPainter* P = FImpl->Begin();
  if (!P) {
    FImpl->Trim();
    return BlockHeight;
  }
  const QRect Clip = ClipTo(R, FImpl->Area);
  if (!Clip.isEmpty()) {
    const bool Solid = Brush()->Style() == bsSolid;
    auto LineX = [&](const TTextLine& L) -> double {
      if (Format & DT_CENTER) return R.Left + (RectWidth(R) - L.Width) / 2;
      if (Format & DT_RIGHT) return double(R.Right) - L.Width;
      return R.Left;
    };
    // A clip costs an allocation, so it is set only when something would leave the rectangle.
    const QRectF Bounds(Clip);
    bool Inside = true;
    double Y = double(Top);
    for (const TTextLine& L : Lines) {
      const double X = LineX(L);
      const QRectF Ink = FImpl->Shape(F, L.Text).Ink.translated(X, Y + F.Ascent);
      Inside = Inside && Bounds.contains(Ink) &&
               (!Solid || Bounds.contains(QRectF(X, Y, L.Width, LineHeight)));
      Y += LineHeight;
    }
    const QRgb Fore = ToQColor(Font()->Color()).rgb();
    bool Clipped = false;
    Y = double(Top);
    for (const TTextLine& L : Lines) {
      const double X = LineX(L);
      const QPointF Baseline(X, Y + F.Ascent);
      const TShapedText& Shaped = FImpl->Shape(F, L.Text);
      Y += LineHeight;
      // The line's backing (filled over a solid brush) and its ink, where it is drawn.
      const QRectF LineBox(X, Baseline.y() - F.Ascent, L.Width, LineHeight);
      // A line with no pixel inside the rectangle's part of the drawing area draws nothing; far
      // enough away, its box would not even fit the painter's coordinates.
      if (!(LineBox | Shaped.Ink.translated(Baseline)).intersects(Bounds)) continue;
      if (!Inside && !Clipped) {
        // Within the clip a handed painter may have.
        P->save();
        P->setClipRect(Clip, Qt::IntersectClip);
        Clipped = true;
      }
      if (Solid) P->fillRect(LineBox, FImpl->BrushOf(ToQColor(Brush()->Color())));
      FImpl->DrawGlyphs(*P, F, L.Text, Shaped, Baseline, Fore);
    }
    if (Clipped) P->restore();
  }
  FImpl->Done();
  FImpl->Trim();
  return BlockHeight;
}

void TRasterCanvas::DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) {
  const TBitmap& B = Graphic.Pixels();
  // Drawing a bitmap onto itself reads pixels the painter is writing: a copy, taken first.
  QImage Source;
  if (&B == FImpl->Bitmap) Source = WrapPixels(B).copy();
  QPainter* P = FImpl->Begin();
  if (!P) return;
  // A bitmap with no pixel in the drawing area draws nothing; far enough away, its rectangle
  // would not even fit the painter's coordinates.
  const QRect Q = ClipTo(X, Y, int64_t{X} + B.Width(), int64_t{Y} + B.Height(), FImpl->Area);
  if (Q.isEmpty()) return FImpl->Done();
  if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && B.PixelFormat() != pf32bit && FImpl->WritesPlainly(*P)) {
    FImpl->CopyBitmap(*P, X, Y, B, Q);  // opaque, onto the canvas's own image
    return FImpl->Done();
  }
  if (Source.isNull()) Source = WrapPixels(B);
  P->drawImage(QPoint(X, Y), Source);
  FImpl->Done();
}

void TRasterCanvas::DoStretchDraw(const TRect& R, const TGraphic& Graphic) {
  const TBitmap& B = Graphic.Pixels();
  QImage Source = WrapPixels(B);
  if (&B == FImpl->Bitmap) Source = Source.copy();
  QPainter* P = FImpl->Begin();
  if (!P) return;
  if (ToQRectF(R).intersects(FImpl->Area)) {
    // Pictures are scaled smoothly; they are photographs more often than pixel art.
    P->setRenderHint(QPainter::SmoothPixmapTransform, true);
    P->drawImage(ToQRectF(R), Source);
    P->setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  FImpl->Done();
}

void TRasterCanvas::DoCopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  auto* From = dynamic_cast<TRasterCanvas*>(&Source);
  if (!From) return;
  From->Flush();
  QImage* SourceImage = From->Image();
  if (!SourceImage || SourceImage->isNull()) return;
  // Only the part of SourceRect inside the source image is copied, to the matching part of
  // Dest; the copy also lets a canvas copy onto itself.
  const QRect Inside = ClipTo(SourceRect, SourceImage->rect());
  if (Inside.isEmpty()) return;
  const double SX = double(RectWidth(Dest)) / RectWidth(SourceRect);
  const double SY = double(RectHeight(Dest)) / RectHeight(SourceRect);
  const QRectF Target(Dest.Left + (Inside.left() - double(SourceRect.Left)) * SX,
                      Dest.Top + (Inside.top() - double(SourceRect.Top)) * SY, Inside.width() * SX,
                      Inside.height() * SY);
  QPainter* P = FImpl->Begin();
  if (!P) return;
  if (Target.intersects(FImpl->Area)) {
    const QImage Part = SourceImage->copy(Inside);
    P->setCompositionMode(QPainter::CompositionMode_Source);
    P->drawImage(Target, Part);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  FImpl->Done();
}

TRect TRasterCanvas::DoClipRect() {
  QPainter* P = FImpl->Begin();
  if (!P) return EmptyRect;
  const QRect A = FImpl->Area;
  FImpl->Done();
  if (A.isEmpty()) return EmptyRect;
  return Rect(A.left(), A.top(), A.left() + A.width(), A.top() + A.height());
}

bool TRasterCanvas::DoRectVisible(const TRect& R) {
  QPainter* P = FImpl->Begin();
  if (!P) return false;
  bool Visible = !ClipTo(R, FImpl->Area).isEmpty();
  if (Visible && FImpl->Handed) {
    // The region a widget's paint event repaints is the engine's system clip, in device pixels.
    const QRegion Region = P->paintEngine() ? P->paintEngine()->systemClip() : QRegion();
    if (Region.rectCount() > 1)
      Visible = Region.intersects(P->deviceTransform().mapRect(ToQRectF(R)).toAlignedRect());
  }
  FImpl->Done();
  return Visible;
}

// ---- The consistency check -----------------------------------------------------------------

namespace {

bool SameRuns(const QList<QGlyphRun>& A, const QList<QGlyphRun>& B) {
  if (A.size() != B.size()) return false;
  for (qsizetype I = 0; I < A.size(); ++I)
    if (A[I].glyphIndexes() != B[I].glyphIndexes() || A[I].positions() != B[I].positions() ||
        A[I].rawFont() != B[I].rawFont())
      return false;
  return true;
}

// Whether two fillings of the same outlines agree. Qt fills a large glyph from the FreeType
// face it shares with every size of that face, whose hinting state follows the size that last
// rasterised a new glyph: the same outline filled again can put an edge a little elsewhere, a
// pixel's coverage up to some tens of levels apart. A stale coverage (another text, size or
// place) is a whole edge off.
bool SameCoverage(const QImage& A, const QImage& B) {
  if (A.size() != B.size() || A.isNull() != B.isNull()) return false;
  constexpr int Shade = 96;
  for (int Y = 0; Y < A.height(); ++Y) {
    const uchar *RowA = A.constScanLine(Y), *RowB = B.constScanLine(Y);
    for (int X = 0; X < A.width(); ++X)
      if (std::abs(int(RowA[X]) - int(RowB[X])) > Shade) return false;
  }
  return true;
}

}  // namespace

std::string TRasterCanvas::Impl::CheckCaches() {
  std::string Wrong;
  auto Fail = [&](const std::string& What, const std::string& Key) {
    if (Wrong.size() < 4096) Wrong += What + " \"" + Key + "\"\n";
  };
  size_t Total = 0, Newer = 0;
  for (const auto& Entry : Fonts) {
    const TFontEntry& F = *Entry;
    TFont Font;
    Font.SetName(F.Name);
    Font.SetHeight(F.Height);
    Font.SetStyle(TFontStyles::FromBits(F.Style));
    if (F.Font != ToQFont(Font)) Fail("font unlike its name, height and style", F.Name);
    size_t Weight = 0;
    F.Converted.ForEach([&](const String& Key, const QString& Value, size_t Bytes) {
      if (Value != QString::fromStdString(Key)) Fail("stale string", Key);
      if (Bytes != EntryBytes + BytesOf(Key) + BytesOf(Value)) Fail("miscounted string", Key);
      Weight += Bytes;
    });
    F.Shaped.ForEach([&](const QString& Key, const TShapedText& Value, size_t Bytes) {
      const TShapedText Fresh = TFontEntry::ShapeText(Key, F.Font, F.Metrics);
      if (Value.Width != Fresh.Width || Value.Ink != Fresh.Ink ||
          Value.Decorated != Fresh.Decorated || !SameRuns(Value.Runs, Fresh.Runs))
        Fail("stale shape", Key.toStdString());
      if (Bytes != EntryBytes + BytesOf(Key) + BytesOf(Value))
        Fail("miscounted shape", Key.toStdString());
      Weight += Bytes;
    });
    auto FreshWidth = [&](const QString& S) {
      return TFontEntry::ShapeText(S, F.Font, F.Metrics).Width;
    };
    F.Layouts.ForEach(
        [&](const TLayoutKey& Key, const std::vector<TTextLine>& Value, size_t Bytes) {
          const TRect R = Rect(0, 0, Key.Width, Key.Height);
          if (Value != LayoutText(Key.Text, R, Key.Format, F, FreshWidth))
            Fail("stale layout", Key.Text);
          if (Bytes != EntryBytes + BytesOf(Key.Text) + BytesOf(Value))
            Fail("miscounted layout", Key.Text);
          Weight += Bytes;
        });
    F.Masks.ForEach([&](const TMaskKey& Key, const TGlyphMask& Value, size_t Bytes) {
      const TGlyphMask Fresh = TFontEntry::MakeMask(
          TFontEntry::ShapeText(Key.Text, F.Font, F.Metrics), Key.Baseline, Key.Offset);
      if (Value.At != Fresh.At || !SameCoverage(Value.Coverage, Fresh.Coverage))
        Fail("stale glyph mask", Key.Text.toStdString());
      for (const TGlyphMask::TColoured& C : Value.Coloured) {
        QImage Coloured;
        if (!Value.Coverage.isNull()) Colour(Value.Coverage, C.Colour, Coloured);
        if (Coloured != C.Pixels) Fail("stale coloured glyph mask", Key.Text.toStdString());
      }
      if (Bytes != EntryBytes + BytesOf(Key.Text) + Value.Bytes())
        Fail("miscounted glyph mask", Key.Text.toStdString());
      Weight += Bytes;
    });
    if (Weight != F.Weight()) Fail("cache weights unlike their entries'", F.Name);
    Total += Weight;
    Newer += F.NewerWeight();
  }
  for (const auto& [Key, Extent] : Measured) {
    TFont Font;
    Font.SetName(Key.Name);
    Font.SetHeight(Key.Height);
    Font.SetStyle(TFontStyles::FromBits(Key.Style));
    const TSize Fresh = MeasureAfresh(Font, Key.Text);
    if (Fresh.cx != Extent.cx || Fresh.cy != Extent.cy) Fail("stale measure", Key.Text);
  }
  // Past the budget only while the newest entries, made since the last turnover, alone are.
  if (Total > CacheBudget && Newer > 0) Fail("past the byte budget", std::to_string(Total));
  return Wrong;
}

}  // namespace mw
