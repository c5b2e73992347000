// Keyboard and wheel: the keys act as the matching click or navigation call, so the selection
// event and the month rules apply unchanged; and the focus indication, drawn only while the
// control has keyboard focus.
#include <algorithm>
#include <cstdint>
#include <utility>

#include <monthweave/Monthweave.h>

#include "MonthweaveWatch.h"

namespace mw {

namespace {

// Two one-pixel rings, dark outside and light inside: one of the two stands out against any
// colour underneath (black or white reaches at least 4.5:1 against every colour).
constexpr TColor FocusOuterColor = clBlack;
constexpr TColor FocusInnerColor = clWhite;

}  // namespace

bool TCustomMonthweave::CellShown(PDayCell Cell) const {
  return Cell != nullptr && !(IsTrailingDay(Cell) && !FOptions.Contains(moTrailingDays));
}

void TCustomMonthweave::KeyDown(uint16_t& Key, TShiftState Shift) {
  TMonthweaveWatch Watch(this);
  TCustomControl::KeyDown(Key, Shift);
  if (Watch.Freed()) return;  // by OnKeyDown
  TSelectionAction Action(this);
  if (Key != 0 && HandleKey(Key, Shift)) Key = 0;
  Action.Done();
}

bool TCustomMonthweave::HandleKey(uint16_t Key, TShiftState Shift) {
  if (Shift.Contains(ssAlt)) return false;
  const bool Ctrl = Shift.Contains(ssCtrl);
  const TDateTime From = FFocusedCell != nullptr ? FFocusedCell->Date : FDate;
  if (RangeSelect() && Shift.Contains(ssShift)) return ExtendRangeByKey(Key, Ctrl, From);
  switch (Key) {
    // Mirrored, the day before lies to the right.
    case VK_LEFT: MoveFocusBy(From, RightToLeft() ? 1 : -1); return true;
    case VK_RIGHT: MoveFocusBy(From, RightToLeft() ? -1 : 1); return true;
    case VK_UP: MoveFocusBy(From, -7); return true;
    case VK_DOWN: MoveFocusBy(From, 7); return true;
    case VK_HOME: MoveFocusToMonthEnd(1); return true;
    case VK_END: MoveFocusToMonthEnd(-1); return true;
    case VK_PRIOR: NavigateByMonths(Ctrl ? -12 : -1); return true;
    case VK_NEXT: NavigateByMonths(Ctrl ? 12 : 1); return true;
    case VK_SPACE: PressFocusedCell(Ctrl && FMultiSelect); return true;
    case VK_RETURN: return ActivateCell(FFocusedCell);
    default: return false;
  }
}

void TCustomMonthweave::MoveFocusBy(TDateTime From, int32_t Step) {
  if (const auto D = NextEnabledDay(From, Step)) MoveFocusTo(*D);
}

void TCustomMonthweave::MoveFocusToMonthEnd(int32_t Step) {
  if (const auto D = MonthEndDay(Step)) MoveFocusTo(*D);
}

std::optional<TDateTime> TCustomMonthweave::MonthEndDay(int32_t Step) {
  const TDateTime First = StartOfTheMonth(FDate), Last = DateOf(EndOfTheMonth(FDate));
  const auto D = NextEnabledDay(Step > 0 ? First - 1 : Last + 1, Step);
  if (D && *D >= First && *D <= Last) return D;
  return std::nullopt;
}

std::optional<TDateTime> TCustomMonthweave::MonthsAway(TDateTime From, int32_t Months) {
  // The month must exist, or IncMonth would raise.
  const int64_t Index = int64_t{YearOf(From)} * 12 + (MonthOf(From) - 1) + Months;
  if (Index < 12 || Index >= int64_t{10000} * 12) return std::nullopt;
  // Navigation stops at the limits, and lands on the nearest day the user may pick.
  return NearestEnabledDay(ClampToLimits(IncMonth(From, Months)), Months > 0 ? 1 : -1);
}

// Single selection: a day on the grid is clicked; any other day (off the grid, or a trailing
// day that is not drawn) is set as Date. Multiple selection: only the focus moves, and it stays
// on the grid, since a new month would drop the selection. A day that cannot be shown does
// nothing.
void TCustomMonthweave::MoveFocusTo(TDateTime D) {
  if (!IsValidDateTime(D)) return;
  PDayCell Cell = FindCell(D);
  if (FMultiSelect) {
    if (!CellShown(Cell) || Cell == FFocusedCell) return;
    FAnchor = D;  // reached without Shift
    FFocusedCell = Cell;
    CellsChanged();
    return;
  }
  if (CellShown(Cell)) {
    ClickCell(Cell, false);
    return;
  }
  if (CanShowDate(D)) Navigate(D);
}

void TCustomMonthweave::NavigateByMonths(int32_t Months) {
  // The month must be one SetDate accepts, or the call would raise.
  const auto Target = MonthsAway(FDate, Months);
  if (!Target || *Target == FDate || !CanShowDate(*Target)) return;
  if (*Target != IncMonth(FDate, Months)) {
    Navigate(*Target);
    return;
  }
  switch (Months) {
    case -1: PrevMonth(); break;
    case 1: NextMonth(); break;
    case -12: PrevYear(); break;
    case 12: NextYear(); break;
    default: Navigate(*Target); break;
  }
}

void TCustomMonthweave::PressFocusedCell(bool Ctrl) {
  PDayCell Cell = FFocusedCell != nullptr ? FFocusedCell : FindCell(FDate);
  if (!CellShown(Cell)) return;
  TMonthweaveWatch Watch(this);
  ClickCell(Cell, Ctrl);
  if (Watch.Freed()) return;  // by OnSelectDay
  // Ctrl+click on a selected day unselects it and drops the focus; the keyboard keeps it there.
  if (FMultiSelect && FFocusedCell == nullptr && FindCell(Cell->Date) == Cell) {
    FFocusedCell = Cell;
    CellsChanged();
  }
}

bool TCustomMonthweave::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
  TMonthweaveWatch Watch(this);
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos) || Watch.Freed()) return true;
  if (!TabStop()) return false;
  TSelectionAction Action(this);
  // Fine-grained wheels send parts of a notch; a month per whole notch, away = back in time.
  // One event moves at most MaxWheelMonths; what it turned past that is dropped.
  const int64_t Turned = int64_t{FWheelDelta} + WheelDelta;
  const int64_t Notches =
      std::clamp<int64_t>(Turned / WHEEL_DELTA, -MaxWheelMonths, MaxWheelMonths);
  FWheelDelta = static_cast<int32_t>(Turned % WHEEL_DELTA);
  for (int64_t I = 0; I < (Notches < 0 ? -Notches : Notches); ++I) {
    NavigateByMonths(Notches > 0 ? -1 : 1);
    if (Watch.Freed()) return true;  // by OnSelectDay or OnFreeDay
  }
  Action.Done();
  return true;
}

void TCustomMonthweave::DoEnter() {
  TMonthweaveWatch Watch(this);
  TCustomControl::DoEnter();
  if (Watch.Freed()) return;  // by OnEnter
  if (FFocusedCell != nullptr) CellsChanged();
}

void TCustomMonthweave::DoExit() {
  TMonthweaveWatch Watch(this);
  TCustomControl::DoExit();
  if (Watch.Freed()) return;  // by OnExit
  FWheelDelta = 0;
  if (FFocusedCell != nullptr) CellsChanged();
}

void TCustomMonthweave::PaintFocusIndication(TCanvas* ACanvas) {
  if (!Focused() || !CellShown(FFocusedCell)) return;
  // Inside the focus frame, which lies on the cell's rectangle inset by one pixel.
  TRect Outer = FFocusedCell->CellRect;
  InflateRect(Outer, -2, -2);
  TRect Inner = Outer;
  InflateRect(Inner, -1, -1);
  TBrush* Brush = ACanvas->Brush();
  TPen* Pen = ACanvas->Pen();
  const TBrushStyle SavedBrush = Brush->Style();
  const TColor SavedPen = Pen->Color();
  const int32_t SavedWidth = Pen->Width();
  const TPenStyle SavedStyle = Pen->Style();
  Brush->SetStyle(bsClear);
  Pen->SetWidth(1);
  Pen->SetStyle(psSolid);
  const int32_t E = FSelectionEllipse > 0 ? FSelectionEllipse : 0;
  for (const auto& [R, Color] :
       {std::pair{Outer, FocusOuterColor}, std::pair{Inner, FocusInnerColor}}) {
    if (IsRectEmpty(R)) continue;
    Pen->SetColor(Color);
    if (E > 0)
      ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, E, E);
    else
      ACanvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  }
  Pen->SetColor(SavedPen);
  Pen->SetWidth(SavedWidth);
  Pen->SetStyle(SavedStyle);
  Brush->SetStyle(SavedBrush);
}

}  // namespace mw
