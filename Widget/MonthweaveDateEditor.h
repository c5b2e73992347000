// The date editor typing on the grid opens, as QCalendarWidget's: a digit typed on the grid
// opens it at the bottom of the calendar with the selected date, and the date typed is taken
// the widget's dateEditAcceptDelay after the last key, or at once with Return; Escape drops it.
#pragma once

// First, so that the widget's own declaration of this part (hidden) is the first one seen.
#include <monthweave/MonthweaveWidget.h>

#include <QObject>

class QDateEdit;
class QKeyEvent;
class QTimer;

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

class MonthweaveDateEditor : public QObject {
  Q_OBJECT

 public:
  explicit MonthweaveDateEditor(MonthweaveWidget& calendar);

  // Opens the editor for a key typed on the grid; false when it is no key that opens it.
  bool keyTyped(QKeyEvent* event);
  bool isOpen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void accept();
  void close();

  MonthweaveWidget& m_calendar;
  QDateEdit* m_edit;
  QTimer* m_timer;
  bool m_forwarding = false;  // a key is on its way to the editor
};

}  // namespace mw

#pragma GCC visibility pop
