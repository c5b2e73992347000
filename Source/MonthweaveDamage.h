// Declared damage: what a change of the calendar asks the window to repaint. With partial
// repaints off every change repaints the whole control; on, a change of the selection or the
// focus repaints the cells whose look it changed, a bar's setting the bar, and anything else
// everything.
#pragma once

#include <array>

#include <monthweave/Monthweave.h>

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

class TMonthweaveDamage {
 public:
  explicit TMonthweaveDamage(TCustomMonthweave& Control) : FControl(Control) {}

  bool On() const { return FOn; }
  void SetOn(bool Value);
  // The control asked for a whole repaint: what it shows now is what the next paint shows.
  void Everything();
  // The selection or the focus changed: the cells that look different since the last request;
  // everything when the month or the layout moved too.
  void Cells();
  // Only R of the client changed (a bar, one day); everything with partial repaints off.
  void Part(const TRect& R);
  // A paint begins on Today: a paint on another day than the last one repaints everything once
  // more, so today's colours move.
  void Painting(TDateTime Today);

 private:
  // What decides a cell's look beside the hooks and the settings (which ask for everything).
  struct TCellLook {
    TDateTime Date = 0;
    bool Selected = false, Focused = false;
    bool operator==(const TCellLook&) const = default;
  };
  struct TLook {
    TDateTime MonthStart = 0;
    int32_t CellCount = 0;
    TRect Client;
    std::array<TCellLook, TCustomMonthweave::MaxCells> Cells;
  };
  TLook Now() const;

  TCustomMonthweave& FControl;
  bool FOn = false;
  TLook FLast;  // the look at the last request, while on
  TDateTime FPaintedOn = 0;
};

}  // namespace mw

#pragma GCC visibility pop
