// MonthweaveWidget: the calendar control as a Qt widget. It owns one TMonthweave whose window is
// a child filling the widget, so the calendar takes part in layouts and follows show, hide,
// enable, resize and reparenting like any other widget; a QApplication is all it needs.
// control() reaches every property and event of the control, and the control's selection also
// comes out as Qt signals, beside (not instead of) the application's own OnSelectDay.
#pragma once

#include <QDate>
#include <QSize>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveDates.h>

class QResizeEvent;

namespace mw {

// The calendar as a Qt widget: one TMonthweave filling it, with the control's selection and
// month also reported as signals. Unlike a form, it switches keyboard focus, the application's
// palette and language and the accessible table on for the control (for a form's calendars:
// EnableMonthweaveAccessibility). When the signals come among the control's events:
// docs/EVENTS.md.
// Like QCalendarWidget, it repaints only what changed (the control's PartialRepaint): a click
// or a key repaints the days whose selection or focus moved. The control's hooks are asked at
// every paint, but an application whose answers change for a day nothing touched (its text,
// colour or data came from elsewhere) says so: control()->InvalidateDate(date) for one day,
// update() for all.
class MonthweaveWidget : public QWidget {
  Q_OBJECT

 public:
  // A calendar showing today's month, today selected. EInvalidOperation when a window host of
  // another kind than Qt's is installed.
  explicit MonthweaveWidget(QWidget* parent = nullptr);
  // Frees the control, which first hands every cell's data to OnFreeDay. A handler of the
  // control may delete the widget (nothing is reported after it); from a handler of a click or
  // key on the calendar, or from one of the widget's signals, deleteLater() is the safe way, as
  // for any Qt widget whose own event is still being delivered.
  ~MonthweaveWidget() override;

  // The control, for every property and event. The widget owns it and decides its bounds.
  TMonthweave* control() const;

  // The control's Date. setDate is its SetDate (OnSelectDay and daySelected follow):
  // EConvertError for a date it cannot show.
  QDate date() const;
  void setDate(QDate date);

  // From the control's metrics (the extent of the day digits, the header and the week bar),
  // for six rows so that every month fits: the minimum has room for the day numbers, the hint
  // for each cell's static and info texts too.
  // @{
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // @}

 signals:
  // Whenever OnSelectDay fires: by a click, a key, navigation or SetDate; after the handler.
  void daySelected(QDate date);
  // The set of selected days changed (reported once the operation that changed it is over).
  void selectionChanged();
  // The month shown (the control's CurrentYear and CurrentMonth) changed.
  void monthChanged(int year, int month);

 protected:
  // The control is kept at the widget's size.
  void resizeEvent(QResizeEvent* event) override;
  // A change of the widget's palette (its own, or the application's it inherits) recolours it.
  void changeEvent(QEvent* event) override;

 private:
  class TEmbeddedMonthweave;
  friend class TEmbeddedMonthweave;

  // What the widget switches on for Qt applications, where a form leaves it off: keyboard focus
  // (Tab, a click), the application's palette and language, and the accessible table.
  void applyQtDefaults();
  // The control's palette colours from the widget's palette.
  void followPalette();
  // The control has a (new) window: it fills the widget and takes the widget's focus.
  void windowCreated();
  QSize sizeForCells(int cellWidth, int cellHeight) const;
  // The control reports these; the signals follow from them.
  void selectionTouched();
  void daySelectedOn(TDateTime date);
  void painted();
  // Emits monthChanged and selectionChanged for what changed since they were last emitted.
  void reportChanges();

  // Frees the control in both phases of its end (Free), so its descendant's part is reached.
  struct TFreeControl {
    void operator()(TEmbeddedMonthweave* Control) const;
  };
  std::unique_ptr<TEmbeddedMonthweave, TFreeControl> FControl;
  std::pair<int, int> FMonth;         // year and month last reported
  std::vector<TDateTime> FSelection;  // the selected days last reported, in order
  bool FSelectionTouched = false;
  bool FReportQueued = false;
  QSize FHint;  // the size hint the layout last saw
};

}  // namespace mw
