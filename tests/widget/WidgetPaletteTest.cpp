// The widget follows its palette: one set on the widget alone, and the application's it inherits,
// each giving readable colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <memory>

#include <monthweave/MonthweaveWidget.h>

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

}  // namespace

TEST(WidgetPaletteTest, FollowsItsOwnPaletteAndTheApplications) {
  EnsureGuiApp();
  MonthweaveWidget W;
  W.show();
  TMonthweave& C = *W.control();
  EXPECT_TRUE(C.PaletteColors());
  const TColor Light = C.Color();

  W.setPalette(Dark());
  EXPECT_EQ(C.Color(), RGB(20, 24, 28));
  ExpectReadable(C);

  W.setPalette(QPalette());
  EXPECT_EQ(C.Color(), Light);

  const QPalette Old = QApplication::palette();
  QApplication::setPalette(Dark());
  QCoreApplication::processEvents();  // the widgets hear of it from the event loop
  EXPECT_EQ(C.Color(), RGB(20, 24, 28)) << "the application's palette reaches the widget";
  ExpectReadable(C);
  QApplication::setPalette(Old);
  QCoreApplication::processEvents();
  EXPECT_EQ(C.Color(), Light);
}
