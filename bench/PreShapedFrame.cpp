// The pre-shaped QPainter frame: every text of the calendar's picture laid out and shaped once
// (glyph runs kept), every brush and pen made once, so that a frame only fills, clips and draws
// glyph runs. It lays texts out by the same rules as the raster canvas, so its pixels equal the
// control's; the benchmark checks that before it measures.
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

#include "Scenes.h"

namespace mw {

namespace {

using QtHost::ToQColor;

QFont FontOf(const TFont& F, int PixelHeight, bool Bold) {
  QFont Q(QString::fromStdString(F.Name()));
  // Qt ignores a pixel size of zero or less and keeps the font's former size, so the height is
  // raised to at least 1.
  Q.setPixelSize(std::max(PixelHeight, 1));
  Q.setBold(Bold);
  return Q;
}

// The sign of a height is dropped, so -11 and 11 both give 11 pixels; a height of zero falls back
// to 11.
int PixelHeightOf(const TFont& F) { return F.Height() == 0 ? 11 : std::abs(F.Height()); }

// A paragraph's lines in a width as the raster canvas breaks it: Qt's word wrap, at most MaxLines
// lines, what is left over cut with an ellipsis into the last line when Ellipsis.
QStringList Wrap(const QString& Text, const QFont& Font, int Width, int MaxLines, bool Ellipsis) {
  const QFontMetrics M(Font);
  auto Fit = [&](const QString& Line) {
    return Ellipsis ? M.elidedText(Line, Qt::ElideRight, Width) : Line;
  };
  QTextLayout Layout(Text, Font);
  QTextOption Option;
  Option.setWrapMode(QTextOption::WordWrap);
  Layout.setTextOption(Option);
  Layout.beginLayout();
  std::vector<std::pair<qsizetype, qsizetype>> Spans;
  while (Spans.size() <= size_t(MaxLines)) {
    QTextLine L = Layout.createLine();
    if (!L.isValid()) break;
    L.setLineWidth(Width);
    Spans.emplace_back(L.textStart(), L.textLength());
  }
  Layout.endLayout();
  QStringList Lines;
  qsizetype LastStart = 0;
  for (const auto& [Start, Length] : Spans) {
    if (Lines.size() == MaxLines) {
      if (Ellipsis) Lines.back() = Fit(Text.mid(LastStart).simplified());
      break;
    }
    QString L = Text.mid(Start, Length);
    while (!L.isEmpty() && L.back().isSpace()) L.chop(1);
    Lines << Fit(L);
    LastStart = Start;
  }
  return Lines;
}

}  // namespace

// QFont::key writes out every attribute: made once per font of the frame.
const QString& TPreShapedFrame::KeyOf(const QFont& Font) {
  for (const auto& [F, Key] : FFontKeys)
    if (F == Font) return Key;
  return FFontKeys.emplace_back(Font, Font.key()).second;
}

TPreShapedFrame::TShaped TPreShapedFrame::Shape(const QString& S, const QFont& Font) {
  QString Key;
  if (FMemo) {
    Key = KeyOf(Font) + QChar(0) + S;
    if (auto It = FMemo->Shaped.constFind(Key); It != FMemo->Shaped.constEnd()) return *It;
  }
  TShaped T;
  QTextLayout Layout(S, Font);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  if (Line.isValid()) Line.setLineWidth(1e6);
  Layout.endLayout();
  if (Line.isValid()) {
    T.Runs = Layout.glyphRuns();
    for (QGlyphRun& Run : T.Runs) {
      QList<QPointF> Positions = Run.positions();
      for (QPointF& P : Positions) P.ry() -= Line.ascent();
      Run.setPositions(Positions);
      const QRawFont Raw = Run.rawFont();
      const QList<quint32> Glyphs = Run.glyphIndexes();
      for (qsizetype I = 0; I < Glyphs.size() && I < Positions.size(); ++I)
        T.Ink |= Raw.boundingRect(Glyphs[I]).translated(Positions[I]);
    }
    if (!T.Ink.isEmpty()) T.Ink.adjust(-1, -1, 1, 1);
  }
  T.Width = QFontMetrics(Font).horizontalAdvance(S);
  if (FMemo) FMemo->Shaped.insert(Key, T);
  return T;
}

// Appends a fill cut to the client area, so FClient must be set before the first call. A rectangle
// wholly outside the client leaves a step with an empty Fill and no glyphs, for which Paint draws
// nothing.
void TPreShapedFrame::Fill(const QRect& R, const QColor& Color) {
  if (R.isEmpty()) return;
  TStep S;
  S.Fill = R.intersected(FClient);
  S.Brush = QBrush(Color);
  FSteps.push_back(S);
}

// A text placed in R as the raster canvas places it: single lines centred (or right-aligned),
// wrapped lines from the top, a clip only where ink would leave R.
void TPreShapedFrame::Text(const QString& Text, const QRect& R, bool Single, bool Center,
                           bool Right, bool Ellipsis, const QFont& Font, const QColor& Color) {
  const QFontMetrics M(Font);
  const int Width = std::max(R.width(), 0);
  auto Fit = [&](const QString& Line) {
    return Ellipsis ? M.elidedText(Line, Qt::ElideRight, Width) : Line;
  };
  QStringList Lines;
  if (Single) {
    Lines << Fit(Text);
  } else {
    const int LineHeight = std::max(M.height(), 1);
    const int MaxLines = std::max((std::max(R.height(), 0) + LineHeight - 1) / LineHeight, 1);
    const QString Key = FMemo ? KeyOf(Font) + QChar(0) + QString::number(Width) + QChar(0) +
                                    QString::number(MaxLines) + QChar(Ellipsis ? 'e' : 'c') + Text
                              : QString();
    if (FMemo && FMemo->Wrapped.contains(Key)) {
      Lines = FMemo->Wrapped.value(Key);
    } else {
      Lines = Wrap(Text, Font, Width, MaxLines, Ellipsis);
      if (FMemo) FMemo->Wrapped.insert(Key, Lines);
    }
  }
  const int LineHeight = M.height();
  int64_t Top = R.top();
  if (Single) Top = R.top() + (int64_t{R.height()} - LineHeight * int64_t(Lines.size())) / 2;
  const QRect Clip = R.intersected(FClient);
  if (Clip.isEmpty()) return;
  TStep S;
  S.Pen = QPen(Color);
  bool Inside = true;
  double Y = double(Top);
  for (const QString& L : Lines) {
    const TShaped Shaped = Shape(L, Font);
    double X = R.left();
    if (Center)
      X = R.left() + (R.width() - Shaped.Width) / 2;
    else if (Right)
      X = double(R.left() + R.width()) - Shaped.Width;
    const QPointF Baseline(X, Y + M.ascent());
    Inside = Inside && QRectF(Clip).contains(Shaped.Ink.translated(Baseline));
    for (const QGlyphRun& Run : Shaped.Runs) S.Glyphs.emplace_back(Baseline, Run);
    Y += LineHeight;
  }
  if (!Inside) S.Clip = Clip;
  FSteps.push_back(S);
}

TPreShapedFrame::TPreShapedFrame(TCustomMonthweave& Control, TMemo* Memo) : FMemo(Memo) {
  const TFont& F = *Control.Font();
  const QFont Plain = FontOf(F, PixelHeightOf(F), false);
  const QFont Bold = FontOf(F, PixelHeightOf(F), Control.Header()->Bold());
  TFont Sized;
  Sized.SetName(F.Name());
  Sized.SetSize(Control.DayFontSize());
  const QFont Day = FontOf(Sized, PixelHeightOf(Sized), false);
  FClient = ToQRect(Control.ClientRect());
  Fill(FClient, ToQColor(Control.Color()));

  TColor C;
  const TRect Days = Control.DaysRect();
  const int32_t CW = Control.CellWidth(), CH = Control.CellHeight(), Rows = Control.RowCount();
  if (Control.WeekBar()->Visible()) {
    const TRect Bar = Control.WeekBarRect();
    TBenchMonthweave::WeekbarColor(Control, ctBackgroundColor, C);
    Fill(ToQRect(Bar), ToQColor(C));
    const int Inner = Control.WeekBar()->Flat() ? 2 : 3;
    Fill(QRect(Bar.Right - Inner, Bar.Top, 1, RectHeight(Bar)),
         EdgeColorOf(Control, clWhite, clBtnHighlight));
    if (!Control.WeekBar()->Flat())
      Fill(QRect(Bar.Right - 1, Bar.Top, 1, RectHeight(Bar)),
           EdgeColorOf(Control, clGray, clBtnShadow));
    TBenchMonthweave::WeekbarColor(Control, ctForegroundColor, C);
    for (int Row = 0; Row < Rows; ++Row)
      Text(QString::number(Control.WeekNumber(Row)),
           QRect(Bar.Left, Days.Top + Row * CH, Bar.Right - Inner - Bar.Left, CH), true, true,
           false, false, Plain, ToQColor(C));
  }
  if (Control.Header()->Visible()) {
    const TRect Header = Control.HeaderRect();
    const QFontMetrics M(Bold);
    for (int I = 0; I < 7; ++I) {
      const QRect R(Header.Left + I * CW, Header.Top, CW, RectHeight(Header));
      const TWeek Day = Control.Grid().DayOfColumn(I);
      TBenchMonthweave::HeaderColor(Control, Day, ctBackgroundColor, C);
      Fill(R, ToQColor(C));
      TBenchMonthweave::HeaderColor(Control, Day, ctForegroundColor, C);
      const QString Name = QString::fromStdString(Control.HeaderText(Day));
      const TShaped Shaped = Shape(Name, Bold);
      TStep S;
      S.Pen = QPen(ToQColor(C));
      const QPointF Baseline(R.left() + (int64_t{R.width()} - Shaped.Width) / 2,
                             R.top() + (int64_t{R.height()} - M.height()) / 2 + M.ascent());
      for (const QGlyphRun& Run : Shaped.Runs) S.Glyphs.emplace_back(Baseline, Run);
      FSteps.push_back(S);
      if (I < 6 && Control.Header()->Flat())
        Fill(QRect(R.right(), R.top() + 3, 1, R.height() - 6),
             EdgeColorOf(Control, clWindow, clWindow));
    }
  }
  for (int32_t I = 0; I < Control.CellCount(); ++I) {
    PDayCell Cell = Control.Cells(I);
    TRect R = Cell->CellRect;
    InflateRect(R, -1, -1);
    TBenchMonthweave::Color(Control, Cell, ctBackgroundColor, C);
    Fill(ToQRect(R), ToQColor(C));
    if (Cell == Control.FocusedCell()) {
      const QColor Frame =
          ToQColor(Control.PaletteColors() ? Control.Colors()->Selectday()->BackgroundColor()
                                           : TCustomMonthweave::FocusFrameColor);
      Fill(QRect(R.Left, R.Top, RectWidth(R), 1), Frame);
      Fill(QRect(R.Left, R.Bottom - 1, RectWidth(R), 1), Frame);
      Fill(QRect(R.Left, R.Top, 1, RectHeight(R)), Frame);
      Fill(QRect(R.Right - 1, R.Top, 1, RectHeight(R)), Frame);
    }
    TBenchMonthweave::Color(Control, Cell, ctForegroundColor, C);
    Text(QString::number(DayOf(Cell->Date)), ToQRect(Cell->DayRect), true, true, false, false, Day,
         ToQColor(C));
    String Info;
    if (Control.OnGetText()) Control.OnGetText()(&Control, Cell, ttInfoText, Info);
    if (!Info.empty()) {
      TRect T = Cell->InfoRect;
      InflateRect(T, -2, -2);
      TBenchMonthweave::Color(Control, Cell, ctInfoColor, C);
      Text(QString::fromStdString(Info), ToQRect(T), false, false, false, true, Plain, ToQColor(C));
    }
  }
  if (Control.Options().Contains(moLines)) {
    const QColor Line = ToQColor(Control.Colors()->Line());
    const int HW = CW / 2, HH = CH / 2;
    for (int Row = 1; Row < Rows; ++Row)
      Fill(QRect(Days.Left + HW, Days.Top + Row * CH, RectWidth(Days) - 2 * HW, 1), Line);
    for (int Column = 1; Column <= 6; ++Column)
      Fill(QRect(Days.Left + Column * CW, Days.Top + HH, 1, RectHeight(Days) - 2 * HH), Line);
  }
}

void TPreShapedFrame::Paint(QImage& Target) const {
  QPainter P(&Target);
  Paint(P);
}

void TPreShapedFrame::Paint(QPainter& P) const {
  for (const TStep& S : FSteps) {
    if (!S.Fill.isEmpty()) {
      P.fillRect(S.Fill, S.Brush);
      continue;
    }
    if (!S.Clip.isEmpty()) P.setClipRect(S.Clip);
    P.setPen(S.Pen);
    for (const auto& [Baseline, Run] : S.Glyphs) P.drawGlyphRun(Baseline, Run);
    if (!S.Clip.isEmpty()) P.setClipping(false);
  }
}

}  // namespace mw
