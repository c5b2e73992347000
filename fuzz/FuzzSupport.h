// What both fuzz targets share: the Qt application the platform's fonts and image readers need,
// and the way a target stops on a finding (a message naming it, then abort, which libFuzzer and
// the corpus replay both report as a failure with the input that caused it).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace mw {

// Starts a QGuiApplication (with Widgets, a QApplication) on the offscreen platform (unless
// QT_QPA_PLATFORM names another) once per process; it lives until the process ends.
void StartFuzzApplication(bool Widgets = false);

[[noreturn]] inline void Finding(const char* What, const char* Detail = "") {
  std::fprintf(stderr, "FINDING: %s%s%s\n", What, *Detail ? ": " : "", Detail);
  std::abort();
}

}  // namespace mw
