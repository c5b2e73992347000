// The Qt application the platform tests need for fonts, text and widgets. gtest_main owns
// main(), so the first test that needs one creates it; it lives until the process ends.
#pragma once

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>

// A QApplication (a QGuiApplication too) on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise; an application someone else created is used as it is.
inline QCoreApplication* EnsureGuiApp() {
  if (QCoreApplication* Existing = QCoreApplication::instance()) return Existing;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  static int Argc = 1;
  static char Name[] = "platform_tests";
  static char* Argv[] = {Name, nullptr};
  // Never destroyed: Qt makes input devices under the application while events run, and
  // deleting those at exit would reach Qt statics that are already gone.
  static QApplication* App = new QApplication(Argc, Argv);
  return App;
}
