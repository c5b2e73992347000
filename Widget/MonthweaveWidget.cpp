// The Qt widget around one control: the navigation bar and the control's window in a layout,
// QCalendarWidget's properties and slots over the control, and the control's notifications
// turned into signals. Nothing here lets an exception out into Qt.
#include <monthweave/MonthweaveWidget.h>

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include <monthweave/Backend.h>
#include <monthweave/qt/QtBackend.h>
#include <monthweave/qt/QtWindowHost.h>

#include "MonthweaveAccessible.h"
#include "MonthweaveDateEditor.h"
#include "MonthweaveEmbedded.h"
#include "MonthweaveNavigationBar.h"
#include "MonthweaveQtValues.h"

namespace mw {

template <typename F>
void MonthweaveWidget::guarded(F&& call) const {
  try {
    call();
  } catch (const std::exception& E) {
    ApplicationHandleException(E);
  } catch (...) {
    ApplicationHandleException(Exception("A handler of the calendar raised a non-exception"));
  }
}

// The area below the navigation bar that the control's window fills.
class MonthweaveWidget::GridHost : public QWidget {
 public:
  explicit GridHost(MonthweaveWidget& calendar) : QWidget(&calendar), m_calendar(calendar) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  QSize sizeHint() const override { return m_calendar.gridSizeHint(false); }
  QSize minimumSizeHint() const override { return m_calendar.gridSizeHint(true); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (m_calendar.m_control)
      m_calendar.guarded([&] { m_calendar.m_control->SetBounds(0, 0, width(), height()); });
  }

 private:
  MonthweaveWidget& m_calendar;
};

namespace {

// Errors of the control's handlers that reach no caller: to the application's handler, else
// to a qWarning (never a message box the application did not ask for).
void warnWithoutHandler() {
  static const bool Installed = [] {
    TExceptionHandler Previous = SetApplicationExceptionHandler({});
    if (!Previous) Previous = [](const std::exception& E) { qWarning("Monthweave: %s", E.what()); };
    SetApplicationExceptionHandler(std::move(Previous));
    return true;
  }();
  (void)Installed;
}

// The first or last day of the months whose whole grid the control can show, with weeks from
// FirstDay.
QDate firstShowableDay(TWeek FirstDay) {
  for (int Month = 1;; ++Month)
    if (TMonthGrid::Of(EncodeDate(1, Month, 1), FirstDay).InRange()) return QDate(1, Month, 1);
}
QDate lastShowableDay(TWeek FirstDay) {
  for (int Month = 12;; --Month)
    if (TMonthGrid::Of(EncodeDate(9999, Month, 1), FirstDay).InRange())
      return QDate(9999, Month, 1).addMonths(1).addDays(-1);
}

// The weekend of a locale: the days it does not work.
TWeekDays weekendOf(const QLocale& Locale) {
  const QList<Qt::DayOfWeek> Working = Locale.weekdays();
  TWeekDays Days;
  for (int Day = 1; Day <= 7; ++Day)
    if (!Working.contains(Qt::DayOfWeek(Day))) Days.Include(TWeek(Day));
  return Days;
}

void switchOption(TMonthweave& C, TMonthweaveOption O, bool On) {
  TMonthweaveOptions Options = C.Options();
  if (On)
    Options.Include(O);
  else
    Options.Exclude(O);
  C.SetOptions(Options);
}

TWeekNumberRule ruleOf(MonthweaveWidget::VerticalHeaderFormat Format) {
  switch (Format) {
    case MonthweaveWidget::JanuaryFirstWeekNumbers: return wrWeekOfJanuaryFirst;
    case MonthweaveWidget::LocaleWeekNumbers: return wrLocale;
    case MonthweaveWidget::CountedWeekNumbers: return wrCountFromJanuary;
    default: return wrIso8601;
  }
}

}  // namespace

void MonthweaveWidget::TFreeControl::operator()(TEmbeddedMonthweave* Control) const {
  Free(Control);
}

MonthweaveWidget::MonthweaveWidget(QWidget* parent) : QWidget(parent) {
  TQtWindowHost::Ensure();
  InstallMonthweaveAccessibility();
  warnWithoutHandler();
  // A calendar uses the room it is given: bigger cells show more of each day.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_gridHost = new GridHost(*this);
  m_control.reset(new TEmbeddedMonthweave(*this));
  m_minimumDate = firstShowableDay(m_control->FirstDayOfWeek());
  m_maximumDate = lastShowableDay(m_control->FirstDayOfWeek());
  // The control holds the range from the start: its keys stop there, not at the trailing days
  // its grid shows before the first month.
  guarded([&] { m_control->SetDateRange(FromQDate(m_minimumDate), FromQDate(m_maximumDate)); });
  m_page = {m_control->CurrentYear(), m_control->CurrentMonth()};
  m_selection = selectedDates();
  guarded([&] { m_control->HandleNeeded(); });
  applyQtDefaults();
  m_navigationBar = new MonthweaveNavigationBar(*this);
  m_dateEditor = new MonthweaveDateEditor(*this);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(m_navigationBar);
  Layout->addWidget(m_gridHost, 1);
  setFocusProxy(m_gridHost);
}

MonthweaveWidget::~MonthweaveWidget() = default;

TMonthweave* MonthweaveWidget::control() const { return m_control.get(); }

void MonthweaveWidget::applyQtDefaults() {
  // Tab and a click focus the calendar, and its keys and wheel work.
  setFocusPolicy(Qt::StrongFocus);
  m_control->SetTabStop(true);
  // A click or a key repaints the days it changed; updateCell and updateCells tell the rest.
  m_control->SetPartialRepaint(true);
  // Palette and language: the system colours from the application's QPalette (for the whole
  // process: the frame follows it), the calendar's colours from the widget's own palette, made
  // readable, and the locale's day names.
  SetSystemColorsFromPalette(true);
  followPalette();
  m_control->SetPaletteColors(true);
  m_control->SetLocaleDayNames(true);
  TMonthweaveOptions Options = m_control->Options();
  Options.Exclude(moLines);  // QCalendarWidget's grid is off by default
  Options.Include(moHint);   // the provider's tooltips
  // The selection is a set of dates in every mode: paging keeps it, and ranges span months.
  Options.Include(moSelectionKeepsDates);
  Options.Include(moWatchToday);  // today's colours move at midnight while the widget is shown
  m_control->SetOptions(Options);
  guarded([&] {
    m_control->SetWeekNumberRule(ruleOf(m_verticalHeaderFormat));
    m_control->SetDayNumberAlignment(daCenter);  // as QCalendarWidget's numbers
  });
  followFont();
  followLocale();
  followLayoutDirection();
}

// ---- Following the widget's settings -------------------------------------------------------

void MonthweaveWidget::followPalette() {
  QPalette P = palette();
  if (!isEnabled())
    for (int Role = 0; Role < QPalette::NColorRoles; ++Role) {
      const auto R = QPalette::ColorRole(Role);
      P.setColor(QPalette::Active, R, P.color(QPalette::Disabled, R));
    }
  TSystemColorTable Colors{};
  QtPaletteColors(P, Colors);
  guarded([&] { m_control->SetPaletteSource(&Colors); });
}

void MonthweaveWidget::followFont() {
  guarded([&] { assignQFont(*m_control->Font(), font()); });
  m_hint = QSize();
  updateGeometry();
}

// The control speaks the widget's language; the first day of the week and the weekend follow
// it, as QCalendarWidget's first day does at every change of locale.
void MonthweaveWidget::followLocale() {
  const QLocale L = locale();
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] {
    try {
      m_control->SetLocale(L.name().toStdString());
    } catch (const EConvertError&) {
      m_control->SetLocale("");  // a locale the platform does not know by name: the user's
    }
    if (Self) m_control->SetWeekendDays(weekendOf(L));
  });
  if (!Self) return;
  applyFirstDayOfWeek(L.firstDayOfWeek());
  if (!Self) return;
  updateNavigationBar();
  updateGeometry();
}

void MonthweaveWidget::followLayoutDirection() {
  guarded([&] {
    m_control->SetBiDiMode(layoutDirection() == Qt::RightToLeft ? bdRightToLeft : bdLeftToRight);
    m_control->Invalidate();
  });
}

void MonthweaveWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::EnabledChange: followPalette(); break;
    case QEvent::FontChange: followFont(); break;
    case QEvent::LocaleChange: followLocale(); break;
    case QEvent::LayoutDirectionChange: followLayoutDirection(); break;
    default: break;
  }
}

void MonthweaveWidget::keyPressEvent(QKeyEvent* event) {
  // Keys the grid leaves: a digit opens the date editor.
  if (static_cast<MonthweaveDateEditor*>(m_dateEditor)->keyTyped(event)) return;
  QWidget::keyPressEvent(event);
}

void MonthweaveWidget::windowCreated() {
  // The grid's window takes the keys when the widget is focused.
  if (QWidget* Grid = TQtWindowHost::WidgetOf(*m_control)) m_gridHost->setFocusProxy(Grid);
  updateGeometry();
}

// ---- Size hints ----------------------------------------------------------------------------

QSize MonthweaveWidget::gridSizeForCells(int cellWidth, int cellHeight) const {
  const TMonthweave& C = *m_control;
  int W = 7 * cellWidth, H = 6 * cellHeight;
  if (C.WeekBarVisible()) W += RectWidth(C.WeekBarRect());
  if (C.HeaderVisible()) H += RectHeight(C.HeaderRect());
  const int Frame = 2 * C.FrameWidth();
  return QSize(W + Frame, H + Frame);
}

QString MonthweaveWidget::headerName(int day) const { return headerNames().Name(day); }

const TWidgetHeaderNames& MonthweaveWidget::headerNames() const {
  QLocale::FormatType Type = QLocale::ShortFormat;
  if (m_horizontalHeaderFormat == SingleLetterDayNames) Type = QLocale::NarrowFormat;
  if (m_horizontalHeaderFormat == LongDayNames) Type = QLocale::LongFormat;
  m_control->HeaderNames.Follow(locale(), Type, font(), m_control->Header()->Bold());
  return m_control->HeaderNames;
}

int MonthweaveWidget::headerNameWidth() const {
  if (m_horizontalHeaderFormat == NoHorizontalHeader) return 0;
  return headerNames().Widest();
}

// A cell keeps 2 pixels on each side. At the minimum it has room for the day number and the
// header's names stay apart; the hint also keeps the day's corner a third of the cell, at least
// the digits' height, so the static and info texts have room.
QSize MonthweaveWidget::gridSizeHint(bool minimum) const {
  const TSize D = m_control->DigitExtent();
  const int Names = headerNameWidth() + 6;
  if (minimum) return gridSizeForCells(std::max(D.cx + 4, Names), D.cy + 4);
  const int Corner = 3 * std::max(D.cx, D.cy);
  return gridSizeForCells(std::max(Corner + 4, Names), Corner + 4);
}

QSize MonthweaveWidget::withBarAndMargins(QSize grid) const {
  QSize S = grid;
  if (!m_navigationBar->isHidden()) {
    const QSize Bar = m_navigationBar->sizeHint();
    S = QSize(std::max(S.width(), Bar.width()), S.height() + Bar.height());
  }
  const QMargins M = contentsMargins();
  return S + QSize(M.left() + M.right(), M.top() + M.bottom());
}

QSize MonthweaveWidget::sizeHint() const { return withBarAndMargins(gridSizeHint(false)); }

QSize MonthweaveWidget::minimumSizeHint() const { return withBarAndMargins(gridSizeHint(true)); }

void MonthweaveWidget::painted() {
  // The header and the week bar change the hint without telling anyone; a paint follows them.
  const QSize Hint = sizeHint();
  if (Hint == m_hint) return;
  m_hint = Hint;
  m_gridHost->updateGeometry();
  updateGeometry();
}

// ---- Dates and pages -----------------------------------------------------------------------

QDate MonthweaveWidget::selectedDate() const { return ToQDate(m_control->Date()); }

QDate MonthweaveWidget::acceptedDate(QDate date, const char* caller) const {
  if (!date.isValid()) {
    qWarning("MonthweaveWidget::%s: an invalid date is ignored", caller);
    return {};
  }
  const QDate Clamped = std::clamp(date, m_minimumDate, m_maximumDate);
  if (Clamped != date)
    qWarning("MonthweaveWidget::%s: %s is outside %s .. %s; %s is taken", caller,
             qPrintable(iso(date)), qPrintable(iso(m_minimumDate)), qPrintable(iso(m_maximumDate)),
             qPrintable(iso(Clamped)));
  return Clamped;
}

void MonthweaveWidget::setSelectedDate(QDate date) {
  const QDate D = acceptedDate(date, "setSelectedDate");
  if (D.isValid()) selectDate(D);
}

void MonthweaveWidget::selectDate(QDate date) {
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] {
    // One day is the selection, as QCalendarWidget's setSelectedDate makes it. A handler of
    // the change may delete the widget.
    if (m_control->MultiSelect() && m_control->SelectedCount() > 0 &&
        !(m_control->SelectedCount() == 1 && m_control->Date() == FromQDate(date)))
      m_control->UnselectAll();
    if (Self) m_control->SetDate(FromQDate(date));
  });
  if (Self) reportChanges();
}

// The control keeps input inside its limits, but knows no limit at its day zero (30 December
// 1899): a range ending there is kept here, after the input.
void MonthweaveWidget::keepSelectionInRange() {
  const QDate Selected = selectedDate();
  const QDate Inside = std::clamp(Selected, m_minimumDate, m_maximumDate);
  if (Inside != Selected) selectDate(Inside);
}

QDate MonthweaveWidget::minimumDate() const { return m_minimumDate; }
QDate MonthweaveWidget::maximumDate() const { return m_maximumDate; }

void MonthweaveWidget::setMinimumDate(QDate date) {
  if (!date.isValid()) {
    qWarning("MonthweaveWidget::setMinimumDate: an invalid date is ignored");
    return;
  }
  setDateRange(date, std::max(date, m_maximumDate));
}

void MonthweaveWidget::setMaximumDate(QDate date) {
  if (!date.isValid()) {
    qWarning("MonthweaveWidget::setMaximumDate: an invalid date is ignored");
    return;
  }
  setDateRange(std::min(date, m_minimumDate), date);
}

void MonthweaveWidget::setDateRange(QDate min, QDate max) {
  if (!min.isValid() || !max.isValid()) {
    qWarning("MonthweaveWidget::setDateRange: an invalid date is ignored (%s .. %s)",
             qPrintable(iso(min)), qPrintable(iso(max)));
    return;
  }
  if (min > max) std::swap(min, max);
  const QDate First = firstShowableDay(m_control->FirstDayOfWeek()),
              Last = lastShowableDay(m_control->FirstDayOfWeek());
  if (min < First || max > Last)
    qWarning(
        "MonthweaveWidget::setDateRange: %s .. %s reaches past the days the calendar shows "
        "(%s .. %s)",
        qPrintable(iso(min)), qPrintable(iso(max)), qPrintable(iso(First)), qPrintable(iso(Last)));
  m_minimumDate = std::clamp(min, First, Last);
  m_maximumDate = std::clamp(max, First, Last);
  // The control's limits stop its keys, clicks and navigation too; it moves the selection
  // inside them.
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] { m_control->SetDateRange(FromQDate(m_minimumDate), FromQDate(m_maximumDate)); });
  if (!Self) return;
  keepSelectionInRange();
  if (!Self) return;
  reportChanges();
  if (Self) updateNavigationBar();
}

int MonthweaveWidget::monthShown() const { return m_control->ShownMonth(); }
int MonthweaveWidget::yearShown() const { return m_control->ShownYear(); }

void MonthweaveWidget::setCurrentPage(int year, int month) {
  const QDate First(year, month, 1);
  if (!First.isValid()) {
    qWarning("MonthweaveWidget::setCurrentPage: %d-%02d is no month", year, month);
    return;
  }
  const QDate Min(m_minimumDate.year(), m_minimumDate.month(), 1);
  const QDate Max(m_maximumDate.year(), m_maximumDate.month(), 1);
  const QDate Page = std::clamp(First, Min, Max);
  showPage(Page.year(), Page.month());
}

void MonthweaveWidget::showPage(int year, int month) {
  if (year == yearShown() && month == monthShown()) return;
  const QPointer<MonthweaveWidget> Self(this);
  const QDate Selected = selectedDate();
  guarded([&] {
    // The selected day's own month is shown as the selection made it, selected and focused.
    if (Selected.year() == year && Selected.month() == month)
      m_control->SetDate(FromQDate(Selected));
    else
      m_control->ShowMonth(year, month);
  });
  if (Self) reportChanges();
}

void MonthweaveWidget::showNextMonth() {
  const QDate Next = QDate(yearShown(), monthShown(), 1).addMonths(1);
  setCurrentPage(Next.year(), Next.month());
}

void MonthweaveWidget::showPreviousMonth() {
  const QDate Previous = QDate(yearShown(), monthShown(), 1).addMonths(-1);
  if (Previous.isValid()) setCurrentPage(Previous.year(), Previous.month());
}

void MonthweaveWidget::showNextYear() { setCurrentPage(yearShown() + 1, monthShown()); }

void MonthweaveWidget::showPreviousYear() {
  if (yearShown() > 1) setCurrentPage(yearShown() - 1, monthShown());
}

void MonthweaveWidget::showSelectedDate() {
  const QDate D = selectedDate();
  setCurrentPage(D.year(), D.month());
}

void MonthweaveWidget::showToday() {
  const QDate D = QDate::currentDate();
  setCurrentPage(D.year(), D.month());
}

void MonthweaveWidget::updateNavigationBar() {
  if (m_navigationBar) static_cast<MonthweaveNavigationBar*>(m_navigationBar)->showPage();
}

// ---- Selection and look ----------------------------------------------------------------------

QList<QDate> MonthweaveWidget::selectedDates() const {
  if (!m_control->MultiSelect()) return {selectedDate()};
  QList<QDate> Dates;
  for (const TDate D : m_control->SelectedDates()) Dates.append(ToQDate(D));
  return Dates;
}

void MonthweaveWidget::setSelectedDates(const QList<QDate>& dates) {
  QList<QDate> Days;
  for (const QDate D : dates) {
    const QDate A = acceptedDate(D, "setSelectedDates");
    if (A.isValid() && !Days.contains(A)) Days.append(A);
  }
  std::sort(Days.begin(), Days.end());
  if (Days.isEmpty()) return;
  if (m_selectionMode == SingleSelection || m_selectionMode == NoSelection) {
    selectDate(Days.first());
    return;
  }
  if (m_selectionMode == ContiguousSelection) Days = {Days.first(), Days.last()};
  // Each run of consecutive days is one range; the first replaces the selection.
  QList<std::pair<QDate, QDate>> Runs;
  for (const QDate D : Days)
    if (!Runs.isEmpty() && Runs.last().second.addDays(1) == D)
      Runs.last().second = D;
    else
      Runs.append({D, D});
  if (m_selectionMode == ContiguousSelection) Runs = {{Days.first(), Days.last()}};
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] {
    m_control->SelectDates(FromQDate(Runs.first().first), FromQDate(Runs.first().second));
    // The control adds single days of the month shown; the other runs need it to show them.
    for (qsizetype I = 1; I < Runs.size() && Self; ++I)
      for (QDate D = Runs[I].first; D <= Runs[I].second && Self; D = D.addDays(1))
        if (PDayCell Cell = m_control->FindCell(FromQDate(D)))
          m_control->SelectCell(Cell);
        else
          qWarning("MonthweaveWidget::setSelectedDates: %s is not on the month shown; left out",
                   qPrintable(iso(D)));
  });
  if (Self) reportChanges();
}

Qt::DayOfWeek MonthweaveWidget::firstDayOfWeek() const {
  return Qt::DayOfWeek(m_control->FirstDayOfWeek());
}

void MonthweaveWidget::setFirstDayOfWeek(Qt::DayOfWeek dayOfWeek) {
  if (dayOfWeek < Qt::Monday || dayOfWeek > Qt::Sunday) {
    qWarning("MonthweaveWidget::setFirstDayOfWeek: %d is no day of the week", int(dayOfWeek));
    return;
  }
  applyFirstDayOfWeek(dayOfWeek);
}

// The range follows the days a grid from that weekday can show.
void MonthweaveWidget::applyFirstDayOfWeek(Qt::DayOfWeek dayOfWeek) {
  const TWeek Old = m_control->FirstDayOfWeek();
  const QDate OldFirst = firstShowableDay(Old), OldLast = lastShowableDay(Old);
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] { m_control->SetFirstDayOfWeek(dayOfWeek); });
  if (!Self) return;
  const TWeek New = m_control->FirstDayOfWeek();
  if (New == Old) return;
  const QDate First = firstShowableDay(New), Last = lastShowableDay(New);
  // A default end stays the default; a set end stays within what can be shown.
  const QDate Min = m_minimumDate == OldFirst ? First : std::clamp(m_minimumDate, First, Last);
  const QDate Max = m_maximumDate == OldLast ? Last : std::clamp(m_maximumDate, First, Last);
  if (Min != m_minimumDate || Max != m_maximumDate) setDateRange(Min, Max);
  if (Self) reportChanges();
}

bool MonthweaveWidget::isGridVisible() const { return m_control->Options().Contains(moGridLines); }

void MonthweaveWidget::setGridVisible(bool show) {
  guarded([&] { switchOption(*m_control, moGridLines, show); });
}

Qt::Alignment MonthweaveWidget::dayNumberAlignment() const {
  return m_control->DayNumberAlignment() == daCenter ? Qt::Alignment(Qt::AlignCenter)
                                                     : (Qt::AlignTop | Qt::AlignLeft);
}

void MonthweaveWidget::setDayNumberAlignment(Qt::Alignment alignment) {
  // Qt's left is the leading side: right to left, the control mirrors its corner itself.
  const Qt::Alignment Horizontal = alignment & Qt::AlignHorizontal_Mask;
  const Qt::Alignment Vertical = alignment & Qt::AlignVertical_Mask;
  TDayNumberAlignment Value;
  if (Horizontal == Qt::AlignHCenter && Vertical == Qt::AlignVCenter)
    Value = daCenter;
  else if (Horizontal == Qt::AlignLeft && Vertical == Qt::AlignTop)
    Value = daTopLeft;
  else {
    qWarning(
        "MonthweaveWidget::setDayNumberAlignment: 0x%x is neither Qt::AlignCenter nor "
        "Qt::AlignTop | Qt::AlignLeft",
        unsigned(alignment));
    return;
  }
  guarded([&] { m_control->SetDayNumberAlignment(Value); });
}

bool MonthweaveWidget::trailingDaysVisible() const {
  return m_control->Options().Contains(moTrailingDays);
}

void MonthweaveWidget::setTrailingDaysVisible(bool visible) {
  guarded([&] { switchOption(*m_control, moTrailingDays, visible); });
}

bool MonthweaveWidget::autoFontSize() const {
  return m_control->Options().Contains(moAutoFontSize);
}

void MonthweaveWidget::setAutoFontSize(bool on) {
  guarded([&] { switchOption(*m_control, moAutoFontSize, on); });
}

MonthweaveWidget::SelectionMode MonthweaveWidget::selectionMode() const { return m_selectionMode; }

void MonthweaveWidget::setSelectionMode(SelectionMode mode) {
  if (mode < NoSelection || mode > ContiguousSelection) {
    qWarning("MonthweaveWidget::setSelectionMode: %d is no selection mode", int(mode));
    return;
  }
  m_selectionMode = mode;
  const QPointer<MonthweaveWidget> Self(this);
  guarded([&] {
    const bool Several = mode == ExtendedSelection || mode == ContiguousSelection;
    m_control->SetMultiSelect(Several);
    if (Self) switchOption(*m_control, moRangeSelect, Several);
  });
  if (Self) reportChanges();
}

MonthweaveWidget::HorizontalHeaderFormat MonthweaveWidget::horizontalHeaderFormat() const {
  return m_horizontalHeaderFormat;
}

void MonthweaveWidget::setHorizontalHeaderFormat(HorizontalHeaderFormat format) {
  if (format < NoHorizontalHeader || format > LongDayNames) {
    qWarning("MonthweaveWidget::setHorizontalHeaderFormat: %d is no header format", int(format));
    return;
  }
  m_horizontalHeaderFormat = format;
  guarded([&] {
    m_control->Header()->SetVisible(format != NoHorizontalHeader);
    m_control->Invalidate();
  });
  updateGeometry();
}

MonthweaveWidget::VerticalHeaderFormat MonthweaveWidget::verticalHeaderFormat() const {
  return m_verticalHeaderFormat;
}

void MonthweaveWidget::setVerticalHeaderFormat(VerticalHeaderFormat format) {
  if (format < NoVerticalHeader || format > CountedWeekNumbers) {
    qWarning("MonthweaveWidget::setVerticalHeaderFormat: %d is no header format", int(format));
    return;
  }
  m_verticalHeaderFormat = format;
  guarded([&] {
    m_control->WeekBar()->SetVisible(format != NoVerticalHeader);
    if (format != NoVerticalHeader) m_control->SetWeekNumberRule(ruleOf(format));
  });
  updateGeometry();
}

bool MonthweaveWidget::isNavigationBarVisible() const { return !m_navigationBar->isHidden(); }

void MonthweaveWidget::setNavigationBarVisible(bool visible) {
  m_navigationBar->setHidden(!visible);
  updateGeometry();
}

bool MonthweaveWidget::isDateEditEnabled() const { return m_dateEditEnabled; }
void MonthweaveWidget::setDateEditEnabled(bool enable) { m_dateEditEnabled = enable; }
int MonthweaveWidget::dateEditAcceptDelay() const { return m_dateEditAcceptDelay; }
void MonthweaveWidget::setDateEditAcceptDelay(int delay) {
  m_dateEditAcceptDelay = std::max(0, delay);
}

// ---- Text formats, calendar, day data ----------------------------------------------------------

QMap<QDate, QTextCharFormat> MonthweaveWidget::dateTextFormat() const { return m_dateFormats; }

QTextCharFormat MonthweaveWidget::dateTextFormat(QDate date) const {
  return m_dateFormats.value(date);
}

void MonthweaveWidget::setDateTextFormat(QDate date, const QTextCharFormat& format) {
  if (date.isNull())
    m_dateFormats.clear();
  else if (format.properties().isEmpty())
    m_dateFormats.remove(date);
  else
    m_dateFormats.insert(date, format);
  updateCells();
}

QTextCharFormat MonthweaveWidget::weekdayTextFormat(Qt::DayOfWeek dayOfWeek) const {
  return m_weekdayFormats.value(dayOfWeek);
}

void MonthweaveWidget::setWeekdayTextFormat(Qt::DayOfWeek dayOfWeek,
                                            const QTextCharFormat& format) {
  if (format.properties().isEmpty())
    m_weekdayFormats.remove(dayOfWeek);
  else
    m_weekdayFormats.insert(dayOfWeek, format);
  updateCells();
}

QTextCharFormat MonthweaveWidget::headerTextFormat() const { return m_headerFormat; }

void MonthweaveWidget::setHeaderTextFormat(const QTextCharFormat& format) {
  m_headerFormat = format;
  updateCells();
}

QCalendar MonthweaveWidget::calendar() const { return QCalendar(); }

void MonthweaveWidget::setCalendar(QCalendar calendar) {
  if (!calendar.isGregorian())
    qWarning("MonthweaveWidget::setCalendar: only the Gregorian calendar is shown, not %s",
             qPrintable(calendar.name()));
}

void MonthweaveWidget::setDayDataProvider(DayDataProvider provider) {
  m_dayDataProvider = std::move(provider);
  updateCells();
}

QVariant MonthweaveWidget::dayData(QDate date, int role) const {
  return m_dayDataProvider ? m_dayDataProvider(date, role) : QVariant();
}

void MonthweaveWidget::paintCell(QPainter*, const QRect&, QDate) const {
  m_control->PaintCurrentCell();
}

void MonthweaveWidget::updateCell(QDate date) {
  if (!date.isValid() || date < m_minimumDate.addYears(-1) || date.year() > 9999) return;
  guarded([&] { m_control->InvalidateDate(FromQDate(date)); });
}

void MonthweaveWidget::updateCells() {
  guarded([&] { m_control->Invalidate(); });
}

// ---- Signals ---------------------------------------------------------------------------------

void MonthweaveWidget::daySelectedOn(TDateTime date) {
  const QPointer<MonthweaveWidget> Self(this);
  reportChanges();
  if (Self) emit daySelected(ToQDate(date));
}

void MonthweaveWidget::reportChanges() {
  const std::pair<int, int> Page{yearShown(), monthShown()};
  const bool PageChanged = Page != m_page;
  m_page = Page;
  // Compared in place: most calls find the selection as it was, and build no list.
  bool SelectionChanged;
  if (!m_control->MultiSelect()) {
    SelectionChanged = m_selection.size() != 1 || m_selection.front() != selectedDate();
  } else {
    const std::vector<TDate> Dates = m_control->SelectedDates();
    SelectionChanged = qsizetype(Dates.size()) != m_selection.size() ||
                       !std::equal(Dates.begin(), Dates.end(), m_selection.begin(),
                                   [](TDate D, QDate Q) { return ToQDate(D) == Q; });
  }
  if (SelectionChanged) m_selection = selectedDates();
  const QPointer<MonthweaveWidget> Self(this);
  if (PageChanged) {
    updateNavigationBar();
    emit currentPageChanged(Page.first, Page.second);
  }
  if (Self && SelectionChanged) emit selectionChanged();
}

}  // namespace mw
