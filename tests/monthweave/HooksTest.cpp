// The hooks: the colour set of each day kind, the colour hooks' default-then-handler order, and
// what the text and paint hooks hand their handlers and give back.
#include <functional>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// The hooks are protected; pointers to them, formed inside a descendant, open them to the tests.
struct THooks : TCustomMonthweave {
  // Naming the members through THooks satisfies the access check, yet each pointer has the type of
  // the class that declares the member. It can therefore be applied to any TCustomMonthweave, and
  // no THooks object is ever made.
  static constexpr auto GetColor = &THooks::DoGetColor;
  static constexpr auto GetHeaderColor = &THooks::DoGetHeaderColor;
  static constexpr auto GetWeekbarColor = &THooks::DoGetWeekbarColor;
  static constexpr auto GetText = &THooks::DoGetText;
  static constexpr auto GetHeaderText = &THooks::DoGetHeaderText;
  static constexpr auto GetHintText = &THooks::DoGetHintText;
  static constexpr auto PaintHeader = &THooks::DoPaintHeader;
  static constexpr auto PaintWeekBar = &THooks::DoPaintWeekBar;
  static constexpr auto PaintText = &THooks::DoPaintText;
};

// Differs from each colour the tests expect, so a hook that leaves the variable alone is noticed.
constexpr TColor Unset = static_cast<TColor>(0x7F7F7F7F);  // what a caller's variable held

}  // namespace

using HooksTest = MonthweaveTest;

// ---- GetDayColors ------------------------------------------------------------------------------

struct DayKindCase {
  const char* Name;
  std::function<void(TCustomMonthweave&)> Prepare;  // may be empty
  int32_t Cell;
  // A function, not a pointer, because the cases are built before the control whose colour sets
  // they name exists.
  std::function<TMonthweaveColor*(TMonthweaveColors&)> Expected;
};

void PrintTo(const DayKindCase& C, std::ostream* OS) { *OS << C.Name; }

// Without moClickTrailingDay, setting a trailing day as the date keeps the August grid on show.
// Trailing is judged by the date's month, not by the grid's, so with 6 September as the date cells
// 5 to 35 trail and cells 36 to 41 do not.
const auto TrailingDateWithoutRebuild = [](TCustomMonthweave& M) {
  // Has to come before SetDate, which goes by the options in force at that moment.
  M.SetOptions(M.Options() - TMonthweaveOptions{moClickTrailingDay});
  M.SetDate(Day(2003, 9, 6));  // cell 41; the August cells now trail
};

class DayKindTest : public MonthweaveTest, public ::testing::WithParamInterface<DayKindCase> {};

TEST_P(DayKindTest, PicksTheColourSetOfTheFirstKindThatHolds) {
  const DayKindCase& C = GetParam();
  // Calling an empty std::function would throw std::bad_function_call.
  if (C.Prepare) C.Prepare(*MW);
  // Compares pointers: the very set has to come back, not one with equal colours.
  EXPECT_EQ(MW->GetDayColors(MW->Cells(C.Cell)), C.Expected(*MW->Colors()));
}

// August 2003: cell 0 is Sunday 27 July, 6 Saturday 2 August, 7 Sunday 3 August, 10 the selected
// Wednesday 6 August, 41 Saturday 6 September.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DayKindTest,
    ::testing::Values(
        DayKindCase{"SelectedWeekday", {}, 10, [](auto& C) { return C.Selectday(); }},
        DayKindCase{"Weekday", {}, 11, [](auto& C) { return C.Day(); }},
        DayKindCase{"Saturday", {}, 6, [](auto& C) { return C.Saturday(); }},
        DayKindCase{"Sunday", {}, 7, [](auto& C) { return C.Sunday(); }},
        DayKindCase{"TrailingWeekday", {}, 1, [](auto& C) { return C.TrailingDay(); }},
        DayKindCase{"TrailingSaturday", {}, 41, [](auto& C) { return C.TrailingDay(); }},
        DayKindCase{"TrailingSunday", {}, 0, [](auto& C) { return C.TrailingDay(); }},
        DayKindCase{"SelectedSunday", [](auto& M) { M.SetDate(Day(2003, 8, 3)); }, 7,
                    [](auto& C) { return C.Selectday(); }},
        DayKindCase{"SelectedTrailingDay", TrailingDateWithoutRebuild, 41,
                    [](auto& C) { return C.Selectday(); }},
        DayKindCase{"SaturdayOfTheShownMonthOnceItTrails", TrailingDateWithoutRebuild, 6,
                    [](auto& C) { return C.TrailingDay(); }},
        DayKindCase{"NextMonthsDayOnceItIsTheDatesMonth", TrailingDateWithoutRebuild, 40,
                    [](auto& C) { return C.Day(); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Walks one cell down the ranking: selected first, then unselected, then unselected in a month
// that trails. Today's colours have to win in the last two.
TEST_F(HooksTest, TodayRanksBelowSelectedAndAboveTrailing) {
  MW->GoToday();
  PDayCell TodaysCell = MW->FindCell(DateOf(Today()));
  ASSERT_NE(TodaysCell, nullptr);
  TMonthweaveColors& Colors = *MW->Colors();
  EXPECT_EQ(MW->GetDayColors(TodaysCell), Colors.Selectday());
  MW->ClearSelection();
  EXPECT_EQ(MW->GetDayColors(TodaysCell), Colors.Today());

  // Today's month turns trailing once the date moves onto a neighbouring month's day.
  PDayCell Neighbour = nullptr;
  // Trailing days sit at the ends of the grid, so looking at the first and last cell is enough. If
  // both trail, the last one is taken.
  for (int32_t I : {0, MW->CellCount() - 1})
    if (MW->IsTrailingDay(MW->Cells(I))) Neighbour = MW->Cells(I);
  // Happens in a month like February 2009, whose 28 days fill four rows from Sunday to Saturday.
  if (Neighbour == nullptr) GTEST_SKIP() << "today's month fills its grid exactly";
  // Keeps the grid from being rebuilt by the next call, so TodaysCell still stands for the same
  // day afterwards.
  MW->SetOptions(MW->Options() - TMonthweaveOptions{moClickTrailingDay});
  MW->SetDate(Neighbour->Date);
  // Both conditions must hold, or the last comparison would not set today against trailing.
  ASSERT_TRUE(MW->IsTrailingDay(TodaysCell));
  ASSERT_FALSE(MW->IsSelected(TodaysCell));
  EXPECT_EQ(MW->GetDayColors(TodaysCell), Colors.Today());
}

// ---- Colour hooks ------------------------------------------------------------------------------

using TColorHandler = std::function<void(TMWColorType ColorType, TColor& Color)>;

// The three hooks and their events take different arguments. Set, Install and Ask hide that behind
// one shape, so that a single test body serves them all.
struct ColorHookCase {
  const char* Name;
  std::function<TMonthweaveColor*(TCustomMonthweave&)> Set;  // where the default comes from
  std::function<void(TCustomMonthweave&, TColorHandler)> Install;
  std::function<void(TCustomMonthweave&, TMWColorType, TColor&)> Ask;
};

void PrintTo(const ColorHookCase& C, std::ostream* OS) { *OS << C.Name; }

class ColorHookTest : public MonthweaveTest, public ::testing::WithParamInterface<ColorHookCase> {};

TEST_P(ColorHookTest, HandsTheHandlerTheColourSetsValueAndKeepsItsAnswer) {
  const ColorHookCase& C = GetParam();
  TMonthweaveColor& Set = *C.Set(*MW);
  // Four different colours, so that a mixed-up role shows. The index given to SetColor is the
  // role's own number, which is why 0x200000 + Role is expected below.
  for (int I = 0; I < 4; ++I) Set.SetColor(I, 0x200000 + I);
  const TMWColorType Roles[] = {ctBackgroundColor, ctForegroundColor, ctStaticsColor, ctInfoColor};

  for (TMWColorType Role : Roles) {
    SCOPED_TRACE(Role);
    TColor Color = Unset;
    C.Ask(*MW, Role, Color);
    EXPECT_EQ(Color, 0x200000 + Role);  // no handler: the set's colour for the role
  }

  // Records what the handler is given before it answers. The list must hold the set's four colours
  // and not Unset, which proves that the default is filled in first.
  std::vector<TColor> Seen;
  C.Install(*MW, [&](TMWColorType Role, TColor& Color) {
    Seen.push_back(Color);
    Color = 0xABC000 + Role;
  });
  for (TMWColorType Role : Roles) {
    SCOPED_TRACE(Role);
    TColor Color = Unset;
    C.Ask(*MW, Role, Color);
    EXPECT_EQ(Color, 0xABC000 + Role);
  }
  EXPECT_EQ(Seen, (std::vector<TColor>{0x200000, 0x200001, 0x200002, 0x200003}));

  // A handler's exception passes through the hook unchanged.
  C.Install(*MW, [](TMWColorType, TColor&) { throw EListError("from the handler"); });
  // The role asked for does not matter here, as the handler throws for each one.
  TColor Color = Unset;
  EXPECT_THROW(C.Ask(*MW, ctInfoColor, Color), EListError);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, ColorHookTest,
    ::testing::Values(
        ColorHookCase{"DoGetColor", [](auto& M) { return M.Colors()->Day(); },
                      [](auto& M, TColorHandler H) {
                        // H is copied into the event handler, which stays installed after Install
                        // has returned.
                        M.SetOnGetColor([&M, H](TCustomMonthweave* Sender, PDayCell Cell,
                                                TMWColorType Role, TColor& Color) {
                          EXPECT_EQ(Sender, &M);
                          // Cell 11 is Thursday 7 August, neither selected nor trailing, so its
                          // default comes from the Day set named above.
                          EXPECT_EQ(Cell, M.Cells(11));
                          H(Role, Color);
                        });
                      },
                      [](auto& M, TMWColorType Role, TColor& Color) {
                        (M.*THooks::GetColor)(M.Cells(11), Role, Color);
                      }},
        ColorHookCase{"DoGetHeaderColor", [](auto& M) { return M.Header()->Color(); },
                      [](auto& M, TColorHandler H) {
                        M.SetOnGetHeaderColor([&M, H](TCustomMonthweave* Sender, TWeek Day,
                                                      TMWColorType Role, TColor& Color) {
                          EXPECT_EQ(Sender, &M);
                          // The weekday given to the hook must reach the handler unchanged; Ask
                          // passes 3.
                          EXPECT_EQ(Day, 3);
                          H(Role, Color);
                        });
                      },
                      [](auto& M, TMWColorType Role, TColor& Color) {
                        (M.*THooks::GetHeaderColor)(3, Role, Color);
                      }},
        ColorHookCase{"DoGetWeekbarColor", [](auto& M) { return M.WeekBar()->Color(); },
                      [](auto& M, TColorHandler H) {
                        M.SetOnGetWeekbarColor(
                            [&M, H](TCustomMonthweave* Sender, TMWColorType Role, TColor& Color) {
                              EXPECT_EQ(Sender, &M);
                              H(Role, Color);
                            });
                      },
                      [](auto& M, TMWColorType Role, TColor& Color) {
                        (M.*THooks::GetWeekbarColor)(Role, Color);
                      }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Text and paint hooks ----------------------------------------------------------------------

TEST_F(HooksTest, TextHooksPutInNoDefaultAndKeepTheHandlersText) {
  TTestMonthweave& M = *MW;
  String Text;
  (M.*THooks::GetText)(M.Cells(3), ttInfoText, Text);
  (M.*THooks::GetHeaderText)(1, Text);
  (M.*THooks::GetHintText)(M.Cells(3), Text);
  // With no handlers installed, three hooks in a row have left the string empty.
  EXPECT_EQ(Text, "");

  M.SetOnGetText([&](TCustomMonthweave* Sender, PDayCell Cell, TMWTextType Type, String& T) {
    EXPECT_EQ(Sender, &M);
    // The handlers append instead of assigning, so the result also shows what text they were
    // handed.
    T += "text " + IntToStr(Cell->Index) + "/" + IntToStr(Type);
  });
  M.SetOnGetHeaderText(
      [](TCustomMonthweave*, TWeek Day, String& T) { T += "header " + IntToStr(Day); });
  M.SetOnGetHintText(
      [](TCustomMonthweave*, PDayCell Cell, String& T) { T += "hint " + IntToStr(Cell->Index); });
  Text = "given ";
  (M.*THooks::GetText)(M.Cells(3), ttStaticText, Text);
  // "given " was the caller's own text and is still in front: the hook neither clears it nor
  // replaces it. The 3 is the cell and the 1 is ttStaticText.
  EXPECT_EQ(Text, "given text 3/1");
  // Needed because the hooks keep the text they are given; the next result would otherwise start
  // with the previous one.
  Text.clear();
  (M.*THooks::GetHeaderText)(7, Text);
  EXPECT_EQ(Text, "header 7");
  Text.clear();
  (M.*THooks::GetHintText)(M.Cells(12), Text);
  EXPECT_EQ(Text, "hint 12");
}

TEST_F(HooksTest, PaintHooksStartUnhandledAndReturnTheHandlersAnswer) {
  TTestMonthweave& M = *MW;
  TCanvas* Canvas = M.Canvas();
  const TRect R = Rect(1, 2, 30, 40);
  // With no handler there is nobody to set Handled, so each hook answers false.
  EXPECT_FALSE((M.*THooks::PaintHeader)(Canvas, 2, "Tue", R));
  EXPECT_FALSE((M.*THooks::PaintWeekBar)(Canvas, 32, R));
  EXPECT_FALSE((M.*THooks::PaintText)(Canvas, ttDayText, M.Cells(5)));

  // Captured by reference, so changing it later changes the handlers' answer without installing
  // them again.
  bool Answer = true;
  std::vector<String> Calls;
  M.SetOnPaintHeader([&](TCustomMonthweave* Sender, TCanvas* Target, TWeek Day, String Text,
                         TRect DayRect, bool& Handled) {
    EXPECT_EQ(Sender, &M);
    EXPECT_EQ(Target, Canvas);
    // The hook must set Handled to false itself before the call; a handler that does not touch it
    // then counts as not having painted.
    EXPECT_FALSE(Handled);
    EXPECT_EQ(DayRect, R);
    Calls.push_back("header " + IntToStr(Day) + " " + Text);
    Handled = Answer;
  });
  M.SetOnPaintWeekBar(
      [&](TCustomMonthweave*, TCanvas* Target, int32_t Week, TRect WeekRect, bool& Handled) {
        EXPECT_EQ(Target, Canvas);
        EXPECT_FALSE(Handled);
        EXPECT_EQ(WeekRect, R);
        Calls.push_back("week " + IntToStr(Week));
        Handled = Answer;
      });
  // The event takes the cell first, the hook the canvas first.
  M.SetOnPaintText(
      [&](TCustomMonthweave*, PDayCell Cell, TCanvas* Target, TMWTextType Type, bool& Handled) {
        EXPECT_EQ(Target, Canvas);
        EXPECT_FALSE(Handled);
        Calls.push_back("text " + IntToStr(Cell->Index) + "/" + IntToStr(Type));
        Handled = Answer;
      });

  EXPECT_TRUE((M.*THooks::PaintHeader)(Canvas, 2, "Tue", R));
  EXPECT_TRUE((M.*THooks::PaintWeekBar)(Canvas, 32, R));
  EXPECT_TRUE((M.*THooks::PaintText)(Canvas, ttInfoText, M.Cells(5)));
  Answer = false;
  EXPECT_FALSE((M.*THooks::PaintHeader)(Canvas, 2, "Tue", R));
  // The header appears twice: the handler is also called when its answer is false, and only the
  // returned value differs.
  EXPECT_EQ(Calls, (std::vector<String>{"header 2 Tue", "week 32", "text 5/2", "header 2 Tue"}));
}

// A handler that changes the border from inside the paint: the window the paint began on lives
// until the paint is over, then the calendar gets its new window and paints on it.
TEST_F(MonthweaveTest, ABorderChangedDuringThePaintTakesEffectAfterIt) {
  struct TCase {
    const char* Name;
    // A plain function pointer is enough because the lambdas below capture nothing. They copy
    // Change into the handler, since the std::function made for the call to Arm is gone once Arm
    // returns.
    void (*Arm)(TTestMonthweave& M, const std::function<void()>& Change);
  };
  const TCase Cases[] = {
      {"OnGetText",
       [](TTestMonthweave& M, const std::function<void()>& Change) {
         M.SetOnGetText([Change](TCustomMonthweave*, PDayCell, TMWTextType, String&) { Change(); });
       }},
      {"OnInitializeDay",
       [](TTestMonthweave& M, const std::function<void()>& Change) {
         M.SetOnInitializeDay([Change](TCustomMonthweave*, PDayCell) { Change(); });
         M.ResetCells();
       }},
      {"OnGetColor",
       [](TTestMonthweave& M, const std::function<void()>& Change) {
         M.SetOnGetColor(
             [Change](TCustomMonthweave*, PDayCell, TMWColorType, TColor&) { Change(); });
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Sets the fixture up afresh for each case, so that no handler, border or window is carried
    // over from the one before.
    SetUp();
    // Only good until the new window is made, so after the paint the test asks Window() again.
    THeadlessWindow* Began = &Window();
    // Taken after SetUp, so that the window made there is not counted.
    const int Created = Host.CreateCount();
    int Changes = 0;
    TTestMonthweave& M = *MW;
    C.Arm(M, [&] {
      ++Changes;
      // Flips both settings on each call, so each call is a real change. However often the handler
      // runs, the re-creations must come down to one.
      M.SetBorderStyle(M.BorderStyle() == bsSingle ? bsNone : bsSingle);
      M.SetCtl3D(!M.Ctl3D());
      EXPECT_EQ(M.Window(), Began) << "no new window while the paint runs";
    });
    Began->PaintNow();
    EXPECT_GT(Changes, 0);
    EXPECT_EQ(Host.CreateCount(), Created + 1) << "one re-creation, after the paint";
    // Any of the three may be the one installed. It has to go before the next paint, which would
    // otherwise change the border again, and before the locals it refers to end with this pass of
    // the loop.
    M.SetOnGetText(nullptr);
    M.SetOnInitializeDay(nullptr);
    M.SetOnGetColor(nullptr);
    Window().PaintNow();
    // The first window has already been painted, so a count of 1 also shows that this is the new
    // one.
    EXPECT_EQ(Window().PaintCount(), 1);
  }
}
