// What the control keeps for itself behind its public header: the caches of the paint (the
// composed background, blended cells, the month of Date), the declared damage, and the state of
// releases and paints under way that re-entrant handlers meet. A change here changes no
// installed header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <monthweave/Graphics.h>
#include <monthweave/Monthweave.h>

#include "MonthweaveDamage.h"

// The library's own: not part of the API a shared library exports.
#pragma GCC visibility push(hidden)

namespace mw {

struct __attribute__((visibility("hidden"))) TCustomMonthweave::TPrivate {
  explicit TPrivate(TCustomMonthweave& Control) : Damage(Control) {}

  TMonthweaveDamage Damage;

  // The background picture composed at the control's size, and what it was made from; it is
  // composed again when any of that changes.
  std::unique_ptr<TBitmap> BackgroundBitmap;
  struct TBackgroundKey {
    const TGraphic* Picture = nullptr;
    uint32_t Generation = 0;
    TMonthweaveBackgroundDisplay Display = dsLeftTop;
    TColor ImageColor = 0, Color = 0;
    int32_t Width = 0, Height = 0, GridWidth = 0, GridHeight = 0;
    bool operator==(const TBackgroundKey&) const = default;
  };
  TBackgroundKey BackgroundKey;
  bool BackgroundComposed = false;
  uint32_t BackgroundGeneration = 0;     // counts changes of the picture
  std::unique_ptr<TBitmap> BlendBitmap;  // one blended cell, reused
  // Blended cells kept from paint to paint, in the device format, until the background is
  // composed again: a cell's blend depends only on its part of the composed background and on
  // the colour (see BlendCell).
  struct TKeptBlend {
    TRect Source;
    TColor Rgb = 0;
    TBitmap Pixels;
  };
  std::vector<std::unique_ptr<TKeptBlend>> KeptBlends;
  const void* OwnAlphaBlend = nullptr;  // the function AlphaBlend reaches in this class
  TDateTime PaintToday = 0;             // today, read once per paint; 0 outside a paint
  // The first and last day of Date's month, for the trailing-day test of every cell; found
  // again when Date is not the one they were found for.
  struct TDateMonth {
    bool Valid = false;
    TDateTime Date = 0, First = 0, Last = 0;
  };
  TDateMonth DateMonth;

  // Re-entry: handlers may free the control, build another month or ask for a paint while a
  // release or a paint runs (see MonthweaveWatch.h).
  uint32_t BuildCount = 0;   // months built; an event that builds another one changes it
  int32_t ReleaseNext = -1;  // while cells are handed back: the first cell not yet offered
  int32_t DayInHand = -1;    // the cell OnFreeDay is handing back now; a rebuild keeps its Data
  bool Ending = false;       // the end of life has begun handing the cells back
  bool Painting = false;
  bool PaintAgain = false;  // a paint asked for while one ran or cells were handed back
};

}  // namespace mw

#pragma GCC visibility pop
