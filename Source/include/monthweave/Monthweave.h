// Monthweave: a month calendar control. TCustomMonthweave draws one month as a grid of day
// cells (Sunday to Saturday, four to six rows) with a weekday header and a week-number bar,
// and leaves what is in each cell to the application: data, texts, colours and drawing come
// through the hooks and events below. TMonthweave is the class forms place.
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

enum TDayCellState : uint8_t { dcRectsValid, dcSelected, dcInitialized };
using TDayCellStates = TSet<TDayCellState, uint8_t>;

// One day of the grid. The control owns 42 of them for its whole life; a PDayCell stays valid as
// long as the control does, while what the cell holds changes when a month is built.
struct TDayCell {
  int32_t Index = -1;  // 0..41 row-major (column Index % 7, 0 = Sunday); -1 when never used
  TDateTime Date = 0;  // a whole day in a cell in use
  TRect CellRect;      // the whole cell, client coordinates
  TRect DayRect;       // the day number
  TRect StaticRect;    // the static text; empty when there is no room
  TRect InfoRect;      // the info text; empty when there is no room
  TDayCellStates States;
  void* Data = nullptr;  // the application's, from OnInitializeDay until OnFreeDay
};
using PDayCell = TDayCell*;

enum TMWTextType : uint8_t { ttDayText, ttStaticText, ttInfoText };
enum TMWColorType : uint8_t { ctBackgroundColor, ctForegroundColor, ctStaticsColor, ctInfoColor };

enum TMonthweaveOption : uint8_t {
  moTrailingDays,
  moBackground,
  moAlphaBlendingSelection,
  moLines,
  moHint,
  moDayOnly,
  moAutoFontSize,
  moRightClickSelect,
  moClickTrailingDay
};
using TMonthweaveOptions = TSet<TMonthweaveOption, uint16_t>;

enum TMonthweaveBackgroundDisplay : uint8_t {
  dsLeftTop,
  dsLeftBottom,
  dsRightTop,
  dsRightBottom,
  dsCenter,
  dsTile,
  dsStretch
};

// The span of one month's grid, from any date of the month: Sunday on or before the 1st to
// Saturday on or after the last day, four to six rows. A value: computed in one place, and the
// cell of a date is found by arithmetic.
struct TMonthGrid {
  TDateTime MonthStart = 0;  // the 1st of the month shown
  TDateTime StartDate = 0;   // cell 0
  TDateTime EndDate = 0;     // the last cell
  int32_t FirstWeekDay = 0;  // TWeek of the 1st and of the last day of the month
  int32_t LastWeekDay = 0;
  int32_t CellCount = 0;
  int32_t RowCount = 0;

  static TMonthGrid Of(TDateTime D);
  // Both ends are dates the platform can represent (not so for January of year 1 or December
  // 9999).
  bool InRange() const;
  // The cell of exactly D (a time of day never matches); -1 when D is not on the grid.
  int32_t IndexOf(TDateTime D) const;
};

class TCustomMonthweave;

// The events. In/out parameters are references: what a handler leaves there is the answer.
using TMWInitializeDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;
using TMWFreeDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;
using TMWGetHeaderTextEvent =
    std::function<void(TCustomMonthweave* Sender, TWeek Day, String& Text)>;
using TMWGetTextEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell,
                                           TMWTextType TextType, String& Text)>;
using TMWGetHintTextEvent =
    std::function<void(TCustomMonthweave* Sender, PDayCell Cell, String& Text)>;
using TMWGetHeaderColorEvent = std::function<void(TCustomMonthweave* Sender, TWeek Day,
                                                  TMWColorType ColorType, TColor& Color)>;
using TMWGetWeekbarColorEvent =
    std::function<void(TCustomMonthweave* Sender, TMWColorType ColorType, TColor& Color)>;
using TMWGetColorEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell,
                                            TMWColorType ColorType, TColor& Color)>;
using TMWPaintHeaderEvent =
    std::function<void(TCustomMonthweave* Sender, TCanvas* TargetCanvas, TWeek Day, String DayText,
                       TRect DayRect, bool& Handled)>;
using TMWPaintWeekBarEvent = std::function<void(TCustomMonthweave* Sender, TCanvas* TargetCanvas,
                                                int32_t Week, TRect WeekRect, bool& Handled)>;
using TMWPaintTextEvent =
    std::function<void(TCustomMonthweave* Sender, PDayCell Cell, TCanvas* TargetCanvas,
                       TMWTextType TextType, bool& Handled)>;
using TMWSelectDayEvent = std::function<void(TCustomMonthweave* Sender, PDayCell Cell)>;

// ---- Appearance settings ---------------------------------------------------------------------

// One colour set: background, foreground (day number), static text and info text.
class TMonthweaveColor : public TPersistent {
 public:
  TMonthweaveColor();

  // Copies the four colours from another TMonthweaveColor (each change fires OnChange);
  // any other source raises the assignment error and changes nothing.
  void Assign(TPersistent* Source) override;

  TColor GetColor(int Index) const { return FColorValues[static_cast<size_t>(Index)]; }
  void SetColor(int Index, TColor Value);
  // The colour of a role; a value outside the four roles gives BackgroundColor.
  TColor ColorOf(TMWColorType ColorType) const;

  TColor BackgroundColor() const { return GetColor(0); }
  void SetBackgroundColor(TColor Value) { SetColor(0, Value); }
  TColor ForegroundColor() const { return GetColor(1); }
  void SetForegroundColor(TColor Value) { SetColor(1, Value); }
  TColor StaticColor() const { return GetColor(2); }
  void SetStaticColor(TColor Value) { SetColor(2, Value); }
  TColor InfoColor() const { return GetColor(3); }
  void SetInfoColor(TColor Value) { SetColor(3, Value); }

  // A single slot: the owner puts its own handler here; replacing it cuts the owner off.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

 protected:
  void Changed();

 private:
  std::array<TColor, 4> FColorValues;
  TSlot<TNotifyEvent> FOnChange;
};

// The colour sets of the six day kinds and the grid line colour.
// Without an owner it is a plain source for SetColors: changeable, notifying nobody.
class TMonthweaveColors : public TPersistent {
 public:
  explicit TMonthweaveColors(TCustomMonthweave* AOwner);
  ~TMonthweaveColors() override;

  // Copies Line (silently) and the six sets from another TMonthweaveColors.
  void Assign(TPersistent* Source) override;

  TColor Line() const { return FLine; }
  // Requests a repaint only while the grid lines are drawn.
  void SetLine(TColor Value);

  TMonthweaveColor* GetColorSet(int Index) const {
    return FColorSets[static_cast<size_t>(Index)].get();
  }
  // Copies Value into the owned set at Index; the owned object stays.
  void SetColorSet(int Index, TMonthweaveColor* Value);

  TMonthweaveColor* Sunday() const { return GetColorSet(0); }
  void SetSunday(TMonthweaveColor* Value) { SetColorSet(0, Value); }
  TMonthweaveColor* Saturday() const { return GetColorSet(1); }
  void SetSaturday(TMonthweaveColor* Value) { SetColorSet(1, Value); }
  TMonthweaveColor* Today() const { return GetColorSet(2); }
  void SetToday(TMonthweaveColor* Value) { SetColorSet(2, Value); }
  TMonthweaveColor* Day() const { return GetColorSet(3); }
  void SetDay(TMonthweaveColor* Value) { SetColorSet(3, Value); }
  TMonthweaveColor* TrailingDay() const { return GetColorSet(4); }
  void SetTrailingDay(TMonthweaveColor* Value) { SetColorSet(4, Value); }
  TMonthweaveColor* Selectday() const { return GetColorSet(5); }
  void SetSelectday(TMonthweaveColor* Value) { SetColorSet(5, Value); }

 private:
  void ColorChanged(TObject* Sender);

  TCustomMonthweave* FOwner;
  std::array<std::unique_ptr<TMonthweaveColor>, 6> FColorSets;
  TColor FLine;
};

// What the weekday header and the week bar share: visibility, a flat or raised look and a
// colour set. Changes are reported to the owning control; an object made without an owner is a
// plain source for SetHeader and SetWeekBar, changeable and notifying nobody.
class TMonthweaveBarOption : public TPersistent {
 public:
  ~TMonthweaveBarOption() override;

  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TMonthweaveColor* Color() const { return FColor.get(); }
  void SetColor(TMonthweaveColor* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 protected:
  explicit TMonthweaveBarOption(TCustomMonthweave* AOwner);
  TPersistent* GetOwner() override;
  // Tells the owner, if any; Relayout when the regions change.
  virtual void Changed(bool Relayout) = 0;

  TCustomMonthweave* FOwner;
  bool FVisible = true;
  bool FFlat = false;
  std::unique_ptr<TMonthweaveColor> FColor;
};

// The week-number bar at the left.
class TMonthweaveWeekBarOption : public TMonthweaveBarOption {
 public:
  explicit TMonthweaveWeekBarOption(TCustomMonthweave* AOwner);

  // Copies Visible, Flat, the colours and Width; notifies only through changed colours.
  void Assign(TPersistent* Source) override;

  // Stored as given; the layout uses at least 25 pixels.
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
  explicit TMonthweaveHeaderOption(TCustomMonthweave* AOwner);

  // Copies Visible, Flat, Height, the colours and Bold; notifies only through changed colours.
  void Assign(TPersistent* Source) override;

  bool Bold() const { return FBold; }
  void SetBold(bool Value);
  // Stored as given; the layout uses at least 20 pixels.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);

 protected:
  void Changed(bool Relayout) override;

 private:
  int32_t FHeight;
  bool FBold;
};

// ---- The control -----------------------------------------------------------------------------

class TCustomMonthweave : public TCustomControl {
 public:
  static constexpr int MaxCells = 42;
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

  // Date: the selected date; its month and year are the control's current month and year.
  // SetDate raises EConvertError, before anything changes, for a value that is no date of the
  // years 1 to 9999, or whose month's grid would reach outside them (January 1, December 9999)
  // unless the date is already on the grid, which then stays.
  TDate Date() const { return FDate; }
  void SetDate(TDate Value);

  void NextMonth();
  void PrevMonth();
  void NextYear();
  void PrevYear();
  void GoToday();

  // The cell drawn with the focus frame; nil for none.
  PDayCell FocusedCell() const { return FFocusedCell; }

  // Cell lookup: nil when no cell in use matches.
  PDayCell CellAt(int32_t X, int32_t Y) const;  // by CellRect, right/bottom exclusive
  PDayCell FindCell(TDateTime D) const;         // exact date; a time of day never matches
  uint16_t CurrentMonth() const;
  uint16_t CurrentYear() const;
  bool IsSelected(PDayCell Cell) const;
  bool IsToday(PDayCell Cell) const;
  bool IsTrailingDay(PDayCell Cell) const;  // measured against Date, not the month built

  // Selection. Selected(Index) is nil at or past SelectedCount; a negative Index raises EListError.
  void SelectCell(PDayCell Cell);
  void UnselectCell(PDayCell Cell);
  void UnselectAll();
  void ClearSelection();
  int32_t SelectedCount() const { return FSelection.Count(); }
  PDayCell Selected(int32_t Index) const;

  // Read-only state of the grid and the layout.
  const TMonthGrid& Grid() const { return FGrid; }
  int32_t CellCount() const { return FGrid.CellCount; }
  int32_t RowCount() const { return FGrid.RowCount; }
  int32_t FirstWeekDay() const { return FGrid.FirstWeekDay; }
  int32_t LastWeekDay() const { return FGrid.LastWeekDay; }
  TDateTime StartDate() const { return FGrid.StartDate; }
  TDateTime EndDate() const { return FGrid.EndDate; }
  PDayCell Cells(int32_t Index) { return &FCells.at(static_cast<size_t>(Index)); }
  const TDayCell& Cells(int32_t Index) const { return FCells.at(static_cast<size_t>(Index)); }
  TRect DaysRect() const { return FDaysRect; }
  TRect HeaderRect() const { return FHeaderRect; }
  TRect WeekBarRect() const { return FWeekBarRect; }
  int32_t CellWidth() const { return FCellWidth; }
  int32_t CellHeight() const { return FCellHeight; }
  int32_t DayFontSize() const { return FDayFontSize; }
  TSize DigitExtent() const { return FDigitExtent; }
  bool HeaderVisible() const;
  bool WeekBarVisible() const;
  // False until the first layout, and again when the month's number of rows changes.
  bool LayoutValid() const { return FLayoutValid; }

  // The whole paint pipeline on ACanvas, in client coordinates: Paint calls it with Canvas(),
  // and a bitmap's or a test's canvas takes it as well. Every step draws on ACanvas.
  void PaintTo(TCanvas* ACanvas);

  // Published properties. Object-valued setters copy into the control's own objects.
  TMonthweaveHeaderOption* Header() const { return FHeader.get(); }
  void SetHeader(TMonthweaveHeaderOption* Value);
  TMonthweaveWeekBarOption* WeekBar() const { return FWeekBar.get(); }
  void SetWeekBar(TMonthweaveWeekBarOption* Value);
  TPicture* BackgroundImage() const { return FBackgroundImage.get(); }
  void SetBackgroundImage(TPicture* Value);
  TColor BackgroundImageColor() const { return FBackgroundImageColor; }
  void SetBackgroundImageColor(TColor Value);
  TMonthweaveBackgroundDisplay BackgroundDisplay() const { return FBackgroundDisplay; }
  void SetBackgroundDisplay(TMonthweaveBackgroundDisplay Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TMonthweaveColors* Colors() const { return FColors.get(); }
  void SetColors(TMonthweaveColors* Value);
  bool MultiSelect() const { return FMultiSelect; }
  // Either way, only the most recently selected cell stays selected, and nothing is focused.
  void SetMultiSelect(bool Value);
  TMonthweaveOptions Options() const { return FOptions; }
  // Repaints and switches ShowHint with moHint; recomputes no layout.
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
  // The header's text for a day (OnGetHeaderText first, then the built-in names).
  String HeaderText(TWeek Day);
  // What assistive technology reads of a cell in use: its full date in the user's language
  // ("Wednesday, 6 August 2003"), and its static and info texts (from OnGetText), one a line.
  String CellName(PDayCell Cell) const;
  String CellDescription(PDayCell Cell);

  // Corner size of the rounded focus shape; 0 or less gives square corners.
  int32_t SelectionEllipse() const { return FSelectionEllipse; }
  void SetSelectionEllipse(int32_t Value);

  // Events, in their published order.
  const TMWInitializeDayEvent& OnInitializeDay() const { return FOnInitializeDay; }
  void SetOnInitializeDay(TMWInitializeDayEvent H) { FOnInitializeDay = std::move(H); }
  const TMWFreeDayEvent& OnFreeDay() const { return FOnFreeDay; }
  void SetOnFreeDay(TMWFreeDayEvent H) { FOnFreeDay = std::move(H); }
  const TMWGetHeaderTextEvent& OnGetHeaderText() const { return FOnGetHeaderText; }
  void SetOnGetHeaderText(TMWGetHeaderTextEvent H) { FOnGetHeaderText = std::move(H); }
  const TMWGetTextEvent& OnGetText() const { return FOnGetText; }
  void SetOnGetText(TMWGetTextEvent H) { FOnGetText = std::move(H); }
  const TMWGetHintTextEvent& OnGetHintText() const { return FOnGetHintText; }
  void SetOnGetHintText(TMWGetHintTextEvent H) { FOnGetHintText = std::move(H); }
  const TMWGetHeaderColorEvent& OnGetHeaderColor() const { return FOnGetHeaderColor; }
  void SetOnGetHeaderColor(TMWGetHeaderColorEvent H) { FOnGetHeaderColor = std::move(H); }
  const TMWGetWeekbarColorEvent& OnGetWeekbarColor() const { return FOnGetWeekbarColor; }
  void SetOnGetWeekbarColor(TMWGetWeekbarColorEvent H) { FOnGetWeekbarColor = std::move(H); }
  const TMWGetColorEvent& OnGetColor() const { return FOnGetColor; }
  void SetOnGetColor(TMWGetColorEvent H) { FOnGetColor = std::move(H); }
  const TMWPaintHeaderEvent& OnPaintHeader() const { return FOnPaintHeader; }
  void SetOnPaintHeader(TMWPaintHeaderEvent H) { FOnPaintHeader = std::move(H); }
  const TMWPaintWeekBarEvent& OnPaintWeekBar() const { return FOnPaintWeekBar; }
  void SetOnPaintWeekBar(TMWPaintWeekBarEvent H) { FOnPaintWeekBar = std::move(H); }
  const TMWPaintTextEvent& OnPaintText() const { return FOnPaintText; }
  void SetOnPaintText(TMWPaintTextEvent H) { FOnPaintText = std::move(H); }
  const TMWSelectDayEvent& OnSelectDay() const { return FOnSelectDay; }
  void SetOnSelectDay(TMWSelectDayEvent H) { FOnSelectDay = std::move(H); }

 protected:
  // Platform overrides.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;  // measures "31" after the window exists
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Resize() override;
  void CMFontChanged() override;
  void CMHintShow(THintInfo& HintInfo) override;
  // Keyboard and wheel (see MonthweaveKeyboard.cpp): each key acts as the matching click or
  // navigation call; the wheel moves by a month while TabStop is on.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
  void CMSysColorChange() override;
  void DoEnter() override;
  void DoExit() override;

  // The hooks, in this order. Colour hooks put the default in first, then call the handler;
  // text hooks receive an empty text; paint hooks return what the handler left in Handled.
  // Whatever a handler raises passes through unchanged.
  virtual void AlphaBlend(TBitmap* Bitmap, TColor Color);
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
  // After the set of selected cells changed, also in the middle of an operation; it fires no
  // event. Subclasses observe the selection here.
  virtual void SelectionChanged() {}

  // The colour set of the cell's day kind (selected, today, trailing, Saturday, Sunday, day).
  TMonthweaveColor* GetDayColors(PDayCell Cell) const;

  // The month grid.
  void ResetCells();
  // Releases the data, empties the selection, fills the cells. False when it stopped because a
  // handler of the release freed the control or built another month meanwhile.
  bool BuildMonth(TDateTime D);
  void FreeDays();
  void PrepareCells();  // rectangles and application data, lazily, before painting

  // Layout.
  void CalcLayout();  // regions and cell size; "Assertion failure" when no month is built
  void InvalidateCellRects();
  void CalcCellRects(PDayCell Cell, bool Reset);
  void CalcDayFontSize(const TRect& DayRect);

  // Day-cell painting.
  void PaintCell(TCanvas* ACanvas, PDayCell Cell);
  void PaintDayText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  void PaintStaticText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  void PaintInfoText(TCanvas* ACanvas, PDayCell Cell, const String& Text);
  void PrepareTextFont(TCanvas* ACanvas, TMWTextType TextType, PDayCell Cell);

  // Reactions to the settings objects.
  void ColorsChanged();
  void HeaderChanged(bool Relayout);
  void WeekBarChanged(bool Relayout);
  void BackgroundImageChanged(TObject* Sender);

 private:
  friend class TMonthweaveColors;
  friend class TMonthweaveHeaderOption;
  friend class TMonthweaveWeekBarOption;
  friend class TMonthweaveWatch;

  void Navigate(TDateTime NewDate);
  void RelayoutIfRowsChanged(int32_t PreviousRowCount);
  // True when SetDate(D) would not raise: a valid date on the grid or in a month that fits.
  bool CanShowDate(TDateTime D) const;
  // A left press on the cell, with or without Ctrl, after the hit test.
  void ClickCell(PDayCell Cell, bool Ctrl);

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

  void PaintWeekBar(TCanvas* ACanvas);
  void PaintHeader(TCanvas* ACanvas);
  void PaintBackground(TCanvas* ACanvas, const TRect& D);
  void PaintLines(TCanvas* ACanvas, const TRect& D);
  bool BackgroundVisible() const;
  bool LinesVisible() const;
  bool AlphaBlendSelection() const;
  void FillCell(TCanvas* ACanvas, TColor Color, const TRect& R, bool Focused);
  void BlendCell(TCanvas* ACanvas, TColor Color, const TRect& R, bool Focused);
  bool OwnAlphaBlend();
  void FrameCell(TCanvas* ACanvas, const TRect& R);
  void ComposeBackground(const TRect& D);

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
  std::unique_ptr<TBitmap> FBackgroundBitmap;
  // What the composed background was made from; it is composed again when any of it changes.
  struct TBackgroundKey {
    const TGraphic* Picture = nullptr;
    uint32_t Generation = 0;
    TMonthweaveBackgroundDisplay Display = dsLeftTop;
    TColor ImageColor = 0, Color = 0;
    int32_t Width = 0, Height = 0, GridWidth = 0, GridHeight = 0;
    bool operator==(const TBackgroundKey&) const = default;
  };
  TBackgroundKey FBackgroundKey;
  bool FBackgroundComposed = false;
  uint32_t FBackgroundGeneration = 0;     // counts changes of the picture
  uint64_t FCompositions = 0;             // counts the backgrounds composed
  std::unique_ptr<TBitmap> FBlendBitmap;  // one blended cell, reused
  // Blended cells kept from paint to paint, in the device format: a cell's blend depends only
  // on its part of the composed background and on the colour (see BlendCell).
  struct TKeptBlend {
    TRect Source;
    TColor Rgb = 0;
    uint64_t Composition = 0;
    TBitmap Pixels;
  };
  std::vector<std::unique_ptr<TKeptBlend>> FKeptBlends;
  TDateTime FPaintToday = 0;  // today, read once per paint; 0 outside a paint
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
  int32_t FSelectionEllipse = 0;
  int32_t FWheelDelta = 0;  // the part of a notch not acted on yet
  bool FPaletteColors = false;
  std::optional<TSystemColorTable> FPaletteSource;
  bool FLocaleDayNames = false;

  // Re-entry: handlers may free the control, build another month or ask for a paint while a
  // release or a paint runs (see MonthweaveWatch.h).
  void ReleaseAtEnd();
  uint32_t FBuildCount = 0;   // months built; an event that builds another one changes it
  int32_t FReleaseNext = -1;  // while cells are handed back: the first cell not yet offered
  bool FEnding = false;       // the end of life has begun handing the cells back
  bool FPainting = false;
  bool FPaintAgain = false;  // a paint asked for while one ran or cells were handed back
};

// The class forms place: it adds no behaviour.
class TMonthweave : public TCustomMonthweave {
 public:
  using TCustomMonthweave::TCustomMonthweave;
};

// Makes TMonthweave and its published properties and events known to form resources.
void RegisterMonthweave();

}  // namespace mw
