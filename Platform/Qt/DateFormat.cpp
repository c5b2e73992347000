// DateToStr through the locale's short date format.
#include <QDate>
#include <QLocale>

#include <monthweave/DateUtils.h>

namespace mw {

String DateToStr(TDateTime D) {
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(D, Year, Month, Day);
  return QLocale::system().toString(QDate(Year, Month, Day), QLocale::ShortFormat).toStdString();
}

}  // namespace mw
