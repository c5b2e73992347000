// Themes and language: colours taken from the system colours (and so from the application's
// palette) with readable texts, the header's day names in the user's language, and the texts
// assistive technology reads of a cell.
#include <array>

#include <monthweave/Backend.h>
#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

namespace {

// Indexed by TWeek; fixed English abbreviations, not the locale's names.
constexpr std::array<const char*, 8> DayNames{"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Sundays and Saturdays keep their hue, made readable on the day background.
constexpr TColor SundayHue = clRed;
constexpr TColor SaturdayHue = clGreen;

void SetRoleColors(TMonthweaveColor* Set, TColor Back, TColor Fore, TColor Statics, TColor Info) {
  Set->SetBackgroundColor(Back);
  Set->SetForegroundColor(ReadableColor(Fore, Back));
  Set->SetStaticColor(ReadableColor(Statics, Back));
  Set->SetInfoColor(ReadableColor(Info, Back));
}

}  // namespace

String TCustomMonthweave::HeaderText(TWeek Day) {
  TMonthweaveWatch Watch(this);
  String Text;
  DoGetHeaderText(Day, Text);
  if (!Text.empty() || Watch.Freed()) return Text;  // the caller asks its own watch
  if (FLocaleDayNames || !FLocale.empty()) return FormatDayName(FLocale, Day, false);
  return Day >= 1 && Day <= 7 ? DayNames[Day] : String();
}

String TCustomMonthweave::CellName(PDayCell Cell) const {
  if (Cell == nullptr) return String();
  int Y = 0, M = 0, Day = 0;
  DecodeDate(Cell->Date, Y, M, Day);
  return FormatLongDate(FLocale, Y, M, Day);
}

String TCustomMonthweave::CellDescription(PDayCell Cell) {
  if (Cell == nullptr || FOptions.Contains(moDayOnly)) return String();
  String Static, Info;
  TObjectGuard<TCustomMonthweave> Self(this);
  DoGetText(Cell, ttStaticText, Static);
  if (!Self) return Static;  // freed by the handler: its cell went with it
  DoGetText(Cell, ttInfoText, Info);
  if (!Self) return Static + Info;
  String Text = Static.empty() || Info.empty() ? Static + Info : Static + "\n" + Info;
  DoGetDescription(Cell, Text);
  return Text;
}

void TCustomMonthweave::DoGetDescription(PDayCell, String&) {}

void TCustomMonthweave::SetLocaleDayNames(bool Value) {
  if (FLocaleDayNames == Value) return;
  FLocaleDayNames = Value;
  if (HeaderVisible()) PartChanged(FHeaderRect);
}

void TCustomMonthweave::SetPaletteColors(bool Value) {
  if (FPaletteColors == Value) return;
  FPaletteColors = Value;
  if (Value)
    ApplyPaletteColors();
  else
    ApplyDefaultColors();
}

void TCustomMonthweave::SetPaletteSource(const TSystemColorTable* Table) {
  if (Table)
    FPaletteSource = *Table;
  else
    FPaletteSource.reset();
  if (FPaletteColors) ApplyPaletteColors();
}

void TCustomMonthweave::CMSysColorChange() {
  TCustomControl::CMSysColorChange();
  if (FPaletteColors) ApplyPaletteColors();
}

TColor TCustomMonthweave::SystemColor(TColor C) const {
  return FPaletteSource ? (*FPaletteSource)[static_cast<size_t>(C & 0xFFFFFF)] : ColorToRGB(C);
}

TColor TCustomMonthweave::EdgeColor(TColor Fixed, TColor System) const {
  return FPaletteColors ? SystemColor(System) : Fixed;
}

void TCustomMonthweave::ApplyPaletteColors() {
  // Resolved now: the adjusted colours are plain ones, taken again on the next change.
  const auto System = [this](TColor C) { return SystemColor(C); };
  const TColor Window = System(clWindow);
  const TColor Text = System(clWindowText);
  const TColor Gray = System(clGrayText);
  const TColor Face = System(clBtnFace);
  const TColor HighlightText = System(clHighlightText);
  // The selection keeps its text colour (white on blue, mostly); a highlight too light for it
  // is darkened (or one too dark lightened) instead.
  const TColor Highlight = ReadableColor(System(clHighlight), HighlightText);
  SetColor(Window);
  TMonthweaveColors* C = FColors.get();
  SetRoleColors(C->Day(), Window, Text, Gray, Highlight);
  SetRoleColors(C->Today(), Window, Text, Gray, Highlight);
  SetRoleColors(C->Sunday(), Window, SundayHue, Gray, Highlight);
  SetRoleColors(C->Saturday(), Window, SaturdayHue, Gray, Highlight);
  SetRoleColors(C->TrailingDay(), Window, Gray, Gray, Gray);
  SetRoleColors(C->Selectday(), Highlight, HighlightText, HighlightText, HighlightText);
  SetRoleColors(C->DisabledDay(), Window, Gray, Gray, Gray);
  C->SetLine(System(clBtnShadow));
  SetRoleColors(FHeader->Color(), Face, System(clBtnText), Gray, Highlight);
  SetRoleColors(FWeekBar->Color(), Face, Gray, Gray, Highlight);
  Invalidate();
}

void TCustomMonthweave::ApplyDefaultColors() {
  SetColor(clWhite);
  const TMonthweaveColors Colors(this);
  FColors->Assign(const_cast<TMonthweaveColors*>(&Colors));
  const TMonthweaveHeaderOption Header(this);
  FHeader->Color()->Assign(Header.Color());
  const TMonthweaveWeekBarOption WeekBar(this);
  FWeekBar->Color()->Assign(WeekBar.Color());
  Invalidate();
}

}  // namespace mw
