// Declared damage: the cells, bars or the whole control a change repaints (see
// MonthweaveDamage.h), and the repaint when a paint finds another day than the last one.
#include "MonthweaveDamage.h"

#include <utility>

#include "MonthweavePrivate.h"

namespace mw {

void TMonthweaveDamage::SetOn(bool Value) {
  FOn = Value;
  // Changes before were asked for whole: what shows now is what the next paint shows.
  FLast = Now();
}

TMonthweaveDamage::TLook TMonthweaveDamage::Now() const {
  const TCustomMonthweave& C = FControl;
  TLook L;
  L.MonthStart = C.StartDate();
  L.CellCount = C.CellCount();
  L.Client = C.ClientRect();
  const bool ShowsFocus = C.Focused();
  for (int32_t I = 0; I < L.CellCount; ++I) {
    const TDayCell& Cell = C.FCells[static_cast<size_t>(I)];
    TCellLook& Look = L.Cells[static_cast<size_t>(I)];
    Look.Date = Cell.Date;
    Look.Selected = Cell.States.Contains(dcSelected);
    Look.Focused = ShowsFocus && &Cell == C.FFocusedCell;
  }
  return L;
}

void TMonthweaveDamage::Everything() {
  if (FOn) FLast = Now();
  FControl.TCustomControl::Invalidate();
}

void TMonthweaveDamage::Cells() {
  if (!FOn) return FControl.TCustomControl::Invalidate();
  const TLook Before = FLast;
  FLast = Now();
  const TLook& L = FLast;
  if (L.MonthStart != Before.MonthStart || L.CellCount != Before.CellCount ||
      L.Client != Before.Client)
    return FControl.TCustomControl::Invalidate();
  for (int32_t I = 0; I < L.CellCount; ++I) {
    if (L.Cells[static_cast<size_t>(I)] == Before.Cells[static_cast<size_t>(I)]) continue;
    const TDayCell& Cell = FControl.FCells[static_cast<size_t>(I)];
    // Rectangles made stale by a new layout: the paint lays out everything anew.
    if (!Cell.States.Contains(dcRectsValid)) return FControl.TCustomControl::Invalidate();
    // A pixel more each way takes the grid lines on the cell's edges along.
    TRect R = Cell.CellRect;
    InflateRect(R, 1, 1);
    FControl.InvalidateRect(R);
  }
}

void TMonthweaveDamage::Part(const TRect& R) {
  if (FOn)
    FControl.InvalidateRect(R);
  else
    FControl.TCustomControl::Invalidate();
}

void TMonthweaveDamage::Painting(TDateTime Today) {
  const TDateTime Last = std::exchange(FPaintedOn, Today);
  if (FOn && Last != 0 && Last != Today) FControl.TCustomControl::Invalidate();
}

// ---- The control's side ------------------------------------------------------------------------

bool TCustomMonthweave::PartialRepaint() const { return FPrivate->Damage.On(); }

void TCustomMonthweave::SetPartialRepaint(bool Value) { FPrivate->Damage.SetOn(Value); }

void TCustomMonthweave::InvalidateDate(TDateTime Date) {
  PDayCell Cell = FindCell(Date);
  if (Cell == nullptr) return;
  if (!Cell->States.Contains(dcRectsValid)) return Invalidate();
  TRect R = Cell->CellRect;
  InflateRect(R, 1, 1);
  PartChanged(R);
}

void TCustomMonthweave::Invalidate() { FPrivate->Damage.Everything(); }

void TCustomMonthweave::CellsChanged() { FPrivate->Damage.Cells(); }

void TCustomMonthweave::PartChanged(const TRect& R) { FPrivate->Damage.Part(R); }

}  // namespace mw
