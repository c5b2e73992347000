// The locale's date formats and weekday names, which the back end installs for DateToStr and
// for the controls that ask for the user's language.
#include <QDate>
#include <QLocale>

#include <monthweave/qt/QtBackend.h>

namespace mw {

String QtShortDate(int Year, int Month, int Day) {
  return QLocale::system().toString(QDate(Year, Month, Day), QLocale::ShortFormat).toStdString();
}

String QtDayName(int Day, bool Long) {
  if (Day < 1 || Day > 7) return String();
  return QLocale().dayName(Day, Long ? QLocale::LongFormat : QLocale::ShortFormat).toStdString();
}

String QtLongDate(int Year, int Month, int Day) {
  return QLocale().toString(QDate(Year, Month, Day), QLocale::LongFormat).toStdString();
}

bool QtLocaleWeek(const String& Locale, TLocaleWeek& Week) {
  QLocale L;
  if (!Locale.empty()) {
    L = QLocale(QString::fromStdString(Locale));
    // Qt falls back on the C locale for a name it does not know.
    if (L == QLocale::c() && Locale != "C" && Locale != "POSIX") return false;
  }
  Week.FirstDay = static_cast<int>(L.firstDayOfWeek());
  uint8_t Weekend = 0;
  for (int Day = 1; Day <= 7; ++Day)
    if (!L.weekdays().contains(static_cast<Qt::DayOfWeek>(Day))) Weekend |= uint8_t(1u << Day);
  Week.WeekendDays = Weekend;
  return true;
}

}  // namespace mw
