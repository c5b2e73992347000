// The widget follows its palette: one set on the widget alone, and the application's it inherits,
// each giving readable colours on a repainted calendar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QTest>

#include <memory>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

QPalette Dark() {
  QPalette P;
  P.setColor(QPalette::Base, QColor(20, 24, 28));
  P.setColor(QPalette::Text, QColor(220, 220, 220));
  P.setColor(QPalette::Button, QColor(40, 40, 44));
  P.setColor(QPalette::ButtonText, QColor(220, 220, 220));
  P.setColor(QPalette::Highlight, QColor(60, 140, 230));
  P.setColor(QPalette::HighlightedText, Qt::white);
  P.setColor(QPalette::Disabled, QPalette::Text, QColor(90, 90, 90));
  return P;
}

void ExpectReadable(TMonthweave& C) {
  for (TMonthweaveColor* Set : {C.Colors()->Day(), C.Colors()->TrailingDay(),
                                C.Colors()->Selectday(), C.Colors()->Sunday()})
    EXPECT_GE(ContrastRatio(Set->ForegroundColor(), Set->BackgroundColor()), 4.5);
}

// Whether the calendar's window paints again (on its own, from the event loop) within two
// seconds of the paints counted in Before.
bool PaintsAgain(const TMonthweave& C, int Before) {
  QElapsedTimer Clock;
  Clock.start();
  while (TQtWindowHost::PaintCountOf(C) == Before && Clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return TQtWindowHost::PaintCountOf(C) > Before;
}

}  // namespace

TEST(WidgetPaletteTest, FollowsItsOwnPaletteAndTheApplications) {
  EnsureGuiApp();
  MonthweaveWidget W;
  W.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
  TMonthweave& C = *W.control();
  ASSERT_TRUE(PaintsAgain(C, 0));
  QCoreApplication::processEvents();  // nothing of the first show is left to paint
  EXPECT_TRUE(C.PaletteColors());
  const TColor Light = C.Color();

  int Painted = TQtWindowHost::PaintCountOf(C);
  W.setPalette(Dark());
  EXPECT_EQ(C.Color(), RGB(20, 24, 28));
  ExpectReadable(C);
  EXPECT_TRUE(PaintsAgain(C, Painted)) << "the shown calendar is repainted";

  Painted = TQtWindowHost::PaintCountOf(C);
  W.setPalette(QPalette());
  EXPECT_EQ(C.Color(), Light);
  EXPECT_TRUE(PaintsAgain(C, Painted));
  QCoreApplication::processEvents();

  const QPalette Old = QApplication::palette();
  Painted = TQtWindowHost::PaintCountOf(C);
  QApplication::setPalette(Dark());
  QCoreApplication::processEvents();  // the widgets hear of it from the event loop
  EXPECT_EQ(C.Color(), RGB(20, 24, 28)) << "the application's palette reaches the widget";
  ExpectReadable(C);
  EXPECT_TRUE(PaintsAgain(C, Painted)) << "and it is repainted";
  QApplication::setPalette(Old);
  QCoreApplication::processEvents();
  EXPECT_EQ(C.Color(), Light);
}
