// The real-window scenes: the shown windows, both calendars, the pre-shaped widget and the
// careful month reference.
#include "WindowScenes.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTableView>

#include <monthweave/qt/QtWindow.h>

#include <functional>
#include <string>

namespace mw {

namespace {

class TPaintFilter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TPaintFilter& PaintFilter() {
  static TPaintFilter* Filter = [] {
    auto* F = new TPaintFilter;
    F->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(F);
    return F;
  }();
  return *Filter;
}

constexpr int WaitMilliseconds = 5000;

bool WaitUntil(const std::function<bool()>& Done) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done()) {
    if (Clock.elapsed() > WaitMilliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

void SendMouse(QWidget* Target, QEvent::Type Type, QPoint Pos) {
  const Qt::MouseButtons Buttons =
      Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  QMouseEvent E(Type, QPointF(Pos), QPointF(Target->mapTo(Target->window(), Pos)),
                QPointF(Target->mapToGlobal(Pos)), Qt::LeftButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Target, &E);
}

}  // namespace

int PaintsSoFar() { return PaintFilter().Paints; }

bool WaitPainted(int Before) {
  return WaitUntil([Before] { return PaintsSoFar() > Before; });
}

// ---- TShownWindow ------------------------------------------------------------------------------

TShownWindow::TShownWindow(QWidget* Central, QSize Size) : FCentral(Central) {
  PaintFilter();
  FWindow.setCentralWidget(Central);
  FWindow.resize(Size);
  const int Before = PaintsSoFar();
  FWindow.show();
  WaitPainted(Before);
  WaitUntil([this, Size] { return FCentral->size() == Size; });
  FPainting = FCentral->childAt(FCentral->rect().center());
  if (!FPainting) FPainting = FCentral;
}

bool TShownWindow::Click(QPoint Pos) {
  QWidget* Target = FCentral->childAt(Pos);
  if (!Target) Target = FCentral;
  const QPoint Local = Target->mapFrom(FCentral, Pos);
  const int Before = PaintsSoFar();
  SendMouse(Target, QEvent::MouseButtonPress, Local);
  SendMouse(Target, QEvent::MouseButtonRelease, Local);
  return WaitPainted(Before);
}

bool TShownWindow::Resize(QSize Size) {
  const int Before = PaintsSoFar();
  FWindow.resize(Size);
  return WaitUntil([&] { return FCentral->size() == Size && PaintsSoFar() > Before; });
}

// ---- The calendars -----------------------------------------------------------------------------

TOurCalendar::TOurCalendar(const TOurCalendarOptions& Options) {
  SetNavigationBar(*this, false);
  TMonthweave* C = control();
  C->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) {
    String& Text = FTexts[static_cast<size_t>(Cell->Index)];
    const int64_t Day = static_cast<int64_t>(Cell->Date);
    Text = Day % 3 == 0 ? "InfoText " + std::to_string(Day) : String();
    Cell->Data = &Text;
  });
  C->SetOnFreeDay([](TCustomMonthweave*, PDayCell Cell) { Cell->Data = nullptr; });
  C->SetOnGetText([](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
    if (Type == ttInfoText && Cell->Data) Text = *static_cast<const String*>(Cell->Data);
  });
  C->SetOptions(C->Options() + TMonthweaveOptions{moLines});
  C->SetDate(Aug6_2003);
  if (Options.Background) {
    TPicture Picture;
    Picture.LoadFromFile(BackgroundJpegPath());
    C->SetBackgroundImage(&Picture);
    C->SetBackgroundDisplay(Options.Display);
    C->SetOptions(C->Options() + TMonthweaveOptions{moBackground, moAlphaBlendingSelection});
    C->SetMultiSelect(true);
    for (int32_t I = 7; I < 14; ++I) C->SelectCell(C->Cells(I));
  }
}

QPoint TOurCalendar::CellCentre(int32_t Index) const {
  TMonthweave* C = control();
  const TRect& R = C->Cells(Index)->CellRect;
  const int32_t Frame = C->FrameWidth();
  return QPoint(C->Left() + Frame + (R.Left + R.Right) / 2,
                C->Top() + Frame + (R.Top + R.Bottom) / 2);
}

TQtCalendar::TQtCalendar() {
  setGridVisible(true);
  setNavigationBarVisible(false);
  setSelectedDate(QDate(2003, 8, 6));
}

QPoint TQtCalendar::CellCentre(int Row, int Column) const {
  const auto* View = findChild<QTableView*>();
  const QRect R = View->visualRect(View->model()->index(Row, Column));
  return View->viewport()->mapTo(this, R.center());
}

// ---- TPreShapedWidget --------------------------------------------------------------------------

TPreShapedWidget::TPreShapedWidget(TOurCalendar& Model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  AddModel(Model);
  MakeFrame(Model);
}

void TPreShapedWidget::AddModel(TOurCalendar& Model) {
  FModels[{Model.width(), Model.height()}] = &Model;
}

void TPreShapedWidget::MakeFrame(TOurCalendar& Model) {
  FBorder = Model.control()->FrameWidth();
  FFrame = std::make_unique<TPreShapedFrame>(*Model.control(), &FMemo);
}

void TPreShapedWidget::resizeEvent(QResizeEvent* E) {
  QWidget::resizeEvent(E);
  if (auto It = FModels.find({width(), height()}); It != FModels.end()) MakeFrame(*It->second);
}

void TPreShapedWidget::paintEvent(QPaintEvent*) {
  QPainter P(this);
  QtHost::DrawBorder(P, width(), height(), FBorder);
  P.translate(FBorder, FBorder);
  FFrame->Paint(P);
}

// ---- The careful month reference ---------------------------------------------------------------

TCarefulFrame::TCarefulFrame(TCustomMonthweave& Control)
    : THandWrittenFrame(Control),
      FLayouts(FCells.size()),
      FElided(FCells.size()),
      FBorder(Control.FrameWidth()),
      FOuter(Control.Width(), Control.Height()) {}

const QStaticText& TCarefulFrame::Static(TKeptTexts& Kept, const QFont& Font, const QString& Text) {
  auto [It, New] = Kept.Static.try_emplace({Font.key(), Text}, Text);
  if (New) {
    It->second.setTextFormat(Qt::PlainText);
    It->second.prepare(QTransform(), Font);
  }
  return It->second;
}

// One layout per paragraph, wrapped once; its lines are drawn from it, and only a last line
// with text left over is cut with an ellipsis and shaped again.
void TCarefulFrame::PaintParagraph(QPainter& P, size_t Index) {
  const TCell& Cell = FCells[Index];
  const QRect& R = Cell.InfoRect;
  const int MaxLines = std::max(R.height() / FFontMetrics.height(), 1);
  std::unique_ptr<QTextLayout>& Layout = FLayouts[Index];
  if (!Layout) {
    Layout = std::make_unique<QTextLayout>(Cell.Info, FFont);
    QTextOption Option;
    Option.setWrapMode(QTextOption::WordWrap);
    Layout->setTextOption(Option);
    Layout->setCacheEnabled(true);
    Layout->beginLayout();
    qreal Y = 0;
    for (int Line = 0; Line < MaxLines; ++Line) {
      QTextLine L = Layout->createLine();
      if (!L.isValid()) break;
      L.setLineWidth(R.width());
      L.setPosition(QPointF(0, Y));
      Y += FFontMetrics.height();
    }
    Layout->endLayout();
    const QTextLine Last = Layout->lineAt(Layout->lineCount() - 1);
    if (Layout->lineCount() == MaxLines && Last.textStart() + Last.textLength() < Cell.Info.size())
      FElided[Index] = FFontMetrics.elidedText(Cell.Info.mid(Last.textStart()).simplified(),
                                               Qt::ElideRight, R.width());
  }
  P.setClipRect(R);
  const int Drawn = Layout->lineCount() - (FElided[Index].isEmpty() ? 0 : 1);
  for (int Line = 0; Line < Drawn; ++Line) Layout->lineAt(Line).draw(&P, R.topLeft());
  if (!FElided[Index].isEmpty())
    P.drawText(R.left(), R.top() + Drawn * FFontMetrics.height() + FFontMetrics.ascent(),
               FElided[Index]);
  P.setClipping(false);
}

void TCarefulFrame::Paint(QPainter& P, TKeptTexts& Kept) {
  QtHost::DrawBorder(P, FOuter.width(), FOuter.height(), FBorder);
  P.translate(FBorder, FBorder);
  P.fillRect(FClient, FClientColor);

  P.fillRect(FWeekBar, FWeekBarBack);
  P.fillRect(QRect(FWeekBar.right() + 1 - 3, FWeekBar.top(), 1, FWeekBar.height()), FEdgeLight);
  P.fillRect(QRect(FWeekBar.right() + 1 - 1, FWeekBar.top(), 1, FWeekBar.height()), FEdgeShadow);
  P.setPen(FWeekBarFore);
  P.setFont(FFont);
  for (int Row = 0; Row < FRows; ++Row) {
    const QRect& R = FWeekRows[static_cast<size_t>(Row)];
    const QStaticText& Number = Static(Kept, FFont, FWeekNumbers[static_cast<size_t>(Row)]);
    P.drawStaticText(QPointF(R.left() + (R.width() - int(Number.size().width())) / 2,
                             R.top() + (R.height() - FFontMetrics.height()) / 2),
                     Number);
  }
  P.setFont(FBold);
  for (const TColumn& Column : FColumns) {
    const QRect& R = Column.Rect;
    P.fillRect(R, Column.Back);
    P.setPen(Column.Fore);
    const QStaticText& Name = Static(Kept, FBold, Column.Name);
    P.drawStaticText(QPointF(R.left() + (R.width() - int(Name.size().width())) / 2,
                             R.top() + (R.height() - FBoldMetrics.height()) / 2),
                     Name);
  }
  for (size_t I = 0; I < FCells.size(); ++I) {
    const TCell& Cell = FCells[I];
    P.fillRect(Cell.Fill, Cell.Back);
    if (Cell.Focused) {
      P.setPen(QColor(0x31, 0x69, 0xC6));
      P.drawRect(Cell.Fill.adjusted(0, 0, -1, -1));
    }
    const QRect& D = Cell.DayRect;
    P.setPen(Cell.DayColor);
    P.setFont(FDayFont);
    const QStaticText& Day = Static(Kept, FDayFont, QString::number(Cell.Day));
    P.drawStaticText(QPointF(D.left() + (D.width() - int(Day.size().width())) / 2,
                             D.top() + (D.height() - FDayMetrics.height()) / 2),
                     Day);
    if (!Cell.Info.isEmpty()) {
      P.setPen(Cell.InfoColor);
      P.setFont(FFont);
      PaintParagraph(P, I);
    }
  }
  const int HW = FCellWidth / 2, HH = FCellHeight / 2;
  for (int Row = 1; Row < FRows; ++Row)
    P.fillRect(QRect(FDays.left() + HW, FDays.top() + Row * FCellHeight, FDays.width() - 2 * HW, 1),
               FLineColor);
  for (int Column = 1; Column <= 6; ++Column)
    P.fillRect(
        QRect(FDays.left() + Column * FCellWidth, FDays.top() + HH, 1, FDays.height() - 2 * HH),
        FLineColor);
}

void TCarefulWidget::SetFrame(std::unique_ptr<TCarefulFrame> Frame) {
  FFrame = std::move(Frame);
  update();
}

void TCarefulWidget::paintEvent(QPaintEvent*) {
  if (!FFrame) return;
  QPainter P(this);
  FFrame->Paint(P, FKept);
}

}  // namespace mw
