// The scenes the benchmarks measure, each built once outside the timed loop: the
// demonstration's calendar painted into a raster back buffer, Qt's QCalendarWidget as the peer,
// and a QPainter frame that draws the calendar's picture directly, without the control.
#pragma once

#include <QCalendarWidget>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QPen>
#include <QBrush>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtConvert.h>
#include <monthweave/qt/RasterCanvas.h>
#include <monthweave/testing/HeadlessHost.h>

namespace mw {

// The Qt rectangle of R (right and bottom exclusive, as ours).
inline QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, RectWidth(R), RectHeight(R)); }

inline constexpr TDateTime Aug6_2003 = 37839.0;
inline constexpr int32_t DemoClientWidth = 503;  // the demonstration's calendar: outer 507 x 321
inline constexpr int32_t DemoClientHeight = 317;
inline constexpr int32_t SunkenEdge = 2;  // the default border, on every side

// Opens the protected hooks the scenes read and the blend the AlphaBlend figure measures.
class TBenchMonthweave : public TMonthweave {
 public:
  using TCustomMonthweave::AlphaBlend;
  using TCustomMonthweave::DoGetColor;
  using TCustomMonthweave::DoGetHeaderColor;
  using TCustomMonthweave::DoGetWeekbarColor;
  using TMonthweave::TMonthweave;

  // The same hooks of any calendar, a widget's own control among them: a pointer to a protected
  // member named through a descendant may be applied to any object of the base.
  // @{
  static void Color(TCustomMonthweave& C, PDayCell Cell, TMWColorType Type, TColor& Out) {
    (C.*&TBenchMonthweave::DoGetColor)(Cell, Type, Out);
  }
  static void HeaderColor(TCustomMonthweave& C, TWeek Day, TMWColorType Type, TColor& Out) {
    (C.*&TBenchMonthweave::DoGetHeaderColor)(Day, Type, Out);
  }
  static void WeekbarColor(TCustomMonthweave& C, TMWColorType Type, TColor& Out) {
    (C.*&TBenchMonthweave::DoGetWeekbarColor)(Type, Out);
  }
  // @}
};

// A bar's edge or separator as the control colours it: Fixed, or with PaletteColors the system
// colour System.
inline QColor EdgeColorOf(const TCustomMonthweave& Control, TColor Fixed, TColor System) {
  return QtHost::ToQColor(Control.PaletteColors() ? System : Fixed);
}

// A client size of the scaled scenes, and its name in figures and files ("1920x1080").
struct TSceneSize {
  int32_t Width, Height;
  std::string Name() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};
// The sizes of the Scaling figures, and of the scenes of every background placement.
const std::vector<TSceneSize>& ScalingSizes();
const std::vector<TSceneSize>& PlacementSizes();
// "Placement/1920x1080/Stretch/blended": the figure of one background scene.
std::string PlacementName(const TSceneSize& Size, TMonthweaveBackgroundDisplay Display,
                          bool Blended);

struct TSceneOptions {
  int32_t ClientWidth = DemoClientWidth;
  int32_t ClientHeight = DemoClientHeight;
  // A JPEG under the grid (placed by Display); with Blended, multi-select with the seven days
  // of 3 to 9 August selected and blended.
  bool Background = false;
  TMonthweaveBackgroundDisplay Display = dsStretch;
  bool Blended = true;
  // Info texts made from each cell's date instead of its position, so every month brings texts
  // the canvas has not shaped yet (as the demonstration's records do).
  bool DatedTexts = false;
};

// The calendar of the demonstration on the headless host, painting into a QImage of its client
// size through the raster canvas. Every third day carries an info text "InfoText <n>" whose
// numbers come from a fixed seed, so every run paints the same picture.
class TCalendarScene {
 public:
  explicit TCalendarScene(const TSceneOptions& Options = {});
  ~TCalendarScene();
  TCalendarScene(const TCalendarScene&) = delete;
  TCalendarScene& operator=(const TCalendarScene&) = delete;

  // One full paint of the control into the back buffer, ended as the window system would.
  // Kept out of line, so that a profiler can collect exactly the measured paints.
  void Paint();
  // A new client size, with a back buffer to match; the next Paint is the first at that size.
  void Resize(int32_t ClientWidth, int32_t ClientHeight);
  TBenchMonthweave& Control() { return *FControl; }
  const QImage& BackBuffer() const { return FBackBuffer; }

 private:
  struct TDayInfo {
    String Text;
  };
  void BindBackBuffer();

  THeadlessHost FHost;
  QImage FBackBuffer;
  TRasterCanvas FRaster;
  std::array<TDayInfo, TCustomMonthweave::MaxCells> FDays;
  std::unique_ptr<TBenchMonthweave> FControl;
  THeadlessWindow* FWindow = nullptr;
};

// Qt's own month calendar at the demonstration's outer size, on August 2003 with its grid and
// 6 August selected, rendered with QWidget::render.
class TQCalendarScene {
 public:
  TQCalendarScene();
  void Paint();
  QCalendarWidget& Widget() { return FWidget; }
  const QImage& Image() const { return FImage; }

 private:
  QCalendarWidget FWidget;
  QImage FImage;
};

// The calendar's picture drawn with QPainter alone: the geometry, colours, fonts and texts are
// taken once from a painted control, and every frame issues the fills, lines and texts itself,
// measuring and wrapping texts as any careful QPainter code would (metrics kept, QTextLayout
// for the wrapped info texts).
class THandWrittenFrame {
 public:
  explicit THandWrittenFrame(TCustomMonthweave& Control);
  void Paint(QImage& Target) const;

 protected:
  struct TCell {
    QRect Fill;  // the cell less one pixel on every side
    QColor Back;
    bool Focused = false;
    QRect DayRect;
    QColor DayColor;
    int Day = 0;
    QRect InfoRect;  // already shrunk by the text margin; empty: no info text
    QColor InfoColor;
    QString Info;
  };
  struct TColumn {
    QRect Rect;
    QColor Back, Fore;
    QString Name;
  };

  void PaintInfo(QPainter& P, const TCell& Cell) const;

  QRect FClient;
  QColor FClientColor;
  QRect FWeekBar;
  QColor FWeekBarBack, FWeekBarFore;
  QColor FEdgeLight, FEdgeShadow;  // the week bar's edge lines
  std::vector<QRect> FWeekRows;
  std::vector<QString> FWeekNumbers;  // by row
  std::vector<TColumn> FColumns;
  std::vector<TCell> FCells;
  QRect FDays;
  int FCellWidth = 0, FCellHeight = 0, FRows = 0;
  QColor FLineColor;
  QFont FFont, FBold, FDayFont;
  QFontMetrics FFontMetrics, FBoldMetrics, FDayMetrics;
};

// The calendar's picture as a QPainter program that did its text work once: every text laid out
// and shaped when the frame is made (glyph runs kept), every brush and pen made once; a frame
// fills, clips and draws glyph runs. It lays texts out by the raster canvas's rules, so its
// pixels equal the control's (checked before the run).
class TPreShapedFrame {
 public:
  struct TShaped {
    QList<QGlyphRun> Runs;  // baseline at y = 0
    int Width = 0;
    QRectF Ink;
  };
  // What a frame made again (at a new size) takes from the one before: each line's shaping by
  // text and font, and each paragraph's lines by text, font, width and line count; the new size
  // re-wraps and re-shapes only what it changes.
  struct TMemo {
    QHash<QString, TShaped> Shaped;
    QHash<QString, QStringList> Wrapped;
  };

  // The frame of Control's picture as it is now (its client area, origin at 0, 0), shaping
  // through Memo when given.
  explicit TPreShapedFrame(TCustomMonthweave& Control, TMemo* Memo = nullptr);
  void Paint(QImage& Target) const;
  void Paint(QPainter& P) const;

 private:
  struct TStep {
    QRect Fill;  // a fill when not empty, otherwise glyph runs
    QBrush Brush;
    QPen Pen;
    QRect Clip;  // empty: none
    std::vector<std::pair<QPointF, QGlyphRun>> Glyphs;
  };
  TShaped Shape(const QString& S, const QFont& Font);
  const QString& KeyOf(const QFont& Font);
  void Fill(const QRect& R, const QColor& Color);
  void Text(const QString& Text, const QRect& R, bool Single, bool Center, bool Right,
            bool Ellipsis, const QFont& Font, const QColor& Color);

  TMemo* FMemo;
  std::vector<std::pair<QFont, QString>> FFontKeys;
  QRect FClient;
  std::vector<TStep> FSteps;
};

// Our calendar as a Qt widget (MonthweaveWidget, on Qt's window host), the demonstration's
// scene, rendered with QWidget::render exactly as the QCalendarWidget peer is.
class TWidgetScene {
 public:
  TWidgetScene();
  ~TWidgetScene();
  void Paint();
  const QImage& Image() const { return FImage; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  QImage FImage;
};

// A JPEG of a few hundred kilobytes of photograph-like content, written once per process into a
// temporary folder; the background scenes load it through TPicture.
const String& BackgroundJpegPath();

}  // namespace mw
