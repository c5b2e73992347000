// An agenda: a note per day, kept in SQLite through Qt SQL (the QSQLITE driver) and shown in the
// calendar through its day-data provider, so notes last over month changes and restarts. The
// note of the selected day is edited below the calendar and stored as it is typed.
// `--db FILE` chooses the database (by default agenda.sqlite in the application's data folder);
// `--screenshot FILE` seeds a fresh in-memory agenda, writes the window to FILE and exits.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include <monthweave/MonthweaveWidget.h>

namespace {

// The notes, one row a day.
class Agenda {
 public:
  explicit Agenda(const QString& file) : m_db(QSqlDatabase::addDatabase("QSQLITE")) {
    m_db.setDatabaseName(file);
    if (!m_db.open()) {
      std::fprintf(stderr, "agenda: cannot open %s: %s\n", qPrintable(file),
                   qPrintable(m_db.lastError().text()));
      return;
    }
    QSqlQuery(m_db).exec("CREATE TABLE IF NOT EXISTS notes (day TEXT PRIMARY KEY, text TEXT)");
  }
  bool isOpen() const { return m_db.isOpen(); }

  QString note(QDate day) const {
    QSqlQuery q(m_db);
    q.prepare("SELECT text FROM notes WHERE day = ?");
    q.addBindValue(day.toString(Qt::ISODate));
    return q.exec() && q.next() ? q.value(0).toString() : QString();
  }
  void setNote(QDate day, const QString& text) {
    QSqlQuery q(m_db);
    if (text.trimmed().isEmpty()) {
      q.prepare("DELETE FROM notes WHERE day = ?");
      q.addBindValue(day.toString(Qt::ISODate));
    } else {
      q.prepare("INSERT OR REPLACE INTO notes (day, text) VALUES (?, ?)");
      q.addBindValue(day.toString(Qt::ISODate));
      q.addBindValue(text);
    }
    q.exec();
  }

 private:
  QSqlDatabase m_db;
};

}  // namespace

int main(int argc, char* argv[]) {
  QString shot, file;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QString(argv[i]) == "--screenshot")
      shot = argv[++i];
    else if (QString(argv[i]) == "--db")
      file = argv[++i];
  }
  if (!shot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setApplicationName("monthweave-agenda");
  if (!shot.isEmpty()) {
    file = ":memory:";
  } else if (file.isEmpty()) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    file = dir + "/agenda.sqlite";
  }
  Agenda agenda(file);
  if (!agenda.isOpen()) return 1;
  if (!shot.isEmpty()) {
    agenda.setNote(QDate(2024, 5, 7), "Dentist 10:30");
    agenda.setNote(QDate(2024, 5, 14), "Release 2.0\nParty at six");
    agenda.setNote(QDate(2024, 5, 23), "Train to Lyon");
  }

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* calendar = new mw::MonthweaveWidget;
  auto* title = new QLabel;
  auto* editor = new QPlainTextEdit;
  editor->setPlaceholderText("A note for this day");
  editor->setMaximumHeight(90);
  layout->addWidget(calendar, 1);
  layout->addWidget(title);
  layout->addWidget(editor);
  window.setWindowTitle("Agenda");
  // The number in the corner leaves the notes two thirds of each day, not one.
  calendar->setDayNumberAlignment(Qt::AlignTop | Qt::AlignLeft);

  // The first line of a note in the cell, the whole note as its tooltip, a dot for a day with one.
  calendar->setDayDataProvider([&agenda](QDate day, int role) -> QVariant {
    const QString text = agenda.note(day);
    if (text.isEmpty()) return {};
    switch (role) {
      case Qt::DisplayRole: return text.section('\n', 0, 0);
      case Qt::ToolTipRole: return text;
      case Qt::DecorationRole: return QColor(38, 110, 190);
      default: return {};
    }
  });
  const auto showDay = [=, &agenda] {
    const QDate day = calendar->selectedDate();
    title->setText(QLocale().toString(day, QLocale::LongFormat));
    const QSignalBlocker quiet(editor);
    editor->setPlainText(agenda.note(day));
  };
  QObject::connect(calendar, &mw::MonthweaveWidget::selectionChanged, editor, showDay);
  QObject::connect(editor, &QPlainTextEdit::textChanged, calendar, [=, &agenda] {
    const QDate day = calendar->selectedDate();
    agenda.setNote(day, editor->toPlainText());
    calendar->updateCell(day);
  });
  calendar->setSelectedDate(shot.isEmpty() ? QDate::currentDate() : QDate(2024, 5, 14));
  showDay();

  window.resize(560, 520);
  window.show();
  if (shot.isEmpty()) return app.exec();
  QApplication::processEvents();
  return window.grab().save(shot, "PNG") ? 0 : 1;
}
