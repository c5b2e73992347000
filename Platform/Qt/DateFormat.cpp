// The locale's date formats and weekday names, which the back end installs for DateToStr and
// for the controls that ask for the user's language.
#include <QDate>
#include <QLocale>

#include <optional>

#include <monthweave/qt/QtBackend.h>

namespace mw {

String QtShortDate(int Year, int Month, int Day) {
  return QLocale::system().toString(QDate(Year, Month, Day), QLocale::ShortFormat).toStdString();
}

namespace {

// The default locale for an empty name; nothing for a name Qt does not know (it would fall back
// on the C locale).
std::optional<QLocale> LocaleNamed(const String& Name) {
  if (Name.empty()) return QLocale();
  QLocale L(QString::fromStdString(Name));
  if (L == QLocale::c() && Name != "C" && Name != "POSIX") return std::nullopt;
  return L;
}

}  // namespace

String QtDayName(const String& Locale, int Day, bool Long) {
  const std::optional<QLocale> L = LocaleNamed(Locale);
  if (!L || Day < 1 || Day > 7) return String();
  return L->dayName(Day, Long ? QLocale::LongFormat : QLocale::ShortFormat).toStdString();
}

String QtLongDate(const String& Locale, int Year, int Month, int Day) {
  const std::optional<QLocale> L = LocaleNamed(Locale);
  if (!L) return String();
  return L->toString(QDate(Year, Month, Day), QLocale::LongFormat).toStdString();
}

bool QtLocaleWeek(const String& Locale, TLocaleWeek& Week) {
  const std::optional<QLocale> L = LocaleNamed(Locale);
  if (!L) return false;
  Week.FirstDay = static_cast<int>(L->firstDayOfWeek());
  const QList<Qt::DayOfWeek> Workdays = L->weekdays();
  uint8_t Weekend = 0;
  for (int Day = 1; Day <= 7; ++Day)
    if (!Workdays.contains(static_cast<Qt::DayOfWeek>(Day))) Weekend |= uint8_t(1u << Day);
  Week.WeekendDays = Weekend;
  return true;
}

}  // namespace mw
