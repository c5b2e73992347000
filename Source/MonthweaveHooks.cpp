// The customisation hooks: each fires its event with the control's default answer, and
// GetDayColors picks a cell's colour set by its day kind.
#include <monthweave/Monthweave.h>

namespace mw {

// Runs for a cell not yet marked dcInitialized. PrepareCells sets that mark only when Data is
// non-null afterwards, so a handler that leaves Data null is asked again on the next pass.
void TCustomMonthweave::DoInitializeDay(PDayCell Cell) {
  if (FOnInitializeDay) FOnInitializeDay(this, Cell);
}

// Both release loops pass only cells whose Data is non-null. The handler may free the control, so
// nothing here may touch a member after the event returns.
void TCustomMonthweave::DoFreeDay(PDayCell Cell) {
  if (FOnFreeDay) FOnFreeDay(this, Cell);
}

void TCustomMonthweave::DoGetHeaderText(TWeek Day, String& Text) {
  if (FOnGetHeaderText) FOnGetHeaderText(this, Day, Text);
}

// Text arrives holding the caller's default and is edited in place; without a handler it stays as
// it came.
void TCustomMonthweave::DoGetText(PDayCell Cell, TMWTextType TextType, String& Text) {
  if (FOnGetText) FOnGetText(this, Cell, TextType, Text);
}

void TCustomMonthweave::DoGetHintText(PDayCell Cell, String& Text) {
  if (FOnGetHintText) FOnGetHintText(this, Cell, Text);
}

// Color is overwritten with the header's own colour before the event, so its incoming value is
// lost and a handler that ignores it keeps the default.
void TCustomMonthweave::DoGetHeaderColor(TWeek Day, TMWColorType ColorType, TColor& Color) {
  Color = FHeader->Color()->ColorOf(ColorType);
  if (FOnGetHeaderColor) FOnGetHeaderColor(this, Day, ColorType, Color);
}

void TCustomMonthweave::DoGetWeekbarColor(TMWColorType ColorType, TColor& Color) {
  Color = FWeekBar->Color()->ColorOf(ColorType);
  if (FOnGetWeekbarColor) FOnGetWeekbarColor(this, ColorType, Color);
}

void TCustomMonthweave::DoGetColor(PDayCell Cell, TMWColorType ColorType, TColor& Color) {
  Color = GetDayColors(Cell)->ColorOf(ColorType);
  if (FOnGetColor) FOnGetColor(this, Cell, ColorType, Color);
}

// Handled starts false, so the result is true only when a handler sets it.
bool TCustomMonthweave::DoPaintHeader(TCanvas* TargetCanvas, TWeek Day, String DayText,
                                      TRect DayRect) {
  bool Handled = false;
  if (FOnPaintHeader) FOnPaintHeader(this, TargetCanvas, Day, std::move(DayText), DayRect, Handled);
  return Handled;
}

bool TCustomMonthweave::DoPaintWeekBar(TCanvas* TargetCanvas, int32_t Week, TRect WeekRect) {
  bool Handled = false;
  if (FOnPaintWeekBar) FOnPaintWeekBar(this, TargetCanvas, Week, WeekRect, Handled);
  return Handled;
}

bool TCustomMonthweave::DoPaintText(TCanvas* TargetCanvas, TMWTextType TextType, PDayCell Cell) {
  bool Handled = false;
  if (FOnPaintText) FOnPaintText(this, Cell, TargetCanvas, TextType, Handled);
  return Handled;
}

void TCustomMonthweave::DoSelectDay(PDayCell Cell) {
  if (FOnSelectDay) FOnSelectDay(this, Cell);
}

void TCustomMonthweave::DoGetWeekNumber(TDate FirstDay, TDate LastDay, int32_t& Week) {
  if (FOnGetWeekNumber) FOnGetWeekNumber(this, FirstDay, LastDay, Week);
}

void TCustomMonthweave::DoGetDayEnabled(TDate Date, bool& Enabled) {
  if (FOnGetDayEnabled) FOnGetDayEnabled(this, Date, Enabled);
}

void TCustomMonthweave::DoSelectionChange() {
  if (FOnSelectionChange) FOnSelectionChange(this);
}

void TCustomMonthweave::DoTodayChange() {
  if (FOnTodayChange) FOnTodayChange(this);
}

bool TCustomMonthweave::DoActivateDay(PDayCell Cell) {
  if (!FOnActivateDay) return false;
  FOnActivateDay(this, Cell);
  return true;
}

TMonthweaveColor* TCustomMonthweave::GetDayColors(PDayCell Cell) const {
  if (IsSelected(Cell)) return FColors->Selectday();
  if (FDisabledAtPaint[static_cast<size_t>(Cell - FCells.data())]) return FColors->DisabledDay();
  if (IsToday(Cell)) return FColors->Today();
  if (IsTrailingDay(Cell)) return FColors->TrailingDay();
  const auto Weekday = static_cast<TWeek>(DayOfTheWeek(Cell->Date));
  if (!FWeekendDays.Contains(Weekday)) return FColors->Day();
  // Saturday keeps its own set; Sunday and every other weekend day take Sunday's.
  return Weekday == 6 ? FColors->Saturday() : FColors->Sunday();
}

}  // namespace mw
