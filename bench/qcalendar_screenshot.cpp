// The start-up reference: the least a Qt program does to show a month calendar and save its
// picture. It shows a QCalendarWidget off screen on August 2003, waits for its first paint,
// grabs it, writes the PNG named after --screenshot and exits.
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

// Counts the paint events of a window and its children.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget& Window) : FWindow(Window) {}
  int Count() const { return FCount; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && Watched->isWidgetType() &&
        (Watched == &FWindow || FWindow.isAncestorOf(static_cast<QWidget*>(Watched))))
      ++FCount;
    return false;
  }

 private:
  QWidget& FWindow;
  int FCount = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QString File;
  for (int I = 1; I + 1 < argc; ++I)
    if (std::strcmp(argv[I], "--screenshot") == 0) File = QString::fromLocal8Bit(argv[I + 1]);
  if (File.isEmpty()) {
    std::fprintf(stderr, "usage: %s --screenshot FILE\n", argv[0]);
    return 2;
  }
  QCalendarWidget Calendar;
  Calendar.setGridVisible(true);
  Calendar.setSelectedDate(QDate(2003, 8, 6));
  Calendar.resize(507, 321);
  TPaintCounter Paints(Calendar);
  App.installEventFilter(&Paints);
  Calendar.show();
  QElapsedTimer Clock;
  Clock.start();
  while (Paints.Count() == 0 && Clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (Paints.Count() == 0) QThread::msleep(5);
  }
  if (Paints.Count() == 0) {
    std::fprintf(stderr, "the calendar was never painted\n");
    return 1;
  }
  // The same PNG settings as the demo's screenshot mode: zlib level 1.
  if (!Calendar.grab().save(File, "PNG", 80)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
    return 1;
  }
  return 0;
}
