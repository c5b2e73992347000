// The calendar on the Qt host, painting straight into the window: a partial repaint leaves the
// window as a whole repaint would, touching nothing else (also with cells large enough to be
// filled around); and a calendar freed by a handler of
// its own paint ends the paint without reaching the freed control (its frame and the area
// around its drawing included) while the form goes on painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>

#include <monthweave/DateUtils.h>
#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

// Lets Qt deliver what is pending until the control has painted once more.
bool WaitForPaint(const TWinControl& Control) {
  const int Before = TQtWindowHost::PaintCountOf(Control);
  QElapsedTimer Timer;
  Timer.start();
  while (TQtWindowHost::PaintCountOf(Control) == Before && Timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return TQtWindowHost::PaintCountOf(Control) > Before;
}

// The pixels of the window's backing store (an image on the offscreen platform).
QImage* StoreOf(QWidget* Widget) {
  QBackingStore* Store = Widget->window()->backingStore();
  QPaintDevice* Device = Store ? Store->paintDevice() : nullptr;
  return Device && Device->devType() == QInternal::Image ? static_cast<QImage*>(Device) : nullptr;
}

// A form holding a calendar of Width x Height on 6 August 2003 that repaints only what changed,
// not shown yet.
struct TPartialForm {
  TQtWindowHost Host;
  TForm Form{nullptr};
  TMonthweave MW{nullptr};
  TPartialForm(int32_t Width, int32_t Height) {
    Form.SetClientSize(Width + 13, Height + 19);
    MW.SetParent(&Form);
    MW.SetBounds(4, 4, Width, Height);
    MW.SetDate(EncodeDate(2003, 8, 6));
    MW.SetPartialRepaint(true);
  }
};

// A press and a release of the left button on the centre of Day's cell.
void ClickDay(TMonthweave& MW, TDateTime Day) {
  QWidget* Widget = TQtWindowHost::WidgetOf(MW);
  const TRect Cell = MW.FindCell(Day)->CellRect;
  const QPointF At((Cell.Left + Cell.Right) / 2 + MW.FrameWidth(),
                   (Cell.Top + Cell.Bottom) / 2 + MW.FrameWidth());
  for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent E(Type, At, Widget->mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QCoreApplication::sendEvent(Widget, &E);
  }
}

TEST(QtPaint, APartialRepaintLeavesTheWindowAsAWholeOneAndTouchesNothingElse) {
  EnsureGuiApp();
  TPartialForm F(507, 321);
  TMonthweave& MW = F.MW;
  F.Form.Show();
  QWidget* Widget = TQtWindowHost::WidgetOf(MW);
  ASSERT_TRUE(WaitForPaint(MW));
  QImage* Store = StoreOf(Widget);
  if (!Store) GTEST_SKIP() << "the platform's backing store is no image";

  // A mark far from the days the click changes: only a whole repaint paints it over.
  const QPoint Far = Widget->mapTo(Widget->window(), QPoint(480, 300)) * Widget->devicePixelRatio();
  Store->setPixel(Far, qRgb(1, 2, 3));
  ClickDay(MW, EncodeDate(2003, 8, 20));
  ASSERT_TRUE(WaitForPaint(MW));
  ASSERT_EQ(MW.Date(), EncodeDate(2003, 8, 20));
  QImage Partial = Store->copy();
  EXPECT_EQ(Partial.pixel(Far), qRgb(1, 2, 3)) << "the repaint reached a day the click left";

  Widget->update();
  ASSERT_TRUE(WaitForPaint(MW));
  const QImage& Whole = *Store;
  EXPECT_NE(Whole.pixel(Far), qRgb(1, 2, 3));
  Partial.setPixel(Far, Whole.pixel(Far));
  EXPECT_EQ(Partial, Whole);
}

// As QCalendarWidget asks paintCell, a partial repaint asks the hooks only for the days it
// repaints: after a click, the day left and the day clicked.
TEST(QtPaint, APartialRepaintAsksTheHooksOnlyForTheDaysItRepaints) {
  EnsureGuiApp();
  TPartialForm F(507, 321);
  TMonthweave& MW = F.MW;
  std::set<TDateTime> Asked;
  MW.SetOnGetText(
      [&](TCustomMonthweave*, PDayCell Cell, TMWTextType, String&) { Asked.insert(Cell->Date); });
  F.Form.Show();
  ASSERT_TRUE(WaitForPaint(MW));
  EXPECT_EQ(Asked.size(), size_t(MW.CellCount())) << "a whole paint asks for every day";
  Asked.clear();
  ClickDay(MW, EncodeDate(2003, 8, 20));
  ASSERT_TRUE(WaitForPaint(MW));
  EXPECT_EQ(Asked, (std::set<TDateTime>{EncodeDate(2003, 8, 6), EncodeDate(2003, 8, 20)}));
}

struct TLargeCase {
  const char* Name;
  TMonthweaveOptions Options;
  int32_t SelectionEllipse;
};

// Large cells: the partial repaint leaves the cells it does not reach out, and fills the
// client's colour around the cells it paints rather than under them.
TEST(QtPaint, APartialRepaintOfLargeCellsLeavesTheWindowAsAWholeRepaintWithoutIt) {
  EnsureGuiApp();
  const TLargeCase Cases[] = {
      {"the usual options", TMonthweave(nullptr).Options(), 0},
      {"grid lines on every edge", TMonthweave(nullptr).Options() + TMonthweaveOptions{moGridLines},
       0},
      {"no lines, a rounded focus frame",
       TMonthweave(nullptr).Options() - TMonthweaveOptions{moLines}, 24},
  };
  for (const TLargeCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPartialForm F(1200, 800);
    TMonthweave& MW = F.MW;
    MW.SetOptions(Case.Options);
    MW.SetSelectionEllipse(Case.SelectionEllipse);
    MW.SetTabStop(true);
    F.Form.Show();
    QWidget* Widget = TQtWindowHost::WidgetOf(MW);
    ASSERT_TRUE(WaitForPaint(MW));
    QImage* Store = StoreOf(Widget);
    if (!Store) GTEST_SKIP() << "the platform's backing store is no image";
    Widget->setFocus();
    // The 9th beside the 10th (a Sunday's colours): the click moves the selection and the focus
    // from the 6th to the 9th, and everything around both must come out as a whole paint.
    QCoreApplication::processEvents();
    const QPoint Far =
        Widget->mapTo(Widget->window(), QPoint(1150, 760)) * Widget->devicePixelRatio();
    Store->setPixel(Far, qRgb(1, 2, 3));
    ClickDay(MW, EncodeDate(2003, 8, 9));
    ASSERT_TRUE(WaitForPaint(MW));
    ASSERT_EQ(MW.Date(), EncodeDate(2003, 8, 9));
    QImage Partial = Store->copy();
    EXPECT_EQ(Partial.pixel(Far), qRgb(1, 2, 3)) << "the repaint reached a day the click left";
    MW.SetPartialRepaint(false);
    Widget->update();
    ASSERT_TRUE(WaitForPaint(MW));
    const QImage& Whole = *Store;
    Partial.setPixel(Far, Whole.pixel(Far));
    EXPECT_EQ(Partial, Whole);
  }
}

struct TFreedCase {
  const char* Name;
  int32_t BorderWidth;
  int32_t Width, Height;
};

TEST(QtPaint, ACalendarFreedByItsOwnPaintLeavesTheFormSound) {
  EnsureGuiApp();
  const TFreedCase Cases[] = {
      {"a blank band around the client", 3, 200, 150},
      {"no band", 0, 200, 150},
      {"a window past the size of a picture", 0, 16000, 4300},
  };
  for (const TFreedCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TQtWindowHost Host;
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(220, 170);
    auto* MW = new TMonthweave(nullptr);
    MW->SetParent(Form.get());
    MW->SetBorderWidth(Case.BorderWidth);
    MW->SetBounds(4, 4, Case.Width, Case.Height);
    bool Freed = false;
    MW->SetOnGetText([&](TCustomMonthweave* Sender, PDayCell, TMWTextType, String&) {
      if (Freed) return;
      Freed = true;
      Free(Sender);
    });
    Form->Show();
    QPointer<QWidget> Widget = TQtWindowHost::WidgetOf(*MW);
    ASSERT_NE(Widget, nullptr);
    QImage Part(8, 8, QImage::Format_RGB32);
    Widget->render(&Part, QPoint(), QRegion(0, 0, 8, 8));
    EXPECT_TRUE(Freed);
    EXPECT_EQ(Form->ControlCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Widget.isNull());
    TQtWindowHost::WidgetOf(*Form)->repaint();
  }
}

}  // namespace
