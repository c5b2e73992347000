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

}  // namespace mw
