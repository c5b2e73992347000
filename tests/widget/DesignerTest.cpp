// Qt Designer's side: a .ui file with the widget and its properties, built through uic, gives a
// widget with those properties; and the Designer plugin loads and describes the widget.
#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <monthweave/MonthweaveWidget.h>

#include "../platform/GuiApp.h"
#include "ui_CalendarForm.h"

using namespace mw;

TEST(DesignerTest, AUiFileBuildsThroughUicWithItsProperties) {
  EnsureGuiApp();
  QWidget Form;
  Ui::CalendarForm Ui;
  Ui.setupUi(&Form);
  MonthweaveWidget& C = *Ui.calendar;
  EXPECT_EQ(C.selectedDate(), QDate(2024, 5, 14));
  EXPECT_EQ(C.minimumDate(), QDate(2024, 1, 1));
  EXPECT_EQ(C.firstDayOfWeek(), Qt::Wednesday);
  EXPECT_TRUE(C.isGridVisible());
  EXPECT_EQ(C.selectionMode(), MonthweaveWidget::ExtendedSelection);
  EXPECT_EQ(C.verticalHeaderFormat(), MonthweaveWidget::NoVerticalHeader);
  EXPECT_FALSE(C.isNavigationBarVisible());
  EXPECT_EQ(C.dateEditAcceptDelay(), 400);
}

TEST(DesignerTest, ThePluginLoadsAndPutsTheWidgetUnderMonthweave) {
  EnsureGuiApp();
  QPluginLoader Loader(QStringLiteral(MONTHWEAVE_DESIGNER_PLUGIN));
  QObject* Instance = Loader.instance();
  ASSERT_NE(Instance, nullptr) << Loader.errorString().toStdString();
  auto* Plugin = qobject_cast<QDesignerCustomWidgetInterface*>(Instance);
  ASSERT_NE(Plugin, nullptr);
  EXPECT_EQ(Plugin->name(), "mw::MonthweaveWidget");
  EXPECT_EQ(Plugin->group(), "Monthweave");
  EXPECT_EQ(Plugin->includeFile(), "monthweave/MonthweaveWidget.h");
  EXPECT_FALSE(Plugin->isContainer());
  EXPECT_TRUE(Plugin->domXml().contains("class=\"mw::MonthweaveWidget\""));
  // The widget it makes is the calendar, its properties there for the property editor.
  QWidget Parent;
  QWidget* W = Plugin->createWidget(&Parent);
  ASSERT_NE(W, nullptr);
  EXPECT_STREQ(W->metaObject()->className(), "mw::MonthweaveWidget");
  for (const char* Name :
       {"selectedDate", "minimumDate", "maximumDate", "firstDayOfWeek", "gridVisible",
        "selectionMode", "horizontalHeaderFormat", "verticalHeaderFormat", "navigationBarVisible",
        "dateEditEnabled", "dateEditAcceptDelay", "selectedDates", "trailingDaysVisible",
        "autoFontSize", "dayNumberAlignment"})
    EXPECT_GE(W->metaObject()->indexOfProperty(Name), 0) << Name;
  EXPECT_TRUE(W->setProperty("gridVisible", true));
  EXPECT_TRUE(W->property("gridVisible").toBool());
}
