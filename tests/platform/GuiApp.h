// The Qt application the platform tests need for fonts, text and widgets. gtest_main owns
// main(), so the first test that needs one creates it, and a global test environment ends it
// after the last test: left to the static destructors, Qt would free it after its own globals.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <memory>

namespace mw {

class TGuiAppEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { App.reset(); }
  std::unique_ptr<QApplication> App;
};

// A QApplication (a QGuiApplication too) on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise; an application someone else created is used as it is.
inline QCoreApplication* EnsureGuiApp() {
  if (QCoreApplication* Existing = QCoreApplication::instance()) return Existing;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  static int Argc = 1;
  static char Name[] = "platform_tests";
  static char* Argv[] = {Name, nullptr};
  auto* Environment = static_cast<TGuiAppEnvironment*>(
      ::testing::AddGlobalTestEnvironment(new TGuiAppEnvironment));  // gtest owns it
  Environment->App = std::make_unique<QApplication>(Argc, Argv);
  return Environment->App.get();
}

}  // namespace mw
