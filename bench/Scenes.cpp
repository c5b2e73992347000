// The benchmark scenes: the calendar on the headless host, the QCalendarWidget peer, the
// hand-written QPainter frame and the JPEG fixture.
#include "Scenes.h"

#include <monthweave/MonthweaveWidget.h>

#include <QDate>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cstdlib>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace mw {

namespace {

using QtHost::ToQColor;

// The font the raster canvas makes for a TFont: same face name, pixel height and weight.
QFont QFontOf(const TFont& F, bool Bold) {
  QFont Q(QString::fromStdString(F.Name()));
  Q.setPixelSize(std::abs(F.Height()));
  Q.setBold(Bold);
  return Q;
}

// The point size goes through TFont, so its own conversion to a height decides the pixel size.
QFont QFontOf(const TFont& F, int PointSize) {
  TFont Sized;
  Sized.SetName(F.Name());
  Sized.SetSize(PointSize);
  return QFontOf(Sized, false);
}

}  // namespace

const std::vector<TSceneSize>& ScalingSizes() {
  // Built on the first call and kept until the process ends, so callers may hold on to the
  // reference.
  static const std::vector<TSceneSize> Sizes{
      {503, 317}, {1280, 800}, {1920, 1080}, {2560, 1600}, {3840, 2160}};
  return Sizes;
}

const std::vector<TSceneSize>& PlacementSizes() {
  static const std::vector<TSceneSize> Sizes{{1920, 1080}, {3840, 2160}};
  return Sizes;
}

// ---- TCalendarScene ----------------------------------------------------------------------------

TCalendarScene::TCalendarScene(const TSceneOptions& Options) {
  // The fixed seed repeats the numbers from run to run. A number is drawn only for the positions
  // 0, 3, 6 and so on, and TWidgetScene draws in the same way, so both scenes carry the same
  // texts.
  std::mt19937 Random(2003);
  std::uniform_int_distribution<int> Number(0, 999);
  for (size_t I = 0; I < FDays.size(); ++I)
    if (I % 3 == 0) FDays[I].Text = "InfoText " + std::to_string(Number(Random));

  FControl = std::make_unique<TBenchMonthweave>(nullptr);
  // The bounds are the outer size, so the border is added on both sides: a client width of 503
  // becomes 507.
  FControl->SetBounds(0, 0, Options.ClientWidth + 2 * SunkenEdge,
                      Options.ClientHeight + 2 * SunkenEdge);
  // Every cell gets its record, so no cell asks again on later paints; the records live in the
  // scene, so painting allocates nothing for them.
  const bool Dated = Options.DatedTexts;
  // The handlers are set before the date and the first paint, so that cells find their records
  // when they are initialized. This one captures the scene's address, which is stable because the
  // scene can be neither copied nor moved.
  FControl->SetOnInitializeDay([this, Dated](TCustomMonthweave*, PDayCell Cell) {
    TDayInfo& Day = FDays[static_cast<size_t>(Cell->Index)];
    if (Dated) {
      const int64_t D = static_cast<int64_t>(Cell->Date);
      // Gives each date the same text whenever its month comes back. For 6 August 2003, D is
      // 37839, which is divisible by 3, and the last three digits of D * 7919 are 041, so the text
      // is "InfoText 41". Other dates clear what the record held for an earlier month.
      Day.Text = D % 3 == 0 ? "InfoText " + std::to_string((D * 7919) % 1000) : String();
    }
    Cell->Data = &Day;
  });
  // The record belongs to FDays, so letting go of a cell only drops the pointer.
  FControl->SetOnFreeDay([](TCustomMonthweave*, PDayCell Cell) { Cell->Data = nullptr; });
  // Text is left as it came for other text types and for cells without a record.
  FControl->SetOnGetText([](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
    if (Type == ttInfoText && Cell->Data) Text = static_cast<const TDayInfo*>(Cell->Data)->Text;
  });
  FControl->SetDate(Aug6_2003);
  // The window is looked up only after the handle has been asked for; without a window there is
  // nothing to paint into, so construction fails.
  FControl->HandleNeeded();
  FWindow = THeadlessHost::WindowOf(*FControl);
  if (!FWindow) throw std::runtime_error("the calendar got no headless window");

  // Must come before the first PaintNow, so that this paint already lands in the back buffer.
  BindBackBuffer();

  if (Options.Background) {
    TPicture Picture;
    Picture.LoadFromFile(BackgroundJpegPath());
    FControl->SetBackgroundImage(&Picture);
    FControl->SetBackgroundDisplay(Options.Display);
    // Adds to the options already set instead of replacing them.
    FControl->SetOptions(FControl->Options() + TMonthweaveOptions{moBackground});
    if (Options.Blended) {
      FControl->SetOptions(FControl->Options() + TMonthweaveOptions{moAlphaBlendingSelection});
      // Seven cells are to be selected at once, which needs multiple selection. The grid starts on
      // Sunday 27 July, so index 7 is 3 August and index 10 is 6 August.
      FControl->SetMultiSelect(true);
      // The week of 3 to 9 August, 6 August among them.
      for (int32_t I = 7; I < 14; ++I) FControl->SelectCell(FControl->Cells(I));
    }
  }
  // The first paint computes the layout and the day font and initializes the cells; the
  // figures are of the paints after it, as on screen.
  FWindow->PaintNow();
}

void TCalendarScene::Paint() { FWindow->PaintNow(); }

// Makes a back buffer of the control's present client size and points the window's canvas at it.
// The bounds must be set before the call.
void TCalendarScene::BindBackBuffer() {
  const TRect Client = FControl->ClientRect();
  // The canvas lets go of the image while it is replaced. The new image sits in the same member,
  // so its address alone would not show the canvas that anything had changed.
  FRaster.SetTarget(nullptr);
  FBackBuffer = QImage(RectWidth(Client), RectHeight(Client), QImage::Format_RGB32);
  // A new QImage holds undefined pixels; the fill gives them a known value.
  FBackBuffer.fill(Qt::black);
  FRaster.SetTarget(&FBackBuffer);
  FWindow->SetDeviceCanvas(&FRaster);
}

void TCalendarScene::Resize(int32_t ClientWidth, int32_t ClientHeight) {
  // The bounds come first because BindBackBuffer takes its size from the client rectangle.
  FControl->SetBounds(0, 0, ClientWidth + 2 * SunkenEdge, ClientHeight + 2 * SunkenEdge);
  BindBackBuffer();
}

TCalendarScene::~TCalendarScene() {
  // The window must drop the canvas before FRaster is destroyed. After this body the members go in
  // reverse order, the control before FDays, so the records outlive the cells that point to them.
  if (FWindow) FWindow->SetDeviceCanvas(nullptr);
}

// ---- TWidgetScene ------------------------------------------------------------------------------

struct TWidgetScene::TImpl {
  // Declared before Widget and so destroyed after it: cells point into this array as long as the
  // control exists.
  std::array<String, TCustomMonthweave::MaxCells> Texts;
  MonthweaveWidget Widget;
};

TWidgetScene::TWidgetScene()
    : FImpl(std::make_unique<TImpl>()),
      FImage(DemoClientWidth + 2 * SunkenEdge, DemoClientHeight + 2 * SunkenEdge,
             QImage::Format_RGB32) {
  // Same seed and same order of draws as in TCalendarScene, for the same texts at the same
  // positions.
  std::mt19937 Random(2003);
  std::uniform_int_distribution<int> Number(0, 999);
  for (size_t I = 0; I < FImpl->Texts.size(); ++I)
    if (I % 3 == 0) FImpl->Texts[I] = "InfoText " + std::to_string(Number(Random));
  TMonthweave* C = FImpl->Widget.control();
  C->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) {
    // Data points straight at the string, and the cast in the text handler below must match that
    // type.
    Cell->Data = &FImpl->Texts[static_cast<size_t>(Cell->Index)];
  });
  C->SetOnFreeDay([](TCustomMonthweave*, PDayCell Cell) { Cell->Data = nullptr; });
  C->SetOnGetText([](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
    if (Type == ttInfoText && Cell->Data) Text = *static_cast<const String*>(Cell->Data);
  });
  C->SetDate(Aug6_2003);
  FImpl->Widget.resize(FImage.size());
  // Has to be set before show(), or the widget would appear on the screen.
  FImpl->Widget.setAttribute(Qt::WA_DontShowOnScreen);
  FImpl->Widget.show();
  // Does the work of a first paint here, so that it does not fall into a later, measured one.
  Paint();
}

// Defined here, where TImpl is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
TWidgetScene::~TWidgetScene() = default;

void TWidgetScene::Paint() { FImpl->Widget.render(&FImage); }

// ---- TQCalendarScene ---------------------------------------------------------------------------

TQCalendarScene::TQCalendarScene()
    : FImage(DemoClientWidth + 2 * SunkenEdge, DemoClientHeight + 2 * SunkenEdge,
             QImage::Format_RGB32) {
  FWidget.setGridVisible(true);
  // Selecting the date also turns the calendar to its month, August 2003.
  FWidget.setSelectedDate(QDate(2003, 8, 6));
  FWidget.resize(FImage.size());
  // Shown on the offscreen platform so that its layouts are settled as on screen.
  FWidget.setAttribute(Qt::WA_DontShowOnScreen);
  FWidget.show();
  Paint();
}

void TQCalendarScene::Paint() { FWidget.render(&FImage); }

// ---- THandWrittenFrame -------------------------------------------------------------------------

THandWrittenFrame::THandWrittenFrame(TCustomMonthweave& Control)
    : FFont(QFontOf(*Control.Font(), false)),
      FBold(QFontOf(*Control.Font(), true)),
      FDayFont(QFontOf(*Control.Font(), Control.DayFontSize())),
      FFontMetrics(FFont),
      FBoldMetrics(FBold),
      FDayMetrics(FDayFont) {
  FClient = ToQRect(Control.ClientRect());
  FClientColor = ToQColor(Control.Color());

  TColor C;
  FWeekBar = ToQRect(Control.WeekBarRect());
  TBenchMonthweave::WeekbarColor(Control, ctBackgroundColor, C);
  FWeekBarBack = ToQColor(C);
  TBenchMonthweave::WeekbarColor(Control, ctForegroundColor, C);
  FWeekBarFore = ToQColor(C);
  FEdgeLight = EdgeColorOf(Control, clWhite, clBtnHighlight);
  FEdgeShadow = EdgeColorOf(Control, clGray, clBtnShadow);
  FDays = ToQRect(Control.DaysRect());
  FCellWidth = Control.CellWidth();
  FCellHeight = Control.CellHeight();
  FRows = Control.RowCount();
  for (int Row = 0; Row < FRows; ++Row) {
    FWeekRows.emplace_back(FWeekBar.left(), FDays.top() + Row * FCellHeight, FWeekBar.width() - 3,
                           FCellHeight);
    FWeekNumbers.push_back(QString::number(Control.WeekNumber(Row)));
  }

  const TRect Header = Control.HeaderRect();
  for (int I = 0; I < 7; ++I) {
    TColumn Column;
    Column.Rect = QRect(Header.Left + I * FCellWidth, Header.Top, FCellWidth, RectHeight(Header));
    const TWeek Day = Control.Grid().DayOfColumn(I);
    TBenchMonthweave::HeaderColor(Control, Day, ctBackgroundColor, C);
    Column.Back = ToQColor(C);
    TBenchMonthweave::HeaderColor(Control, Day, ctForegroundColor, C);
    Column.Fore = ToQColor(C);
    Column.Name = QString::fromStdString(Control.HeaderText(Day));
    FColumns.push_back(Column);
  }

  for (int32_t I = 0; I < Control.CellCount(); ++I) {
    PDayCell Source = Control.Cells(I);
    TCell Cell;
    TRect R = Source->CellRect;
    InflateRect(R, -1, -1);
    Cell.Fill = ToQRect(R);
    TBenchMonthweave::Color(Control, Source, ctBackgroundColor, C);
    Cell.Back = ToQColor(C);
    Cell.Focused = Source == Control.FocusedCell();
    Cell.DayRect = ToQRect(Source->DayRect);
    TBenchMonthweave::Color(Control, Source, ctForegroundColor, C);
    Cell.DayColor = ToQColor(C);
    Cell.Day = DayOf(Source->Date);
    String Info;
    if (Control.OnGetText()) Control.OnGetText()(&Control, Source, ttInfoText, Info);
    if (!Info.empty() && !IsRectEmpty(Source->InfoRect)) {
      TRect Text = Source->InfoRect;
      InflateRect(Text, -2, -2);
      Cell.InfoRect = ToQRect(Text);
      TBenchMonthweave::Color(Control, Source, ctInfoColor, C);
      Cell.InfoColor = ToQColor(C);
      Cell.Info = QString::fromStdString(Info);
    }
    FCells.push_back(Cell);
  }
  FLineColor = ToQColor(Control.Colors()->Line());
}

// Wraps at word breaks, as many lines as the rectangle holds; text left over goes into the last
// line, cut with an ellipsis.
void THandWrittenFrame::PaintInfo(QPainter& P, const TCell& Cell) const {
  // Expects the painter to carry FFont and the info colour already; Paint sets both just before
  // the call.
  const QRect& R = Cell.InfoRect;
  // Counts whole lines only, but at least one: a height of 30 with lines of 13 gives 2.
  const int MaxLines = std::max(R.height() / FFontMetrics.height(), 1);
  QTextLayout Layout(Cell.Info, FFont);
  QTextOption Option;
  Option.setWrapMode(QTextOption::WordWrap);
  Layout.setTextOption(Option);
  Layout.beginLayout();
  // The one guaranteed line may be taller than the rectangle, and the clip keeps it from running
  // into the neighbouring cells.
  P.setClipRect(R);
  int Y = R.top() + FFontMetrics.ascent();
  for (int Line = 0; Line < MaxLines; ++Line) {
    QTextLine L = Layout.createLine();
    if (!L.isValid()) break;
    L.setLineWidth(R.width());
    QString Text = Cell.Info.mid(L.textStart(), L.textLength()).trimmed();
    // On the last line that fits, if text remains, everything from this line's start is taken and
    // cut to the width. The ellipsis then covers all the rest, and simplified() turns line breaks
    // in it into spaces.
    if (Line == MaxLines - 1 && L.textStart() + L.textLength() < Cell.Info.size())
      Text = FFontMetrics.elidedText(Cell.Info.mid(L.textStart()).simplified(), Qt::ElideRight,
                                     R.width());
    P.drawText(R.left(), Y, Text);
    Y += FFontMetrics.height();
  }
  Layout.endLayout();
  // The painter is shared with the rest of the frame, so the clip must not outlast this text.
  P.setClipping(false);
}

void THandWrittenFrame::Paint(QImage& Target) const {
  QPainter P(&Target);
  P.fillRect(FClient, FClientColor);

  // The week bar: fill, a white and a grey edge line, the week numbers.
  P.fillRect(FWeekBar, FWeekBarBack);
  P.fillRect(QRect(FWeekBar.right() + 1 - 3, FWeekBar.top(), 1, FWeekBar.height()), FEdgeLight);
  P.fillRect(QRect(FWeekBar.right() + 1 - 1, FWeekBar.top(), 1, FWeekBar.height()), FEdgeShadow);
  P.setFont(FFont);
  P.setPen(FWeekBarFore);
  for (int Row = 0; Row < FRows; ++Row) {
    const QRect& R = FWeekRows[static_cast<size_t>(Row)];
    const QString& Number = FWeekNumbers[static_cast<size_t>(Row)];
    P.drawText(R.left() + (R.width() - FFontMetrics.horizontalAdvance(Number)) / 2,
               R.top() + (R.height() - FFontMetrics.height()) / 2 + FFontMetrics.ascent(), Number);
  }

  // The header: seven columns with bold names.
  P.setFont(FBold);
  for (const TColumn& Column : FColumns) {
    const QRect& R = Column.Rect;
    P.fillRect(R, Column.Back);
    P.setPen(Column.Fore);
    P.drawText(R.left() + (R.width() - FBoldMetrics.horizontalAdvance(Column.Name)) / 2,
               R.top() + (R.height() - FBoldMetrics.height()) / 2 + FBoldMetrics.ascent(),
               Column.Name);
  }

  // The cells: fill, the focus frame, the day number, the info text.
  for (const TCell& Cell : FCells) {
    P.fillRect(Cell.Fill, Cell.Back);
    if (Cell.Focused) {
      P.setPen(QColor(0x31, 0x69, 0xC6));
      P.drawRect(Cell.Fill.adjusted(0, 0, -1, -1));
    }
    const QString Day = QString::number(Cell.Day);
    const QRect& D = Cell.DayRect;
    P.setFont(FDayFont);
    P.setPen(Cell.DayColor);
    P.drawText(D.left() + (D.width() - FDayMetrics.horizontalAdvance(Day)) / 2,
               D.top() + (D.height() - FDayMetrics.height()) / 2 + FDayMetrics.ascent(), Day);
    if (!Cell.Info.isEmpty()) {
      P.setFont(FFont);
      P.setPen(Cell.InfoColor);
      PaintInfo(P, Cell);
    }
  }

  // Grid lines on the inner cell borders, stopping half a cell short of the outer edges.
  const int HW = FCellWidth / 2, HH = FCellHeight / 2;
  for (int Row = 1; Row < FRows; ++Row) {
    const int Y = FDays.top() + Row * FCellHeight;
    P.fillRect(QRect(FDays.left() + HW, Y, FDays.width() - 2 * HW, 1), FLineColor);
  }
  for (int Column = 1; Column <= 6; ++Column) {
    const int X = FDays.left() + Column * FCellWidth;
    P.fillRect(QRect(X, FDays.top() + HH, 1, FDays.height() - 2 * HH), FLineColor);
  }
}

// ---- The JPEG fixture --------------------------------------------------------------------------

const String& BackgroundJpegPath() {
  // The folder is removed with its contents when this static is destroyed at the end of the
  // process, so the path is good until then.
  static QTemporaryDir Folder;
  static String Path;
  static std::once_flag Once;
  // Concurrent callers wait for one of them to write the file. If the lambda throws, the flag
  // stays unset and the next call tries again.
  std::call_once(Once, [] {
    if (!Folder.isValid()) throw std::runtime_error("no temporary folder for the JPEG fixture");
    QImage Image(1024, 768, QImage::Format_RGB32);
    QPainter P(&Image);
    QLinearGradient Sky(0, 0, 0, 768);
    Sky.setColorAt(0, QColor(40, 90, 170));
    Sky.setColorAt(0.6, QColor(200, 220, 240));
    Sky.setColorAt(1, QColor(60, 120, 50));
    // Covers the whole image, whose pixels are undefined until then.
    P.fillRect(Image.rect(), Sky);
    // A fixed seed, so that runs get the same blobs and the cost of decoding and drawing the
    // picture stays comparable.
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> X(0, 1023), Y(0, 767), R(20, 160), Shade(0, 255);
    // Without a pen the ellipses get no outline, which would show as hard rings.
    P.setPen(Qt::NoPen);
    for (int I = 0; I < 60; ++I) {
      const QPoint Centre(X(Random), Y(Random));
      const int Radius = R(Random);
      QRadialGradient Blob(Centre, Radius);
      Blob.setColorAt(0, QColor(Shade(Random), Shade(Random), Shade(Random), 200));
      // The colour fades to full transparency at the radius, which is also the ellipse's radius,
      // so a blob melts into what lies beneath it.
      Blob.setColorAt(1, QColor(0, 0, 0, 0));
      P.setBrush(Blob);
      P.drawEllipse(Centre, Radius, Radius);
    }
    // Painting must be finished before the image is saved.
    P.end();
    const QString File = Folder.filePath(QStringLiteral("background.jpg"));
    if (!Image.save(File, "JPEG", 85))
      throw std::runtime_error("cannot write the JPEG fixture " + File.toStdString());
    // Set last, so Path names a file only once it has been written in full.
    Path = File.toStdString();
  });
  return Path;
}

}  // namespace mw
