// MonthweaveWidget: the calendar control as a Qt widget with QCalendarWidget's public API. A
// program written for QCalendarWidget compiles against it by changing the class name (and
// QCalendarWidget:: in enum names). It owns one TMonthweave whose window fills the widget below
// a navigation bar; control() reaches every property and event of the control for what the
// widget does not cover. Where the two calendars differ in look or timing: docs/MIGRATING.md.
#pragma once

#include <QCalendar>
#include <QDate>
#include <QList>
#include <QMap>
#include <QSize>
#include <QTextCharFormat>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveDates.h>

class QPainter;
class QKeyEvent;

namespace mw {

class MonthweaveNavigationBar;
class MonthweaveDateEditor;

// The calendar as a Qt widget. No call of its own throws: a date it cannot take is ignored or
// clamped with a qWarning naming the date, as QCalendarWidget does.
//
// Lifetime: the widget may be deleted, with plain delete or deleteLater(), from any of its
// signals, from its day-data provider and paintCell, from any event handler of the control
// and from the buttons of its navigation bar (they act through queued calls); nothing is
// reported after it. When the signals come among the control's events: docs/EVENTS.md.
//
// Like QCalendarWidget, it repaints only what changed (the control's PartialRepaint): a click
// or a key repaints the days whose selection or focus moved. The control's hooks are asked at
// every paint, but an application whose answers change for a day nothing touched (its text,
// colour or data came from elsewhere) says so: updateCell(date) for one day, updateCells() for
// all.
class MonthweaveWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectionChanged)
  Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate)
  Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate)
  Q_PROPERTY(Qt::DayOfWeek firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek)
  Q_PROPERTY(bool gridVisible READ isGridVisible WRITE setGridVisible)
  Q_PROPERTY(SelectionMode selectionMode READ selectionMode WRITE setSelectionMode)
  Q_PROPERTY(HorizontalHeaderFormat horizontalHeaderFormat READ horizontalHeaderFormat WRITE
                 setHorizontalHeaderFormat)
  Q_PROPERTY(VerticalHeaderFormat verticalHeaderFormat READ verticalHeaderFormat WRITE
                 setVerticalHeaderFormat)
  Q_PROPERTY(bool navigationBarVisible READ isNavigationBarVisible WRITE setNavigationBarVisible)
  Q_PROPERTY(bool dateEditEnabled READ isDateEditEnabled WRITE setDateEditEnabled)
  Q_PROPERTY(int dateEditAcceptDelay READ dateEditAcceptDelay WRITE setDateEditAcceptDelay)
  Q_PROPERTY(
      QList<QDate> selectedDates READ selectedDates WRITE setSelectedDates NOTIFY selectionChanged)
  Q_PROPERTY(bool trailingDaysVisible READ trailingDaysVisible WRITE setTrailingDaysVisible)
  Q_PROPERTY(bool autoFontSize READ autoFontSize WRITE setAutoFontSize)

 public:
  // QCalendarWidget's values, and ours after them: ExtendedSelection, several days (Ctrl
  // toggles a day); ContiguousSelection, one span of days.
  enum SelectionMode { NoSelection = 0, SingleSelection, ExtendedSelection, ContiguousSelection };
  Q_ENUM(SelectionMode)
  enum HorizontalHeaderFormat {
    NoHorizontalHeader,
    SingleLetterDayNames,
    ShortDayNames,
    LongDayNames
  };
  Q_ENUM(HorizontalHeaderFormat)
  // QCalendarWidget's values, and the control's other rules after them: week 1 holds
  // 1 January; the locale's rule; whole weeks counted from 1 January.
  enum VerticalHeaderFormat {
    NoVerticalHeader,
    ISOWeekNumbers,
    JanuaryFirstWeekNumbers,
    LocaleWeekNumbers,
    CountedWeekNumbers
  };
  Q_ENUM(VerticalHeaderFormat)
  // Beside Qt's item roles, for dayData: the one-line text at the top right of a day.
  enum DayDataRole { StaticTextRole = Qt::UserRole + 1 };

  // Answers dayData: the value of one role for one day, or an invalid QVariant for none.
  using DayDataProvider = std::function<QVariant(QDate date, int role)>;

  // Today's month, today selected, with QCalendarWidget's defaults: first day of the week from
  // locale(), ISO week numbers, short day names, no grid, single selection, navigation bar.
  explicit MonthweaveWidget(QWidget* parent = nullptr);
  // Frees the control, which first hands every cell's data to OnFreeDay.
  ~MonthweaveWidget() override;

  // The control, for every property and event the widget does not cover. The widget owns it,
  // decides its bounds and uses its hooks; the control's event slots are the application's.
  TMonthweave* control() const;

  QDate selectedDate() const;
  // The names of selectedDate and setSelectedDate before the widget took QCalendarWidget's.
  // @{
  QDate date() const { return selectedDate(); }
  void setDate(QDate date) { setSelectedDate(date); }
  // @}
  // The earliest and latest day that may be selected; by default the first and last day the
  // control can show. Setting one moves the other when they cross, and the selection into the
  // range, as QCalendarWidget does. An invalid date is ignored.
  // @{
  QDate minimumDate() const;
  void setMinimumDate(QDate date);
  QDate maximumDate() const;
  void setMaximumDate(QDate date);
  // @}

  // The column the week starts with; from locale(), again whenever the locale changes.
  Qt::DayOfWeek firstDayOfWeek() const;
  void setFirstDayOfWeek(Qt::DayOfWeek dayOfWeek);

  bool isGridVisible() const;
  SelectionMode selectionMode() const;
  void setSelectionMode(SelectionMode mode);
  HorizontalHeaderFormat horizontalHeaderFormat() const;
  void setHorizontalHeaderFormat(HorizontalHeaderFormat format);
  VerticalHeaderFormat verticalHeaderFormat() const;
  void setVerticalHeaderFormat(VerticalHeaderFormat format);
  bool isNavigationBarVisible() const;
  // Typing a digit on the grid opens a date editor; it is accepted dateEditAcceptDelay
  // milliseconds (at least 0) after the last key, or at once with Return. On by default, 1500.
  // @{
  bool isDateEditEnabled() const;
  void setDateEditEnabled(bool enable);
  int dateEditAcceptDelay() const;
  void setDateEditAcceptDelay(int delay);
  // @}

  // Every selected day, in date order. setSelectedDates selects those the selection mode
  // allows (one with SingleSelection) within the date range; an invalid date is skipped.
  // @{
  QList<QDate> selectedDates() const;
  void setSelectedDates(const QList<QDate>& dates);
  // @}
  // The other months' days show their texts; on by default.
  bool trailingDaysVisible() const;
  void setTrailingDaysVisible(bool visible);
  // The day number grows with its cell; on by default.
  bool autoFontSize() const;
  void setAutoFontSize(bool on);

  // The month and the year on the grid.
  // @{
  int monthShown() const;
  int yearShown() const;
  // @}

  // Text formats as QCalendarWidget's: for a day, the weekday's format merged with the date's
  // (the date's wins); for the header, the header's merged with the weekday's. The foreground
  // and background colours and the font's family, weight, italic and underline are used; a
  // selected day keeps its selection colours. setDateTextFormat with a null date clears every
  // date's format.
  // @{
  QMap<QDate, QTextCharFormat> dateTextFormat() const;
  QTextCharFormat dateTextFormat(QDate date) const;
  void setDateTextFormat(QDate date, const QTextCharFormat& format);
  QTextCharFormat weekdayTextFormat(Qt::DayOfWeek dayOfWeek) const;
  void setWeekdayTextFormat(Qt::DayOfWeek dayOfWeek, const QTextCharFormat& format);
  QTextCharFormat headerTextFormat() const;
  void setHeaderTextFormat(const QTextCharFormat& format);
  // @}

  // The calendar system; only the Gregorian calendar is shown (another is refused with a
  // qWarning).
  // @{
  QCalendar calendar() const;
  void setCalendar(QCalendar calendar);
  // @}

  // The provider dayData asks by default (roles: see dayData); an empty one answers nothing.
  void setDayDataProvider(DayDataProvider provider);

  // Paints the day again, asking dayData anew; updateCells paints every day.
  // @{
  void updateCell(QDate date);
  void updateCells();
  // @}

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  void setSelectedDate(QDate date);
  void setDateRange(QDate min, QDate max);
  void setGridVisible(bool show);
  void setNavigationBarVisible(bool visible);
  // Page the grid to a month and leave the selection. Past the date range they stop at it.
  // @{
  void setCurrentPage(int year, int month);
  void showNextMonth();
  void showPreviousMonth();
  void showNextYear();
  void showPreviousYear();
  void showSelectedDate();
  void showToday();
  // @}

 signals:
  // The set of selected days changed: once per change, when the call, click or key that made
  // it is over (a change made through control() outside the control's own events comes once
  // control is back in the event loop).
  void selectionChanged();
  // A day was pressed with the mouse (the selection follows on the press).
  void clicked(QDate date);
  // A day was activated: Return or Enter on the grid, or a double-click.
  void activated(QDate date);
  // The grid shows another month.
  void currentPageChanged(int year, int month);
  // Whenever OnSelectDay fires: by a click, a key, navigation or a date set; after the handler.
  void daySelected(QDate date);

 protected:
  // The value of role for a day, asked at paint time: Qt::DisplayRole the info text,
  // StaticTextRole the static text, Qt::ToolTipRole the hint, Qt::ForegroundRole and
  // Qt::BackgroundRole colours (QColor or QBrush), Qt::FontRole a QFont, Qt::DecorationRole a
  // QColor or a QList<QColor> drawn as marker dots ("+n" past what fits), and
  // Qt::AccessibleDescriptionRole a text for screen readers. By default the provider's answer.
  virtual QVariant dayData(QDate date, int role) const;
  // Paints one day in rect (the cell, in the painter's coordinates). The default draws the
  // control's cell with its texts and markers; an override may draw over it or instead of it,
  // and may read the control's state (control()->FindCell(...)). Called only when the calendar
  // is painted on a raster canvas (not on a recording one).
  virtual void paintCell(QPainter* painter, const QRect& rect, QDate date) const;

  // A digit the grid leaves opens the date editor.
  void keyPressEvent(QKeyEvent* event) override;
  // Palette, font, locale, layout direction and enabled state follow the widget's.
  void changeEvent(QEvent* event) override;

 private:
  class TEmbeddedMonthweave;
  class GridHost;
  friend class TEmbeddedMonthweave;
  friend class MonthweaveNavigationBar;
  friend class MonthweaveDateEditor;

  void applyQtDefaults();
  void followPalette();
  void followFont();
  void followLocale();
  void followLayoutDirection();
  void applyFirstDayOfWeek(Qt::DayOfWeek dayOfWeek);
  void windowCreated();
  void updateNavigationBar();
  QSize gridSizeForCells(int cellWidth, int cellHeight) const;
  QSize gridSizeHint(bool minimum) const;
  // The header's name of a day (1 Monday .. 7 Sunday) in the header format, and the widest.
  QString headerName(int day) const;
  int headerNameWidth() const;
  QSize withBarAndMargins(QSize grid) const;
  // Runs a call into the control; what it raises goes to the application's handler.
  template <typename F>
  void guarded(F&& call) const;
  // The date clamped into the range, or an invalid date (with a qWarning) for an invalid one.
  QDate acceptedDate(QDate date, const char* caller) const;
  void selectDate(QDate date);
  void showPage(int year, int month);
  void selectionTouched();
  void daySelectedOn(TDateTime date);
  void painted();
  // Emits currentPageChanged and selectionChanged for what changed since last reported.
  void reportChanges();

  struct TFreeControl {
    void operator()(TEmbeddedMonthweave* Control) const;
  };
  GridHost* m_gridHost = nullptr;
  MonthweaveNavigationBar* m_navigationBar = nullptr;
  MonthweaveDateEditor* m_dateEditor = nullptr;
  std::unique_ptr<TEmbeddedMonthweave, TFreeControl> m_control;
  std::pair<int, int> m_page;  // year and month last reported
  QList<QDate> m_selection;    // the selected days last reported, in order
  bool m_selectionTouched = false;
  bool m_reportQueued = false;
  QSize m_hint;  // the size hint the layout last saw
  QDate m_minimumDate, m_maximumDate;
  SelectionMode m_selectionMode = SingleSelection;
  HorizontalHeaderFormat m_horizontalHeaderFormat = ShortDayNames;
  VerticalHeaderFormat m_verticalHeaderFormat = ISOWeekNumbers;
  bool m_dateEditEnabled = true;
  int m_dateEditAcceptDelay = 1500;
  QMap<QDate, QTextCharFormat> m_dateFormats;
  QMap<Qt::DayOfWeek, QTextCharFormat> m_weekdayFormats;
  QTextCharFormat m_headerFormat;
  DayDataProvider m_dayDataProvider;
};

}  // namespace mw
