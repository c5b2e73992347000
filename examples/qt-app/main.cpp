// The calendar in a Qt application: a main window whose layout holds the calendar, a label that
// shows the day picked and a button. `--screenshot FILE` writes the window to FILE and exits;
// `--dark` gives the application a dark palette, which the calendar follows. The calendar speaks
// the user's language (LANG) like the rest of the window.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <monthweave/MonthweaveWidget.h>

namespace {

QPalette darkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 30), text(235, 235, 235);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, QColor(38, 110, 190));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Light, QColor(70, 70, 74));
  p.setColor(QPalette::Midlight, QColor(60, 60, 64));
  p.setColor(QPalette::Mid, QColor(80, 80, 84));
  p.setColor(QPalette::Dark, QColor(20, 20, 20));
  p.setColor(QPalette::Shadow, Qt::black);
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  return p;
}

}  // namespace

int main(int argc, char* argv[]) {
  QString shot;
  bool dark = false;
  for (int i = 1; i < argc; ++i) {
    if (QString(argv[i]) == "--screenshot" && i + 1 < argc)
      shot = argv[++i];
    else if (QString(argv[i]) == "--dark")
      dark = true;
  }
  if (!shot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (dark) {
    app.setStyle(QStyleFactory::create("Fusion"));
    app.setPalette(darkPalette());
  }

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
  calendar->setSelectedDate(QDate::currentDate());

  window.resize(window.sizeHint());
  window.show();
  if (shot.isEmpty()) return app.exec();
  QApplication::processEvents();
  return window.grab().save(shot, "PNG") ? 0 : 1;
}
