// Start-up to first frame of Qt's QCalendarWidget, as it comes (today's month, its navigation
// bar), in a QMainWindow. See FirstFrame.h.
#include <QCalendarWidget>

#include "FirstFrame.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  first_frame::TOptions Options;
  if (!first_frame::Parse(argc, argv, Options)) return 2;
  QMainWindow Window;
  Window.setCentralWidget(new QCalendarWidget);
  return first_frame::ShowAndReport(Window, Options);
}
