// Monthweave: a month calendar control. TCustomMonthweave draws one month as a grid of day
// cells (weeks from FirstDayOfWeek, Sunday by default; four to six rows) with a weekday header
// and a week-number bar, and leaves what is in each cell to the application: data, texts,
// colours and drawing come through the hooks and events below. TMonthweave is the class forms
// place. When each event fires, and in which order, is in docs/EVENTS.md.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <monthweave/Classes.h>
#include <monthweave/Controls.h>
#include <monthweave/DateUtils.h>
#include <monthweave/Graphics.h>
#include <monthweave/Sets.h>
#include <monthweave/Types.h>

namespace mw {

// ---- Shared types ----------------------------------------------------------------------------

using TWeek = uint8_t;  // 1 Monday .. 7 Sunday

// What the control keeps of a cell: dcRectsValid, its rectangles are those of the current layout;
// dcSelected, it is selected; dcInitialized, OnInitializeDay has given it data.
enum TDayCellState : uint8_t { dcRectsValid, dcSelected, dcInitialized };
// The states of one cell (TDayCell::States). The control sets them; handlers only read them.
using TDayCellStates = TSet<TDayCellState, uint8_t>;

// One day of the grid. The control owns 42 of them for its whole life; a PDayCell stays valid as
// long as the control does, while what the cell holds changes when a month is built.
struct TDayCell {
  int32_t Index = -1;  // 0..41 row-major (column Index % 7, 0 = FirstDayOfWeek); -1 if never used
  TDateTime Date = 0;  // a whole day in a cell in use
  TRect CellRect;      // the whole cell, client coordinates
  TRect DayRect;       // the day number
  TRect StaticRect;    // the static text; empty when there is no room
  TRect InfoRect;      // the info text; empty when there is no room
  // What the control keeps of the cell (dcSelected for a selected day).
  TDayCellStates States;
  void* Data = nullptr;  // the application's, from OnInitializeDay until OnFreeDay
};
// How the control hands out a cell: a pointer into its 42 cells, never null in an event.
using PDayCell = TDayCell*;

// The three texts of a cell: ttDayText, the day number at the top left (DayRect); ttStaticText,
// one line beside it at the top right, cut with an ellipsis (StaticRect); ttInfoText, the rest
// of the cell below, wrapped at words (InfoRect).
enum TMWTextType : uint8_t { ttDayText, ttStaticText, ttInfoText };
// The roles of a colour set, as the colour events ask for them: ctBackgroundColor fills the
// cell (the header cell, the week bar); ctForegroundColor is the day number's (the weekday
// name's, the week number's); ctStaticsColor and ctInfoColor are the static and info texts'.
enum TMWColorType : uint8_t { ctBackgroundColor, ctForegroundColor, ctStaticsColor, ctInfoColor };

// The switches of TCustomMonthweave::Options.
enum TMonthweaveOption : uint8_t {
  moTrailingDays,            // the other months' days show their texts and take clicks
  moBackground,              // BackgroundImage behind the days; only selected days are filled
  moAlphaBlendingSelection,  // with moBackground, a selected day is blended, not filled
  moLines,                   // grid lines between the days, in Colors->Line()
  moHint,                    // a hint for each day from OnGetHintText; sets ShowHint
  moDayOnly,                 // the day number alone: no static or info text, no OnGetText
  moAutoFontSize,            // the day number grows to fill its rectangle, else Font's size
  moRightClickSelect,        // a right press selects like a left one
  moClickTrailingDay,        // selecting another month's day shows that month
  moRangeSelect,             // with MultiSelect: Shift+click, Shift+keys, a drag and a press on
                             // a week number select ranges of days
  moSelectionKeepsDates,     // the selection is a set of dates: it lasts across months
  moWatchToday,              // while shown, a new local date repaints and fires OnTodayChange
  moGridLines                // lines on every cell edge, out to the grid's edges, in Colors->Line()
};
// The options of the control; moTrailingDays, moLines, moAutoFontSize and moClickTrailingDay by
// default.
using TMonthweaveOptions = TSet<TMonthweaveOption, uint16_t>;

// Where BackgroundImage lies in the day grid (the area below the header and right of the week
// bar); what it leaves free is BackgroundImageColor.
enum TMonthweaveBackgroundDisplay : uint8_t {
  dsLeftTop,      // in the top left corner, as it is (the default)
  dsLeftBottom,   // in the bottom left corner
  dsRightTop,     // in the top right corner
  dsRightBottom,  // in the bottom right corner
  dsCenter,       // centred; a picture larger than the grid is cut at the right and bottom
  dsTile,         // repeated from the top left corner
  dsStretch       // scaled to the whole grid
};

// Where a day cell puts its number (TCustomMonthweave::DayNumberAlignment).
enum TDayNumberAlignment : uint8_t {
  daTopLeft,  // a square in the top left corner, the static text beside it, the info text below
  daCenter    // centred in the cell, the static text in a strip above it, the info text below
};

// How the week bar numbers its rows (TCustomMonthweave::WeekNumberRule).
enum TWeekNumberRule : uint8_t {
  wrCountFromJanuary,    // whole weeks from 1 January of the month's year to the row, plus one
  wrIso8601,             // ISO 8601: the week of the row's Monday
  wrWeekOfJanuaryFirst,  // week 1 is the row's week (in FirstDayOfWeek order) that holds 1 January
  wrLocale  // wrIso8601 where Locale starts the week on Monday, else wrWeekOfJanuaryFirst
};

// A set of weekdays, bit n for TWeek n (1 Monday .. 7 Sunday): WeekendDays.
using TWeekDays = TSet<TWeek, uint8_t>;

// The span of one month's grid, from any date of the month and the weekday its weeks start on:
// from that weekday on or before the 1st to the week's last day on or after the month's last
// day, four to six rows. A value: computed in one place, and the cell of a date is found by
// arithmetic.
struct TMonthGrid {
  TDateTime MonthStart = 0;  // the 1st of the month shown
  TDateTime StartDate = 0;   // cell 0
  TDateTime EndDate = 0;     // the last cell
  int32_t FirstWeekDay = 0;  // TWeek of the 1st of the month
  int32_t LastWeekDay = 0;   // TWeek of the month's last day
  int32_t CellCount = 0;     // cells in use: RowCount * 7
  int32_t RowCount = 0;      // 4 to 6
  TWeek FirstDayOfWeek = 7;  // the weekday of column 0

  // The grid of D's month with weeks from FirstDayOfWeek (1 to 7); D's time of day does not
  // matter.
  static TMonthGrid Of(TDateTime D, TWeek FirstDayOfWeek = 7);
  // Both ends are dates the platform can represent (not so for January of year 1 or December
  // 9999).
  bool InRange() const;
  // The cell of exactly D (a time of day never matches); -1 when D is not on the grid.
  int32_t IndexOf(TDateTime D) const;
  // The weekday of column Column (0 to 6), and the column of weekday Day (1 to 7).
  // @{
  TWeek DayOfColumn(int32_t Column) const;
  int32_t ColumnOf(TWeek Day) const;
  // @}
  // The first day of row Row (0 to RowCount - 1); the row's last day is 6 days later.
  TDateTime RowStart(int32_t Row) const { return StartDate + 7 * Row; }
  // The number of row Row by Rule; wrLocale is not a rule of its own here (the control tells
  // which rule the locale follows) and counts as wrWeekOfJanuaryFirst.
  int32_t WeekNumber(int32_t Row, TWeekNumberRule Rule) const;
};

class TCustomMonthweave;
class __attribute__((visibility("hidden"))) TMonthweaveDamage;  // the control's own
class TTimer;

// OnInitializeDay: a cell of the month shown is about to be painted and has no data yet; set
// Cell->Data for Cell->Date. Left nil, the cell is offered again at the next paint.
using TMWInitializeDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;
// OnFreeDay: Cell->Data goes back to the application, because another month is built or the
// control ends; release what it points to. It fires only for a cell whose Data is set.
using TMWFreeDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;
// OnGetHeaderText: the header's text for weekday Day. Text comes in empty; left empty, the
// built-in name is shown (Sun .. Sat, or Locale's language; see LocaleDayNames).
using TMWGetHeaderTextEvent =
    std::function<void(TCustomMonthweave* Sender, TWeek Day, String& Text)>;
// OnGetText: a cell's static or info text (TextType ttStaticText or ttInfoText). Text comes in
// empty, and an empty text draws nothing. Asked at every paint, and by CellDescription.
using TMWGetTextEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell,
                                           TMWTextType TextType, String& Text)>;
// OnGetHintText: the hint for the cell under the mouse, with moHint. Text comes in empty.
using TMWGetHintTextEvent =
    std::function<void(TCustomMonthweave* Sender, PDayCell Cell, String& Text)>;
// OnGetHeaderColor: the background or text colour of weekday Day's header cell. Color comes in
// as Header's colour set has it.
using TMWGetHeaderColorEvent = std::function<void(TCustomMonthweave* Sender, TWeek Day,
                                                  TMWColorType ColorType, TColor& Color)>;
// OnGetWeekbarColor: the week bar's background or number colour. Color comes in as WeekBar's
// colour set has it.
using TMWGetWeekbarColorEvent =
    std::function<void(TCustomMonthweave* Sender, TMWColorType ColorType, TColor& Color)>;
// OnGetColor: a cell's colour in one role. Color comes in from the colour set of the cell's
// kind: Selectday, Today, TrailingDay, Saturday, Sunday or Day, the first that applies.
using TMWGetColorEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell,
                                            TMWColorType ColorType, TColor& Color)>;
// OnPaintHeader: weekday Day's header cell, DayRect, is filled and the canvas's font set (colour,
// boldness); set Handled to draw DayText yourself instead of the control's centred text.
using TMWPaintHeaderEvent =
    std::function<void(TCustomMonthweave* Sender, TCanvas* TargetCanvas, TWeek Day, String DayText,
                       TRect DayRect, bool& Handled)>;
// OnPaintWeekBar: one row's number in the week bar. Week is the row's number (WeekNumber: by
// WeekNumberRule, then OnGetWeekNumber); WeekRect is the row's part of the bar. Handled replaces
// the number.
using TMWPaintWeekBarEvent = std::function<void(TCustomMonthweave* Sender, TCanvas* TargetCanvas,
                                                int32_t Week, TRect WeekRect, bool& Handled)>;
// OnGetWeekNumber: the number of the week bar's row from FirstDay to LastDay (its first and last
// date). Week comes in by WeekNumberRule; what the handler leaves is shown and read out.
using TMWGetWeekNumberEvent =
    std::function<void(TCustomMonthweave* Sender, TDate FirstDay, TDate LastDay, int32_t& Week)>;
// OnPaintText: one text of a cell, in Cell->DayRect, StaticRect or InfoRect, with the canvas's
// font in the text's colour; set Handled to draw it yourself instead of the control.
using TMWPaintTextEvent =
    std::function<void(TCustomMonthweave* Sender, PDayCell Cell, TCanvas* TargetCanvas,
                       TMWTextType TextType, bool& Handled)>;
// OnGetDayEnabled: whether the user may pick Date (a whole day within MinDate and MaxDate).
// Enabled comes in true; a day left false is drawn with Colors->DisabledDay and no click, key,
// drag or range selects or focuses it. Asked at every paint and wherever input needs it.
using TMWGetDayEnabledEvent =
    std::function<void(TCustomMonthweave* Sender, TDate Date, bool& Enabled)>;
// OnActivateDay: the user chose Cell, a day it may pick: Enter (or the keypad's Enter) on the
// focused day, or a double-click on a day.
using TMWActivateDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;
// OnTodayChange: with moWatchToday, the local date changed while the control was shown
// (midnight, or the clock moved); the control repaints with the new today.
using TMWTodayChangeEvent = std::function<void(TCustomMonthweave* Sender)>;
// OnSelectionChange: the selection changed; fired once at the end of the user action or the call
// that changed it (SelectedDates tells what is selected now).
using TMWSelectionChangeEvent = std::function<void(TCustomMonthweave* Sender)>;
// OnSelectDay: Cell is now the selected day, by a click, a key, navigation or SetDate (also when
// the date stays the same).
using TMWSelectDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;

// ---- Appearance settings ---------------------------------------------------------------------

// One colour set: background, foreground (day number), static text and info text.
class TMonthweaveColor : public TPersistent {
 public:
  // clWindow, clWindowText, clGray and clNavy; the control's sets start from other defaults.
  TMonthweaveColor();

  // Copies the four colours from another TMonthweaveColor (each change fires OnChange);
  // any other source raises the assignment error and changes nothing.
  void Assign(TPersistent* Source) override;

  // The colour of role Index: 0 background, 1 foreground, 2 static, 3 info (form resources
  // reach the roles this way). A change fires OnChange; setting the same colour does not.
  // Another Index raises EListError.
  TColor GetColor(int Index) const { return FColorValues[CheckedRole(Index)]; }
  void SetColor(int Index, TColor Value);
  // The colour of a role; a value outside the four roles gives BackgroundColor.
  TColor ColorOf(TMWColorType ColorType) const;

  // The fill of the cell (role ctBackgroundColor).
  TColor BackgroundColor() const { return GetColor(0); }
  void SetBackgroundColor(TColor Value) { SetColor(0, Value); }
  // The day number, or the header's and week bar's text (role ctForegroundColor).
  TColor ForegroundColor() const { return GetColor(1); }
  void SetForegroundColor(TColor Value) { SetColor(1, Value); }
  // The static text at the top right of a cell (role ctStaticsColor).
  TColor StaticColor() const { return GetColor(2); }
  void SetStaticColor(TColor Value) { SetColor(2, Value); }
  // The info text in the lower part of a cell (role ctInfoColor).
  TColor InfoColor() const { return GetColor(3); }
  void SetInfoColor(TColor Value) { SetColor(3, Value); }

  // A single slot: the owner puts its own handler here; replacing it cuts the owner off.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

 protected:
  // Fires OnChange; called after every change of a colour.
  void Changed();

 private:
  static size_t CheckedRole(int Index) {
    if (Index < 0 || Index >= 4) ListIndexError(Index);
    return static_cast<size_t>(Index);
  }

  std::array<TColor, 4> FColorValues;
  TSlot<TNotifyEvent> FOnChange;
};

// The colour sets of the seven day kinds and the grid line colour.
// Without an owner it is a plain source for SetColors: changeable, notifying nobody.
class TMonthweaveColors : public TPersistent {
 public:
  // The defaults: Line clBtnFace; Sunday's day numbers red, Saturday's green; TrailingDay's
  // numbers and info texts clBtnFace; Selectday clSkyBlue with yellow numbers and white info
  // texts; every other colour a TMonthweaveColor's default. AOwner may be nil.
  explicit TMonthweaveColors(TCustomMonthweave* AOwner);
  ~TMonthweaveColors() override;

  // Copies Line (silently) and the six sets from another TMonthweaveColors.
  void Assign(TPersistent* Source) override;

  // The colour of the grid lines (moLines, moGridLines). A change repaints only while lines are
  // drawn.
  TColor Line() const { return FLine; }
  void SetLine(TColor Value);

  // The set of day kind Index, 0 to 6: Sunday, Saturday, Today, Day, TrailingDay, Selectday,
  // DisabledDay; another Index raises EListError. The sets are owned: setting one copies Value
  // into it, and the object stays.
  // @{
  TMonthweaveColor* GetColorSet(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(FColorSets.size())) ListIndexError(Index);
    return FColorSets[static_cast<size_t>(Index)].get();
  }
  void SetColorSet(int Index, TMonthweaveColor* Value);
  // @}

  // Sundays of the month shown.
  TMonthweaveColor* Sunday() const { return GetColorSet(0); }
  void SetSunday(TMonthweaveColor* Value) { SetColorSet(0, Value); }
  // Saturdays of the month shown.
  TMonthweaveColor* Saturday() const { return GetColorSet(1); }
  void SetSaturday(TMonthweaveColor* Value) { SetColorSet(1, Value); }
  // Today's cell, unless selected.
  TMonthweaveColor* Today() const { return GetColorSet(2); }
  void SetToday(TMonthweaveColor* Value) { SetColorSet(2, Value); }
  // Monday to Friday of the month shown.
  TMonthweaveColor* Day() const { return GetColorSet(3); }
  void SetDay(TMonthweaveColor* Value) { SetColorSet(3, Value); }
  // The days of the months before and after, unless selected or today.
  TMonthweaveColor* TrailingDay() const { return GetColorSet(4); }
  void SetTrailingDay(TMonthweaveColor* Value) { SetColorSet(4, Value); }
  // Selected days; it wins over every other kind.
  TMonthweaveColor* Selectday() const { return GetColorSet(5); }
  void SetSelectday(TMonthweaveColor* Value) { SetColorSet(5, Value); }
  // Days outside MinDate and MaxDate, or refused by OnGetDayEnabled, unless selected: the Day
  // background with gray texts (3.9:1 against white).
  TMonthweaveColor* DisabledDay() const { return GetColorSet(6); }
  void SetDisabledDay(TMonthweaveColor* Value) { SetColorSet(6, Value); }

 private:
  void ColorChanged(TObject* Sender);

  TCustomMonthweave* FOwner;
  std::array<std::unique_ptr<TMonthweaveColor>, 7> FColorSets;
  TColor FLine;
};

// What the weekday header and the week bar share: visibility, a flat or raised look and a
// colour set. Changes are reported to the owning control; an object made without an owner is a
// plain source for SetHeader and SetWeekBar, changeable and notifying nobody.
class TMonthweaveBarOption : public TPersistent {
 public:
  ~TMonthweaveBarOption() override;

  // A flat look: the week bar's edge is one light line instead of a raised light and gray pair,
  // and the header separates its weekdays with light lines. Off by default.
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // The bar's colours: BackgroundColor fills it, ForegroundColor is its text. Owned: setting
  // copies Value into it.
  TMonthweaveColor* Color() const { return FColor.get(); }
  void SetColor(TMonthweaveColor* Value);
  // Whether the bar is shown; a change lays the control out again. On by default.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 protected:
  // AOwner may be nil: a plain source for SetHeader and SetWeekBar.
  explicit TMonthweaveBarOption(TCustomMonthweave* AOwner);
  // The owning control; nil for a plain source.
  TPersistent* GetOwner() override;
  // Tells the owner, if any; Relayout when the regions change.
  virtual void Changed(bool Relayout) = 0;

  TCustomMonthweave* FOwner;                 // nil for a plain source
  bool FVisible = true;                      // Visible
  bool FFlat = false;                        // Flat
  std::unique_ptr<TMonthweaveColor> FColor;  // Color, owned
};

// The week-number bar at the left.
class TMonthweaveWeekBarOption : public TMonthweaveBarOption {
 public:
  // Visible, not flat, 25 pixels wide, gray numbers on clBtnFace. AOwner may be nil.
  explicit TMonthweaveWeekBarOption(TCustomMonthweave* AOwner);

  // Copies Visible, Flat, the colours and Width; notifies only through changed colours.
  void Assign(TPersistent* Source) override;

  // In pixels, stored as given; the layout uses at least 25. A change lays the control out again.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);

 protected:
  void Changed(bool Relayout) override;

 private:
  int32_t FWidth;
};

// The weekday header row at the top.
class TMonthweaveHeaderOption : public TMonthweaveBarOption {
 public:
  // Visible, not flat, bold, 20 pixels high, white names on gray. AOwner may be nil.
  explicit TMonthweaveHeaderOption(TCustomMonthweave* AOwner);

  // Copies Visible, Flat, Height, the colours and Bold; notifies only through changed colours.
  void Assign(TPersistent* Source) override;

  // The weekday names in bold. On by default.
  bool Bold() const { return FBold; }
  void SetBold(bool Value);
  // In pixels, stored as given; the layout uses at least 20. A change lays the control out again.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);

 protected:
  void Changed(bool Relayout) override;

 private:
  int32_t FHeight;
  bool FBold;
};

// ---- The control -----------------------------------------------------------------------------

// Date limits that contradict each other: a MinDate later than MaxDate.
class EDateRangeError : public Exception {
  using Exception::Exception;
};

// The calendar control. It shows the month of Date as four to six rows of seven day cells under
// a weekday header and beside a week-number bar; at first 200 by 150 pixels, white, with a
// single border and a 9-point font. The application gives each day its data (OnInitializeDay,
// OnFreeDay), texts (OnGetText), colours (Colors, OnGetColor) and, if it likes, its drawing
// (OnPaintText); a descendant overrides the Do... hooks instead. Events fire synchronously from
// inside the call that caused them; a handler may free the control, set another date or change
// properties, and the control then stops what it was doing. Each event is a slot holding one
// handler; an empty function clears it. When each event fires, and in which order:
// docs/EVENTS.md.
class TCustomMonthweave : public TCustomControl {
 public:
  // The cells the control owns: six rows of seven days.
  static constexpr int MaxCells = 42;
  // The most months one wheel event moves, however far it turned.
  static constexpr int MaxWheelMonths = 12;
  // The frame of the focused day: a mid blue (red 0x31, green 0x69, blue 0xC6); with
  // PaletteColors the selection's background (Colors->Selectday()) instead.
  static constexpr TColor FocusFrameColor = 0xC66931;

  // Builds today's month and selects today (SetDate), and sets the font, whose change
  // notification runs. C++ reaches no override of a descendant from a base constructor: at
  // construction the base's DoSelectDay runs (and no OnSelectDay can be set yet), as does the
  // base's CMFontChanged; a descendant's overrides see the control only once it is constructed.
  explicit TCustomMonthweave(TComponent* AOwner);
  // The first phase of the end of life (Free, an owner, a form): every cell's data is handed
  // back through DoFreeDay, so a descendant's override is reached, while the control is whole.
  void BeforeDestruction() override;
  // Hands back what BeforeDestruction has not (everything after a plain delete, which skips it:
  // from a destructor only this class's DoFreeDay is reached, that is OnFreeDay), then frees
  // what the control owns. Whatever a handler throws here is reported through
  // ApplicationHandleException and the other cells are still offered.
  ~TCustomMonthweave() override;

  // The selected date; its month and year are the month shown (CurrentMonth, CurrentYear).
  // SetDate raises EConvertError, before anything changes, for a value that is no date of the
  // years 1 to 9999, or whose month's grid would reach outside them (January 1, December 9999)
  // unless the date is already on the grid, which then stays.
  TDate Date() const { return FDate; }
  void SetDate(TDate Value);

  // SetDate for a month or a year later or earlier (the day kept, or the month's last day when
  // it has fewer), or for today. The layout follows when the number of rows changes; at the
  // ends of the years 1 to 9999 they raise SetDate's EConvertError.
  // @{
  void NextMonth();
  void PrevMonth();
  void NextYear();
  void PrevYear();
  void GoToday();
  // @}

  // The earliest and the latest day the user may pick; 0 (the default) for no limit. Set as
  // whole days. SetDate clamps a date outside them to the nearer limit and navigation stops at
  // them; limits that leave Date outside move it inside through SetDate (OnSelectDay fires). A
  // MinDate later than MaxDate raises EDateRangeError and changes nothing; SetDateRange sets
  // both at once. Limits that would move Date into a month that cannot be shown raise SetDate's
  // EConvertError, and limits whose move a handler interrupts with an error are taken back: Date
  // is never left outside them.
  // @{
  TDate MinDate() const { return FMinDate; }
  void SetMinDate(TDate Value);
  TDate MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDate Value);
  void SetDateRange(TDate Min, TDate Max);
  // @}
  // Whether the user may pick day D: within the limits and not refused by DoGetDayEnabled.
  bool IsDayEnabled(TDateTime D);

  // The cell drawn with the focus frame; nil for none.
  PDayCell FocusedCell() const { return FFocusedCell; }

  // The cell in use at a client point; nil outside the day grid.
  PDayCell CellAt(int32_t X, int32_t Y) const;  // by CellRect, right/bottom exclusive
  // The cell of a date; nil when no cell in use holds it.
  PDayCell FindCell(TDateTime D) const;  // exact date; a time of day never matches
  // Gives Cell its application data now (OnInitializeDay), as the next paint would, when it has
  // none yet for this month; the paint then leaves it as it is. Nil or a cell not in use does
  // nothing.
  void InitializeDay(PDayCell Cell);
  // The month (1 to 12) and the year of Date: the month shown.
  // @{
  uint16_t CurrentMonth() const;
  uint16_t CurrentYear() const;
  // @}
  // Builds the grid of Month (1 to 12) of Year without changing Date: the old cells' data goes
  // back as at any change of month, the selection of a date-keyed selection stays, and
  // FocusedCell is Date's cell when the new grid holds it, else nil. Until the next SetDate the
  // days outside the shown month are the trailing days. Fires no OnSelectDay. A month outside
  // MinDate and MaxDate gives the month of the nearer limit; a month that is not one of the
  // years 1 to 9999, or whose weeks reach outside them, raises EConvertError and changes nothing.
  void ShowMonth(int32_t Year, int32_t Month);
  // The month (1 to 12) and the year of the grid: CurrentMonth and CurrentYear unless ShowMonth
  // showed another month, or Date moved onto a trailing day without moClickTrailingDay.
  // @{
  uint16_t ShownMonth() const;
  uint16_t ShownYear() const;
  // @}
  // Whether Cell is selected (dcSelected in its States).
  bool IsSelected(PDayCell Cell) const;
  // Whether Cell holds today; within a paint, the day the paint began on.
  bool IsToday(PDayCell Cell) const;
  // Whether Cell holds a day of another month than Date's (after ShowMonth, than the month
  // shown).
  bool IsTrailingDay(PDayCell Cell) const;  // measured against Date, not the month built

  // Adds Cell to the selection; without MultiSelect it replaces the selection. Like the other
  // selection calls it fires no OnSelectDay and leaves Date alone.
  void SelectCell(PDayCell Cell);
  // Takes Cell out of the selection.
  void UnselectCell(PDayCell Cell);
  // Takes every cell out of the selection, one by one (and every date with
  // moSelectionKeepsDates); the focused cell stays.
  void UnselectAll();
  // Empties the selection and drops the focus; repaints when a day was selected.
  void ClearSelection();
  // The number of selected cells; at most 1 without MultiSelect.
  int32_t SelectedCount() const { return FSelection.Count(); }
  // The selected cells in the order they were selected. Selected(Index) is nil at or past
  // SelectedCount; a negative Index raises EListError.
  PDayCell Selected(int32_t Index) const;
  // The selected dates in date order: with moSelectionKeepsDates also those of other months,
  // else those of the selected cells.
  std::vector<TDate> SelectedDates() const;
  // Replaces the selection by the days from First to Last (either order, whole days), leaving out
  // the days the user may not pick; without MultiSelect, First alone. Without
  // moSelectionKeepsDates only the days on the grid can be selected. Date and the focus stay.
  // A value that is no date raises EConvertError and changes nothing.
  void SelectDates(TDate First, TDate Last);

  // The grid of the month shown (see TMonthGrid).
  const TMonthGrid& Grid() const { return FGrid; }
  // Grid's fields one by one: the cells and rows in use, the TWeek of the month's first and
  // last day, and the dates of the first and the last cell.
  // @{
  int32_t CellCount() const { return FGrid.CellCount; }
  int32_t RowCount() const { return FGrid.RowCount; }
  int32_t FirstWeekDay() const { return FGrid.FirstWeekDay; }
  int32_t LastWeekDay() const { return FGrid.LastWeekDay; }
  TDateTime StartDate() const { return FGrid.StartDate; }
  TDateTime EndDate() const { return FGrid.EndDate; }
  // @}
  // Cell Index, 0 to MaxCells - 1 (std::out_of_range outside); cells at or past CellCount are
  // not in use.
  // @{
  PDayCell Cells(int32_t Index) { return &FCells.at(static_cast<size_t>(Index)); }
  const TDayCell& Cells(int32_t Index) const { return FCells.at(static_cast<size_t>(Index)); }
  // @}
  // The regions of the last layout, in client coordinates: the day grid, the header row and the
  // week bar. A hidden bar's rectangle is not updated.
  // @{
  TRect DaysRect() const { return FDaysRect; }
  TRect HeaderRect() const { return FHeaderRect; }
  TRect WeekBarRect() const { return FWeekBarRect; }
  // @}
  // The size of a cell in pixels: DaysRect's width / 7 and its height / RowCount, rounded down.
  // @{
  int32_t CellWidth() const { return FCellWidth; }
  int32_t CellHeight() const { return FCellHeight; }
  // @}
  // The size of the day numbers. With moAutoFontSize: the first size, counting up from 6
  // points, at which "31" no longer fits the first cell's day rectangle (one point more than
  // the largest that fits; 6 when not even 6 fits; at most 1000), found at the first paint
  // after a layout. Without it: the font's size.
  int32_t DayFontSize() const { return FDayFontSize; }
  // The extent of "31" in the control's font, measured when the window is created. A cell less
  // than three times as wide shows only its day number, one less than twice as high no info text.
  TSize DigitExtent() const { return FDigitExtent; }
  // Header()->Visible() and WeekBar()->Visible().
  // @{
  bool HeaderVisible() const;
  bool WeekBarVisible() const;
  // @}
  // False until the first layout, and again when the month's number of rows changes.
  bool LayoutValid() const { return FLayoutValid; }

  // The whole paint pipeline on ACanvas, in client coordinates: Paint calls it with Canvas(),
  // and a bitmap's or a test's canvas takes it as well. Every step draws on ACanvas.
  void PaintTo(TCanvas* ACanvas);

  // Partial repaints: off by default, every change repaints the whole control, so every hook is
  // asked again for every day. On, a click, a key, a focus change or a selection change repaints
  // the days whose selection or focus changed, a header or week bar setting its bar, and any
  // other change (month, layout, font, colours, options, size) everything; a paint on another
  // day than the last one repaints everything once more. The hooks are still asked for every
  // day at every paint, but only what was repainted shows their answers: an application whose
  // answers change for a day nothing touched calls InvalidateDate (or Invalidate).
  bool PartialRepaint() const;
  void SetPartialRepaint(bool Value);
  // Repaints the day of Date soon (the whole control without PartialRepaint); nothing when no
  // cell shows Date.
  void InvalidateDate(TDateTime Date);
  // A whole repaint soon.
  void Invalidate() override;

  // The weekday header row. The control owns it, as every object-valued property: the setter
  // copies Value into the control's own object.
  TMonthweaveHeaderOption* Header() const { return FHeader.get(); }
  void SetHeader(TMonthweaveHeaderOption* Value);
  // The week-number bar at the left; the setter copies.
  TMonthweaveWeekBarOption* WeekBar() const { return FWeekBar.get(); }
  void SetWeekBar(TMonthweaveWeekBarOption* Value);
  // The picture behind the days with moBackground; empty by default. The setter copies, and a
  // change of the picture itself repaints too.
  TPicture* BackgroundImage() const { return FBackgroundImage.get(); }
  void SetBackgroundImage(TPicture* Value);
  // The day grid's colour where the background picture leaves it free; clWindow by default.
  TColor BackgroundImageColor() const { return FBackgroundImageColor; }
  void SetBackgroundImageColor(TColor Value);
  // Where the background picture lies in the day grid; dsLeftTop by default.
  TMonthweaveBackgroundDisplay BackgroundDisplay() const { return FBackgroundDisplay; }
  void SetBackgroundDisplay(TMonthweaveBackgroundDisplay Value);
  // bsSingle (the default) gives a sunken edge, or a flat frame without Ctl3D; bsNone no border.
  // A change re-creates the window.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The colour sets of the day kinds and the grid line colour; the setter copies.
  TMonthweaveColors* Colors() const { return FColors.get(); }
  void SetColors(TMonthweaveColors* Value);
  // Whether Ctrl with a click adds a day to the selection (or takes a selected one out); off by
  // default. Switching it either way keeps only the most recently selected cell selected, and
  // nothing is focused.
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  // The option switches (TMonthweaveOption). A change repaints and switches ShowHint with
  // moHint; it recomputes no layout.
  TMonthweaveOptions Options() const { return FOptions; }
  void SetOptions(TMonthweaveOptions Value);
  // Colours from the system colours (the application's palette when the platform takes them
  // from it), each text colour adjusted to keep 4.5:1 against its background, and taken again
  // when the system colours change. Off by default; switching off restores the default colours.
  bool PaletteColors() const { return FPaletteColors; }
  void SetPaletteColors(bool Value);
  // The system colours PaletteColors are made from: nil (the default) for ColorToRGB's, or a
  // table of the caller's (a widget's own palette), copied. Takes effect at once when on.
  void SetPaletteSource(const TSystemColorTable* Table);
  // Header day names in the user's language instead of the English Sun .. Sat. Off by default.
  bool LocaleDayNames() const { return FLocaleDayNames; }
  void SetLocaleDayNames(bool Value);
  // The weekday of the grid's first column, 1 Monday .. 7 Sunday (the default): the header, the
  // columns and the month's rows follow it. A change builds the month shown again (its cells'
  // data handed back first) and keeps Date, selected and focused when it is on the new grid.
  // EConvertError for a day outside 1..7, with nothing changed; a handler's error before the
  // month is built again leaves the first day as it was.
  TWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(int32_t Value);
  // The locale the control speaks, by name ("de_DE", "ar_SA"); empty (the default) is the user's.
  // It gives the header's day names (when not empty, or with LocaleDayNames), the accessible
  // dates and the rule of wrLocale. Setting one also takes its first day of the week and its
  // weekend days (a form resource stores Locale before FirstDayOfWeek and WeekendDays, so those
  // written after it win). EConvertError for a name the platform does not know, with nothing
  // changed.
  const String& Locale() const { return FLocale; }
  void SetLocale(const String& Value);
  // The days coloured as the weekend; Saturday and Sunday by default. A Saturday or a Sunday in
  // the set takes its own colour set, any other day in it the Sunday set, and a Saturday or
  // Sunday not in it the Day set. A change repaints; EConvertError for a set holding no weekday
  // (bit 0), with nothing changed.
  TWeekDays WeekendDays() const { return FWeekendDays; }
  void SetWeekendDays(TWeekDays Value);
  // How the week bar numbers its rows; wrCountFromJanuary by default. A change repaints;
  // EConvertError for a value that is no rule, with nothing changed.
  TWeekNumberRule WeekNumberRule() const { return FWeekNumberRule; }
  void SetWeekNumberRule(TWeekNumberRule Value);
  // The number shown beside row Row (0 to RowCount - 1): by WeekNumberRule, then OnGetWeekNumber.
  // EListError for another row.
  int32_t WeekNumber(int32_t Row);
  // The rectangle of row Row's number in the week bar, beside the row's cells.
  TRect WeekBarRowRect(int32_t Row) const;
  // Whether the control is mirrored for right-to-left languages: BiDiMode bdRightToLeft (the other
  // modes keep the left-to-right layout). The first day of the week is then at the right, the
  // week bar at the right edge, the cells' texts aligned to the right, Left and Right swap their
  // meaning, and BackgroundDisplay's left and right swap too. A change of BiDiMode lays the
  // control out again and repaints.
  bool RightToLeft() const { return BiDiMode() == bdRightToLeft; }
  // The rectangle of header column Column (0 to 6), above the day column of the same index.
  TRect HeaderColumnRect(int32_t Column) const;
  // The header's text for a day (OnGetHeaderText first, then the built-in names).
  String HeaderText(TWeek Day);
  // What assistive technology reads of a cell in use: its name is its full date in the user's
  // language ("Wednesday, 6 August 2003"); nil gives an empty text.
  String CellName(PDayCell Cell) const;
  // A cell's static and info texts (from OnGetText), one a line; empty with moDayOnly.
  String CellDescription(PDayCell Cell);

  // Where each day's number lies; daTopLeft by default (mirrored: top right). Either way the
  // number's rectangle is a third of the cell's shorter side high, so its font size is the same,
  // and the static and info texts keep rectangles of their own. A change lays the cells out
  // again and repaints; EConvertError for a value that is no alignment, with nothing changed.
  TDayNumberAlignment DayNumberAlignment() const { return FDayNumberAlignment; }
  void SetDayNumberAlignment(TDayNumberAlignment Value);

  // The corner size in pixels of the focused day's rounded fill and frame; 0 (the default) or
  // less gives square corners.
  int32_t SelectionEllipse() const { return FSelectionEllipse; }
  void SetSelectionEllipse(int32_t Value);

  // Before a cell's first paint in a month: give it its data (Cell->Data). The events follow in
  // their published order; their handler types say what each is asked.
  const TMWInitializeDayEvent& OnInitializeDay() const { return FOnInitializeDay; }
  void SetOnInitializeDay(TMWInitializeDayEvent H) { FOnInitializeDay = std::move(H); }
  // When a cell's data goes back, at a change of month and at the control's end.
  const TMWFreeDayEvent& OnFreeDay() const { return FOnFreeDay; }
  void SetOnFreeDay(TMWFreeDayEvent H) { FOnFreeDay = std::move(H); }
  // At each paint of the header, for each weekday's name.
  const TMWGetHeaderTextEvent& OnGetHeaderText() const { return FOnGetHeaderText; }
  void SetOnGetHeaderText(TMWGetHeaderTextEvent H) { FOnGetHeaderText = std::move(H); }
  // At each paint of a cell, for its static and its info text.
  const TMWGetTextEvent& OnGetText() const { return FOnGetText; }
  void SetOnGetText(TMWGetTextEvent H) { FOnGetText = std::move(H); }
  // When a hint is shown for a cell (moHint), for its text.
  const TMWGetHintTextEvent& OnGetHintText() const { return FOnGetHintText; }
  void SetOnGetHintText(TMWGetHintTextEvent H) { FOnGetHintText = std::move(H); }
  // At each paint of the header, for each weekday's background and text colour.
  const TMWGetHeaderColorEvent& OnGetHeaderColor() const { return FOnGetHeaderColor; }
  void SetOnGetHeaderColor(TMWGetHeaderColorEvent H) { FOnGetHeaderColor = std::move(H); }
  // At each paint of the week bar, for its background and number colour.
  const TMWGetWeekbarColorEvent& OnGetWeekbarColor() const { return FOnGetWeekbarColor; }
  void SetOnGetWeekbarColor(TMWGetWeekbarColorEvent H) { FOnGetWeekbarColor = std::move(H); }
  // At each paint of a cell, for the colour of each part drawn.
  const TMWGetColorEvent& OnGetColor() const { return FOnGetColor; }
  void SetOnGetColor(TMWGetColorEvent H) { FOnGetColor = std::move(H); }
  // At each paint of the header, to draw a weekday's name in place of the control.
  const TMWPaintHeaderEvent& OnPaintHeader() const { return FOnPaintHeader; }
  void SetOnPaintHeader(TMWPaintHeaderEvent H) { FOnPaintHeader = std::move(H); }
  // At each paint of the week bar, to draw a row's week number in place of the control.
  const TMWPaintWeekBarEvent& OnPaintWeekBar() const { return FOnPaintWeekBar; }
  void SetOnPaintWeekBar(TMWPaintWeekBarEvent H) { FOnPaintWeekBar = std::move(H); }
  // At each paint of a cell, to draw one of its texts in place of the control.
  const TMWPaintTextEvent& OnPaintText() const { return FOnPaintText; }
  void SetOnPaintText(TMWPaintTextEvent H) { FOnPaintText = std::move(H); }
  // At each paint of the week bar, and when the number is read out, for each row's number.
  const TMWGetWeekNumberEvent& OnGetWeekNumber() const { return FOnGetWeekNumber; }
  void SetOnGetWeekNumber(TMWGetWeekNumberEvent H) { FOnGetWeekNumber = std::move(H); }
  // When a day is selected by a click, a key, navigation or SetDate.
  const TMWSelectDayEvent& OnSelectDay() const { return FOnSelectDay; }
  void SetOnSelectDay(TMWSelectDayEvent H) { FOnSelectDay = std::move(H); }
  // With moWatchToday, when the local date changes while the control is shown.
  const TMWTodayChangeEvent& OnTodayChange() const { return FOnTodayChange; }
  void SetOnTodayChange(TMWTodayChangeEvent H) { FOnTodayChange = std::move(H); }
  // When the user chooses a day with Enter or a double-click.
  const TMWActivateDayEvent& OnActivateDay() const { return FOnActivateDay; }
  void SetOnActivateDay(TMWActivateDayEvent H) { FOnActivateDay = std::move(H); }
  // Once at the end of a user action or a call that changed the selection.
  const TMWSelectionChangeEvent& OnSelectionChange() const { return FOnSelectionChange; }
  void SetOnSelectionChange(TMWSelectionChangeEvent H) { FOnSelectionChange = std::move(H); }
  // At each paint of a cell and when input reaches a day, for whether the user may pick it.
  const TMWGetDayEnabledEvent& OnGetDayEnabled() const { return FOnGetDayEnabled; }
  void SetOnGetDayEnabled(TMWGetDayEnabledEvent H) { FOnGetDayEnabled = std::move(H); }

 protected:
  // The border of BorderStyle: a client edge (bsSingle with Ctl3D), WS_BORDER or none.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;  // measures "31" after the window exists
  // PaintTo(Canvas()).
  void Paint() override;
  // OnMouseDown, then the click on the day under the point: a right press only with
  // moRightClickSelect, another month's day only with moTrailingDays. With moRangeSelect a
  // Shift+press selects a range and a press on a week number the row's days. The second left
  // press of a double-click then activates the day (OnActivateDay).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // OnMouseMove; with moRangeSelect, while the left button is held after a press on a day, the
  // span from that day to the day under the pointer is selected.
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  // OnMouseUp; ends a drag.
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Resize() override;
  void CMFontChanged() override;
  void CMHintShow(THintInfo& HintInfo) override;
  // Keyboard and wheel (see MonthweaveKeyboard.cpp): each key acts as the matching click or
  // navigation call; the wheel moves by a month per notch (MaxWheelMonths at most per event)
  // while TabStop is on.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // A month back for each whole notch turned away from the user, a month on for each notch
  // towards; parts of a notch add up. Only while TabStop is on.
  bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
  void CMSysColorChange() override;
  void CMBiDiModeChanged() override;
  // Gaining and losing the focus repaint the focused day's frame; losing it also drops a part
  // of a wheel notch.
  // @{
  void DoEnter() override;
  void DoExit() override;
  // @}

  // Blends a selected day's part of the background picture (moAlphaBlendingSelection) with its
  // background colour: every byte halfway towards Color, in 24 bits.
  virtual void AlphaBlend(TBitmap* Bitmap, TColor Color);
  // The hooks behind the events, in the events' order: each fires its event, and a descendant
  // overrides them to answer without one. Colour hooks put the default in first, then call the
  // handler; text hooks receive an empty text; paint hooks return what the handler left in
  // Handled. Whatever a handler raises passes through unchanged.
  // @{
  virtual void DoInitializeDay(PDayCell Cell);
  virtual void DoFreeDay(PDayCell Cell);
  virtual void DoGetHeaderText(TWeek Day, String& Text);
  virtual void DoGetText(PDayCell Cell, TMWTextType TextType, String& Text);
  virtual void DoGetHintText(PDayCell Cell, String& Text);
  virtual void DoGetHeaderColor(TWeek Day, TMWColorType ColorType, TColor& Color);
  virtual void DoGetWeekbarColor(TMWColorType ColorType, TColor& Color);
  virtual void DoGetColor(PDayCell Cell, TMWColorType ColorType, TColor& Color);
  virtual bool DoPaintHeader(TCanvas* TargetCanvas, TWeek Day, String DayText, TRect DayRect);
  virtual bool DoPaintWeekBar(TCanvas* TargetCanvas, int32_t Week, TRect WeekRect);
  virtual bool DoPaintText(TCanvas* TargetCanvas, TMWTextType TextType, PDayCell Cell);
  virtual void DoSelectDay(PDayCell Cell);
  virtual void DoGetWeekNumber(TDate FirstDay, TDate LastDay, int32_t& Week);
  virtual void DoGetDayEnabled(TDate Date, bool& Enabled);
  virtual void DoSelectionChange();
  // True when it acted on the day: the base class when OnActivateDay is set. Enter is taken from
  // the form only then.
  virtual bool DoActivateDay(PDayCell Cell);
  virtual void DoTodayChange();
  // @}
  // What assistive technology reads of a day beyond its name: Text holds the cell's static and
  // info texts, one a line (CellDescription), and a descendant may replace it. No event is
  // behind it; by default it leaves Text as it is.
  virtual void DoGetDescription(PDayCell Cell, String& Text);
  // Paints one cell in use; PaintCell by default. A descendant paints around it or instead of
  // it (the Qt widget's paintCell); the cell may be gone after a call out, as in PaintCell.
  virtual void DoPaintCell(TCanvas* ACanvas, PDayCell Cell) { PaintCell(ACanvas, Cell); }
  // After the set of selected cells changed, also in the middle of an operation; it fires no
  // event. Subclasses observe the selection here.
  virtual void SelectionChanged() {}

  // The colour set of the cell's day kind (selected, disabled at the last paint, today,
  // trailing, Saturday, Sunday, day).
  TMonthweaveColor* GetDayColors(PDayCell Cell) const;

  // Marks every cell unused: no rectangles, states or data.
  void ResetCells();
  // Releases the data, empties the selection, fills the cells. False when it stopped because a
  // handler of the release freed the control or built another month meanwhile.
  bool BuildMonth(TDateTime D);
  // Hands every cell's Data back through DoFreeDay, in cell order (see BuildMonth).
  void FreeDays();
  // Before a paint, for every cell in use: its rectangles when stale, then DoInitializeDay when
  // it has no data.
  void PrepareCells();  // rectangles and application data, lazily, before painting

  // The layout from the client rectangle: the regions, the cell size, and every cell's
  // rectangles marked stale.
  void CalcLayout();  // regions and cell size; "Assertion failure" when no month is built
  // Marks every cell's rectangles stale; they are computed again before the next paint.
  void InvalidateCellRects();
  // Computes a cell's four rectangles from the layout, or with Reset only marks them stale.
  void CalcCellRects(PDayCell Cell, bool Reset);
  // Finds DayFontSize for a day rectangle (see DayFontSize).
  void CalcDayFontSize(const TRect& DayRect);

  // Paints one cell: its fill or blend, its focus frame, and its three texts with their events.
  void PaintCell(TCanvas* ACanvas, PDayCell Cell);
  // Paints one text of a cell in its rectangle: its colour from DoGetColor, then DoPaintText,
  // then the control's drawing unless the handler did it.
  // @{
  void PaintDayText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  void PaintStaticText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  void PaintInfoText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  // @}
  // Sets the canvas's font to the control's, in the colour of TextType's role for Cell.
  void PrepareTextFont(TCanvas* ACanvas, TMWTextType TextType, PDayCell Cell);

  // Reactions to the settings objects: a colour changed (repaint); the header or the week bar
  // changed (lay out again when Relayout, and repaint); the background picture changed, perhaps
  // in place (compose the background again, and repaint).
  // @{
  void ColorsChanged();
  void HeaderChanged(bool Relayout);
  void WeekBarChanged(bool Relayout);
  void BackgroundImageChanged(TObject* Sender);
  // @}

 private:
  friend class TMonthweaveColors;
  friend class TMonthweaveHeaderOption;
  friend class TMonthweaveWeekBarOption;
  friend class TMonthweaveWatch;
  friend class TMonthweaveDamage;

  // The selection or the focus changed: the days whose look changed are repainted (see
  // PartialRepaint).
  void CellsChanged();
  // Only R changed (a bar): R is repainted (see PartialRepaint).
  void PartChanged(const TRect& R);

  void Navigate(TDateTime NewDate);
  // Date limits and enabled days (MonthweaveLimits.cpp).
  TDateTime ClampToLimits(TDateTime D) const;
  // The first enabled day from From + Step on, by Step, within the limits and a year of steps;
  // none when there is none, or a handler built another month meanwhile.
  std::optional<TDateTime> NextEnabledDay(TDateTime From, int32_t Step);
  // The nearest enabled day to D, looking in the direction of Step first; D itself when it is
  // enabled.
  std::optional<TDateTime> NearestEnabledDay(TDateTime D, int32_t Step);
  // Keys: the focus moved by Step days, skipping disabled ones; or to the first (Step 1) or the
  // last (Step -1) enabled day of Date's month.
  void MoveFocusBy(TDateTime From, int32_t Step);
  void MoveFocusToMonthEnd(int32_t Step);
  // The first (Step 1) or the last (Step -1) enabled day of Date's month.
  std::optional<TDateTime> MonthEndDay(int32_t Step);
  // The day Months months from From, within the limits and enabled; none past the years 1 to
  // 9999.
  std::optional<TDateTime> MonthsAway(TDateTime From, int32_t Months);
  void RelayoutIfRowsChanged(int32_t PreviousRowCount);
  // True when SetDate(D) would not raise: a valid date on the grid or in a month that fits.
  bool CanShowDate(TDateTime D) const;
  // A left press on the cell, with or without Ctrl, after the hit test.
  void ClickCell(PDayCell Cell, bool Ctrl);
  // The two halves of CalcCellRects: the four rectangles from the layout, and marking them
  // stale.
  // @{
  void ComputeCellRects(PDayCell Cell);
  void ResetCellRects(PDayCell Cell);
  // @}
  // Enter or a double-click on Cell: DoActivateDay when the day is shown and enabled.
  bool ActivateCell(PDayCell Cell);

  // Watching the local date (MonthweaveToday.cpp): a paint showed PaintDay as today; with
  // moWatchToday a timer then looks again at the next midnight, and every minute for a clock
  // that moved, for as long as the window is shown. No timer runs otherwise.
  void WatchToday(TDateTime PaintDay);
  void StartTodayTimer();
  void TodayTimerFired();

  // Date-keyed selection and ranges (MonthweaveRange.cpp).
  friend class TSelectionAction;
  bool KeepsDates() const { return FOptions.Contains(moSelectionKeepsDates); }
  bool RangeSelect() const { return FMultiSelect && FOptions.Contains(moRangeSelect); }
  // SelectedDates into a vector whose room is reused.
  void CollectSelectedDates(std::vector<TDateTime>& Into) const;
  // The selection mirrored into the dates (moSelectionKeepsDates): added, removed, all dropped.
  // @{
  void KeepDate(TDateTime D);
  void ForgetDate(TDateTime D);
  // @}
  // After a month is built: the kept dates on the new grid are selected again, in date order.
  void SelectKeptDates();
  // Empties the selection (every kept date too), leaving the focus and FSelectedCell to the
  // caller; true when it held anything.
  bool DropSelection();
  // Selects the enabled days from A to B, adding to the selection or replacing it; a trailing
  // day that is not drawn is kept as a date only. FSelectedCell stays while it is selected.
  void SelectRange(TDateTime A, TDateTime B, bool Add);
  // The day a Shift range starts from: the last day clicked or reached without Shift, else Date.
  TDateTime RangeAnchor() const;
  // Shift+click and Shift+keys: Date moves to D, and the range from the anchor to D is selected.
  void ExtendRangeTo(TDateTime D, bool Add);
  // Shift with a key: the range extended to the day the key reaches. False for other keys.
  bool ExtendRangeByKey(uint16_t Key, bool Ctrl, TDateTime From);
  // A press on the week bar at Y selects the shown days of its row.
  bool PressWeekNumber(int32_t X, int32_t Y, bool Add);

  // Keyboard navigation and the focus indication (MonthweaveKeyboard.cpp).
  bool HandleKey(uint16_t Key, TShiftState Shift);
  void MoveFocusTo(TDateTime D);
  void NavigateByMonths(int32_t Months);
  void PressFocusedCell(bool Ctrl);
  bool CellShown(PDayCell Cell) const;
  void PaintFocusIndication(TCanvas* ACanvas);
  // Themes and language (MonthweaveTheme.cpp).
  void ApplyPaletteColors();
  void ApplyDefaultColors();
  // A system colour from the palette source (else the platform's table).
  TColor SystemColor(TColor C) const;
  // The colour of a bar's edge or separator: Fixed, or with PaletteColors the palette's System.
  TColor EdgeColor(TColor Fixed, TColor System) const;

  void PaintWeekBar(TCanvas* ACanvas);
  void PaintHeader(TCanvas* ACanvas);
  void PaintBackground(TCanvas* ACanvas, const TRect& D);
  void PaintLines(TCanvas* ACanvas, const TRect& D);
  void PaintGridLines(TCanvas* ACanvas, const TRect& D);
  bool BackgroundVisible() const;
  bool LinesVisible() const;
  bool AlphaBlendSelection() const;
  void FillCell(TCanvas* ACanvas, TColor Color, const TRect& R, bool Focused);
  void BlendCell(TCanvas* ACanvas, TColor Color, const TRect& R, bool Focused);
  bool OwnAlphaBlend() const;
  const void* AlphaBlendFunction() const;
  void FrameCell(TCanvas* ACanvas, const TRect& R);
  void ComposeBackground(const TRect& D);

  // The caches of the paint and the state of releases and paints under way
  // (MonthweavePrivate.h); first, as every setter may ask for a repaint.
  struct TPrivate;
  std::unique_ptr<TPrivate> FPrivate;
  TBorderStyle FBorderStyle;
  std::array<TDayCell, MaxCells> FCells;
  TDateTime FDate = 0;
  std::unique_ptr<TMonthweaveColors> FColors;
  TMonthweaveOptions FOptions;
  std::unique_ptr<TMonthweaveHeaderOption> FHeader;
  std::unique_ptr<TMonthweaveWeekBarOption> FWeekBar;
  TMonthGrid FGrid;
  bool FLayoutValid = false;
  TRect FWeekBarRect;
  TRect FHeaderRect;
  TRect FDaysRect;
  int32_t FCellWidth = 0;
  int32_t FCellHeight = 0;
  std::unique_ptr<TPicture> FBackgroundImage;
  TColor FBackgroundImageColor = 0;
  TMonthweaveBackgroundDisplay FBackgroundDisplay = dsLeftTop;
  bool FMonthShown = false;  // ShowMonth built the grid: trailing days are measured against it
  TSize FDigitExtent;
  int32_t FDayFontSize = 0;
  bool FDayFontDirty = false;
  int32_t FFontSize = 0;
  PDayCell FFocusedCell = nullptr;
  PDayCell FSelectedCell = nullptr;
  TList<TDayCell> FSelection;
  bool FMultiSelect = false;
  TSlot<TMWSelectDayEvent> FOnSelectDay;
  TSlot<TMWGetHeaderTextEvent> FOnGetHeaderText;
  TSlot<TMWGetTextEvent> FOnGetText;
  TSlot<TMWGetHintTextEvent> FOnGetHintText;
  TSlot<TMWGetHeaderColorEvent> FOnGetHeaderColor;
  TSlot<TMWGetColorEvent> FOnGetColor;
  TSlot<TMWPaintHeaderEvent> FOnPaintHeader;
  TSlot<TMWPaintWeekBarEvent> FOnPaintWeekBar;
  TSlot<TMWPaintTextEvent> FOnPaintText;
  TSlot<TMWGetWeekbarColorEvent> FOnGetWeekbarColor;
  TSlot<TMWFreeDayEvent> FOnFreeDay;
  TSlot<TMWInitializeDayEvent> FOnInitializeDay;
  TSlot<TMWGetDayEnabledEvent> FOnGetDayEnabled;
  TSlot<TMWSelectionChangeEvent> FOnSelectionChange;
  TSlot<TMWActivateDayEvent> FOnActivateDay;
  TSlot<TMWTodayChangeEvent> FOnTodayChange;
  std::unique_ptr<TTimer> FTodayTimer;  // armed while watching the date
  TDateTime FWatchedToday = 0;          // today as last shown
  std::vector<TDateTime> FKeptDates;    // moSelectionKeepsDates: the selection, sorted, unique
  std::optional<TDateTime> FAnchor;     // where a Shift range starts
  // While the left button drags from a pressed day: that day, and the day last reached.
  struct TDrag {
    TDateTime From = 0, To = 0;
  };
  std::optional<TDrag> FDrag;
  int32_t FSelectionActions = 0;  // nested actions that may change the selection
  // What the outermost action began and ended with; kept, so that a click allocates nothing.
  std::vector<TDateTime> FSelectionBefore, FSelectionAfter;
  TDateTime FMinDate = 0;
  TDateTime FMaxDate = 0;
  std::array<bool, MaxCells> FDisabledAtPaint{};  // by cell: what its last paint found
  int32_t FSelectionEllipse = 0;
  int32_t FWheelDelta = 0;  // the part of a notch not acted on yet
  bool FPaletteColors = false;
  std::optional<TSystemColorTable> FPaletteSource;
  bool FLocaleDayNames = false;
  TWeek FFirstDayOfWeek = 7;
  String FLocale;
  TWeekDays FWeekendDays{6, 7};
  TWeekNumberRule FWeekNumberRule = wrCountFromJanuary;
  TDayNumberAlignment FDayNumberAlignment = daTopLeft;
  TSlot<TMWGetWeekNumberEvent> FOnGetWeekNumber;

  // Re-entry: handlers may free the control, build another month or ask for a paint while a
  // release or a paint runs (see MonthweaveWatch.h).
  void ReleaseAtEnd();
};

// The class forms place: it adds no behaviour.
class TMonthweave : public TCustomMonthweave {
 public:
  using TCustomMonthweave::TCustomMonthweave;
};

// Makes TMonthweave and its published properties and events known to form resources.
void RegisterMonthweave();

}  // namespace mw
