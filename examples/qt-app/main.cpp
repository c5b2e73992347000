// The calendar in a Qt application: a main window whose layout holds the calendar, a label that
// shows the day picked and a button. `--screenshot FILE` writes the window to FILE and exits.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <monthweave/MonthweaveWidget.h>

int main(int argc, char* argv[]) {
  const QString shot = argc == 3 && QString(argv[1]) == "--screenshot" ? argv[2] : QString();
  if (!shot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QMainWindow window;
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* calendar = new mw::MonthweaveWidget;
  auto* picked = new QLabel;
  auto* today = new QPushButton("Today");
  layout->addWidget(calendar);
  layout->addWidget(picked);
  layout->addWidget(today);
  window.setCentralWidget(central);
  window.setWindowTitle("Monthweave in a Qt application");

  QObject::connect(calendar, &mw::MonthweaveWidget::daySelected, picked, [picked](QDate day) {
    picked->setText("Picked: " + QLocale().toString(day, QLocale::LongFormat));
  });
  QObject::connect(today, &QPushButton::clicked, calendar,
                   [calendar] { calendar->control()->GoToday(); });
  // The control's own events stay the application's, beside the signals.
  calendar->control()->SetOnGetText(
      [](mw::TCustomMonthweave* sender, mw::PDayCell cell, mw::TMWTextType type, mw::String& text) {
        if (type == mw::ttInfoText && sender->IsToday(cell)) text = "today";
      });
  calendar->setDate(QDate::currentDate());

  window.resize(window.sizeHint());
  window.show();
  if (shot.isEmpty()) return app.exec();
  QApplication::processEvents();
  return window.grab().save(shot, "PNG") ? 0 : 1;
}
