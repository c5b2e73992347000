// The fuzz targets' Qt application.
#include "FuzzSupport.h"

#include <QApplication>
#include <QGuiApplication>

namespace mw {

void StartFuzzApplication(bool Widgets) {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  static int Argc = 1;
  static char Name[] = "monthweave_fuzz";
  static char* Argv[] = {Name, nullptr};
  // Never destroyed: at exit Qt's own statics may go first, and its input devices with them.
  static QCoreApplication* App =
      Widgets ? new QApplication(Argc, Argv) : new QGuiApplication(Argc, Argv);
  (void)App;
}

}  // namespace mw
