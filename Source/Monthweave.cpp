// Construction and destruction, the window's border, the property setters, the date and
// the navigation by month, by year and to today.
#include <monthweave/Monthweave.h>

#include <monthweave/Backend.h>

#include <string>
#include <utility>

#include "MonthweavePrivate.h"
#include "MonthweaveWatch.h"

namespace mw {

TCustomMonthweave::TCustomMonthweave(TComponent* AOwner)
    : TCustomControl(AOwner), FPrivate(std::make_unique<TPrivate>(*this)) {
  // The calendar paints every pixel of its client area: the host erases nothing first.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption} + TControlStyle{csOpaque});
  FPrivate->OwnAlphaBlend = AlphaBlendFunction();  // no override is reached while the base is made
  FColors = std::make_unique<TMonthweaveColors>(this);
  FHeader = std::make_unique<TMonthweaveHeaderOption>(this);
  FWeekBar = std::make_unique<TMonthweaveWeekBarOption>(this);
  FSelection.SetCapacity(MaxCells);
  FSelectionBefore.reserve(MaxCells);
  FSelectionAfter.reserve(MaxCells);
  FBackgroundImage = std::make_unique<TPicture>();
  FBackgroundImage->SetOnChange([this](TObject* Sender) { BackgroundImageChanged(Sender); });
  FBackgroundImageColor = clWindow;
  FPrivate->BackgroundBitmap = std::make_unique<TBitmap>();
  // The options come before the font: with moAutoFontSize set, the font change below records
  // the size and computes no layout before a month exists.
  FOptions = {moTrailingDays, moLines, moAutoFontSize, moClickTrailingDay};
  FBorderStyle = bsSingle;
  FSelectionEllipse = 0;
  FFontSize = 9;
  Font()->SetSize(9);
  SetParentFont(false);
  SetDoubleBuffered(true);
  SetWidth(200);
  SetHeight(150);
  SetColor(clWhite);
  ResetCells();
  SetDate(DateOf(Today()));
}

void TCustomMonthweave::BeforeDestruction() {
  ReleaseAtEnd();
  TCustomControl::BeforeDestruction();
}

TCustomMonthweave::~TCustomMonthweave() {
  ReleaseAtEnd();
  FBackgroundImage.reset();
  FPrivate->BackgroundBitmap.reset();
  FWeekBar.reset();
  FHeader.reset();
  FColors.reset();
}

// Every cell's data goes back once, while the control is still whole. Its end cannot fail, so
// whatever a handler throws is reported and the remaining cells are still offered. A release
// under way (the control freed by its own OnFreeDay) has offered the cells before ReleaseNext.
void TCustomMonthweave::ReleaseAtEnd() {
  if (FPrivate->Ending) return;
  FPrivate->Ending = true;
  for (int32_t I = Max(FPrivate->ReleaseNext, 0); I < FGrid.CellCount;
       I = Max(I + 1, FPrivate->ReleaseNext)) {
    PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (Cell->Data == nullptr) continue;
    FPrivate->ReleaseNext = I + 1;
    try {
      DoFreeDay(Cell);
    } catch (const std::exception& E) {
      ApplicationHandleException(E);
    } catch (...) {
      ApplicationHandleException(Exception("Releasing the data of " + DateToStr(Cell->Date) +
                                           " raised something that is not an exception"));
    }
  }
}

void TCustomMonthweave::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle && Ctl3D()) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  } else if (FBorderStyle == bsSingle) {
    Params.Style |= WS_BORDER;
  } else {
    Params.Style &= ~WS_BORDER;
  }
}

// ---- Properties --------------------------------------------------------------------------------

void TCustomMonthweave::SetHeader(TMonthweaveHeaderOption* Value) { FHeader->Assign(Value); }

void TCustomMonthweave::SetWeekBar(TMonthweaveWeekBarOption* Value) { FWeekBar->Assign(Value); }

void TCustomMonthweave::SetColors(TMonthweaveColors* Value) { FColors->Assign(Value); }

void TCustomMonthweave::SetBackgroundImage(TPicture* Value) { FBackgroundImage->Assign(Value); }

void TCustomMonthweave::SetBackgroundImageColor(TColor Value) {
  if (FBackgroundImageColor == Value) return;
  FBackgroundImageColor = Value;
  if (BackgroundVisible()) Invalidate();
}

void TCustomMonthweave::SetBackgroundDisplay(TMonthweaveBackgroundDisplay Value) {
  if (FBackgroundDisplay == Value) return;
  FBackgroundDisplay = Value;
  if (BackgroundVisible()) Invalidate();
}

void TCustomMonthweave::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomMonthweave::SetOptions(TMonthweaveOptions Value) {
  if (FOptions == Value) return;
  const bool KeptDates = KeepsDates();
  std::vector<TDateTime> Dates = SelectedDates();
  FOptions = Value;
  // The dates start as those of the selected cells, and go when the option does.
  if (KeepsDates() != KeptDates)
    FKeptDates = KeepsDates() ? std::move(Dates) : std::vector<TDateTime>{};
  if (!FOptions.Contains(moRangeSelect)) {
    FAnchor.reset();
    FDrag.reset();
  }
  if (!FOptions.Contains(moWatchToday)) FTodayTimer.reset();
  Invalidate();
  SetShowHint(FOptions.Contains(moHint));
}

void TCustomMonthweave::SetSelectionEllipse(int32_t Value) {
  if (FSelectionEllipse == Value) return;
  FSelectionEllipse = Value;
  Invalidate();
}

// ---- Reactions to the settings objects ---------------------------------------------------------

void TCustomMonthweave::ColorsChanged() { Invalidate(); }

void TCustomMonthweave::HeaderChanged(bool Relayout) {
  if (!Relayout) return PartChanged(FHeaderRect);
  CalcLayout();
  Invalidate();
}

void TCustomMonthweave::WeekBarChanged(bool Relayout) {
  if (!Relayout) return PartChanged(FWeekBarRect);
  CalcLayout();
  Invalidate();
}

void TCustomMonthweave::BackgroundImageChanged(TObject*) {
  ++FPrivate->BackgroundGeneration;  // the picture may have changed in place: compose it again
  Invalidate();
}

// ---- Date and navigation -----------------------------------------------------------------------

namespace {

// January of year 1 and December 9999 cannot be shown whole.
bool GridInRange(TDateTime D, TWeek FirstDayOfWeek) {
  return TMonthGrid::Of(D, FirstDayOfWeek).InRange();
}

}  // namespace

void TCustomMonthweave::SetDate(TDate Value) {
  CheckDateTime(Value);
  if (FPrivate->Ending) return;  // the cells are being handed back for good
  Value = ClampToLimits(Value);
  TSelectionAction Action(this);
  // After ShowMonth the grid goes back to Date's month, also for the same date.
  const bool WasShown = std::exchange(FMonthShown, false);
  PDayCell Cell = FindCell(Value);
  if (Value != FDate || WasShown) {
    bool Rebuilt = false;
    if (Cell == nullptr || (IsTrailingDay(Cell) && FOptions.Contains(moClickTrailingDay))) {
      // January of year 1 and December 9999 cannot be shown whole. A date of theirs that is
      // already on the grid keeps the grid, as without moClickTrailingDay; any other is refused.
      if (GridInRange(Value, FFirstDayOfWeek)) {
        // An OnFreeDay handler that freed the control, or set another month, ends this one.
        if (!BuildMonth(Value)) return;
        Rebuilt = true;
      } else if (Cell == nullptr) {
        throw EConvertError("The month of " + std::to_string(Value) +
                            " cannot be shown: its weeks reach outside the years 1 to 9999");
      }
    }
    FDate = Value;
    FAnchor.reset();  // a range starts from Date until a day is clicked or reached
    Cell = FindCell(Value);
    if (Cell != nullptr) {
      SelectCell(Cell);
      FSelectedCell = Cell;
      FFocusedCell = Cell;
    } else if (Rebuilt) {
      // No cell holds the date (it has a time of day): nothing is focused, so nothing acts on
      // a day the user did not pick.
      FFocusedCell = nullptr;
      FSelectedCell = nullptr;
    }
    if (Cell != nullptr || Rebuilt) CellsChanged();  // a new month is always shown
  }
  if (Cell != nullptr) DoSelectDay(Cell);
  Action.Done();
}

void TCustomMonthweave::ShowMonth(int32_t Year, int32_t Month) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12)
    throw EConvertError("There is no month " + std::to_string(Month) + " of the year " +
                        std::to_string(Year) + " to show");
  TDateTime First = EncodeDate(Year, Month, 1);
  // A month wholly outside the limits gives way to the month of the nearer one.
  if (FMinDate != 0 && DateOf(EndOfTheMonth(First)) < FMinDate) First = StartOfTheMonth(FMinDate);
  if (FMaxDate != 0 && First > FMaxDate) First = StartOfTheMonth(FMaxDate);
  if (!GridInRange(First, FFirstDayOfWeek))
    throw EConvertError("The month " + std::to_string(Month) + " of the year " +
                        std::to_string(Year) +
                        " cannot be shown: its weeks reach outside the years 1 to 9999");
  if (FPrivate->Ending) return;
  TSelectionAction Action(this);
  const int32_t Rows = FGrid.RowCount;
  if (!BuildMonth(First)) return;  // an OnFreeDay handler freed the control or set a month
  FMonthShown = true;
  PDayCell Cell = FindCell(FDate);
  if (Cell != nullptr) SelectCell(Cell);
  FSelectedCell = Cell;
  FFocusedCell = Cell;
  Invalidate();
  RelayoutIfRowsChanged(Rows);
  Action.Done();
}

bool TCustomMonthweave::CanShowDate(TDateTime D) const {
  return IsValidDateTime(D) && (FindCell(D) != nullptr || GridInRange(D, FFirstDayOfWeek));
}

void TCustomMonthweave::RelayoutIfRowsChanged(int32_t PreviousRowCount) {
  if (FGrid.RowCount == PreviousRowCount) return;
  CalcLayout();
  Invalidate();
}

void TCustomMonthweave::Navigate(TDateTime NewDate) {
  TMonthweaveWatch Watch(this);
  const int32_t Rows = FGrid.RowCount;
  SetDate(NewDate);
  if (Watch.Freed()) return;  // by OnSelectDay or OnFreeDay
  RelayoutIfRowsChanged(Rows);
}

void TCustomMonthweave::NextMonth() { Navigate(IncMonth(FDate, 1)); }

void TCustomMonthweave::PrevMonth() { Navigate(IncMonth(FDate, -1)); }

void TCustomMonthweave::NextYear() { Navigate(IncYear(FDate, 1)); }

void TCustomMonthweave::PrevYear() { Navigate(IncYear(FDate, -1)); }

void TCustomMonthweave::GoToday() { Navigate(Today()); }

}  // namespace mw
