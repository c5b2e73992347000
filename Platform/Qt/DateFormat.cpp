// The locale's short date format, which the back end installs for DateToStr.
#include <QDate>
#include <QLocale>

#include <monthweave/qt/QtBackend.h>

namespace mw {

String QtShortDate(int Year, int Month, int Day) {
  return QLocale::system().toString(QDate(Year, Month, Day), QLocale::ShortFormat).toStdString();
}

}  // namespace mw
