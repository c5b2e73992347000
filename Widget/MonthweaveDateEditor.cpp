// The date editor of typing on the grid.
#include "MonthweaveDateEditor.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/SysUtils.h>

namespace mw {

MonthweaveDateEditor::MonthweaveDateEditor(MonthweaveWidget& calendar)
    : QObject(&calendar), m_calendar(calendar) {
  m_edit = new QDateEdit(&calendar);
  m_edit->setObjectName(QStringLiteral("monthweave_dateedit"));
  m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
  m_edit->hide();
  m_edit->installEventFilter(this);
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  // Queued: a handler of the selection may delete the calendar, and the editor with it.
  connect(m_timer, &QTimer::timeout, this, &MonthweaveDateEditor::accept, Qt::QueuedConnection);
}

bool MonthweaveDateEditor::isOpen() const { return m_edit->isVisible(); }

bool MonthweaveDateEditor::keyTyped(QKeyEvent* event) {
  // A key the editor itself leaves comes back here through its parent: it goes no further.
  if (m_forwarding || !m_calendar.isVisible() || !m_calendar.isDateEditEnabled() ||
      m_calendar.selectionMode() == MonthweaveWidget::NoSelection)
    return false;
  const QString Text = event->text();
  if (Text.isEmpty() || !Text.at(0).isDigit()) return false;
  m_edit->setLocale(m_calendar.locale());
  // The locale's order of day, month and year, all in digits, as they are typed.
  QString Format = m_calendar.locale().dateFormat(QLocale::ShortFormat);
  Format.replace(QRegularExpression(QStringLiteral("M{3,4}")), QStringLiteral("MM"));
  Format.replace(QRegularExpression(QStringLiteral("d{3,4}[^dMy]*")), QString());
  m_edit->setDisplayFormat(Format);
  m_edit->setDateRange(m_calendar.minimumDate(), m_calendar.maximumDate());
  m_edit->setDate(m_calendar.selectedDate());
  const QRect Area = m_calendar.contentsRect();
  const int Height = m_edit->sizeHint().height();
  m_edit->setGeometry(Area.left(), Area.bottom() + 1 - Height, Area.width(), Height);
  m_edit->show();
  m_edit->raise();
  m_edit->setFocus(Qt::OtherFocusReason);
  m_edit->setSelectedSection(QDateTimeEdit::DaySection);  // the digit replaces the day
  QKeyEvent Copy(event->type(), event->key(), event->modifiers(), event->text());
  const TScopedValue<bool> Forwarding(m_forwarding, true);
  QApplication::sendEvent(m_edit, &Copy);
  m_timer->start(std::max(0, m_calendar.dateEditAcceptDelay()));
  return true;
}

bool MonthweaveDateEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_edit) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(event);
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
      m_timer->stop();
      QMetaObject::invokeMethod(this, &MonthweaveDateEditor::accept, Qt::QueuedConnection);
      return true;
    }
    if (Key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
    m_timer->start(std::max(0, m_calendar.dateEditAcceptDelay()));
  } else if (event->type() == QEvent::FocusOut && isOpen()) {
    m_timer->stop();
    QMetaObject::invokeMethod(this, &MonthweaveDateEditor::accept, Qt::QueuedConnection);
  }
  return false;
}

void MonthweaveDateEditor::close() {
  m_timer->stop();
  if (!isOpen()) return;
  const bool HadFocus = m_edit->hasFocus();
  m_edit->hide();
  if (HadFocus) m_calendar.setFocus(Qt::OtherFocusReason);
}

void MonthweaveDateEditor::accept() {
  if (!isOpen()) return;
  const QDate Date = m_edit->date();
  close();
  m_calendar.setSelectedDate(Date);
}

}  // namespace mw
