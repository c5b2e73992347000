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
  static QApplication App(Argc, Argv);
  return &App;
}
