// Start-up to first frame of our calendar: a MonthweaveWidget, as the widget comes (today's
// month, its navigation bar where it has one), in a QMainWindow. See FirstFrame.h.
#include <monthweave/MonthweaveWidget.h>

#include "FirstFrame.h"
#include "NavigationBar.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  first_frame::TOptions Options;
  if (!first_frame::Parse(argc, argv, Options)) return 2;
  QMainWindow Window;
  auto* Calendar = new mw::MonthweaveWidget;
  SetNavigationBar(*Calendar, true);
  Window.setCentralWidget(Calendar);
  return first_frame::ShowAndReport(Window, Options);
}
