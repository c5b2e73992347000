// What the two start-up programs share (first_frame_monthweave, first_frame_qcalendar): each
// shows one calendar with its navigation bar in a QMainWindow of the size given, waits for the
// window's first paint, writes the moment it was painted (CLOCK_MONOTONIC, nanoseconds) to the
// file given and exits. Usage: PROGRAM --size WxH --first-frame FILE.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QSize>
#include <QString>

#include <time.h>

#include <cstdio>
#include <cstring>

namespace first_frame {

struct TOptions {
  QSize Size;
  const char* Out = nullptr;
};

// False (after a usage note) when the command line is not --size WxH --first-frame FILE.
inline bool Parse(int argc, char** argv, TOptions& Options) {
  for (int I = 1; I + 1 < argc; ++I) {
    int W = 0, H = 0;
    if (std::strcmp(argv[I], "--size") == 0 && std::sscanf(argv[I + 1], "%dx%d", &W, &H) == 2)
      Options.Size = QSize(W, H);
    else if (std::strcmp(argv[I], "--first-frame") == 0)
      Options.Out = argv[I + 1];
  }
  if (Options.Size.isEmpty() || !Options.Out) {
    std::fprintf(stderr, "usage: %s --size WxH --first-frame FILE\n", argv[0]);
    return false;
  }
  return true;
}

class TPaintSeen : public QObject {
 public:
  bool Seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    Seen = Seen || Event->type() == QEvent::Paint;
    return false;
  }
};

// Shows Window, runs the event loop until its first paint has been handled, and writes when.
inline int ShowAndReport(QMainWindow& Window, const TOptions& Options) {
  TPaintSeen Paints;
  QCoreApplication::instance()->installEventFilter(&Paints);
  Window.resize(Options.Size);
  Window.show();
  QElapsedTimer Clock;
  Clock.start();
  while (!Paints.Seen && Clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  if (!Paints.Seen) {
    std::fprintf(stderr, "the window was never painted\n");
    return 1;
  }
  FILE* Out = std::fopen(Options.Out, "w");
  if (!Out) return 1;
  std::fprintf(Out, "%lld\n", static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec);
  return std::fclose(Out) == 0 ? 0 : 1;
}

}  // namespace first_frame
