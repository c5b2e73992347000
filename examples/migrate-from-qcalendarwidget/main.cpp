// The program of qcalendarwidget.cpp on mw::MonthweaveWidget: the class name (and the enums'
// scope) changed, nothing else; `diff qcalendarwidget.cpp main.cpp` shows it.
// `--screenshot FILE` writes the window to FILE and exits.
#include <QApplication>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <QWidget>

#include <monthweave/MonthweaveWidget.h>

int main(int argc, char* argv[]) {
  const QString shot = argc == 3 && QString(argv[1]) == "--screenshot" ? argv[2] : QString();
  if (!shot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* calendar = new mw::MonthweaveWidget;
  auto* picked = new QLabel;
  layout->addWidget(calendar);
  layout->addWidget(picked);

  calendar->setGridVisible(true);
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setDateRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
  calendar->setHorizontalHeaderFormat(mw::MonthweaveWidget::ShortDayNames);
  calendar->setVerticalHeaderFormat(mw::MonthweaveWidget::ISOWeekNumbers);
  QTextCharFormat holiday;
  holiday.setForeground(Qt::darkRed);
  holiday.setFontWeight(QFont::Bold);
  calendar->setDateTextFormat(QDate(2024, 5, 1), holiday);
  QTextCharFormat weekend;
  weekend.setForeground(Qt::darkGreen);
  calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
  calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

  QObject::connect(calendar, &mw::MonthweaveWidget::selectionChanged, picked, [=] {
    picked->setText("Picked: " + calendar->selectedDate().toString(Qt::ISODate));
  });
  QObject::connect(calendar, &mw::MonthweaveWidget::currentPageChanged, &window,
                   [&window](int year, int month) {
                     window.setWindowTitle(QString("%1-%2").arg(year).arg(month));
                   });
  calendar->setSelectedDate(QDate(2024, 5, 14));

  window.resize(460, 360);
  window.show();
  if (shot.isEmpty()) return app.exec();
  QApplication::processEvents();
  return window.grab().save(shot, "PNG") ? 0 : 1;
}
