// The control's core: a new control's defaults, SetDate and the navigation by month, year and
// to today, the dates the control refuses, the plain setters and the window's border.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Keeps the order in which the control reports its selection, so an expected list such as {10, 24,
// 29} checks the order as well as the members.
std::vector<int32_t> SelectedIndices(const TCustomMonthweave& MW) {
  std::vector<int32_t> Indices;
  for (int32_t I = 0; I < MW.SelectedCount(); ++I) Indices.push_back(MW.Selected(I)->Index);
  return Indices;
}

}  // namespace

// August 2003 painted once, with nothing pending and the counts at zero; the cells selected by
// OnSelectDay are logged, and every cell holds data once painted.
class CoreTest : public MonthweaveTest {
 protected:
  // The base SetUp has to run first because it provides MW and its window. The handlers are
  // attached before PaintNow so that this first paint gives the 42 cells of August their data.
  void SetUp() override {
    MonthweaveTest::SetUp();
    MW->SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
    // Runs once for each cell whose data is released, which makes FreeCalls the tests' sign of a
    // rebuild: leaving August's grid adds 42, moving within it adds 0.
    MW->SetOnFreeDay([this](TCustomMonthweave*, PDayCell Cell) {
      ++FreeCalls;
      Cell->Data = nullptr;
    });
    MW->SetOnSelectDay([this](TCustomMonthweave* Sender, PDayCell Cell) {
      EXPECT_EQ(Sender, MW.get());
      SelectDays.push_back(Cell);
    });
    Window().PaintNow();
    Window().ResetCounts();
  }
  // The handlers write to members that go before the base's control does.
  void TearDown() override { MW.reset(); }

  // The cell height follows the row count at once: the layout was recomputed for it.
  void ExpectLayoutForRows() {
    // Leaves this helper before the division below if there are no rows. The division is between
    // integers, so a remainder is dropped.
    ASSERT_GT(MW->RowCount(), 0);
    EXPECT_EQ(MW->CellHeight(), RectHeight(MW->DaysRect()) / MW->RowCount());
  }

  // Only its address matters: a cell whose Data equals &Token has been initialized and not freed
  // since.
  int Token = 0;
  // Window().ResetCounts() does not touch it, so it adds up over a whole test.
  int FreeCalls = 0;
  std::vector<PDayCell> SelectDays;
};

// ---- A new control -----------------------------------------------------------------------------

TEST(CoreDefaultsTest, NewControlHasItsDefaultsAndTodaySelected) {
  // Declared before the control so that it is destroyed after it. There is no fixture here because
  // the control must not have been shown, painted or given a date.
  THeadlessHost Host;
  TMonthweave MW(nullptr);

  // 0x0149 has bits 0, 3, 6 and 8 set, one for each of the four options in the next check.
  // Comparing the raw bits as well catches a reordered enumeration, which the comparison by name
  // would let through.
  EXPECT_EQ(MW.Options().Bits(), 0x0149);
  EXPECT_EQ(MW.Options(),
            (TMonthweaveOptions{moTrailingDays, moLines, moAutoFontSize, moClickTrailingDay}));
  EXPECT_EQ(MW.BorderStyle(), bsSingle);
  EXPECT_EQ(MW.Width(), 200);
  EXPECT_EQ(MW.Height(), 150);
  EXPECT_EQ(MW.Color(), clWhite);
  EXPECT_EQ(MW.Font()->Size(), 9);
  EXPECT_FALSE(MW.ParentFont());
  EXPECT_TRUE(MW.DoubleBuffered());
  EXPECT_FALSE(MW.ShowHint());
  EXPECT_FALSE(MW.ControlStyle().Contains(csSetCaption));
  EXPECT_EQ(MW.BackgroundImageColor(), clWindow);
  EXPECT_EQ(MW.BackgroundDisplay(), dsLeftTop);
  EXPECT_EQ(MW.BackgroundImage()->Graphic(), nullptr);
  EXPECT_EQ(MW.SelectionEllipse(), 0);
  EXPECT_FALSE(MW.MultiSelect());

  // No window and no layout yet.
  EXPECT_FALSE(MW.HandleAllocated());
  EXPECT_EQ(MW.DaysRect(), EmptyRect);
  EXPECT_EQ(MW.HeaderRect(), EmptyRect);
  EXPECT_EQ(MW.WeekBarRect(), EmptyRect);
  EXPECT_EQ(MW.CellWidth(), 0);
  EXPECT_EQ(MW.CellHeight(), 0);

  const TDateTime TodayDate = DateOf(Today());
  EXPECT_EQ(MW.Date(), TodayDate);
  PDayCell TodaysCell = MW.FindCell(TodayDate);
  ASSERT_NE(TodaysCell, nullptr);
  EXPECT_EQ(MW.FocusedCell(), TodaysCell);
  EXPECT_EQ(SelectedIndices(MW), std::vector<int32_t>{TodaysCell->Index});
  for (int32_t I = 0; I < MW.CellCount(); ++I)
    EXPECT_EQ(MW.IsSelected(MW.Cells(I)), MW.Cells(I) == TodaysCell) << I;
  // Cells can be asked for up to MaxCells, beyond the CellCount in use, so the spare ones must be
  // recognizable by Index -1 instead of holding a plausible day.
  for (int32_t I = MW.CellCount(); I < TCustomMonthweave::MaxCells; ++I) {
    EXPECT_EQ(MW.Cells(I)->Index, -1) << I;  // never used
    EXPECT_EQ(MW.Cells(I)->Date, 0) << I;
  }
}

// ---- Navigation --------------------------------------------------------------------------------

struct NavigationCase {
  const char* Name;
  TDateTime From;
  bool ClickTrailingDay;
  void (TCustomMonthweave::*Step)();
  TDateTime To;
  TDateTime GridStart;  // the month on screen afterwards
  int32_t CellCount;
  // Days from GridStart to To, as the cells run day by day from the grid's first date: 31 August
  // to 6 September 2003 gives 6.
  int32_t ToCell;
};

void PrintTo(const NavigationCase& C, std::ostream* OS) { *OS << C.Name; }

class NavigationTest : public CoreTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTest, MovesTheDateSelectsItsCellAndFollowsTheRowCount) {
  const NavigationCase& C = GetParam();
  if (!C.ClickTrailingDay) MW->SetOptions(MW->Options() - TMonthweaveOptions{moClickTrailingDay});
  MW->SetDate(C.From);
  // The start date fires its own OnSelectDay and may ask for a repaint. Painting it and clearing
  // both records leaves only the effects of Step to be checked; otherwise SelectDays would hold
  // two cells instead of one.
  Window().ProcessPaints();
  Window().ResetCounts();
  SelectDays.clear();

  (MW.get()->*C.Step)();

  EXPECT_EQ(MW->Date(), C.To);
  EXPECT_EQ(MW->StartDate(), C.GridStart);
  EXPECT_EQ(MW->CellCount(), C.CellCount);
  EXPECT_EQ(MW->RowCount(), C.CellCount / 7);
  PDayCell Cell = MW->Cells(C.ToCell);
  EXPECT_EQ(Cell->Date, C.To);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{C.ToCell});
  EXPECT_EQ(MW->FocusedCell(), Cell);
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{Cell});
  EXPECT_GE(Window().InvalidateCount(), 1);
  ExpectLayoutForRows();
}

// Where the target month is too short, the day drops to its last one: 31 January 2003 goes to 28
// February, cell 33 of a grid starting on 26 January. Some cases change the row count, as March
// 2003 needs six rows and February five. The last argument turns Name into part of the test name,
// so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, NavigationTest,
    ::testing::Values(
        // 6 September is August's trailing cell 41: with the option it builds September.
        NavigationCase{"NextMonthOntoTrailingDayBuildsItsMonth", Aug6_2003, true,
                       &TCustomMonthweave::NextMonth, Day(2003, 9, 6), Day(2003, 8, 31), 35, 6},
        NavigationCase{"NextMonthOntoTrailingDayWithoutTheOptionKeepsTheGrid", Aug6_2003, false,
                       &TCustomMonthweave::NextMonth, Day(2003, 9, 6), Day(2003, 7, 27), 42, 41},
        NavigationCase{"PrevMonthToJuly", Aug6_2003, true, &TCustomMonthweave::PrevMonth,
                       Day(2003, 7, 6), Day(2003, 6, 29), 35, 7},
        NavigationCase{"Jan31PlusOneMonthIsFeb28", Day(2003, 1, 31), true,
                       &TCustomMonthweave::NextMonth, Day(2003, 2, 28), Day(2003, 1, 26), 35, 33},
        // 29 February is cell 0 of March 2004's grid, a trailing day.
        NavigationCase{"Mar31MinusOneMonthIsFeb29", Day(2004, 3, 31), true,
                       &TCustomMonthweave::PrevMonth, Day(2004, 2, 29), Day(2004, 2, 1), 35, 28},
        NavigationCase{"Feb29PlusOneYearIsFeb28", Day(2004, 2, 29), true,
                       &TCustomMonthweave::NextYear, Day(2005, 2, 28), Day(2005, 1, 30), 35, 29},
        NavigationCase{"PrevMonthFromSixRowsToFive", Day(2003, 3, 10), true,
                       &TCustomMonthweave::PrevMonth, Day(2003, 2, 10), Day(2003, 1, 26), 35, 15},
        NavigationCase{"NextMonthIntoTheNextYear", Day(2003, 12, 15), true,
                       &TCustomMonthweave::NextMonth, Day(2004, 1, 15), Day(2003, 12, 28), 35, 18},
        NavigationCase{"PrevMonthIntoThePreviousYear", Day(2004, 1, 15), true,
                       &TCustomMonthweave::PrevMonth, Day(2003, 12, 15), Day(2003, 11, 30), 35, 15},
        NavigationCase{"NextYear", Aug6_2003, true, &TCustomMonthweave::NextYear, Day(2004, 8, 6),
                       Day(2004, 8, 1), 35, 5},
        NavigationCase{"PrevYear", Aug6_2003, true, &TCustomMonthweave::PrevYear, Day(2002, 8, 6),
                       Day(2002, 7, 28), 35, 9}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CoreTest, GoTodayBuildsTodaysMonthAndSelectsToday) {
  MW->GoToday();
  const TDateTime TodayDate = DateOf(Today());
  EXPECT_EQ(MW->Date(), TodayDate);
  ASSERT_NE(MW->FindCell(TodayDate), nullptr);
  EXPECT_EQ(MW->FocusedCell(), MW->FindCell(TodayDate));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{MW->FindCell(TodayDate)->Index});
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->FindCell(TodayDate)});
  ExpectLayoutForRows();
}

TEST_F(CoreTest, WithoutClickTrailingDayTheShownMonthTurnsTrailingUntilTheNextRebuild) {
  // 6 September 2003 is cell 41 of the grid that starts on 27 July, so the date can move there
  // without a rebuild. The current month becomes September all the same, and cells 0 to 35, 27
  // July to 31 August, count as trailing.
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moClickTrailingDay});
  MW->NextMonth();
  ASSERT_EQ(MW->Date(), Day(2003, 9, 6));
  ASSERT_EQ(MW->StartDate(), Day(2003, 7, 27));
  EXPECT_EQ(MW->CurrentMonth(), 9);
  EXPECT_EQ(MW->CurrentYear(), 2003);
  EXPECT_EQ(FreeCalls, 0);  // no rebuild
  for (int32_t I = 0; I < 42; ++I)
    EXPECT_EQ(MW->IsTrailingDay(MW->Cells(I)), I < 36) << I;  // August's cells now trail

  SelectDays.clear();
  MW->NextMonth();  // 6 October is not on the grid
  EXPECT_EQ(MW->Date(), Day(2003, 10, 6));
  EXPECT_EQ(MW->StartDate(), Day(2003, 9, 28));
  EXPECT_EQ(MW->CellCount(), 35);
  EXPECT_EQ(FreeCalls, 42);
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{8});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(8));
  EXPECT_EQ(SelectDays, std::vector<PDayCell>{MW->Cells(8)});
  ExpectLayoutForRows();
}

// ---- SetDate -----------------------------------------------------------------------------------

TEST_F(CoreTest, SettingTheSameDateFiresOnSelectDayAgainAndChangesNothing) {
  // The fixture already stands on 6 August, cell 10, so neither call changes the date. Each still
  // reports the selection, yet nothing is freed and no repaint is asked for.
  MW->SetDate(Aug6_2003);
  MW->SetDate(Aug6_2003);
  EXPECT_EQ(SelectDays, (std::vector<PDayCell>{MW->Cells(10), MW->Cells(10)}));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(10));
  EXPECT_EQ(FreeCalls, 0);
  EXPECT_EQ(Window().InvalidateCount(), 0);
}

TEST_F(CoreTest, DateWithTimeOfDayRebuildsTheMonthAndSelectsNothing) {
  // Half a day is noon. No cell equals that value, so SetDate treats it like a date that is not on
  // the grid: the month is rebuilt, and the old selection and focus are dropped.
  MW->SetDate(Aug6_2003 + 0.5);

  EXPECT_EQ(MW->Date(), Aug6_2003 + 0.5);
  EXPECT_EQ(FreeCalls, 42);  // rebuilt although August was on screen
  EXPECT_EQ(MW->StartDate(), Day(2003, 7, 27));
  EXPECT_EQ(MW->Cells(10)->Date, Aug6_2003);  // cells hold whole days
  EXPECT_EQ(MW->SelectedCount(), 0);
  for (int32_t I = 0; I < MW->CellCount(); ++I) EXPECT_FALSE(MW->IsSelected(MW->Cells(I))) << I;
  // Nothing stays focused on a day the user did not pick, and the new month is shown.
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_TRUE(SelectDays.empty());
  EXPECT_EQ(Window().InvalidateCount(), 1);

  MW->SetDate(Aug6_2003 + 0.5);  // unchanged and without a cell: nothing at all
  EXPECT_EQ(FreeCalls, 42);
  EXPECT_TRUE(SelectDays.empty());

  MW->NextMonth();  // keeps the time of day, so again no cell matches
  EXPECT_EQ(MW->Date(), Day(2003, 9, 6) + 0.5);
  EXPECT_EQ(MW->StartDate(), Day(2003, 8, 31));
  EXPECT_EQ(MW->SelectedCount(), 0);
  EXPECT_EQ(MW->FocusedCell(), nullptr);
  EXPECT_TRUE(SelectDays.empty());
  ExpectLayoutForRows();
}

TEST_F(CoreTest, MultiSelectAddsDaysOfTheMonthAndARebuildKeepsOnlyTheNewDate) {
  // With MultiSelect on, a new date on the same grid joins the selection: 6, 20 and 25 August are
  // cells 10, 24 and 29 counted from 27 July.
  MW->SetMultiSelect(true);
  MW->SetDate(Day(2003, 8, 20));
  MW->SetDate(Day(2003, 8, 25));
  EXPECT_EQ(SelectedIndices(*MW), (std::vector<int32_t>{10, 24, 29}));
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(29));

  // 15 September is not on the August grid, which ends on 6 September. The rebuild gives the
  // indices other dates, so keeping 10, 24 and 29 selected would mark days that were not chosen.
  MW->SetDate(Day(2003, 9, 15));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{15});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(15));
  for (int32_t I = 0; I < MW->CellCount(); ++I)
    EXPECT_EQ(MW->IsSelected(MW->Cells(I)), I == 15) << I;
}

TEST_F(CoreTest, ExceptionFromOnSelectDayLeavesTheNewDateSelectedAndFocused) {
  // Replaces the logging handler with one that throws. The exception reaches the caller of
  // SetDate, so date, selection and focus must be complete before the event fires; firing it
  // earlier would leave the control halfway between two days.
  MW->SetOnSelectDay([](TCustomMonthweave*, PDayCell) { throw Exception("handler failed"); });
  EXPECT_THROW(MW->SetDate(Day(2003, 8, 20)), Exception);
  EXPECT_EQ(MW->Date(), Day(2003, 8, 20));
  EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{24});
  EXPECT_EQ(MW->FocusedCell(), MW->Cells(24));
}

struct RefusedDate {
  const char* Name;
  TDateTime Value;
};

TEST_F(CoreTest, SetDateRefusesValuesOutsideTheCalendarAndChangesNothing) {
  // NaN fails every ordered comparison, so a range check that asks whether a value is below the
  // minimum or above the maximum lets it through. The last two dates are valid in themselves and
  // are refused because of the trailing days their grids would need.
  const RefusedDate Cases[] = {
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"PlusInfinity", std::numeric_limits<double>::infinity()},
      {"MinusInfinity", -std::numeric_limits<double>::infinity()},
      {"1e300", 1e300},
      {"Minus1e300", -1e300},
      {"AfterYear9999", MaxDateTime + 1},
      {"BeforeYear1", MinDateTime - 1},
      {"JanuaryOfYear1", Day(1, 1, 15)},    // its grid starts in December of year 0
      {"December9999", Day(9999, 12, 15)},  // its grid ends in January 10000
  };
  for (const RefusedDate& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_THROW(MW->SetDate(C.Value), EConvertError);
    EXPECT_EQ(MW->Date(), Aug6_2003);
    EXPECT_EQ(MW->StartDate(), Day(2003, 7, 27));
    EXPECT_EQ(MW->CellCount(), 42);
    EXPECT_EQ(SelectedIndices(*MW), std::vector<int32_t>{10});
    EXPECT_EQ(MW->FocusedCell(), MW->Cells(10));
    // Data left in place shows that the value was refused before any cell was cleared.
    for (int32_t I = 0; I < 42; ++I) ASSERT_EQ(MW->Cells(I)->Data, &Token) << I;
    EXPECT_EQ(FreeCalls, 0);
    EXPECT_TRUE(SelectDays.empty());
    EXPECT_EQ(Window().InvalidateCount(), 0);
  }
}

TEST_F(CoreTest, MonthsAtTheEdgesOfTheCalendarAreShownButNotLeft) {
  // February of year 1 is the earliest month whose grid fits: it begins on 28 January. The step
  // back to 10 January would need December of year 0, and the exception must leave date and grid
  // as they were.
  MW->SetDate(Day(1, 2, 10));
  EXPECT_EQ(MW->StartDate(), Day(1, 1, 28));
  EXPECT_EQ(MW->FocusedCell(), MW->FindCell(Day(1, 2, 10)));
  EXPECT_THROW(MW->PrevMonth(), EConvertError);
  EXPECT_EQ(MW->Date(), Day(1, 2, 10));
  EXPECT_EQ(MW->StartDate(), Day(1, 1, 28));

  // November 9999 is the same limit at the other end: its grid ends on 4 December, while
  // December's would run into the year 10000.
  MW->SetDate(Day(9999, 11, 10));
  EXPECT_EQ(MW->EndDate(), Day(9999, 12, 4));
  EXPECT_THROW(MW->NextMonth(), EConvertError);
  EXPECT_EQ(MW->Date(), Day(9999, 11, 10));
  EXPECT_EQ(MW->EndDate(), Day(9999, 12, 4));
}

// ---- Plain setters -----------------------------------------------------------------------------

struct SetterCase {
  const char* Name;
  std::function<void(TCustomMonthweave&)> Change;
  int Invalidates;
};

TEST_F(CoreTest, PlainSettersRepaintOnlyOnARealChangeAndNeverRecomputeTheLayout) {
  TBitmap Image;
  Image.SetSize(8, 8);
  TPicture Picture;
  Picture.SetGraphic(&Image);
  const auto Background = TMonthweaveOptions{moBackground};
  const auto Lines = TMonthweaveOptions{moLines};
  // The order matters because all changes act on one control. A background color or display mode
  // asks for a repaint only once the picture and then moBackground have been set, so those setters
  // are tried before and after these two steps.
  const SetterCase Cases[] = {
      {"SelectionEllipseToItsValue", [](auto& M) { M.SetSelectionEllipse(0); }, 0},
      {"SelectionEllipse", [](auto& M) { M.SetSelectionEllipse(6); }, 1},
      {"OptionsToTheirValue", [](auto& M) { M.SetOptions(M.Options()); }, 0},
      {"OptionsWithoutMoLines", [&](auto& M) { M.SetOptions(M.Options() - Lines); }, 1},
      // Without moBackground and a picture there is no background to repaint.
      {"ImageColorWithoutBackground", [](auto& M) { M.SetBackgroundImageColor(clRed); }, 0},
      {"DisplayWithoutBackground", [](auto& M) { M.SetBackgroundDisplay(dsTile); }, 0},
      {"BackgroundImage", [&](auto& M) { M.SetBackgroundImage(&Picture); }, 1},
      {"BackgroundOption", [&](auto& M) { M.SetOptions(M.Options() + Background); }, 1},
      {"ImageColorWithBackground", [](auto& M) { M.SetBackgroundImageColor(clLime); }, 1},
      {"ImageColorToItsValue", [](auto& M) { M.SetBackgroundImageColor(clLime); }, 0},
      {"DisplayWithBackground", [](auto& M) { M.SetBackgroundDisplay(dsCenter); }, 1},
      {"MultiSelectToItsValue", [](auto& M) { M.SetMultiSelect(false); }, 0},
  };
  const TRect Days = MW->DaysRect();
  const int32_t CellHeight = MW->CellHeight();
  for (const SetterCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Window().ResetCounts();
    C.Change(*MW);
    EXPECT_EQ(Window().InvalidateCount(), C.Invalidates);
    EXPECT_EQ(MW->DaysRect(), Days);
    EXPECT_EQ(MW->CellHeight(), CellHeight);
    for (int32_t I = 0; I < MW->CellCount(); ++I)
      ASSERT_TRUE(MW->Cells(I)->States.Contains(dcRectsValid)) << I;
  }
  EXPECT_EQ(MW->BackgroundImage()->Width(), 8);
  EXPECT_NE(MW->BackgroundImage(), &Picture);  // copied, not taken
}

TEST_F(CoreTest, ShowHintFollowsMoHint) {
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moHint});
  EXPECT_TRUE(MW->ShowHint());
  // Turns the property off by itself while moHint stays in Options. The next SetOptions adds
  // moDayOnly so that the set really differs; ShowHint then follows moHint again and the manual
  // value is lost.
  MW->SetShowHint(false);
  MW->SetOptions(MW->Options() + TMonthweaveOptions{moDayOnly});
  EXPECT_TRUE(MW->ShowHint());  // any set with moHint switches it on
  MW->SetOptions(TMonthweaveOptions{moLines});
  EXPECT_FALSE(MW->ShowHint());
}

// ---- The window's border -----------------------------------------------------------------------

struct BorderCase {
  const char* Name;
  bool Ctl3D;
  TBorderStyle From, To;
  int32_t Border;  // pixels on each side
  // Which window style draws the border: WS_EX_CLIENTEDGE with Ctl3D on, WS_BORDER with it off,
  // and neither for bsNone.
  bool ClientEdge, FlatFrame;
};

void PrintTo(const BorderCase& C, std::ostream* OS) { *OS << C.Name; }

class BorderStyleTest : public CoreTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderStyleTest, RecreatesTheWindowWithItsBorder) {
  const BorderCase& C = GetParam();
  MW->SetCtl3D(C.Ctl3D);
  // Set before CreateCount is read, since this step may recreate the window itself; the check
  // below then counts the change to To alone.
  MW->SetBorderStyle(C.From);
  const int Created = Host.CreateCount();

  MW->SetBorderStyle(C.To);

  EXPECT_EQ(Host.CreateCount(), Created + 1);
  EXPECT_EQ(MW->BorderStyle(), C.To);
  // The outer size is 507 by 321, so the sunken edge leaves 503 by 317, the flat frame 505 by 319
  // and bsNone the full size.
  EXPECT_EQ(MW->ClientRect(), Rect(0, 0, 507 - 2 * C.Border, 321 - 2 * C.Border));
  const TCreateParams& Params = Window().Params();
  EXPECT_EQ((Params.ExStyle & WS_EX_CLIENTEDGE) != 0, C.ClientEdge);
  EXPECT_EQ((Params.Style & WS_BORDER) != 0, C.FlatFrame);
  EXPECT_EQ(MW->DaysRect().Right, MW->ClientWidth());  // laid out in the new client area
  EXPECT_EQ(MW->DaysRect().Bottom, MW->ClientHeight());

  MW->SetBorderStyle(C.To);
  EXPECT_EQ(Host.CreateCount(), Created + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, BorderStyleTest,
    ::testing::Values(BorderCase{"SingleToNone3D", true, bsSingle, bsNone, 0, false, false},
                      BorderCase{"NoneToSingle3D", true, bsNone, bsSingle, 2, true, false},
                      BorderCase{"SingleToNoneFlat", false, bsSingle, bsNone, 0, false, false},
                      BorderCase{"NoneToSingleFlat", false, bsNone, bsSingle, 1, false, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CoreTest, DefaultBorderIsTheSunkenEdge) {
  EXPECT_EQ(MW->ClientRect(), Rect(0, 0, 503, 317));
  EXPECT_NE(Window().Params().ExStyle & WS_EX_CLIENTEDGE, 0u);
  EXPECT_EQ(Window().Params().Style & WS_BORDER, 0u);
}

TEST(CoreBorderTest, BorderStyleWithoutAWindowCreatesNone) {
  THeadlessHost Host;
  TMonthweave MW(nullptr);
  // Without a window there is nothing to recreate: the style is stored and the client area is the
  // whole 200 by 150. HandleNeeded then creates the window with no border, so the client area
  // keeps that size.
  MW.SetBorderStyle(bsNone);
  EXPECT_FALSE(MW.HandleAllocated());
  EXPECT_EQ(Host.CreateCount(), 0);
  EXPECT_EQ(MW.ClientRect(), Rect(0, 0, 200, 150));
  MW.HandleNeeded();
  EXPECT_EQ(Host.CreateCount(), 1);
  EXPECT_EQ(MW.ClientRect(), Rect(0, 0, 200, 150));
}
