// The start-up reference: the least a Qt program does to show a month calendar and save its
// picture. It shows a QCalendarWidget off screen on August 2003, grabs it after its first
// paint, writes the PNG named after --screenshot and exits.
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Grabs the calendar once its first paint has gone through.
class TFirstPaint : public QObject {
 public:
  TFirstPaint(QWidget& Window, QString File) : FWindow(Window), FFile(std::move(File)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &FWindow && Event->type() == QEvent::Paint && !FDone) {
      FDone = true;
      QTimer::singleShot(0, [this] {
        const bool Saved = FWindow.grab().save(FFile, "PNG");
        QCoreApplication::exit(Saved ? 0 : 1);
      });
    }
    return false;
  }

 private:
  QWidget& FWindow;
  QString FFile;
  bool FDone = false;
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
  TFirstPaint Grab(Calendar, File);
  Calendar.installEventFilter(&Grab);
  Calendar.show();
  return App.exec();
}
