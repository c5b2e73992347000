// Bad input to the control: dates the calendar cannot show, empty, negative and huge sizes,
// extreme bar sizes and corner sizes, tiny and huge fonts, and an exception from each of the
// twelve events. Nothing may be undefined (the sanitize preset runs these), a refused value
// raises EConvertError and changes nothing, and afterwards the control still paints and takes
// presses.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TPoint Centre(const TRect& R) {
  return Point(ClampToInt32((int64_t{R.Left} + R.Right) / 2),
               ClampToInt32((int64_t{R.Top} + R.Bottom) / 2));
}

// What a refused value must leave as it was.
struct TGridState {
  TDateTime Date;
  TDateTime StartDate;
  int32_t CellCount;
  int32_t SelectedCount;
  PDayCell FocusedCell;
  bool operator==(const TGridState&) const = default;
};

TGridState StateOf(const TCustomMonthweave& MW) {
  return {MW.Date(), MW.StartDate(), MW.CellCount(), MW.SelectedCount(), MW.FocusedCell()};
}

constexpr double Inf = std::numeric_limits<double>::infinity();

// What the event handlers of these tests raise.
struct EEventFault : std::runtime_error {
  EEventFault() : std::runtime_error("the handler failed") {}
};

}  // namespace

class BadInputTest : public MonthweaveTest {
 public:
  using MonthweaveTest::MW;
  using MonthweaveTest::PaintRecorded;
  using MonthweaveTest::Window;

  // The control paints on the recording canvas and a press on a day on screen moves Date to
  // it, with the selection agreeing with the cells' flags throughout. When the layout leaves no
  // day on screen, presses anywhere change nothing.
  void ExpectStillWorks(bool DaysOnScreen = true) {
    ASSERT_NO_THROW(PaintRecorded());
    ASSERT_TRUE(SelectionAgreesWithFlags(*MW));
    PDayCell Target = nullptr;
    for (int32_t I = 0; I < MW->CellCount() && Target == nullptr; ++I) {
      PDayCell Cell = MW->Cells(I);
      if (!IsRectEmpty(Cell->CellRect) && !MW->IsSelected(Cell) && !MW->IsTrailingDay(Cell))
        Target = Cell;
    }
    if (!DaysOnScreen) {
      for (const TPoint P : {Point(0, 0), Point(1, 1), Centre(MW->ClientRect())})
        EXPECT_NO_THROW(Window().Press(mbLeft, {}, P.X, P.Y));
      EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
      return;
    }
    ASSERT_NE(Target, nullptr) << "no day of the month is left on screen";
    const TDateTime Day = Target->Date;
    const TPoint P = Centre(Target->CellRect);
    ASSERT_NO_THROW(Window().Press(mbLeft, {}, P.X, P.Y));
    EXPECT_EQ(MW->Date(), Day);
    EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
    EXPECT_NO_THROW(PaintRecorded());
  }

  // Runs Action and expects it refused with a message, leaving the grid as it was.
  void ExpectRefused(const std::function<void()>& Action) {
    const TGridState Before = StateOf(*MW);
    try {
      Action();
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& E) {
      EXPECT_FALSE(E.Message().empty());
    }
    EXPECT_EQ(StateOf(*MW), Before);
    ExpectStillWorks();
  }
};

// ---- Dates -------------------------------------------------------------------------------------

struct TDateCase {
  const char* Name;
  TDateTime Value;
};

void PrintTo(const TDateCase& C, std::ostream* OS) { *OS << C.Name; }

class RefusedDateTest : public BadInputTest, public ::testing::WithParamInterface<TDateCase> {};

TEST_P(RefusedDateTest, RaisesEConvertErrorAndChangesNothing) {
  ExpectRefused([this] { MW->SetDate(GetParam().Value); });
}

INSTANTIATE_TEST_SUITE_P(
    Dates, RefusedDateTest,
    ::testing::Values(TDateCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                      TDateCase{"PlusInfinity", Inf}, TDateCase{"MinusInfinity", -Inf},
                      TDateCase{"Huge", 1e300}, TDateCase{"HugeNegative", -1e300},
                      TDateCase{"DayBeforeYear1", MinDateTime - 1},
                      TDateCase{"DayAfterYear9999", std::floor(MaxDateTime) + 1},
                      // Their grids would begin in year 0 or end in year 10000.
                      TDateCase{"FirstDayOfYear1", MinDateTime},
                      // Noon: before 1900 the time of day counts away from zero.
                      TDateCase{"NoonOfJanuary31OfYear1", EncodeDate(1, 1, 31) - 0.5},
                      TDateCase{"December1Of9999", EncodeDate(9999, 12, 1)},
                      TDateCase{"LastMomentOf9999", MaxDateTime}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(BadInputTest, TheFirstAndLastMonthsWhoseGridsFitAreShown) {
  for (const TDateTime Day : {EncodeDate(1, 2, 1), EncodeDate(9999, 11, 30)}) {
    SCOPED_TRACE(Day);
    ASSERT_NO_THROW(MW->SetDate(Day));
    EXPECT_EQ(MW->Date(), Day);
    EXPECT_GE(MW->StartDate(), MinDateTime);
    EXPECT_LE(MW->EndDate(), MaxDateTime);
    EXPECT_EQ(DayOfTheWeek(MW->StartDate()), 7);
    ExpectStillWorks();
  }
}

struct TNavigationCase {
  const char* Name;
  TDateTime From;
  void (TCustomMonthweave::*Step)();
};

void PrintTo(const TNavigationCase& C, std::ostream* OS) { *OS << C.Name; }

class EdgeNavigationTest : public BadInputTest,
                           public ::testing::WithParamInterface<TNavigationCase> {};

TEST_P(EdgeNavigationTest, IsRefusedAtTheEndsOfTheCalendar) {
  MW->SetDate(GetParam().From);
  ExpectRefused([this] { (MW.get()->*GetParam().Step)(); });
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, EdgeNavigationTest,
    ::testing::Values(TNavigationCase{"PrevMonthFromFebruaryOfYear1", EncodeDate(1, 2, 10),
                                      &TCustomMonthweave::PrevMonth},
                      TNavigationCase{"PrevYearFromYear1", EncodeDate(1, 6, 1),
                                      &TCustomMonthweave::PrevYear},
                      TNavigationCase{"NextMonthFromNovember9999", EncodeDate(9999, 11, 10),
                                      &TCustomMonthweave::NextMonth},
                      TNavigationCase{"NextYearFromYear9999", EncodeDate(9999, 3, 1),
                                      &TCustomMonthweave::NextYear}),
    [](const auto& Info) { return Info.param.Name; });

// February of year 1 begins with 28 to 31 January of year 1 and November 9999 ends with 1 to 4
// December 9999: days on screen whose own months cannot be shown. A press on one must not
// raise out of the mouse handling, and must leave Date and the selection in agreement.
TEST_F(BadInputTest, APressOnATrailingDayAtTheEndsOfTheCalendarDoesNotRaise) {
  for (const auto& [Month, Cell] :
       {std::pair{EncodeDate(1, 2, 10), 0}, std::pair{EncodeDate(9999, 11, 10), 34}}) {
    SCOPED_TRACE(Month);
    MW->SetDate(Month);
    PaintRecorded();
    ASSERT_TRUE(MW->IsTrailingDay(MW->Cells(Cell)));
    const TDateTime Before = MW->Date();
    const TPoint P = Centre(MW->Cells(Cell)->CellRect);
    EXPECT_NO_THROW(Window().Press(mbLeft, {}, P.X, P.Y));
    EXPECT_TRUE(MW->Date() == Before || MW->Date() == MW->Cells(Cell)->Date);
    EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
    if (PDayCell Selected = MW->Selected(0)) {
      EXPECT_EQ(Selected->Date, MW->Date());
    }
    ExpectStillWorks();
  }
}

// ---- Sizes, bars, corners and fonts ------------------------------------------------------------

struct TValueCase {
  const char* Name;
  std::function<void(TTestMonthweave&)> Apply;
  bool DaysOnScreen;  // whether the layout leaves room for the days
};

void PrintTo(const TValueCase& C, std::ostream* OS) { *OS << C.Name; }

class ExtremeValueTest : public BadInputTest, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(ExtremeValueTest, IsTakenAndTheControlStillWorks) {
  GetParam().Apply(*MW);
  ExpectStillWorks(GetParam().DaysOnScreen);
}

namespace {

void WithoutAutoFontSize(TTestMonthweave& M) {
  M.SetOptions(M.Options() - TMonthweaveOptions{moAutoFontSize});
}

// A small image drawn under the grid, with the selection blended into it.
void WithBackground(TTestMonthweave& M) {
  TBitmap Image;
  Image.SetSize(4, 4);
  M.BackgroundImage()->Assign(&Image);
  M.SetOptions(M.Options() + TMonthweaveOptions{moBackground, moAlphaBlendingSelection});
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Values, ExtremeValueTest,
    ::testing::Values(
        TValueCase{"Size0", [](auto& M) { M.SetBounds(0, 0, 0, 0); }, false},
        TValueCase{"NegativeSize", [](auto& M) { M.SetBounds(0, 0, -50, -1); }, false},
        TValueCase{"Size1", [](auto& M) { M.SetBounds(0, 0, 1, 1); }, false},
        TValueCase{"Size32767", [](auto& M) { M.SetBounds(0, 0, 32767, 32767); }, true},
        TValueCase{"Width32767", [](auto& M) { M.SetBounds(0, 0, 32767, 321); }, true},
        TValueCase{"Height32767", [](auto& M) { M.SetBounds(0, 0, 507, 32767); }, true},
        TValueCase{"Size32767WithBackground",
                   [](auto& M) {
                     WithBackground(M);
                     M.SetBounds(0, 0, 32767, 32767);
                   },
                   true},
        TValueCase{"HeaderHeightMin", [](auto& M) { M.Header()->SetHeight(INT_MIN); }, true},
        TValueCase{"HeaderHeightMax", [](auto& M) { M.Header()->SetHeight(INT_MAX); }, false},
        TValueCase{"HeaderHeightMaxHidden",
                   [](auto& M) {
                     M.Header()->SetHeight(INT_MAX);
                     M.Header()->SetVisible(false);
                   },
                   true},
        TValueCase{"WeekBarWidthMin", [](auto& M) { M.WeekBar()->SetWidth(INT_MIN); }, true},
        TValueCase{"WeekBarWidthMax", [](auto& M) { M.WeekBar()->SetWidth(INT_MAX); }, false},
        TValueCase{"BothBarsMaxOn32767",
                   [](auto& M) {
                     M.SetBounds(0, 0, 32767, 32767);
                     M.Header()->SetHeight(INT_MAX);
                     M.WeekBar()->SetWidth(INT_MAX);
                   },
                   false},
        TValueCase{"SelectionEllipseMax", [](auto& M) { M.SetSelectionEllipse(INT_MAX); }, true},
        TValueCase{"SelectionEllipseMaxOverBackground",
                   [](auto& M) {
                     WithBackground(M);
                     M.SetSelectionEllipse(INT_MAX);
                   },
                   true},
        TValueCase{"SelectionEllipseMin", [](auto& M) { M.SetSelectionEllipse(INT_MIN); }, true},
        TValueCase{"FontSize1", [](auto& M) { M.Font()->SetSize(1); }, true},
        TValueCase{"FontSize500", [](auto& M) { M.Font()->SetSize(500); }, true},
        TValueCase{"FontSize1Fixed",
                   [](auto& M) {
                     WithoutAutoFontSize(M);
                     M.Font()->SetSize(1);
                   },
                   true},
        TValueCase{"FontSize500Fixed",
                   [](auto& M) {
                     WithoutAutoFontSize(M);
                     M.Font()->SetSize(500);
                   },
                   true}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(BadInputTest, AFixedFontSizeIsTheDayFontSizeEvenAt500Points) {
  WithoutAutoFontSize(*MW);
  MW->Font()->SetSize(500);
  PaintRecorded();
  EXPECT_EQ(MW->DayFontSize(), 500);
}

// A huge bar pushes the grid out of the client area without overflowing: the regions are
// clamped, not wrapped around to negative coordinates.
TEST_F(BadInputTest, MaximalBarsKeepTheRegionsInOrder) {
  MW->Header()->SetHeight(INT_MAX);
  MW->WeekBar()->SetWidth(INT_MAX);
  PaintRecorded();
  EXPECT_GE(MW->DaysRect().Left, MW->WeekBarRect().Left);
  EXPECT_GE(MW->DaysRect().Top, MW->HeaderRect().Top);
  EXPECT_GE(MW->HeaderRect().Left, 0);
  EXPECT_LE(MW->CellWidth(), 0);
  EXPECT_LE(MW->CellHeight(), 0);
}

// ---- An exception from each event --------------------------------------------------------------

class BadInputEventTest;

struct TEventCase {
  const char* Name;
  // Installs a handler for the event that calls Raise (which throws while the test is armed).
  std::function<void(BadInputEventTest&, std::function<void()> Raise)> Install;
  std::function<void(BadInputEventTest&)> Trigger;
  std::function<void(BadInputEventTest&)> Then;  // what holds right after; may be empty
};

void PrintTo(const TEventCase& C, std::ostream* OS) { *OS << C.Name; }

// Every cell gets a record from OnInitializeDay, handed back through OnFreeDay, so that data
// lost or handed back twice after a failing handler shows.
class BadInputEventTest : public BadInputTest, public ::testing::WithParamInterface<TEventCase> {
 public:
  void CreateRecord(PDayCell Cell) {
    Cell->Data = &Records.emplace_back(0);
    Live.insert(Cell->Data);
  }
  void ReleaseRecord(PDayCell Cell) {
    EXPECT_EQ(Live.erase(Cell->Data), 1u) << "data handed back twice or never made";
    Cell->Data = nullptr;
  }

  std::deque<int> Records;  // never moves an element: each record's address is its own
  std::set<void*> Live;
  bool Armed = false;
  TGridState Before{};
};

TEST_P(BadInputEventTest, PassesOutAndTheControlStillWorks) {
  const TEventCase& C = GetParam();
  MW->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) { CreateRecord(Cell); });
  MW->SetOnFreeDay([this](TCustomMonthweave*, PDayCell Cell) { ReleaseRecord(Cell); });
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moHint});
  PaintRecorded();
  C.Install(*this, [this] {
    if (Armed) throw EEventFault();
  });
  Before = StateOf(*MW);
  Armed = true;
  EXPECT_THROW(C.Trigger(*this), EEventFault);
  Armed = false;
  if (C.Then) C.Then(*this);
  ExpectStillWorks();
  MW.reset();
  EXPECT_TRUE(Live.empty()) << Live.size() << " records were never handed back";
}

namespace {

void PaintIt(BadInputEventTest& T) { T.PaintRecorded(); }

// Builds another month (its cells are initialised at the next paint) and paints it.
void NewMonthAndPaint(BadInputEventTest& T) {
  T.MW->NextMonth();
  T.PaintRecorded();
}

void PressDay12(BadInputEventTest& T) {
  const TPoint P = Centre(T.MW->Cells(12)->CellRect);
  T.Window().Press(mbLeft, {}, P.X, P.Y);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Events, BadInputEventTest,
    ::testing::Values(
        TEventCase{"OnInitializeDay",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnInitializeDay([&T, Raise](TCustomMonthweave*, PDayCell Cell) {
                       Raise();
                       T.CreateRecord(Cell);
                     });
                   },
                   NewMonthAndPaint,
                   {}},
        TEventCase{"OnFreeDay",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnFreeDay([&T, Raise](TCustomMonthweave*, PDayCell Cell) {
                       Raise();
                       T.ReleaseRecord(Cell);
                     });
                   },
                   [](auto& T) { T.MW->NextMonth(); },
                   // The month being left is kept whole: nothing was rebuilt or moved.
                   [](auto& T) { EXPECT_EQ(StateOf(*T.MW), T.Before); }},
        TEventCase{"OnGetHeaderText",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetHeaderText(
                         [Raise](TCustomMonthweave*, TWeek, String&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnGetText",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetText(
                         [Raise](TCustomMonthweave*, PDayCell, TMWTextType, String&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnGetHintText",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetHintText(
                         [Raise](TCustomMonthweave*, PDayCell, String&) { Raise(); });
                   },
                   [](auto& T) {
                     const TPoint P = Centre(T.MW->Cells(12)->CellRect);
                     T.Window().HintAt(P.X, P.Y);
                   },
                   {}},
        TEventCase{"OnGetHeaderColor",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetHeaderColor(
                         [Raise](TCustomMonthweave*, TWeek, TMWColorType, TColor&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnGetWeekbarColor",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetWeekbarColor(
                         [Raise](TCustomMonthweave*, TMWColorType, TColor&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnGetColor",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnGetColor(
                         [Raise](TCustomMonthweave*, PDayCell, TMWColorType, TColor&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnPaintHeader",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnPaintHeader([Raise](TCustomMonthweave*, TCanvas*, TWeek, String,
                                                    TRect, bool&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnPaintWeekBar",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnPaintWeekBar(
                         [Raise](TCustomMonthweave*, TCanvas*, int32_t, TRect, bool&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnPaintText",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnPaintText([Raise](TCustomMonthweave*, PDayCell, TCanvas*,
                                                  TMWTextType, bool&) { Raise(); });
                   },
                   PaintIt,
                   {}},
        TEventCase{"OnSelectDay",
                   [](auto& T, auto Raise) {
                     T.MW->SetOnSelectDay([Raise](TCustomMonthweave*, PDayCell) { Raise(); });
                   },
                   PressDay12,
                   // The handler runs last: the date, the selection and the focus have moved.
                   [](auto& T) {
                     EXPECT_EQ(T.MW->Date(), T.MW->Cells(12)->Date);
                     EXPECT_EQ(T.MW->FocusedCell(), T.MW->Cells(12));
                   }}),
    [](const auto& Info) { return Info.param.Name; });

// An OnFreeDay handler may release its data and leave Data set: the rebuild that follows clears
// it. When a later cell's OnFreeDay raises, that rebuild does not happen, and data released
// before the failure must still not be handed back a second time (next month or destruction).
TEST_F(BadInputTest, DataReleasedBeforeAFailingOnFreeDayIsNotHandedBackAgain) {
  std::deque<int> Records;
  std::map<void*, int> Releases;
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) {
    Cell->Data = &Records.emplace_back(0);
    Releases[Cell->Data] = 0;
  });
  int Calls = 0;
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    if (++Calls == 5) throw EEventFault();
    ++Releases[Cell->Data];  // released, Data left as it is
  });
  PaintRecorded();
  EXPECT_THROW(MW->NextMonth(), EEventFault);
  MW->NextMonth();
  MW.reset();
  for (const auto& [Data, Count] : Releases) EXPECT_EQ(Count, 1) << "record " << Data;
}

// ---- Numbers at their extremes -----------------------------------------------------------------

namespace {

struct TNumberCase {
  const char* Name;
  std::function<void(TTestMonthweave&, int32_t)> Apply;
};

// Every public number of the control and of its platform base, set to one extreme value.
const TNumberCase NumberCases[] = {
    {"Left", [](auto& M, int32_t V) { M.SetLeft(V); }},
    {"Top", [](auto& M, int32_t V) { M.SetTop(V); }},
    {"Width", [](auto& M, int32_t V) { M.SetWidth(V); }},
    {"Height", [](auto& M, int32_t V) { M.SetHeight(V); }},
    {"Bounds", [](auto& M, int32_t V) { M.SetBounds(V, V, V, V); }},
    {"ClientSize", [](auto& M, int32_t V) { M.SetClientSize(V, V); }},
    {"BorderWidth", [](auto& M, int32_t V) { M.SetBorderWidth(V); }},
    {"BorderWidthAndClientSize",
     [](auto& M, int32_t V) {
       M.SetBorderWidth(V);
       M.SetClientSize(V, V);
     }},
    {"BevelWidth", [](auto& M, int32_t V) { M.SetBevelWidth(V); }},
    {"Constraints",
     [](auto& M, int32_t V) {
       M.Constraints()->SetMinWidth(V);
       M.Constraints()->SetMinHeight(V);
       M.Constraints()->SetMaxWidth(V);
       M.Constraints()->SetMaxHeight(V);
     }},
    {"FontHeight", [](auto& M, int32_t V) { M.Font()->SetHeight(V); }},
    {"FontSize", [](auto& M, int32_t V) { M.Font()->SetSize(V); }},
    {"HeaderHeight", [](auto& M, int32_t V) { M.Header()->SetHeight(V); }},
    {"WeekBarWidth", [](auto& M, int32_t V) { M.WeekBar()->SetWidth(V); }},
    {"SelectionEllipse", [](auto& M, int32_t V) { M.SetSelectionEllipse(V); }},
    {"Wheel",
     [](auto& M, int32_t V) {
       M.SetTabStop(true);
       M.PerformMouseWheel({}, WHEEL_DELTA / 2, Point(10, 10));  // a residue, then V on top
       M.PerformMouseWheel({}, V, Point(V, V));
       M.PerformMouseWheel({}, V, Point(V, V));
     }},
    {"Press", [](auto& M, int32_t V) { M.PerformMouseDown(mbLeft, {}, V, V); }},
    {"Hint",
     [](auto& M, int32_t V) {
       M.SetOptions(M.Options() + TMonthweaveOptions{moHint});
       THintInfo Info;
       Info.CursorPos = Point(V, V);
       M.PerformHintShow(Info);
     }},
};

constexpr int32_t Extremes[] = {0, -1, 1 << 30, INT32_MAX, INT32_MIN};

}  // namespace

// Each number at 0, -1, 2^30, 2^31-1 and -2^31 is taken (saturated at its bound) or refused,
// never overflows (the sanitize preset traps signed overflow), and the control still paints and
// takes presses.
TEST_F(BadInputTest, EveryNumberAtItsExtremesIsTakenWithoutOverflow) {
  for (const TNumberCase& C : NumberCases)
    for (int32_t V : Extremes) {
      SCOPED_TRACE(std::string(C.Name) + " = " + std::to_string(V));
      SetUp();
      try {
        C.Apply(*MW, V);
      } catch (const Exception& E) {
        EXPECT_FALSE(E.Message().empty());
      }
      ASSERT_NO_THROW(PaintRecorded());
      EXPECT_TRUE(SelectionAgreesWithFlags(*MW));
      EXPECT_GE(RectWidth(MW->ClientRect()), 0);
      EXPECT_LE(MW->Width(), MaxControlExtent);
      EXPECT_LE(MW->Height(), MaxControlExtent);
      EXPECT_LE(std::abs(int64_t{MW->Font()->Height()}), MaxFontHeight);
      const TPoint P = Centre(MW->ClientRect());
      EXPECT_NO_THROW(Window().Press(mbLeft, {}, P.X, P.Y));
    }
}

// One wheel event moves at most a year, however far it turns, and away from the user is back
// in time also at the extremes.
TEST_F(BadInputTest, OneWheelEventMovesAtMostAYear) {
  MW->SetTabStop(true);
  MW->PerformMouseWheel({}, 3 * WHEEL_DELTA, Point(10, 10));
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 5, 6));
  MW->PerformMouseWheel({}, WHEEL_DELTA / 2, Point(10, 10));
  MW->PerformMouseWheel({}, INT32_MAX, Point(10, 10));
  EXPECT_EQ(MW->Date(), EncodeDate(2002, 5, 6));
  MW->PerformMouseWheel({}, -WHEEL_DELTA / 2, Point(10, 10));
  MW->PerformMouseWheel({}, INT32_MIN, Point(10, 10));
  EXPECT_EQ(MW->Date(), EncodeDate(2003, 5, 6));
}
