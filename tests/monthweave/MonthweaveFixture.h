// Shared set-up for the control's tests: a headless window host, a calendar with a window on
// it, and a subclass that opens the protected operations to the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <monthweave/testing/HeadlessHost.h>
#include <monthweave/Monthweave.h>
#include <monthweave/SysUtils.h>
#include <monthweave/testing/RecordingCanvas.h>

namespace mw {

// Exposes the protected grid, layout and painting steps for direct tests.
class TTestMonthweave : public TMonthweave {
 public:
  using TCustomMonthweave::BuildMonth;
  using TCustomMonthweave::CalcCellRects;
  using TCustomMonthweave::CalcDayFontSize;
  using TCustomMonthweave::CalcLayout;
  using TCustomMonthweave::FreeDays;
  using TCustomMonthweave::GetDayColors;
  using TCustomMonthweave::InvalidateCellRects;
  using TCustomMonthweave::PrepareCells;
  using TCustomMonthweave::ResetCells;
  using TMonthweave::TMonthweave;
  void CallAlphaBlend(TBitmap* Bitmap, TColor Color) { AlphaBlend(Bitmap, Color); }
};

inline constexpr TDateTime Aug6_2003 = 37839.0;  // a Wednesday

// Routes ApplicationHandleException to a list while it lives.
class TReportedErrors {
 public:
  TReportedErrors()
      : FPrevious(SetApplicationExceptionHandler(
            [this](const std::exception& E) { Messages.push_back(E.what()); })) {}
  ~TReportedErrors() { SetApplicationExceptionHandler(FPrevious); }
  TReportedErrors(const TReportedErrors&) = delete;
  TReportedErrors& operator=(const TReportedErrors&) = delete;

  std::vector<String> Messages;

 private:
  TExceptionHandler FPrevious;
};

// The selection invariant: a cell in use is an entry of the selection list exactly when it is
// flagged dcSelected, once, and the list holds nothing else.
inline ::testing::AssertionResult SelectionAgreesWithFlags(const TCustomMonthweave& MW) {
  int32_t Flagged = 0;
  for (int32_t I = 0; I < MW.CellCount(); ++I) {
    const TDayCell& Cell = MW.Cells(I);
    int32_t Entries = 0;
    for (int32_t J = 0; J < MW.SelectedCount(); ++J)
      if (MW.Selected(J) == &Cell) ++Entries;
    const bool IsFlagged = Cell.States.Contains(dcSelected);
    if (IsFlagged) ++Flagged;
    if (Entries != (IsFlagged ? 1 : 0))
      return ::testing::AssertionFailure() << "cell " << I << (IsFlagged ? " is" : " is not")
                                           << " flagged and has " << Entries << " list entries";
  }
  if (Flagged != MW.SelectedCount())
    return ::testing::AssertionFailure() << "the list holds " << MW.SelectedCount()
                                         << " entries for " << Flagged << " flagged cells";
  return ::testing::AssertionSuccess();
}

// A calendar of the demonstration's size: outer 507 x 321, so that with the sunken edge the
// client area is (0, 0, 503, 317).
class MonthweaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MW = std::make_unique<TTestMonthweave>(nullptr);
    MW->SetBounds(0, 0, 507, 321);
    MW->SetDate(Aug6_2003);
    MW->HandleNeeded();
  }

  THeadlessWindow& Window() { return *Host.WindowOf(*MW); }
  // Switches one option, leaving the others as they are.
  void SetOption(TMonthweaveOption Option, bool On) {
    TMonthweaveOptions O = MW->Options();
    if (On)
      O.Include(Option);
    else
      O.Exclude(Option);
    MW->SetOptions(O);
  }
  TRecordingCanvas& Recording() { return Window().Recording(); }
  // Paints once on the recording canvas, which first forgets earlier records.
  void PaintRecorded() {
    Recording().Clear();
    Window().PaintNow();
  }

  THeadlessHost Host;
  std::unique_ptr<TTestMonthweave> MW;
};

}  // namespace mw
