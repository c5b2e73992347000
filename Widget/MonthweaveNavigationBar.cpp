// The navigation bar above the grid.
#include "MonthweaveNavigationBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <monthweave/MonthweaveWidget.h>

namespace mw {

namespace {

QToolButton* makeButton(QWidget* parent, const char* name) {
  auto* B = new QToolButton(parent);
  B->setObjectName(QString::fromLatin1(name));
  B->setAutoRaise(true);
  B->setFocusPolicy(Qt::NoFocus);  // every action has a key on the grid
  return B;
}

}  // namespace

MonthweaveNavigationBar::MonthweaveNavigationBar(MonthweaveWidget& calendar)
    : QWidget(&calendar), m_calendar(calendar) {
  setObjectName(QStringLiteral("monthweave_navigationbar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Highlight);
  setForegroundRole(QPalette::HighlightedText);
  m_previous = makeButton(this, "monthweave_prevmonth");
  m_next = makeButton(this, "monthweave_nextmonth");
  m_month = makeButton(this, "monthweave_monthbutton");
  m_today = makeButton(this, "monthweave_today");
  m_monthMenu = new QMenu(m_month);
  m_month->setMenu(m_monthMenu);
  m_month->setPopupMode(QToolButton::InstantPopup);
  m_year = new QSpinBox(this);
  m_year->setObjectName(QStringLiteral("monthweave_yearedit"));
  m_year->setKeyboardTracking(false);
  m_year->setFrame(false);
  m_year->setButtonSymbols(QAbstractSpinBox::NoButtons);
  m_year->setAlignment(Qt::AlignCenter);
  m_year->setRange(1, 9999);

  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);
  Layout->addWidget(m_previous);
  Layout->addStretch();
  Layout->addWidget(m_month);
  Layout->addWidget(m_year);
  Layout->addStretch();
  Layout->addWidget(m_today);
  Layout->addWidget(m_next);

  // Queued: a handler of the calendar's signals may delete it, and the bar with it.
  connect(m_previous, &QToolButton::clicked, &m_calendar, &MonthweaveWidget::showPreviousMonth,
          Qt::QueuedConnection);
  connect(m_next, &QToolButton::clicked, &m_calendar, &MonthweaveWidget::showNextMonth,
          Qt::QueuedConnection);
  connect(
      m_today, &QToolButton::clicked, &m_calendar,
      [this] { m_calendar.selectDate(QDate::currentDate()); }, Qt::QueuedConnection);
  connect(
      m_year, &QSpinBox::valueChanged, &m_calendar,
      [this](int year) { m_calendar.setCurrentPage(year, m_calendar.monthShown()); },
      Qt::QueuedConnection);
  makeMonthMenu();
  showPage();
}

void MonthweaveNavigationBar::makeMonthMenu() {
  m_monthMenu->clear();
  const QLocale Locale = m_calendar.locale();
  for (int Month = 1; Month <= 12; ++Month) {
    QAction* A = m_monthMenu->addAction(Locale.standaloneMonthName(Month, QLocale::LongFormat));
    A->setData(Month);
    connect(
        A, &QAction::triggered, &m_calendar,
        [this, Month] { m_calendar.setCurrentPage(m_calendar.yearShown(), Month); },
        Qt::QueuedConnection);
  }
  const bool RightToLeft = layoutDirection() == Qt::RightToLeft;
  m_previous->setArrowType(RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
  m_next->setArrowType(RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
  m_previous->setToolTip(tr("Previous month"));
  m_next->setToolTip(tr("Next month"));
  m_today->setText(tr("Today"));
}

void MonthweaveNavigationBar::showPage() {
  const int Year = m_calendar.yearShown(), Month = m_calendar.monthShown();
  const QDate First(Year, Month, 1);
  const QDate Min = m_calendar.minimumDate(), Max = m_calendar.maximumDate();
  m_month->setText(m_calendar.locale().standaloneMonthName(Month, QLocale::LongFormat));
  {
    const QSignalBlocker Quiet(m_year);
    m_year->setRange(Min.year(), Max.year());
    m_year->setValue(Year);
  }
  m_previous->setEnabled(First > Min);
  m_next->setEnabled(First.addMonths(1) <= Max);
  const QDate Today = QDate::currentDate();
  m_today->setEnabled(Today >= Min && Today <= Max);
  for (QAction* A : m_monthMenu->actions()) {
    const QDate Start(Year, A->data().toInt(), 1);
    A->setEnabled(Start.addMonths(1) > Min && Start <= Max);
    A->setCheckable(true);
    A->setChecked(A->data().toInt() == Month);
  }
}

void MonthweaveNavigationBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
    makeMonthMenu();
    showPage();
  }
}

}  // namespace mw
