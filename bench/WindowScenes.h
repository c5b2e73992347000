// The real-window scenes: each calendar (ours as a MonthweaveWidget, Qt's QCalendarWidget) and
// each QPainter reference shown in a QMainWindow of its own on the program's platform
// (offscreen unless QT_QPA_PLATFORM says otherwise), driven only as a user and the window
// system drive them: mouse events sent to the widget under the pointer, resizes of the window,
// repaints, and Qt's event loop delivering the paints that follow.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QStaticText>
#include <QTextLayout>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <monthweave/MonthweaveWidget.h>

#include "NavigationBar.h"
#include "Scenes.h"

namespace mw {

// Paint events delivered in the process so far, counted by a filter on the application.
int PaintsSoFar();

// Processes events until a paint event beyond Before has been delivered and handled, then once
// more for what it posted; false when none came within a few seconds.
bool WaitPainted(int Before);

// A QMainWindow holding one central widget, shown at a size and painted once.
class TShownWindow {
 public:
  TShownWindow(QWidget* Central, QSize Size);
  QMainWindow& Window() { return FWindow; }
  QWidget& Central() { return *FCentral; }
  // A click of the left button at Pos (Central's coordinates) on the widget under it, and the
  // paint it causes.
  bool Click(QPoint Pos);
  // The window at a new size, and its paint at that size.
  bool Resize(QSize Size);
  // The calendar painted again now, whole: QWidget::repaint of the widget that paints it (the
  // central widget, or its child that fills it: Qt paints no opaque child of a widget repainted).
  void Repaint() { FPainting->repaint(); }
  QImage Grab() { return FCentral->grab().toImage().convertToFormat(QImage::Format_RGB32); }

 private:
  QMainWindow FWindow;
  QWidget* FCentral;
  QWidget* FPainting;
};

// Our calendar as users embed it: a MonthweaveWidget on August 2003, 6 August selected, grid
// lines on, no navigation bar, and an info text on every third day made from the day's date
// (so a new month brings texts never painted before). With Background, the benchmark's JPEG
// under the grid (placed by Display), multi-select and the week of 3 to 9 August blended.
struct TOurCalendarOptions {
  bool Background = false;
  TMonthweaveBackgroundDisplay Display = dsStretch;
};
class TOurCalendar : public MonthweaveWidget {
 public:
  explicit TOurCalendar(const TOurCalendarOptions& Options = {});
  // Where a day cell's centre is, in the widget's coordinates.
  QPoint CellCentre(int32_t Index) const;

 private:
  std::array<String, TCustomMonthweave::MaxCells> FTexts;
};

// Qt's QCalendarWidget the same way: August 2003, 6 August selected, grid on, no navigation
// bar. CellCentre is a cell of the view's model (row 0 holds the day names, column 0 the week
// numbers), in the calendar's coordinates.
class TQtCalendar : public QCalendarWidget {
 public:
  TQtCalendar();
  QPoint CellCentre(int Row, int Column) const;
};

// A plain QWidget painting the pre-shaped frame of a calendar (and its border) in its
// paintEvent. On a resize it makes its frame again for the new size from the model of that
// size, through its memo, so that only the texts the new size re-wraps are wrapped and shaped
// again (the models are laid out before anything is timed).
class TPreShapedWidget : public QWidget {
 public:
  // Model: the calendar whose picture it paints at its size; more models for other sizes.
  explicit TPreShapedWidget(TOurCalendar& Model);
  void AddModel(TOurCalendar& Model);

 protected:
  void paintEvent(QPaintEvent* E) override;
  void resizeEvent(QResizeEvent* E) override;

 private:
  void MakeFrame(TOurCalendar& Model);

  std::map<std::pair<int, int>, TOurCalendar*> FModels;
  TPreShapedFrame::TMemo FMemo;
  std::unique_ptr<TPreShapedFrame> FFrame;
  int FBorder = 0;
};

// The careful QPainter reference for a month's first paint: the picture of a calendar taken as
// data (colours, rectangles, texts; not timed), painted with the day numbers and day names kept
// as QStaticText across months, and each new info text wrapped by one QTextLayout per paragraph
// whose lines are drawn from that layout (only the line cut with an ellipsis is shaped again).
class TCarefulFrame : public THandWrittenFrame {
 public:
  explicit TCarefulFrame(TCustomMonthweave& Control);
  // Kept texts live in Kept, across frames; the paragraphs' layouts in the frame.
  struct TKeptTexts {
    std::map<std::pair<QString, QString>, QStaticText> Static;  // by font key and text
  };
  void Paint(QPainter& P, TKeptTexts& Kept);

 private:
  void PaintParagraph(QPainter& P, size_t Cell);
  const QStaticText& Static(TKeptTexts& Kept, const QFont& Font, const QString& Text);

  std::vector<std::unique_ptr<QTextLayout>> FLayouts;  // by cell; made at the first paint
  std::vector<QString> FElided;                        // by cell: the last line when cut
  int FBorder = 0;
  QSize FOuter;
};

class TCarefulWidget : public QWidget {
 public:
  void SetFrame(std::unique_ptr<TCarefulFrame> Frame);

 protected:
  void paintEvent(QPaintEvent* E) override;

 private:
  std::unique_ptr<TCarefulFrame> FFrame;
  TCarefulFrame::TKeptTexts FKept;
};

}  // namespace mw
