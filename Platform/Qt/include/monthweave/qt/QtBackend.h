// The Qt back end's registrations: the window system, the raster canvas of bitmaps, the picture
// decoders (JPEG through libjpeg-turbo; BMP, PNG, GIF and ICO through Qt) and the locale's date
// format. They are installed before main runs by a static initialiser in QtBackend.cpp; every
// target that links the back end also tells the linker to keep that file (a static library's
// member nobody calls would otherwise be left out), so a program needs no call of its own.
#pragma once

#include <monthweave/Backend.h>

class QPalette;

namespace mw {

// Installs every registration of the Qt back end; idempotent. Already done before main; a
// program linked in a way that drops static initialisers may call it itself.
void InstallQtBackend();

// The Qt window system TApplication runs on.
TWindowSystem& QtWindowSystem();

// The locale's short date format.
String QtShortDate(int Year, int Month, int Day);
// A locale's weekday names (1 Monday .. 7 Sunday) and long date format: the default locale's
// (QLocale()) for an empty name, empty texts for a name Qt does not know.
// @{
String QtDayName(const String& Locale, int Day, bool Long);
String QtLongDate(const String& Locale, int Year, int Month, int Day);
// @}
// A locale's first day of the week and weekend days (QLocale); the default locale for an empty
// name, false for a name Qt does not know.
bool QtLocaleWeek(const String& Locale, TLocaleWeek& Week);
// The application's QPalette as system colours; false without a QGuiApplication.
bool QtSystemPalette(std::array<TColor, SystemColorCount>& Colors);
// Any palette (a widget's) as system colours.
void QtPaletteColors(const QPalette& Palette, TSystemColorTable& Colors);

}  // namespace mw

// The symbol the linker is told to keep (-u) so that the installer above is linked in.
extern "C" int monthweave_qt_backend;
