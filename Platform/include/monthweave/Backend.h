// What a back end installs for the core when the program starts: the window system behind
// TApplication, the canvas of bitmaps, the picture decoders and the locale's date format (the
// window host is installed the same way, see SetWindowHost). The core reaches the back end only
// through these, so nothing in the core calls into the layer below it. The Qt back end installs
// all of them from a static initialiser of its own (see monthweave/qt/QtBackend.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <monthweave/Graphics.h>
#include <monthweave/Types.h>

namespace mw {

class TForm;

// The event loop and screen of the process, as TApplication needs them. Every call works
// whether or not Start ran: the application may have been started by someone else.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;
  // Starts the window system over the command line Args unless one runs already, and installs
  // its window host; true when it started one (Stop ends it). EInvalidOperation when one of a
  // kind the platform cannot use is running.
  virtual bool Start(const std::vector<String>& Args) = 0;
  // Removes the window host and ends what Start started.
  virtual void Stop() = 0;
  // Runs the event loop until Exit; returns its exit status.
  virtual int Exec() = 0;
  // Ends the running Exec once the event being handled is done.
  virtual void Exit() = 0;
  // Handles the events waiting now.
  virtual void ProcessEvents() = 0;
  // Whether there is an event loop that Post can queue to.
  virtual bool Running() const = 0;
  // Queues Work to run in the event loop, after the events waiting now.
  virtual void Post(std::function<void()> Work) = 0;
  // Whether one of the window host's event handlers is running now.
  virtual bool Dispatching() const = 0;
  // Shows Message in a modal box over Form; false (nothing shown) when nobody could see one.
  virtual bool ShowError(TForm& Form, const String& Message) = 0;
  // Shows Form off screen, waits for its first paint and writes it to FileName as PNG; "" on
  // success, else the reason.
  virtual String Screenshot(TForm& Form, const String& FileName) = 0;
  // The work area of the primary screen; empty without a display.
  virtual TRect WorkArea() const = 0;
};

// The installed window system; nil until a back end installs one. The system is not owned and
// must live as long as the process.
// SetWindowSystem installs System and returns the previous one.
// @{
TWindowSystem* WindowSystem();
TWindowSystem* SetWindowSystem(TWindowSystem* System);
// @}

// Makes the canvas of a bitmap's pixels (TBitmap::Canvas); setting one returns the previous.
// @{
using TBitmapCanvasFactory = std::unique_ptr<TCanvas> (*)(TBitmap& Bitmap);
TBitmapCanvasFactory SetBitmapCanvasFactory(TBitmapCanvasFactory Factory);
// @}
// A canvas from the installed factory; EInvalidOperation when no back end installed one.
std::unique_ptr<TCanvas> MakeBitmapCanvas(TBitmap& Bitmap);

// A picture format TPicture reads: Matches tells from the first bytes whether data is of the
// format; Decode decodes it whole or raises EInvalidGraphic "<Name>: <reason>".
struct TPictureFormat {
  const char* Name;                                   // "JPEG", "PNG", ...
  bool (*Matches)(const uint8_t* Data, size_t Size);  // whether Data is of the format
  // Name names the data in errors.
  std::unique_ptr<TGraphic> (*Decode)(const void* Data, size_t Size, const String& Name);
};
// Adds a format; data is tried against the formats in the order they were registered. A format
// registered again under the same name replaces the earlier one.
void RegisterPictureFormat(const TPictureFormat& Format);
// The registered formats, in order.
const std::vector<TPictureFormat>& PictureFormats();

// The user's short date format for DateToStr; without one, DateToStr writes yyyy-mm-dd.
// SetShortDateFormatter installs one and returns the previous; FormatShortDate formats a date
// with the installed one.
// @{
using TDateFormatter = String (*)(int Year, int Month, int Day);
TDateFormatter SetShortDateFormatter(TDateFormatter Formatter);
String FormatShortDate(int Year, int Month, int Day);
// @}

// The application's palette as system colours (indexed like clScrollBar .. clInfoBk): fills
// what it knows and returns true, or returns false (no palette) and leaves Colors alone.
// SetSystemPaletteReader installs one and returns the previous; ReadSystemPalette asks the
// installed one (false without one).
// @{
using TSystemPaletteReader = bool (*)(std::array<TColor, SystemColorCount>& Colors);
TSystemPaletteReader SetSystemPaletteReader(TSystemPaletteReader Reader);
bool ReadSystemPalette(std::array<TColor, SystemColorCount>& Colors);
// @}

// A locale's names of the weekdays (Day 1 Monday .. 7 Sunday, short or long) and its long date
// ("Wednesday, 6 August 2003"); Locale names one ("de_DE"), empty is the user's. Without a
// formatter, English. The setters install one and return the previous; the Format... calls use
// the installed ones, the forms without a Locale the user's locale.
// @{
using TDayNameFormatter = String (*)(const String& Locale, int Day, bool Long);
using TLongDateFormatter = String (*)(const String& Locale, int Year, int Month, int Day);
TDayNameFormatter SetDayNameFormatter(TDayNameFormatter Formatter);
TLongDateFormatter SetLongDateFormatter(TLongDateFormatter Formatter);
String FormatDayName(const String& Locale, int Day, bool Long);
String FormatLongDate(const String& Locale, int Year, int Month, int Day);
inline String FormatDayName(int Day, bool Long) { return FormatDayName(String(), Day, Long); }
inline String FormatLongDate(int Year, int Month, int Day) {
  return FormatLongDate(String(), Year, Month, Day);
}
// @}

// A timer of the event loop: it calls its OnTimeout once, the given time after it was started,
// unless it is destroyed first.
class TTimer {
 public:
  virtual ~TTimer() = default;
};
// SetTimerStarter installs the back end's maker of timers and returns the previous one;
// StartTimer starts a timer with it (nil when no back end installed one: nothing is called).
// @{
using TTimerStarter = std::unique_ptr<TTimer> (*)(uint32_t Milliseconds,
                                                  std::function<void()> OnTimeout);
TTimerStarter SetTimerStarter(TTimerStarter Starter);
std::unique_ptr<TTimer> StartTimer(uint32_t Milliseconds, std::function<void()> OnTimeout);
// @}

// What a locale says of the week: the weekday it starts on (1 Monday .. 7 Sunday) and its
// weekend days (bit n for weekday n). Locale names one ("de_DE", "ar_SA"); empty is the user's.
// The reader fills Week and returns true, or returns false for a name it does not know and
// leaves Week alone. SetLocaleWeekReader installs one and returns the previous; ReadLocaleWeek
// asks the installed one (without one: true, and Week left as it is, Sunday and the weekend of
// Saturday and Sunday for a new TLocaleWeek).
// @{
struct TLocaleWeek {
  int FirstDay = 7;
  uint8_t WeekendDays = (1u << 6) | (1u << 7);
};
using TLocaleWeekReader = bool (*)(const String& Locale, TLocaleWeek& Week);
TLocaleWeekReader SetLocaleWeekReader(TLocaleWeekReader Reader);
bool ReadLocaleWeek(const String& Locale, TLocaleWeek& Week);
// @}

}  // namespace mw
