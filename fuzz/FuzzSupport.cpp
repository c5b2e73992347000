// The fuzz targets' Qt application.
#include "FuzzSupport.h"

#include <QGuiApplication>

namespace mw {

void StartFuzzApplication() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  static int Argc = 1;
  static char Name[] = "monthweave_fuzz";
  static char* Argv[] = {Name, nullptr};
  static QGuiApplication App(Argc, Argv);
}

}  // namespace mw
