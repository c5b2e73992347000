// What the widget repaints: updateCell(date) the day's cell and nothing far from it,
// updateCells() every day, as QCalendarWidget's do.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

bool WaitForPaint(const TWinControl& Control) {
  const int Before = TQtWindowHost::PaintCountOf(Control);
  QElapsedTimer Clock;
  Clock.start();
  while (TQtWindowHost::PaintCountOf(Control) == Before && Clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return TQtWindowHost::PaintCountOf(Control) > Before;
}

TEST(WidgetRepaint, UpdateCellRepaintsTheDayAndUpdateCellsEveryDay) {
  EnsureGuiApp();
  MonthweaveWidget Calendar;
  Calendar.setSelectedDate(QDate(2003, 8, 6));
  Calendar.resize(500, 400);
  Calendar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Calendar));
  TMonthweave& C = *Calendar.control();
  QWidget* Grid = TQtWindowHost::WidgetOf(C);
  Grid->update();
  ASSERT_TRUE(WaitForPaint(C));
  QPaintDevice* Device = Calendar.backingStore()->paintDevice();
  if (Device->devType() != QInternal::Image) GTEST_SKIP() << "the backing store is no image";
  QImage& Store = *static_cast<QImage*>(Device);
  const auto StorePoint = [&](QDate Date) {
    const TRect R = C.FindCell(FromQDate(Date))->CellRect;
    const QPoint At((R.Left + R.Right) / 2 + C.FrameWidth(),
                    (R.Top + R.Bottom) / 2 + C.FrameWidth());
    return Grid->mapTo(&Calendar, At) * Calendar.devicePixelRatio();
  };
  const QPoint Day = StorePoint(QDate(2003, 8, 13)), Far = StorePoint(QDate(2003, 8, 30));
  const QRgb Mark = qRgb(1, 2, 3);
  Store.setPixel(Day, Mark);
  Store.setPixel(Far, Mark);

  Calendar.updateCell(QDate(2003, 8, 13));
  Calendar.updateCell(QDate());  // no day: nothing
  ASSERT_TRUE(WaitForPaint(C));
  EXPECT_NE(Store.pixel(Day), Mark);
  EXPECT_EQ(Store.pixel(Far), Mark);

  Calendar.updateCells();
  ASSERT_TRUE(WaitForPaint(C));
  EXPECT_NE(Store.pixel(Far), Mark);
}

}  // namespace
