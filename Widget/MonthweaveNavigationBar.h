// The widget's navigation bar: previous and next month, the month's name as a menu of months,
// the year as a spin box and a Today button, all real Qt widgets. Each acts through a queued
// call to the widget, so no widget of the bar is on the stack when a handler of ours runs.
#pragma once

// First, so that the widget's own declaration of this part (hidden) is the first one seen.
#include <monthweave/MonthweaveWidget.h>

#include <QWidget>

class QMenu;
class QSpinBox;
class QToolButton;

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

class MonthweaveNavigationBar : public QWidget {
  Q_OBJECT

 public:
  explicit MonthweaveNavigationBar(MonthweaveWidget& calendar);

  // Shows the page the calendar is on; a button that would leave the date range is disabled.
  void showPage();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void makeMonthMenu();

  MonthweaveWidget& m_calendar;
  QToolButton* m_previous;
  QToolButton* m_next;
  QToolButton* m_month;
  QMenu* m_monthMenu;
  QSpinBox* m_year;
  QToolButton* m_today;
};

}  // namespace mw

#pragma GCC visibility pop
