// The registrations a back end makes for the core.
#include <monthweave/Backend.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace mw {

namespace {

// Each is a function-local static so that a back end may register from its static initialisers
// whatever their order with ours.
TWindowSystem*& System() {
  // Null until a back end registers, and WindowSystem passes that null on, so callers test the
  // result before using it.
  static TWindowSystem* TheSystem = nullptr;
  return TheSystem;
}

TBitmapCanvasFactory& CanvasFactory() {
  static TBitmapCanvasFactory TheFactory = nullptr;
  return TheFactory;
}

std::vector<TPictureFormat>& Formats() {
  static std::vector<TPictureFormat> TheFormats;
  return TheFormats;
}

TDateFormatter& DateFormatter() {
  static TDateFormatter TheFormatter = nullptr;
  return TheFormatter;
}

TLocaleWeekReader& WeekReader() {
  static TLocaleWeekReader TheReader = nullptr;
  return TheReader;
}

TTimerStarter& TimerStarter() {
  static TTimerStarter TheStarter = nullptr;
  return TheStarter;
}

TSystemPaletteReader& PaletteReader() {
  static TSystemPaletteReader TheReader = nullptr;
  return TheReader;
}

TDayNameFormatter& DayNameFormatter() {
  static TDayNameFormatter TheFormatter = nullptr;
  return TheFormatter;
}

TLongDateFormatter& LongDateFormatter() {
  static TLongDateFormatter TheFormatter = nullptr;
  return TheFormatter;
}

// Monday comes first, so day number 1 to 7 minus one is the index. FormatDayName and the fallback
// in FormatLongDate both rely on this order.
constexpr const char* EnglishDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
constexpr const char* EnglishMonths[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

}  // namespace

TWindowSystem* WindowSystem() { return System(); }
// Returns the previous system so a caller can put it back. Nothing here deletes either pointer.
TWindowSystem* SetWindowSystem(TWindowSystem* Value) { return std::exchange(System(), Value); }

TBitmapCanvasFactory SetBitmapCanvasFactory(TBitmapCanvasFactory Factory) {
  return std::exchange(CanvasFactory(), Factory);
}

// Throws when no factory is registered, so a missing back end shows up here and not as a null
// canvas later.
std::unique_ptr<TCanvas> MakeBitmapCanvas(TBitmap& Bitmap) {
  if (!CanvasFactory())
    throw EInvalidOperation("A bitmap has no canvas: no platform back end is linked in");
  return CanvasFactory()(Bitmap);
}

// Names compare exactly, case included. A name already present is replaced in place and keeps its
// position; a new one goes to the end.
void RegisterPictureFormat(const TPictureFormat& Format) {
  auto& All = Formats();
  auto Same = std::find_if(All.begin(), All.end(), [&](const TPictureFormat& F) {
    return std::strcmp(F.Name, Format.Name) == 0;
  });
  if (Same != All.end())
    *Same = Format;
  else
    All.push_back(Format);
}

// This is the live list, not a copy: a later registration may move its elements, so don't keep
// iterators or references across one.
const std::vector<TPictureFormat>& PictureFormats() { return Formats(); }

TDateFormatter SetShortDateFormatter(TDateFormatter Formatter) {
  return std::exchange(DateFormatter(), Formatter);
}

String FormatShortDate(int Year, int Month, int Day) {
  if (DateFormatter()) return DateFormatter()(Year, Month, Day);
  char Text[16];
  // The fallback pads with zeros: 2024, 3, 7 gives "2024-03-07". The numbers are not checked as a
  // date.
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d", Year, Month, Day);
  return Text;
}

TSystemPaletteReader SetSystemPaletteReader(TSystemPaletteReader Reader) {
  return std::exchange(PaletteReader(), Reader);
}

bool ReadSystemPalette(std::array<TColor, SystemColorCount>& Colors) {
  // Without a reader the result is false and Colors is left as it was.
  return PaletteReader() && PaletteReader()(Colors);
}

TDayNameFormatter SetDayNameFormatter(TDayNameFormatter Formatter) {
  return std::exchange(DayNameFormatter(), Formatter);
}

TLongDateFormatter SetLongDateFormatter(TLongDateFormatter Formatter) {
  return std::exchange(LongDateFormatter(), Formatter);
}

String FormatDayName(const String& Locale, int Day, bool Long) {
  if (Day < 1 || Day > 7) return String();
  if (DayNameFormatter()) return DayNameFormatter()(Locale, Day, Long);
  const String Name = EnglishDays[Day - 1];
  return Long ? Name : Name.substr(0, 3);
}

String FormatLongDate(const String& Locale, int Year, int Month, int Day) {
  if (LongDateFormatter()) return LongDateFormatter()(Locale, Year, Month, Day);
  namespace chr = std::chrono;
  const chr::year_month_day Date{chr::year{Year}, chr::month{unsigned(Month)},
                                 chr::day{unsigned(Day)}};
  if (!Date.ok() || Month < 1 || Month > 12) return String();
  const unsigned Monday0 = (chr::weekday{chr::sys_days{Date}}.c_encoding() + 6) % 7;
  return String(EnglishDays[Monday0]) + ", " + std::to_string(Day) + " " +
         EnglishMonths[Month - 1] + " " + std::to_string(Year);
}

TTimerStarter SetTimerStarter(TTimerStarter Starter) {
  return std::exchange(TimerStarter(), Starter);
}

std::unique_ptr<TTimer> StartTimer(uint32_t Milliseconds, std::function<void()> OnTimeout) {
  if (!TimerStarter()) return nullptr;
  return TimerStarter()(Milliseconds, std::move(OnTimeout));
}

TLocaleWeekReader SetLocaleWeekReader(TLocaleWeekReader Reader) {
  return std::exchange(WeekReader(), Reader);
}

bool ReadLocaleWeek(const String& Locale, TLocaleWeek& Week) {
  return !WeekReader() || WeekReader()(Locale, Week);
}

}  // namespace mw
