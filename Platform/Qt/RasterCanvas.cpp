// The raster canvas: QPainter on a QImage, with the platform's pixel rules (half-open shapes,
// line end points left out) enforced here rather than left to Qt's rasteriser.
#include <monthweave/qt/RasterCanvas.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PlacedTextImages.h"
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

// The part of R inside a W x H image, computed in 64 bits so extreme rectangles cannot
// overflow QRect; empty when nothing of R is inside.
QRect ClipToImage(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, int W, int H) {
  const int64_t L = std::max<int64_t>(Left, 0), T = std::max<int64_t>(Top, 0);
  const int64_t R = std::min<int64_t>(Right, W), B = std::min<int64_t>(Bottom, H);
  if (R <= L || B <= T) return QRect();
  return QRect(int(L), int(T), int(R - L), int(B - T));
}

QRect ClipToImage(const TRect& R, int W, int H) {
  return ClipToImage(R.Left, R.Top, R.Right, R.Bottom, W, H);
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
};

// A text shaped once: its glyph runs with the baseline at y = 0, and its advance.
struct TShapedText {
  QList<QGlyphRun> Runs;
  int Width = 0;
  QRectF Ink;              // where the glyphs put pixels, relative to the start of the baseline
  bool Decorated = false;  // underlined, overlined or struck out: lines beyond the ink
  // Lines drawn with these glyphs so far: a text's pixels are kept from its second drawing on,
  // so a text drawn once (a month's new texts) costs no image.
  mutable int Drawings = 0;
};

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

struct TLayoutKeyEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& L, const B& R) const {
    return View(L) == View(R);
  }
};

// An image with a painter kept open on it, where a text's kept pixels are drawn before they are
// copied out: opening a painter on a new image for every text costs more than the drawing.
class TTextScratch {
 public:
  // The pixels of Runs drawn in Fore over Back, inside Box (relative to the baseline's start).
  QImage Draw(const QList<QGlyphRun>& Runs, QRgb Fore, QRgb Back, const QRect& Box) {
    if (Image.width() < Box.width() || Image.height() < Box.height()) {
      if (Painter.isActive()) Painter.end();
      Image = QImage(std::max(Box.width(), Image.width()), std::max(Box.height(), Image.height()),
                     QImage::Format_RGB32);
      Painter.begin(&Image);
    }
    const QRect Area(QPoint(0, 0), Box.size());
    Painter.fillRect(Area, QColor::fromRgb(Back));
    if (Pen.color().rgb() != Fore || Pen.style() == Qt::NoPen) Pen = QPen(QColor::fromRgb(Fore));
    Painter.setPen(Pen);
    const QPointF Baseline(-Box.left(), -Box.top());
    for (const QGlyphRun& Run : Runs) Painter.drawGlyphRun(Baseline, Run);
    return Image.copy(Area);
  }

 private:
  QImage Image;
  QPainter Painter;  // after the image: ended before the image goes
  QPen Pen{Qt::NoPen};
};

// A font with what has been measured and laid out in it. A calendar paints the same few dozen
// texts every time, so shaping each once (instead of three to five times a paint: measure,
// elide, wrap, draw) is most of what a paint costs. Each cache is bounded.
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
  // Each holds at most twice CacheHalf entries, and forgets what was used least recently.
  static constexpr size_t CacheHalf = 256;
  TRecentCache<QString, TShapedText> Shaped{CacheHalf};
  TRecentCache<String, QString> Converted{CacheHalf};
  TRecentCache<TLayoutKey, std::vector<TTextLine>, TLayoutKeyHash, TLayoutKeyEqual> Layouts{
      CacheHalf};

  // A text drawn once onto a known plain background, kept as the pixels of its ink box
  // (relative to the start of its baseline). On the same background at a whole-pixel offset
  // glyphs from Qt's glyph cache blend the same, so copying the pixels paints what drawing
  // would; a line cut by its rectangle then needs no clip (an allocation), and copying is
  // cheaper than drawing glyphs.
  struct TTextImage {
    QRgb Fore, Back;
    QImage Pixels;
  };
  static constexpr size_t TextImageHalfBytes = size_t{8} << 20;
  TRecentCache<QString, std::vector<TTextImage>> TextImages{CacheHalf, TextImageHalfBytes};

  const QImage& TextImage(const QString& S, const TShapedText& Shaped, QRgb Fore, QRgb Back,
                          const QRect& Box, TTextScratch& Scratch) {
    std::vector<TTextImage>* Kept = TextImages.Find(S);
    if (Kept)
      for (const TTextImage& I : *Kept)
        if (I.Fore == Fore && I.Back == Back) return I.Pixels;
    const size_t Bytes = size_t(Box.width()) * size_t(Box.height()) * 4;
    if (!Kept) Kept = &TextImages.Insert(S, {});
    Kept->push_back(TTextImage{Fore, Back, Scratch.Draw(Shaped.Runs, Fore, Back, Box)});
    TextImages.AddWeight(S, Bytes);
    return Kept->back().Pixels;
  }

  const QString& Convert(const String& S) {
    if (const QString* Kept = Converted.Find(S)) return *Kept;
    return Converted.Insert(S, QString::fromStdString(S));
  }

  const TShapedText& Shape(const QString& S) {
    if (const TShapedText* Kept = Shaped.Find(S)) return *Kept;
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
    return Shaped.Insert(S, std::move(T));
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
  QPainter* Borrowed = nullptr;  // the painter handed in (SetPainter); drawn through as it is

  std::vector<std::unique_ptr<TFontEntry>> Fonts;  // most recently used last
  TFontEntry* Current = nullptr;
  uint32_t CurrentGeneration = 0;
  const TFontEntry* PainterFont = nullptr;
  // Texts too large for Qt's glyph cache, kept as drawn at their exact baselines, in any of
  // the fonts above (one bound for them all).
  TPlacedTextImages Placed;
  TTextScratch Scratch;

  // Brushes and text pens by colour. Made from a colour, a QBrush or QPen allocates its shared
  // data, and a paint sets the same few colours hundreds of times.
  std::unordered_map<QRgb, QBrush> Brushes;
  std::unordered_map<QRgb, QPen> TextPens;

  // The last large fill and what has been drawn over it since (Damage). Outside the damage it
  // holds one colour, so a fill of that colour there would change no pixel and is left out: a
  // calendar fills its client and then every cell in the same colour. Kept only for an image
  // owned elsewhere (a window's back buffer), whose pixels nothing else changes while drawing
  // is pending. It is kept over a flush too, while the image is seen unchanged (Untouched):
  // the next paint's fill of its client then refills only what was drawn over it.
  // The same is kept for the most recent fill (Recent), so that a text drawn on a cell of
  // another colour knows its background too.
  struct TPlainArea {
    QRect Rect;
    QRgb Color = 0;
    bool Valid = false;
    std::vector<QRect> Damage;
    // The box around each run of DamageChunk entries: damage comes in drawing order, cell by
    // cell, so most runs lie far from a new fill and are passed over without their entries.
    std::vector<QRect> Chunks;
    static constexpr size_t DamageChunk = 16;

    void Forget() {
      Valid = false;
      Damage.clear();
      Chunks.clear();
    }
    // Whether two rectangles, neither empty, share a pixel. Inline and without branches: a
    // paint asks it thousands of times, each fill against everything drawn since the client
    // was filled.
    static bool Overlap(const QRect& A, const QRect& B) {
      return (A.left() <= B.right()) & (B.left() <= A.right()) & (A.top() <= B.bottom()) &
             (B.top() <= A.bottom());
    }
    void Add(const QRect& R) {
      if (!Valid || R.isEmpty() || !Overlap(R, Rect)) return;
      if (Damage.size() >= MaxDamage) return Forget();
      if (Damage.size() % DamageChunk == 0) {
        Chunks.push_back(R);
      } else {
        QRect& Box = Chunks.back();
        Box.setCoords(std::min(Box.left(), R.left()), std::min(Box.top(), R.top()),
                      std::max(Box.right(), R.right()), std::max(Box.bottom(), R.bottom()));
      }
      Damage.push_back(R);
    }
    // Whether every pixel of Q is known to be Color.
    bool Holds(const QRect& Q, QRgb& Out) const {
      if (!Valid || !Rect.contains(Q)) return false;
      if (!Q.isEmpty())  // the damage is never empty
        for (size_t C = 0; C < Chunks.size(); ++C) {
          if (!Overlap(Chunks[C], Q)) continue;
          const size_t End = std::min(Damage.size(), (C + 1) * DamageChunk);
          for (size_t I = C * DamageChunk; I < End; ++I)
            if (Overlap(Damage[I], Q)) return false;
        }
      Out = Color;
      return true;
    }
    void Start(const QRect& Q, QRgb C) {
      Rect = Q;
      Color = C;
      Valid = true;
      Damage.clear();
      Chunks.clear();
    }
  };
  static constexpr size_t MaxDamage = 1024;
  TPlainArea Plain, Recent;

  // The last large opaque bitmap drawn onto an image owned elsewhere, which keeps its pixels
  // from paint to paint (a window's back buffer), and where anything has been drawn over it
  // since. Kept across flushes while the image is seen unchanged (Left, below). When the same
  // bitmap, unchanged (TBitmap::Version), is drawn at the same place again, only the places
  // drawn over are copied again: the pixels come out as a full copy would leave them.
  struct TKeptDraw {
    const TBitmap* Source = nullptr;
    uint64_t Version = 0;
    QRect At;
    bool Valid = false;
    std::vector<QRect> Damage;

    void Forget() {
      Valid = false;
      Source = nullptr;
      Damage.clear();
    }
    void Add(const QRect& R) {
      if (!Valid || R.isEmpty() || !R.intersects(At)) return;
      if (Damage.size() >= MaxKeptDamage) return Forget();
      Damage.push_back(R & At);
    }
  };
  static constexpr size_t MaxKeptDamage = 512;
  TKeptDraw Retained;
  // A fill over the kept bitmap's place, left out until something is drawn there, so that the
  // bitmap drawn again over it (the usual next step of a paint: client fill, then background)
  // finds its pixels still in place. Only while the painter is open.
  struct TDeferredFill {
    QRect Rect;
    QRgb Color = 0;
    bool Valid = false;
    std::vector<QRect> Done;  // parts filled already
  } Deferred;
  static constexpr size_t MaxDeferredParts = 32;
  // After the kept bitmap was drawn again: the places drawn over in the paint before, still to
  // be copied from it. A place is copied before anything is drawn on it, left out when an opaque
  // bitmap covers it (a blended cell drawn again), and copied at the end of drawing at the
  // latest, or when the bitmap is about to change or go (TBitmap's pixels watcher).
  struct TLazyCopy {
    const TBitmap* Source = nullptr;
    int32_t X = 0, Y = 0;
    std::vector<QRect> Parts;
    bool Watched = false;  // in this thread's list of canvases holding copies
  } Lazy;
  // Smaller opaque bitmaps drawn on the back buffer, each with where it was drawn over since:
  // one drawn again, unchanged, at its place is copied only there (a blended cell, whose texts
  // are drawn over it again). Kept and forgotten with the large one.
  struct TPlacedBitmap {
    const TBitmap* Source = nullptr;
    uint64_t Version = 0;
    QRect At;
    std::vector<QRect> Damage;
  };
  std::vector<TPlacedBitmap> Opaque;
  static constexpr size_t MaxOpaque = 64, MaxOpaqueDamage = 64;
  void OpaqueDamage(const QRect& R, const TPlacedBitmap* Except = nullptr) {
    if (R.isEmpty()) return;
    for (TPlacedBitmap& O : Opaque) {
      if (&O == Except || !O.At.intersects(R)) continue;
      if (O.Damage.size() >= MaxOpaqueDamage)
        O.Damage.assign(1, O.At);
      else
        O.Damage.push_back(R & O.At);
    }
  }
  // Pixels of R are about to be written.
  void Wrote(const QRect& R) {
    Retained.Add(R);
    OpaqueDamage(R);
  }

  void Forget() {
    Plain.Forget();
    Recent.Forget();
  }
  // The image as the last painter left it. QImage counts every call that may write its pixels
  // (bits, scanLine, fill, setPixel, a painter's begin) in its cache key, so an equal key on
  // the same pixels means nobody has drawn on it since; only a write through a pointer taken
  // before the last paint would go unseen, which a back buffer's owner has no reason for.
  struct TTargetState {
    const QImage* Image = nullptr;
    const uchar* Bits = nullptr;
    QSize Size;
    qreal Ratio = 0;
    qint64 Key = 0;
    bool operator==(const TTargetState&) const = default;
  };
  TTargetState Left;
  static TTargetState StateOf(const QImage* Image) {
    if (!Image) return {};
    return {Image, Image->constBits(), Image->size(), Image->devicePixelRatio(), Image->cacheKey()};
  }
  // Called before anything is drawn on R (a fill's own rectangle goes through Filled).
  void Damage(const QRect& R) {
    Touch(R);
    Plain.Add(R);
    Recent.Add(R);
    Wrote(R);
  }
  void Damage(const QRectF& R) { Damage(R.toAlignedRect()); }
  // The one colour every pixel of Q is known to have.
  bool PlainUnder(const QRect& Q, QRgb& Color) const {
    return Recent.Holds(Q, Color) || Plain.Holds(Q, Color);
  }
  // Whether filling Q with Color can be left out.
  bool Unchanging(const QRect& Q, QRgb Color) const {
    QRgb Under = 0;
    return PlainUnder(Q, Under) && Under == Color;
  }
  // Fills Q with Color only where something was drawn over the last large fill of that colour
  // (it holds the colour elsewhere); false when all of Q is to be filled instead. That pays
  // while the damage is a small part of Q: filling many small rectangles row by row costs more
  // per pixel than one large fill, which only a buffer too large for the caches makes slow.
  bool Refill(QPainter& P, const QRect& Q, const QColor& Color) {
    if (!Plain.Valid || Plain.Color != Color.rgb() || !Plain.Rect.contains(Q) || !PlainState(P))
      return false;
    const int64_t Quarter = int64_t{Q.width()} * Q.height() / 4;
    int64_t Area = 0;
    for (const QRect& D : Plain.Damage) {
      const QRect Part = D & Q;
      if (!Part.isEmpty()) Area += int64_t{Part.width()} * Part.height();
      if (Area > Quarter) return false;
    }
    const QBrush& B = BrushOf(Color);
    for (const QRect& D : Plain.Damage) {
      const QRect Part = D & Q;
      if (!Part.isEmpty() && !FillPixels(P, Part, Color)) P.fillRect(Part, B);
    }
    return true;
  }
  void Filled(const QRect& Q, QRgb Color) {
    if (!External) return;
    if (!Plain.Valid || Q.contains(Plain.Rect))
      Plain.Start(Q, Color);
    else if (Color != Plain.Color)
      Plain.Add(Q);
    Recent.Start(Q, Color);
  }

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
    if (Borrowed) return Borrowed;
    if (Painter.isActive()) return &Painter;
    QImage* T = Target();
    // Written by someone else since drawing last ended (or another image): nothing is known.
    if (!External || StateOf(External) != Left) {
      Forget();
      Retained.Forget();
      Opaque.clear();
    }
    if (!T || T->isNull() || !Painter.begin(T)) return nullptr;
    Painter.setRenderHint(QPainter::Antialiasing, false);
    PainterFont = nullptr;
    return &Painter;
  }

  void End() {
    if (Painter.isActive()) {
      CopyLazy();
      FillDeferred();
      Painter.end();
    }
    Unwatch();
    Left = StateOf(External);
  }

  // Whether nothing in P's state (transform, opacity, composition, a device scale) changes
  // what an opaque fill or copy stores.
  static bool PlainState(const QPainter& P) {
    return P.device()->devicePixelRatio() == 1 && P.transform().isIdentity() && P.opacity() == 1 &&
           P.compositionMode() == QPainter::CompositionMode_SourceOver;
  }
  // Whether P draws on the back buffer unclipped and in a plain state, so that pixels may be
  // written into its rows directly and kept pixels are exactly what drawing stores.
  bool WritesPlainly(const QPainter& P) const {
    return External && P.device() == External && External->format() == QImage::Format_RGB32 &&
           !P.hasClipping() && PlainState(P);
  }

  // The deferred fill is made where something is about to be drawn (a line at the edge of the
  // kept place, say), leaving out the parts filled before, which may carry drawing by now.
  void Touch(const QRect& R) {
    if (!Lazy.Parts.empty()) CopyLazy(&R);
    if (!Deferred.Valid || !R.intersects(Deferred.Rect)) return;
    if (Deferred.Done.size() >= MaxDeferredParts) return FillDeferred();
    const QRect Part = R & Deferred.Rect;
    FillDeferredPart(Part);
    Deferred.Done.push_back(Part);
    Wrote(Part);
  }
  // The places still to be copied that meet *Within (all of them without it).
  void CopyLazy(const QRect* Within = nullptr) {
    if (Lazy.Parts.empty() || !Painter.isActive()) return;
    const bool Clipped = Painter.hasClipping();
    if (Clipped) {
      Painter.save();
      Painter.setClipping(false);
    }
    std::erase_if(Lazy.Parts, [&](const QRect& Part) {
      if (Within && !Part.intersects(*Within)) return false;
      OpaqueDamage(Part);
      CopyBitmap(Painter, Lazy.X, Lazy.Y, *Lazy.Source, Part);
      return true;
    });
    if (Clipped) Painter.restore();
  }
  // An opaque drawing is about to replace every pixel of R: the places inside need no copy.
  void Cover(const QRect& R) {
    std::erase_if(Lazy.Parts, [&](const QRect& Part) { return R.contains(Part); });
  }
  static thread_local std::vector<Impl*> Watching;
  static void PixelsChanging(const TBitmap& B) {
    for (Impl* I : Watching)
      if (I->Lazy.Source == &B) I->CopyLazy();
  }
  void Watch() {
    static const bool Installed = (TBitmap::SetPixelsWatcher(&PixelsChanging), true);
    (void)Installed;
    if (Lazy.Watched) return;
    Watching.push_back(this);
    Lazy.Watched = true;
  }
  void Unwatch() {
    Lazy.Parts.clear();
    if (!Lazy.Watched) return;
    std::erase(Watching, this);
    Lazy.Watched = false;
  }

  // All of the deferred fill that is left.
  void FillDeferred() {
    if (!Deferred.Valid) return;
    FillDeferredPart(Deferred.Rect);
    Wrote(Deferred.Rect);
    Deferred.Valid = false;
    Deferred.Done.clear();
  }
  void FillDeferredPart(const QRect& Part) {
    const QBrush& B = BrushOf(QColor::fromRgb(Deferred.Color));
    const bool Clipped = Painter.hasClipping();
    if (Clipped) {
      Painter.save();
      Painter.setClipping(false);
    }
    if (Deferred.Done.empty()) {
      Painter.fillRect(Part, B);
    } else {
      QRegion Left(Part);
      for (const QRect& D : Deferred.Done) Left -= D;
      for (const QRect& Q : Left) Painter.fillRect(Q, B);
    }
    if (Clipped) Painter.restore();
  }

  // A fill of Q covering the kept bitmap's place: what lies outside that place is filled, the
  // place itself later. False when the fill is made as usual.
  bool DeferFill(QPainter& P, const QRect& Q, const QColor& Color) {
    if (!Retained.Valid || Deferred.Valid || !Lazy.Parts.empty() || !WritesPlainly(P)) return false;
    const QRect A = Retained.At & QRect(QPoint(0, 0), External->size());
    if (A.isEmpty() || !Q.contains(A)) return false;
    const QBrush& B = BrushOf(Color);
    const QRect Parts[] = {QRect(QPoint(Q.left(), Q.top()), QPoint(Q.right(), A.top() - 1)),
                           QRect(QPoint(Q.left(), A.bottom() + 1), QPoint(Q.right(), Q.bottom())),
                           QRect(QPoint(Q.left(), A.top()), QPoint(A.left() - 1, A.bottom())),
                           QRect(QPoint(A.right() + 1, A.top()), QPoint(Q.right(), A.bottom()))};
    for (const QRect& Part : Parts)
      if (Part.isValid()) {
        OpaqueDamage(Part);
        P.fillRect(Part, B);
      }
    Deferred.Rect = A;
    Deferred.Color = Color.rgb();
    Deferred.Valid = true;
    Deferred.Done.clear();
    return true;
  }

  // Draws the kept bitmap again where only the places drawn over since need its pixels.
  bool DrawKept(QPainter& P, int32_t X, int32_t Y, const TBitmap& B) {
    if (!Retained.Valid || Retained.Source != &B || Retained.Version != B.Version() ||
        Retained.At != QRect(X, Y, B.Width(), B.Height()) || !WritesPlainly(P))
      return false;
    const QRect Q = Retained.At & QRect(QPoint(0, 0), External->size());
    if (Deferred.Valid && Q.contains(Deferred.Rect)) {  // covered
      Deferred.Valid = false;
      Deferred.Done.clear();
    }
    if (Lazy.Source != &B) CopyLazy();
    Touch(Q);
    Lazy.Source = &B;
    Lazy.X = X;
    Lazy.Y = Y;
    for (const QRect& D : Retained.Damage)
      if (const QRect Part = D & Q; !Part.isEmpty()) Lazy.Parts.push_back(Part);
    if (!Lazy.Parts.empty()) Watch();
    Retained.Damage.clear();
    Plain.Add(Q);
    Recent.Add(Q);
    return true;
  }

  // Draws a smaller bitmap again where only the places drawn over since need its pixels.
  bool DrawPlaced(QPainter& P, int32_t X, int32_t Y, const TBitmap& B) {
    if (!WritesPlainly(P)) return false;
    const QRect At(X, Y, B.Width(), B.Height());
    auto It = std::find_if(Opaque.begin(), Opaque.end(), [&](const TPlacedBitmap& O) {
      return O.At == At && O.Source == &B && O.Version == B.Version();
    });
    if (It == Opaque.end()) return false;
    Cover(At);
    Touch(At);  // copies and fills that cross the edge count as drawn over it
    Plain.Add(At);
    Recent.Add(At);
    Retained.Add(At);
    OpaqueDamage(At, &*It);
    for (const QRect& D : It->Damage) CopyBitmap(P, X, Y, B, D);
    It->Damage.clear();
    return true;
  }

  // Part (in target coordinates) of B drawn at (X, Y), opaque: the rows of a 24-bit bitmap are
  // converted straight into the back buffer, as drawImage would after converting the whole
  // bitmap in a new image; a device bitmap is drawn by the painter.
  void CopyBitmap(QPainter& P, int32_t X, int32_t Y, const TBitmap& B, const QRect& Part) {
    if (Part.isEmpty()) return;
    if (B.PixelFormat() == pf24bit) {
      for (int Row = Part.top(); Row <= Part.bottom(); ++Row)
        ExpandPixels(B.ScanLine(Row - Y) + size_t(Part.left() - X) * 3,
                     External->scanLine(Row) + size_t(Part.left()) * 4, size_t(Part.width()));
      return;
    }
    P.drawImage(Part.topLeft(), WrapPixels(B), Part.translated(-X, -Y));
  }

  // After B was drawn whole at (X, Y): a bitmap covering a good part of the image is kept.
  void Drew(const QPainter& P, int32_t X, int32_t Y, const TBitmap& B) {
    if (!WritesPlainly(P) || B.PixelFormat() == pf32bit) return;
    const QRect At(X, Y, B.Width(), B.Height());
    const QRect Q = At & QRect(QPoint(0, 0), External->size());
    if (int64_t{Q.width()} * Q.height() * 4 < int64_t{External->width()} * External->height()) {
      if (Q != At) return;  // wholly inside the image only
      std::erase_if(Opaque, [&](const TPlacedBitmap& O) { return O.At == At; });
      if (Opaque.size() >= MaxOpaque) Opaque.erase(Opaque.begin());
      Opaque.push_back(TPlacedBitmap{&B, B.Version(), At, {}});
      return;
    }
    Retained.Forget();
    Retained.Source = &B;
    Retained.Version = B.Version();
    Retained.At = At;
    Retained.Valid = true;
  }

  // Called when a primitive finishes.
  void Done() {
    if (!KeepsPainter) End();
  }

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
        PainterFont = nullptr;  // its entry may be the one just freed
        Placed.Clear();         // and so may the font of a kept text
      }
      Fonts.push_back(MakeFont(F));
    }
    Current = Fonts.back().get();
    CurrentGeneration = F.Generation();
    return *Current;
  }

  static std::unique_ptr<TFontEntry> MakeFont(const TFont& F) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      throw EInvalidOperation("Text cannot be measured or drawn before the application exists");
    return std::make_unique<TFontEntry>(F.Name(), F.Height(), F.Style().Bits(), ToQFont(F));
  }

  // Whether P draws texts on a back buffer of whole pixels, where their pixels may be kept.
  bool KeepsTextPixels(const QPainter& P) const {
    return External && External->format() == QImage::Format_RGB32 &&
           P.device()->devicePixelRatio() == 1 && P.transform().isIdentity();
  }
  // Whether a text in E may be copied from its kept pixels instead of drawn: there, in glyphs
  // that Qt draws from its glyph cache (see DoDrawText).
  bool CopiesText(const QPainter& P, const TFontEntry& E) const {
    return E.Font.pixelSize() < 64 && KeepsTextPixels(P);
  }

  void ApplyFont(QPainter& P, const TFontEntry& E) {
    if (PainterFont == &E) return;
    P.setFont(E.Font);
    PainterFont = &E;
  }

  // A pen line from From up to, not including, To: pixel i of n (n = the longer axis) lies at
  // From + i * (To - From) / n, rounded half up. Only the pixels near the target are visited.
  // The pixels of a solid one-pixel line along an axis, which Line fills as one span; false for
  // any other line (its pixels are then only known to lie near it).
  bool SpanOf(QPainter& P, TPoint From, TPoint To, QRect& Q) const {
    TPen& Pen = *Owner.Pen();
    if (Pen.Style() != psSolid || Pen.Width() > 1 || (From.X != To.X && From.Y != To.Y) ||
        P.device()->devicePixelRatio() != std::floor(P.device()->devicePixelRatio()))
      return false;
    const int64_t FX = From.X, FY = From.Y, TX = To.X, TY = To.Y;
    const int W = P.device()->width(), H = P.device()->height();
    Q = FX == TX ? ClipToImage(FX, std::min(FY, TY + 1), FX + 1, std::max(FY + 1, TY), W, H)
                 : ClipToImage(std::min(FX, TX + 1), FY, std::max(FX + 1, TX), FY + 1, W, H);
    return true;
  }

  void Line(QPainter& P, TPoint From, TPoint To) {
    TPen& Pen = *Owner.Pen();
    if (Pen.Style() == psClear) return;
    const int W = std::max(Pen.Width(), 1);
    const QColor Color = ToQColor(Pen.Color());
    const int64_t DX = int64_t{To.X} - From.X, DY = int64_t{To.Y} - From.Y;
    const int64_t N = std::max(std::abs(DX), std::abs(DY));
    if (N == 0) return;
    const QSize Size = P.device() ? QSize(P.device()->width(), P.device()->height()) : QSize();
    const std::vector<int> Dashes = W == 1 ? DashPattern(Pen.Style()) : std::vector<int>{};

    if (Dashes.empty() && W == 1 && (DX == 0 || DY == 0)) {
      // From..To-1 (or To+1..From when going back) as one span.
      const int64_t FX = From.X, FY = From.Y, TX = To.X, TY = To.Y;
      const QRect Q = DX == 0 ? ClipToImage(FX, std::min(FY, TY + 1), FX + 1, std::max(FY + 1, TY),
                                            Size.width(), Size.height())
                              : ClipToImage(std::min(FX, TX + 1), FY, std::max(FX + 1, TX), FY + 1,
                                            Size.width(), Size.height());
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
    ClipAxis(From.X, double(DX), -Margin, Size.width() + Margin);
    ClipAxis(From.Y, double(DY), -Margin, Size.height() + Margin);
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
    const qreal S = P.device() ? P.device()->devicePixelRatio() : 1.0;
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

  // Part of an opaque image (a text's kept pixels) with its top-left corner at To, its rows
  // copied into the back buffer: what drawImage stores for an opaque source, without its set-up
  // (a paint copies some eighty small images). False when the painter must draw it.
  bool CopyImage(QPainter& P, const QPoint& To, const QImage& From, const QRect& Part) {
    if (From.format() != QImage::Format_RGB32 || !WritesPlainly(P) || !From.rect().contains(Part) ||
        !External->rect().contains(QRect(To, Part.size())))
      return false;
    const qsizetype Stride = External->bytesPerLine(), FromStride = From.bytesPerLine();
    uchar* Row = External->bits() + To.y() * Stride + qsizetype(To.x()) * 4;
    const uchar* FromRow = From.constBits() + Part.top() * FromStride + qsizetype(Part.left()) * 4;
    const size_t Bytes = size_t(Part.width()) * 4;
    for (int Y = 0; Y < Part.height(); ++Y, Row += Stride, FromRow += FromStride)
      std::memcpy(Row, FromRow, Bytes);
    return true;
  }

  // Lines of Text as DrawText lays them out in R, at most as many as start inside R's height
  // (but at least one).
  const std::vector<TTextLine>& CachedLayout(const String& Text, const TRect& R, uint32_t Format,
                                             TFontEntry& F) {
    const TLayoutKeyView Key{Text, RectWidth(R), (Format & DT_SINGLELINE) ? 0 : RectHeight(R),
                             Format};
    if (const std::vector<TTextLine>* Kept = F.Layouts.Find(Key)) return *Kept;
    return F.Layouts.Insert(TLayoutKey{Text, Key.Width, Key.Height, Format},
                            LayoutText(Text, R, Format, F));
  }

  std::vector<TTextLine> LayoutText(const String& Text, const TRect& R, uint32_t Format,
                                    TFontEntry& F) {
    QString S = QString::fromStdString(Text);
    if (!(Format & DT_NOPREFIX)) S = StripPrefixes(S);
    const QFontMetrics& M = F.Metrics;
    const int Width = std::max(RectWidth(R), 0);
    const bool Ellipsis = Format & DT_END_ELLIPSIS;
    // A line is shaped once, and kept for drawing it; only a line too long is elided (which
    // leaves a line that fits as it is).
    auto Fit = [&](const QString& Line) {
      const int Advance = F.Shape(Line).Width;
      if (!Ellipsis || Advance <= Width) return TTextLine{Line, Advance};
      const QString Shown = M.elidedText(Line, Qt::ElideRight, Width);
      return TTextLine{Shown, F.Shape(Shown).Width};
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

thread_local std::vector<TRasterCanvas::Impl*> TRasterCanvas::Impl::Watching;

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

void TRasterCanvas::SetPainter(QPainter* Painter) {
  SetTarget(nullptr);
  FImpl->Borrowed = Painter;
}

void TRasterCanvas::SetTarget(QImage* Target) {
  FImpl->End();
  FImpl->Borrowed = nullptr;
  FImpl->PainterFont = nullptr;
  FImpl->Forget();
  FImpl->Retained.Forget();
  FImpl->Opaque.clear();
  FImpl->External = Target;
  FImpl->Bitmap = nullptr;
  FImpl->KeepsPainter = true;
  FImpl->BitmapImage = QImage();
}

QImage* TRasterCanvas::Image() { return FImpl->Target(); }

void TRasterCanvas::Flush() { FImpl->End(); }

QPainter* TRasterCanvas::LendPainter() {
  QPainter* P = FImpl->Begin();
  if (!P) return nullptr;
  FImpl->CopyLazy();
  FImpl->FillDeferred();
  FImpl->Forget();
  FImpl->Retained.Forget();
  FImpl->Opaque.clear();
  FImpl->PainterFont = nullptr;
  return P;
}

void TRasterCanvas::DoFillRect(const TRect& R) {
  if (Brush()->Style() == bsClear) return;
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const QRect Q = ClipToImage(R, P->device()->width(), P->device()->height());
  if (!Q.isEmpty()) {
    const QColor Color = ToQColor(Brush()->Color());
    if (!FImpl->Unchanging(Q, Color.rgb())) {
      if (!FImpl->DeferFill(*P, Q, Color)) {
        FImpl->Touch(Q);
        if (!FImpl->Refill(*P, Q, Color) && !FImpl->FillPixels(*P, Q, Color))
          P->fillRect(Q, FImpl->BrushOf(Color));
        FImpl->Wrote(Q);
      }
      FImpl->Filled(Q, Color.rgb());
    } else {
      FImpl->Recent.Start(Q, Color.rgb());
    }
  }
  FImpl->Done();
}

void TRasterCanvas::DoRectangle(const TRect& R) {
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const int W = P->device()->width(), H = P->device()->height();
  FImpl->Damage(ClipToImage(R, W, H));  // every pen stays inside the rectangle
  if (Brush()->Style() == bsSolid) {
    const QRect Q = ClipToImage(R, W, H);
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
      const QRect Q = ClipToImage(Edge, W, H);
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
    FImpl->Damage(ClipToImage(int64_t{R.Left} - Spread, int64_t{R.Top} - Spread,
                              int64_t{R.Right} + Spread, int64_t{R.Bottom} + Spread,
                              P->device()->width(), P->device()->height()));
  }
  const int64_t W64 = int64_t{R.Right} - R.Left, H64 = int64_t{R.Bottom} - R.Top;
  const bool NoPen = Pen()->Style() == psClear;
  const bool Simple = NoPen || (Pen()->Style() == psSolid && Pen()->Width() <= 1);
  if (W64 > 0 && H64 > 0 && Simple && W64 <= 1 << 16 && H64 <= 1 << 16) {
    // Drawn row by row from one table of insets, so the shape is symmetric both ways.
    const int W = int(W64), H = int(H64);
    const std::vector<int> Insets = RoundedInsets(W, H, EllipseWidth, EllipseHeight);
    const int DW = P->device()->width(), DH = P->device()->height();
    const bool Filled = Brush()->Style() == bsSolid;
    if (NoPen && !Filled) return FImpl->Done();
    // Copies (no allocation): a second lookup may empty the kept brushes.
    const QBrush Fill = FImpl->BrushOf(ToQColor(Brush()->Color()));
    const QBrush Outline = NoPen ? Fill : FImpl->BrushOf(ToQColor(Pen()->Color()));
    auto Span = [&](int64_t From, int64_t To, int64_t Y, const QBrush& B) {
      const QRect Q = ClipToImage(From, Y, To, Y + 1, DW, DH);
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
  if (QRect Span; FImpl->SpanOf(*P, From, To, Span)) {
    // Exactly its pixels: a line drawn again where it was needs nothing copied back under it.
    if (FImpl->WritesPlainly(*P)) FImpl->Cover(Span);
    FImpl->Damage(Span);
  } else {
    const int64_t Spread = std::max(Pen()->Width(), 1) + 1;
    FImpl->Damage(ClipToImage(std::min(From.X, To.X) - Spread, std::min(From.Y, To.Y) - Spread,
                              int64_t{std::max(From.X, To.X)} + Spread,
                              int64_t{std::max(From.Y, To.Y)} + Spread, P->device()->width(),
                              P->device()->height()));
  }
  FImpl->Line(*P, From, To);
  FImpl->Done();
}

void TRasterCanvas::DoTextOut(int32_t X, int32_t Y, const String& Text) {
  TFontEntry& F = FImpl->Font();
  F.Drawn = true;
  QPainter* P = FImpl->Begin();
  if (!P) return;
  const QString& S = F.Convert(Text);
  const TShapedText& Shaped = F.Shape(S);
  // A text with no pixel on the image draws nothing; far enough away, its baseline would not
  // even fit the painter's coordinates.
  const QRect Image(0, 0, P->device()->width(), P->device()->height());
  const QRectF Reach = QRectF(X, Y, Shaped.Width, F.LineHeight) |
                       Shaped.Ink.translated(double(X), double(Y) + F.Ascent);
  if (!Reach.intersects(Image)) return FImpl->Done();
  const bool Solid = Brush()->Style() == bsSolid;
  const QColor Back = ToQColor(Brush()->Color());
  const QPoint Baseline(X, Y + F.Ascent);
  // A text drawn before is copied from its kept pixels when all under its ink is one colour
  // (the brush's, over a solid brush), as DrawText does; the backing is filled either way.
  QRect Box, Shown;
  QRgb Under = 0;
  bool Copy = false;
  if (FImpl->CopiesText(*P, F) && !Shaped.Ink.isEmpty() && Shaped.Drawings++ > 0) {
    Box = Shaped.Ink.translated(Baseline).toAlignedRect();
    Shown = Box & Image;
    Copy = !Shown.isEmpty() && FImpl->PlainUnder(Shown, Under) && (!Solid || Under == Back.rgb());
  }
  FImpl->Damage(QRectF(X, Y, Shaped.Width, F.LineHeight) | Shaped.Ink.translated(Baseline));
  if (Solid) P->fillRect(QRectF(X, Y, Shaped.Width, F.LineHeight), FImpl->BrushOf(Back));
  if (Copy) {
    const QImage& Pixels = F.TextImage(S, Shaped, ToQColor(Font()->Color()).rgb(), Under,
                                       Box.translated(-Baseline), FImpl->Scratch);
    if (!FImpl->CopyImage(*P, Shown.topLeft(), Pixels, Shown.translated(-Box.topLeft())))
      P->drawImage(Shown.topLeft(), Pixels, Shown.translated(-Box.topLeft()));
  } else {
    FImpl->ApplyFont(*P, F);
    P->setPen(FImpl->TextPenOf(ToQColor(Font()->Color())));
    for (const QGlyphRun& Run : Shaped.Runs) P->drawGlyphRun(Baseline, Run);
  }
  FImpl->Done();
}

TSize TRasterCanvas::DoTextExtent(const String& Text) {
  TFontEntry& F = FImpl->Font();
  // The same advance the shaped text keeps; a font only measured keeps no shapes.
  if (!F.Drawn) return TSize{F.Metrics.horizontalAdvance(F.Convert(Text)), F.LineHeight};
  return TSize{F.Shape(F.Convert(Text)).Width, F.LineHeight};
}

int32_t TRasterCanvas::DoDrawText(const String& Text, const TRect& R, uint32_t Format) {
  TFontEntry& F = FImpl->Font();
  F.Drawn = true;
  const std::vector<TTextLine>& Lines = FImpl->CachedLayout(Text, R, Format, F);
  const int LineHeight = F.LineHeight;
  const int BlockHeight = LineHeight * int(Lines.size());
  int64_t Top = R.Top;
  if (Format & DT_BOTTOM)
    Top = int64_t{R.Bottom} - BlockHeight;
  else if ((Format & DT_VCENTER) && (Format & DT_SINGLELINE))
    Top = R.Top + (int64_t{RectHeight(R)} - BlockHeight) / 2;

  QPainter* P = FImpl->Begin();
  if (!P) return BlockHeight;
  const QRect Clip = ClipToImage(R, P->device()->width(), P->device()->height());
  if (!Clip.isEmpty()) {
    FImpl->Touch(Clip);  // every pixel drawn lies inside the rectangle
    FImpl->ApplyFont(*P, F);
    const bool Solid = Brush()->Style() == bsSolid;
    // Looked up when a line needs them: a line copied from kept pixels needs neither.
    auto Back = [&]() -> const QBrush& { return FImpl->BrushOf(ToQColor(Brush()->Color())); };
    auto Fore = [&]() -> const QPen& { return FImpl->TextPenOf(ToQColor(Font()->Color())); };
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
      const QRectF Ink = F.Shape(L.Text).Ink.translated(X, Y + F.Ascent);
      Inside = Inside && Bounds.contains(Ink) &&
               (!Solid || Bounds.contains(QRectF(X, Y, L.Width, LineHeight)));
      Y += LineHeight;
    }
    // Kept text pixels need a plain background under whole-pixel glyph positions, and glyphs
    // that Qt draws from its glyph cache (below 64 pixels): those blend the same at any whole-
    // pixel offset, while larger ones are filled as outlines, whose rasterisation depends on
    // the absolute position by a shade here and there. Over a solid brush the background must
    // be the brush's colour: the backing is filled as drawing fills it, and the ink goes on it.
    const bool Copies = FImpl->CopiesText(*P, F);
    // Larger ones are kept for their exact place instead, over a clear brush.
    const bool Places = !Solid && F.Font.pixelSize() >= 64 && FImpl->KeepsTextPixels(*P);
    const QRgb ForeColor = ToQColor(Font()->Color()).rgb();
    const QRgb BrushColor = ToQColor(Brush()->Color()).rgb();
    bool Clipped = false;
    Y = double(Top);
    for (const TTextLine& L : Lines) {
      const double X = LineX(L);
      const QPointF Baseline(X, Y + F.Ascent);
      const TShapedText& Shaped = F.Shape(L.Text);
      Y += LineHeight;
      // The line's backing (filled over a solid brush) and its ink, where it is drawn.
      const QRectF LineBox(X, Baseline.y() - F.Ascent, L.Width, LineHeight);
      const QRectF Ink = Shaped.Ink.translated(Baseline);
      // A line with no pixel inside the rectangle's part of the image draws nothing; far
      // enough away, its box would not even fit the painter's coordinates.
      if (!(LineBox | Ink).intersects(Bounds)) continue;
      const QRect Box = Ink.toAlignedRect();
      const QRect Shown = Box & Clip;
      QRgb BackColor = 0;
      // A line drawn for the first time is drawn as it is, unless it leaves the rectangle: a
      // clip costs more than making its pixels at once and copying the part inside.
      const bool LineInside = Bounds.contains(QRectF(Box)) && (!Solid || Bounds.contains(LineBox));
      if (Copies && Baseline == Baseline.toPoint() && !Shaped.Ink.isEmpty() &&
          (Shaped.Drawings++ > 0 || !LineInside)) {
        if (Shown.isEmpty()) {
          if (!Solid) continue;  // no ink inside the rectangle
        } else if (FImpl->PlainUnder(Shown, BackColor) && (!Solid || BackColor == BrushColor)) {
          if (Solid) {
            const QRectF Backing = LineBox & Bounds;
            P->fillRect(Backing, Back());
            FImpl->Damage(Backing);
          }
          const QImage& Pixels = F.TextImage(L.Text, Shaped, ForeColor, BackColor,
                                             Box.translated(-Baseline.toPoint()), FImpl->Scratch);
          if (!FImpl->CopyImage(*P, Shown.topLeft(), Pixels, Shown.translated(-Box.topLeft())))
            P->drawImage(Shown.topLeft(), Pixels, Shown.translated(-Box.topLeft()));
          FImpl->Damage(Shown);
          continue;
        }
      }
      // A text Qt fills as outlines is copied from the pixels its drawing left at this very
      // baseline, over the same colour; the pixel around the ink box on each side is taken
      // too, so that the copy shows that the ink stayed inside.
      const QRect Around = Box.adjusted(-1, -1, 1, 1);
      const bool Placed = Places && !Shaped.Ink.isEmpty() && !Shaped.Decorated &&
                          Clip.contains(Around) && FImpl->PlainUnder(Around, BackColor);
      bool Keeps = Placed;
      const TPlacedTextImages::TKey PlacedKey{&F, Placed ? L.Text : QString(), Baseline, ForeColor,
                                              BackColor};
      if (Placed) {
        if (const QImage* Kept = FImpl->Placed.Find(PlacedKey, FImpl->External->size())) {
          if (!Kept->isNull()) {
            P->drawImage(Around.topLeft(), *Kept);
            FImpl->Damage(Around);
            continue;
          }
          Keeps = false;  // refused before: drawn every time
        }
      }
      if (!Inside && !Clipped) {
        P->setClipRect(Clip);
        Clipped = true;
      }
      QRectF Drawn = Ink;
      if (Solid) {
        P->fillRect(LineBox, Back());
        Drawn |= LineBox;
      }
      FImpl->Damage(Drawn & Bounds);
      P->setPen(Fore());
      for (const QGlyphRun& Run : Shaped.Runs) P->drawGlyphRun(Baseline, Run);
      if (Keeps) FImpl->Placed.Keep(PlacedKey, *FImpl->External, Around);
    }
    if (Clipped) P->setClipping(false);
  }
  FImpl->Done();
  return BlockHeight;
}

void TRasterCanvas::DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) {
  const TBitmap& B = Graphic.Pixels();
  // Drawing a bitmap onto itself reads pixels the painter is writing: a copy, taken first.
  QImage Source;
  if (&B == FImpl->Bitmap) Source = WrapPixels(B).copy();
  QPainter* P = FImpl->Begin();
  if (!P) return;
  // A bitmap with no pixel on the target draws nothing; far enough away, its rectangle would
  // not even fit the painter's coordinates.
  const QRect Q = ClipToImage(X, Y, int64_t{X} + B.Width(), int64_t{Y} + B.Height(),
                              P->device()->width(), P->device()->height());
  if (Q.isEmpty()) return FImpl->Done();
  if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && B.PixelFormat() != pf32bit && FImpl->WritesPlainly(*P)) {
    // An opaque bitmap onto the back buffer: drawn again from what is kept, or whole.
    if (FImpl->DrawKept(*P, X, Y, B) || FImpl->DrawPlaced(*P, X, Y, B)) return FImpl->Done();
    FImpl->Cover(Q);
    FImpl->Damage(Q);
    FImpl->CopyBitmap(*P, X, Y, B, Q);
    FImpl->Drew(*P, X, Y, B);
    return FImpl->Done();
  }
  if (Source.isNull()) Source = WrapPixels(B);
  FImpl->Damage(Q);
  P->drawImage(QPoint(X, Y), Source);
  FImpl->Done();
}

void TRasterCanvas::DoStretchDraw(const TRect& R, const TGraphic& Graphic) {
  const TBitmap& B = Graphic.Pixels();
  QImage Source = WrapPixels(B);
  if (&B == FImpl->Bitmap) Source = Source.copy();
  QPainter* P = FImpl->Begin();
  if (!P) return;
  // Pictures are scaled smoothly; they are photographs more often than pixel art.
  FImpl->Damage(ToQRectF(R));
  P->setRenderHint(QPainter::SmoothPixmapTransform, true);
  P->drawImage(ToQRectF(R), Source);
  P->setRenderHint(QPainter::SmoothPixmapTransform, false);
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
  const QRect Inside = ClipToImage(SourceRect, SourceImage->width(), SourceImage->height());
  if (Inside.isEmpty()) return;
  const QImage Part = SourceImage->copy(Inside);
  const double SX = double(RectWidth(Dest)) / RectWidth(SourceRect);
  const double SY = double(RectHeight(Dest)) / RectHeight(SourceRect);
  const QRectF Target(Dest.Left + (Inside.left() - double(SourceRect.Left)) * SX,
                      Dest.Top + (Inside.top() - double(SourceRect.Top)) * SY, Inside.width() * SX,
                      Inside.height() * SY);
  QPainter* P = FImpl->Begin();
  if (!P) return;
  FImpl->Damage(Target);
  P->setCompositionMode(QPainter::CompositionMode_Source);
  P->drawImage(Target, Part);
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  FImpl->Done();
}

}  // namespace mw
