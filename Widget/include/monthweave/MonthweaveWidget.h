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

// The widget library's own parts, hidden from a shared library's exports.
class __attribute__((visibility("hidden"))) MonthweaveNavigationBar;
class __attribute__((visibility("hidden"))) MonthweaveDateEditor;
// The header's names kept between paints (Widget/MonthweaveHeaderNames.h).
class TWidgetHeaderNames;

// The calendar as a Qt widget. No call of its own throws: a date it cannot take is ignored or
// clamped with a qWarning naming the date, as QCalendarWidget does.
//
// Lifetime: the widget may be deleted, with plain delete or deleteLater(), from any of its
// signals, from the control's input and selection handlers and from the buttons of its
// navigation bar (they act through queued calls); nothing is reported after it. From what is
// asked during a paint (the day-data provider, paintCell, the control's text, colour and paint
// events) deleteLater() is the way, as from any Qt widget's paint event: the paint of the
// window's other widgets may still hold it. When the signals come among the control's events:
// docs/EVENTS.md.
//
// Like QCalendarWidget, it repaints only what changed (the control's PartialRepaint): a click
// or a key repaints the days whose selection or focus moved, and the control's hooks, the
// day-data provider and paintCell are asked only for the days repainted. An application whose
// answers change for a day nothing touched (its text, colour or data came from elsewhere) says
// so: updateCell(date) for one day, updateCells() for all.
class MonthweaveWidget : public QWidget {
  Q_OBJECT
  // The selected day (the control's Date); its month is shown when it is set.
  Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectionChanged)
  // The earliest day that may be selected.
  Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate)
  // The latest day that may be selected.
  Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate)
  // The weekday of the grid's first column.
  Q_PROPERTY(Qt::DayOfWeek firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek)
  // Lines round every day, out to the grid's edges; off by default.
  Q_PROPERTY(bool gridVisible READ isGridVisible WRITE setGridVisible)
  // How many days the user may select; SingleSelection by default.
  Q_PROPERTY(SelectionMode selectionMode READ selectionMode WRITE setSelectionMode)
  // How the header names the weekdays; ShortDayNames by default.
  Q_PROPERTY(HorizontalHeaderFormat horizontalHeaderFormat READ horizontalHeaderFormat WRITE
                 setHorizontalHeaderFormat)
  // How the week bar numbers the rows; ISOWeekNumbers by default.
  Q_PROPERTY(VerticalHeaderFormat verticalHeaderFormat READ verticalHeaderFormat WRITE
                 setVerticalHeaderFormat)
  // The navigation bar above the grid; shown by default.
  Q_PROPERTY(bool navigationBarVisible READ isNavigationBarVisible WRITE setNavigationBarVisible)
  // Typing a digit on the grid opens a date editor; on by default.
  Q_PROPERTY(bool dateEditEnabled READ isDateEditEnabled WRITE setDateEditEnabled)
  // Milliseconds after the editor's last key before its date is taken; 1500 by default.
  Q_PROPERTY(int dateEditAcceptDelay READ dateEditAcceptDelay WRITE setDateEditAcceptDelay)
  // Every selected day, in date order.
  Q_PROPERTY(
      QList<QDate> selectedDates READ selectedDates WRITE setSelectedDates NOTIFY selectionChanged)
  // The other months' days show their texts; on by default.
  Q_PROPERTY(bool trailingDaysVisible READ trailingDaysVisible WRITE setTrailingDaysVisible)
  // The day number grows with its cell; on by default.
  Q_PROPERTY(bool autoFontSize READ autoFontSize WRITE setAutoFontSize)
  // Where a day's number lies: Qt::AlignCenter (the default) or the top left corner.
  Q_PROPERTY(Qt::Alignment dayNumberAlignment READ dayNumberAlignment WRITE setDayNumberAlignment)

 public:
  // The enums have int as their type, so that any number set through the meta-object is a value
  // the setters can refuse.
  //
  // QCalendarWidget's values, and ours after them: ExtendedSelection, several days (Ctrl
  // toggles a day, Shift and a drag make ranges); ContiguousSelection, one span of days.
  enum SelectionMode : int {
    NoSelection = 0,
    SingleSelection,
    ExtendedSelection,
    ContiguousSelection
  };
  Q_ENUM(SelectionMode)
  // QCalendarWidget's values: no header, or the locale's narrow, short or long day names.
  enum HorizontalHeaderFormat : int {
    NoHorizontalHeader,
    SingleLetterDayNames,
    ShortDayNames,
    LongDayNames
  };
  Q_ENUM(HorizontalHeaderFormat)
  // QCalendarWidget's values, and the control's other rules after them: week 1 holds
  // 1 January; the locale's rule; whole weeks counted from 1 January.
  enum VerticalHeaderFormat : int {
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

  // The selected day; setSelectedDate clamps it into the date range (an invalid date is
  // ignored) and shows its month.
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

  // Lines round every day, out to the grid's edges (the control's moGridLines); setGridVisible is
  // a slot.
  bool isGridVisible() const;
  // NoSelection: clicks and keys select nothing (the bar and paging keys page); Single: one
  // day; Extended: several days and ranges; Contiguous: one span. A value outside the enum is
  // refused with a warning.
  SelectionMode selectionMode() const;
  void setSelectionMode(SelectionMode mode);
  // The header's day names in locale(), or none; a value outside the enum is refused.
  HorizontalHeaderFormat horizontalHeaderFormat() const;
  void setHorizontalHeaderFormat(HorizontalHeaderFormat format);
  // The week bar's numbers by rule, or none; a value outside the enum is refused.
  VerticalHeaderFormat verticalHeaderFormat() const;
  void setVerticalHeaderFormat(VerticalHeaderFormat format);
  // The navigation bar; setNavigationBarVisible is a slot.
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

  // Where a day's number lies: Qt::AlignCenter (the default, as QCalendarWidget's), the static
  // text above it and the info text below; or Qt::AlignTop | Qt::AlignLeft (Qt::AlignLeading
  // for left), the number in the corner with the static text beside it, mirrored right to left
  // like the rest of the grid. Another alignment is refused with a qWarning.
  // @{
  Qt::Alignment dayNumberAlignment() const;
  void setDayNumberAlignment(Qt::Alignment alignment);
  // @}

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

  // Paints the day again soon, asking dayData anew (nothing for a day not shown); updateCells
  // paints every day.
  // @{
  void updateCell(QDate date);
  void updateCells();
  // @}

  // From the control's metrics for six rows, with the navigation bar and the contents margins:
  // the minimum keeps the day numbers and the header's names apart, the hint gives each day
  // room for its texts.
  // @{
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // @}

 public slots:
  // See selectedDate.
  void setSelectedDate(QDate date);
  // Both ends at once (in either order), clamped to the days the control can show; the
  // selection moves inside.
  void setDateRange(QDate min, QDate max);
  // See isGridVisible.
  void setGridVisible(bool show);
  // See isNavigationBarVisible.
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
  // it is over, also for a change made through control().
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
  // QColor or a QList<QColor> drawn as marker dots ("+n" past what fits). The texts are also
  // the day's accessible description, unless Qt::AccessibleDescriptionRole gives one (a text
  // that replaces them; "Today" is still said first). By default the provider's answer.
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
  // All of them, kept until the locale, the format or the font changes.
  const TWidgetHeaderNames& headerNames() const;
  QSize withBarAndMargins(QSize grid) const;
  // Runs a call into the control; what it raises goes to the application's handler.
  template <typename F>
  void guarded(F&& call) const;
  // The date clamped into the range, or an invalid date (with a qWarning) for an invalid one.
  QDate acceptedDate(QDate date, const char* caller) const;
  void selectDate(QDate date);
  // Moves the selected date into the range when it is outside.
  void keepSelectionInRange();
  void showPage(int year, int month);
  void daySelectedOn(TDateTime date);
  void painted();
  // Emits currentPageChanged and selectionChanged for what changed since last reported.
  void reportChanges();

  struct TFreeControl {
    void operator()(TEmbeddedMonthweave* Control) const;
  };
  GridHost* m_gridHost = nullptr;
  // The bar and the editor, held as their Qt bases: the public class names no hidden type.
  QWidget* m_navigationBar = nullptr;
  QObject* m_dateEditor = nullptr;
  std::unique_ptr<TEmbeddedMonthweave, TFreeControl> m_control;
  std::pair<int, int> m_page;  // year and month last reported
  QList<QDate> m_selection;    // the selected days last reported, in order
  QSize m_hint;                // the size hint the layout last saw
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
