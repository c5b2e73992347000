// Handlers that call back into the control: handlers that clear their own slot, a control freed
// by its own event, months changed and paints asked for in the middle of a release or a paint,
// and the end of life (descendants' hooks, what a failing OnFreeDay gives).
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MonthweaveFixture.h"
#include <monthweave/Forms.h>
#include <monthweave/SysUtils.h>

using namespace mw;

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// A capture large enough to live on the heap: reading it after its handler was destroyed is a
// use after free that the sanitizers report.
std::string Payload() { return std::string(200, 'p'); }

TPoint CentreOf(const TDayCell& Cell) {
  return Point((Cell.CellRect.Left + Cell.CellRect.Right) / 2,
               (Cell.CellRect.Top + Cell.CellRect.Bottom) / 2);
}

// The application's records: OnInitializeDay hands out a new one, OnFreeDay takes it back. The
// ledger owns them, so a record handed back twice is counted, not freed twice.
class TLedger {
 public:
  // Hands back without clearing Data when ClearData is false.
  void Attach(TCustomMonthweave& MW, bool ClearData = true) {
    MW.SetOnInitializeDay([this](TCustomMonthweave*, PDayCell Cell) { Make(Cell); });
    MW.SetOnFreeDay(
        [this, ClearData](TCustomMonthweave*, PDayCell Cell) { Take(Cell, ClearData); });
  }
  void Make(PDayCell Cell) {
    FRecords.push_back(static_cast<int>(FRecords.size()));
    Cell->Data = &FRecords.back();
  }
  void Take(PDayCell Cell, bool ClearData = true) {
    ++FTaken[*static_cast<int*>(Cell->Data)];
    if (ClearData) Cell->Data = nullptr;
  }
  // Every record made was handed back exactly once.
  ::testing::AssertionResult Balanced() const {
    for (int Id = 0; Id < static_cast<int>(FRecords.size()); ++Id) {
      const auto It = FTaken.find(Id);
      const int Times = It == FTaken.end() ? 0 : It->second;
      if (Times != 1)
        return ::testing::AssertionFailure() << "record " << Id << " of " << FRecords.size()
                                             << " handed back " << Times << " times";
    }
    return ::testing::AssertionSuccess() << FRecords.size() << " records";
  }
  int Made() const { return static_cast<int>(FRecords.size()); }

 private:
  std::deque<int> FRecords;
  std::map<int, int> FTaken;
};

}  // namespace

// ---- Handlers that clear or replace their own slot ---------------------------------------------

struct OneShotCase {
  const char* Name;
  // Installs Body as the handler of one event.
  std::function<void(TTestMonthweave&, std::function<void()> Body)> Install;
  // What the handler does to its own slot first: clears it or puts another handler there.
  std::function<void(TTestMonthweave&)> Clear;
  std::function<void(TTestMonthweave&, THeadlessWindow&)> Fire;
};

void PrintTo(const OneShotCase& C, std::ostream* OS) { *OS << C.Name; }

class OneShotHandlerTest : public MonthweaveTest,
                           public ::testing::WithParamInterface<OneShotCase> {};

// The handler changes its slot first and reads its captures afterwards, as a one-shot handler
// does: the captures live until it returns, and it is not called again.
TEST_P(OneShotHandlerTest, ChangesItsOwnSlotAndKeepsItsCapturesUntilItReturns) {
  const OneShotCase& C = GetParam();
  int Calls = 0;
  C.Install(*MW, [&, Text = Payload()] {
    C.Clear(*MW);
    ++Calls;
    EXPECT_EQ(Text, Payload());
  });
  C.Fire(*MW, Window());
  C.Fire(*MW, Window());
  EXPECT_EQ(Calls, 1);
}

const auto Paint = [](TTestMonthweave&, THeadlessWindow& W) { W.PaintNow(); };

INSTANTIATE_TEST_SUITE_P(
    Slots, OneShotHandlerTest,
    ::testing::Values(
        OneShotCase{"OnSelectDay",
                    [](TTestMonthweave& M, std::function<void()> Body) {
                      M.SetOnSelectDay([Body](TCustomMonthweave*, PDayCell) { Body(); });
                    },
                    [](TTestMonthweave& M) { M.SetOnSelectDay(nullptr); },
                    [](TTestMonthweave& M, THeadlessWindow&) { M.NextMonth(); }},
        OneShotCase{"ColourSetOnChange",
                    [](TTestMonthweave& M, std::function<void()> Body) {
                      M.Colors()->Sunday()->SetOnChange([Body](TObject*) { Body(); });
                    },
                    [](TTestMonthweave& M) { M.Colors()->Sunday()->SetOnChange(nullptr); },
                    [](TTestMonthweave& M, THeadlessWindow&) {
                      TMonthweaveColor* Sunday = M.Colors()->Sunday();
                      Sunday->SetForegroundColor(Sunday->ForegroundColor() == clRed ? clBlue
                                                                                    : clRed);
                    }},
        OneShotCase{"OnGetColorMidPaint",
                    [](TTestMonthweave& M, std::function<void()> Body) {
                      M.SetOnGetColor(
                          [Body](TCustomMonthweave*, PDayCell, TMWColorType, TColor&) { Body(); });
                    },
                    [](TTestMonthweave& M) { M.SetOnGetColor(nullptr); }, Paint},
        OneShotCase{"OnGetTextMidPaint",
                    [](TTestMonthweave& M, std::function<void()> Body) {
                      M.SetOnGetText(
                          [Body](TCustomMonthweave*, PDayCell, TMWTextType, String&) { Body(); });
                    },
                    [](TTestMonthweave& M) { M.SetOnGetText(nullptr); }, Paint},
        OneShotCase{"OnPaintTextReplacedMidPaint",
                    [](TTestMonthweave& M, std::function<void()> Body) {
                      M.SetOnPaintText([Body](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType,
                                              bool&) { Body(); });
                    },
                    [](TTestMonthweave& M) {
                      M.SetOnPaintText([](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType,
                                          bool& Handled) { Handled = true; });
                    },
                    Paint}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- A control freed by its own event ----------------------------------------------------------

struct FreedByEventCase {
  const char* Name;
  // Installs Free as the handler of one event (a handler may be called again before it frees).
  std::function<void(TTestMonthweave&, std::function<void(TCustomMonthweave*)> Free)> Install;
  std::function<void(TTestMonthweave&)> Fire;
};

void PrintTo(const FreedByEventCase& C, std::ostream* OS) { *OS << C.Name; }

class FreedByEventTest : public MonthweaveTest,
                         public ::testing::WithParamInterface<FreedByEventCase> {
 protected:
  void SetUp() override {
    MonthweaveTest::SetUp();
    Ledger.Attach(*MW);
    MW->SetOptions(MW->Options() + TMonthweaveOptions{moHint});
    Window().PaintNow();
  }
  TLedger Ledger;
};

// After the event the control touches nothing of itself; its end hands every record back.
TEST_P(FreedByEventTest, StopsAtOnceAndItsEndHandsEveryRecordBack) {
  const FreedByEventCase& C = GetParam();
  TTestMonthweave* const Control = MW.release();
  bool Freed = false;
  C.Install(*Control, [&](TCustomMonthweave* Sender) {
    EXPECT_EQ(Sender, Control);
    if (std::exchange(Freed, true)) return;
    Free(Sender);
  });
  C.Fire(*Control);
  EXPECT_TRUE(Freed);
  if (!Freed) Free(Control);
  EXPECT_TRUE(Ledger.Balanced());
}

namespace {

const auto Press12 = [](TTestMonthweave& M) {
  const TPoint P = CentreOf(*M.Cells(12));
  M.PerformMouseDown(mbLeft, {}, P.X, P.Y);
};
// 6 September trails on the August grid: the press builds September, which has five rows.
const auto Press41 = [](TTestMonthweave& M) {
  const TPoint P = CentreOf(*M.Cells(41));
  M.PerformMouseDown(mbLeft, {}, P.X, P.Y);
};
const auto NextMonth = [](TTestMonthweave& M) { M.NextMonth(); };
// Painted directly: the host's own use of its window after a paint is not the control's.
const auto PaintWindow = [](TTestMonthweave& M) { M.PaintWindow(); };
const auto Hint = [](TTestMonthweave& M) {
  THintInfo Info;
  Info.CursorPos = CentreOf(*M.Cells(12));
  M.PerformHintShow(Info);
};

template <uint16_t Key>
void PressKey(TTestMonthweave& M) {
  uint16_t K = Key;
  M.PerformKeyDown(K, {});
}
const auto WheelTowardsTheUser = [](TTestMonthweave& M) {
  M.SetTabStop(true);
  M.PerformMouseWheel({}, -WHEEL_DELTA, Point(10, 10));
};

using TFree = std::function<void(TCustomMonthweave*)>;

FreedByEventCase OnSelectDay(const char* Name, std::function<void(TTestMonthweave&)> Fire) {
  return {Name,
          [](TTestMonthweave& M, TFree F) {
            M.SetOnSelectDay([F](TCustomMonthweave* S, PDayCell) { F(S); });
          },
          std::move(Fire)};
}

// OnFreeDay frees the control after handing the record back to the ledger, each record once.
FreedByEventCase OnFreeDay(const char* Name, std::function<void(TTestMonthweave&)> Fire) {
  return {Name,
          [](TTestMonthweave& M, TFree F) {
            TMWFreeDayEvent Release = M.OnFreeDay();
            M.SetOnFreeDay([F, Release](TCustomMonthweave* S, PDayCell Cell) {
              Release(S, Cell);
              F(S);
            });
          },
          std::move(Fire)};
}

// A paint hook that frees the control the first time it is called.
template <typename TSetter>
FreedByEventCase PaintHook(const char* Name, TSetter Set) {
  return {Name, [Set](TTestMonthweave& M, TFree F) { Set(M, F); }, PaintWindow};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Events, FreedByEventTest,
    ::testing::Values(
        OnSelectDay("OnSelectDayInAPress", Press12),
        OnSelectDay("OnSelectDayInAPressThatChangesTheMonth", Press41),
        OnSelectDay("OnSelectDayInNavigation", NextMonth),
        OnSelectDay("OnSelectDayFromAnArrowKey", PressKey<VK_RIGHT>),
        OnSelectDay("OnSelectDayFromPageDown", PressKey<VK_NEXT>),
        OnSelectDay("OnSelectDayFromTheWheel", WheelTowardsTheUser),
        FreedByEventCase{"OnKeyDown",
                         [](TTestMonthweave& M, TFree F) {
                           M.SetOnKeyDown([F](TObject* S, uint16_t&, TShiftState) {
                             F(static_cast<TCustomMonthweave*>(S));
                           });
                         },
                         PressKey<VK_RIGHT>},
        FreedByEventCase{"OnEnter",
                         [](TTestMonthweave& M, TFree F) {
                           M.SetOnEnter([F](TObject* S) { F(static_cast<TCustomMonthweave*>(S)); });
                         },
                         [](TTestMonthweave& M) { M.PerformFocusChanged(true); }},
        FreedByEventCase{"OnExit",
                         [](TTestMonthweave& M, TFree F) {
                           M.SetOnExit([F](TObject* S) { F(static_cast<TCustomMonthweave*>(S)); });
                         },
                         [](TTestMonthweave& M) { M.PerformFocusChanged(false); }},
        FreedByEventCase{"OnMouseDown",
                         [](TTestMonthweave& M, TFree F) {
                           M.SetOnMouseDown(
                               [F](TObject* S, TMouseButton, TShiftState, int32_t, int32_t) {
                                 F(static_cast<TCustomMonthweave*>(S));
                               });
                         },
                         Press12},
        OnFreeDay("OnFreeDayInNavigation", NextMonth),
        OnFreeDay("OnFreeDayInALocaleChange", [](TTestMonthweave& M) { M.SetLocale("de_DE"); }),
        PaintHook("OnGetWeekNumber",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetWeekNumber(
                        [F](TCustomMonthweave* S, TDate, TDate, int32_t&) { F(S); });
                  }),
        FreedByEventCase{"OnGetHintText",
                         [](TTestMonthweave& M, TFree F) {
                           M.SetOnGetHintText(
                               [F](TCustomMonthweave* S, PDayCell, String&) { F(S); });
                         },
                         Hint},
        PaintHook("OnGetColor",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetColor(
                        [F](TCustomMonthweave* S, PDayCell Cell, TMWColorType, TColor&) {
                          if (Cell->Index == 20) F(S);
                        });
                  }),
        PaintHook("OnGetText",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetText([F](TCustomMonthweave* S, PDayCell Cell, TMWTextType, String&) {
                      if (Cell->Index == 20) F(S);
                    });
                  }),
        PaintHook("OnPaintText",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnPaintText(
                        [F](TCustomMonthweave* S, PDayCell Cell, TCanvas*, TMWTextType, bool&) {
                          if (Cell->Index == 20) F(S);
                        });
                  }),
        PaintHook("OnInitializeDay",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetDate(Day(2003, 10, 8));  // cells without records, to be initialised
                    TMWInitializeDayEvent Make = M.OnInitializeDay();
                    M.SetOnInitializeDay([F, Make](TCustomMonthweave* S, PDayCell Cell) {
                      Make(S, Cell);
                      if (Cell->Index == 20) F(S);
                    });
                  }),
        PaintHook("OnGetWeekbarColor",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetWeekbarColor(
                        [F](TCustomMonthweave* S, TMWColorType, TColor&) { F(S); });
                  }),
        PaintHook("OnPaintWeekBar",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnPaintWeekBar(
                        [F](TCustomMonthweave* S, TCanvas*, int32_t, TRect, bool&) { F(S); });
                  }),
        PaintHook("OnGetHeaderColor",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetHeaderColor(
                        [F](TCustomMonthweave* S, TWeek, TMWColorType, TColor&) { F(S); });
                  }),
        PaintHook("OnGetHeaderText",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnGetHeaderText([F](TCustomMonthweave* S, TWeek, String&) { F(S); });
                  }),
        PaintHook("OnPaintHeader",
                  [](TTestMonthweave& M, TFree F) {
                    M.SetOnPaintHeader(
                        [F](TCustomMonthweave* S, TCanvas*, TWeek, String, TRect, bool&) { F(S); });
                  })),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Release and paint under re-entry ----------------------------------------------------------

using ReentryTest = MonthweaveTest;

// A paint asked for while the month's records are handed back would give the cells new records
// that the rebuild then drops: it follows the rebuild instead.
TEST_F(ReentryTest, ARepaintAskedForFromOnFreeDayFollowsTheRebuild) {
  TLedger Ledger;
  Ledger.Attach(*MW);
  Window().PaintNow();
  const int PaintsBefore = Window().PaintCount();
  MW->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    Ledger.Take(Cell);
    Sender->Repaint();
  });
  const int Made = Ledger.Made();
  MW->NextMonth();
  EXPECT_EQ(Ledger.Made(), Made);         // no record was made for a day being left
  EXPECT_TRUE(Window().ProcessPaints());  // the new month is painted after the rebuild
  EXPECT_EQ(Ledger.Made(), Made + 35);
  EXPECT_GT(Window().PaintCount(), PaintsBefore);
  MW.reset();
  EXPECT_TRUE(Ledger.Balanced());
}

// A handler that keeps Data after releasing it, and sets another month from inside the release:
// the later month wins, the first release stops, and every record goes back once.
TEST_F(ReentryTest, AMonthSetFromOnFreeDayEndsTheRunningRebuildAndEveryRecordGoesBackOnce) {
  TLedger Ledger;
  Ledger.Attach(*MW, /*ClearData=*/false);
  Window().PaintNow();
  std::vector<TDateTime> Selected;
  MW->SetOnSelectDay([&](TCustomMonthweave*, PDayCell Cell) { Selected.push_back(Cell->Date); });
  bool Nested = false;
  MW->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    Ledger.Take(Cell, false);
    if (Cell->Index == 3 && !std::exchange(Nested, true)) Sender->SetDate(Day(2003, 10, 15));
  });

  MW->NextMonth();
  EXPECT_EQ(MW->Date(), Day(2003, 10, 15));
  EXPECT_EQ(MW->StartDate(), Day(2003, 9, 28));
  EXPECT_EQ(Selected, std::vector<TDateTime>{Day(2003, 10, 15)});
  ASSERT_EQ(MW->SelectedCount(), 1);
  EXPECT_EQ(MW->Selected(0)->Date, Day(2003, 10, 15));
  EXPECT_EQ(MW->FocusedCell(), MW->Selected(0));
  EXPECT_TRUE(SelectionAgreesWithFlags(*MW));

  Window().PaintNow();
  MW.reset();
  EXPECT_TRUE(Ledger.Balanced());
}

// A day given its record ahead of the paint keeps it: the paint makes the others, and the
// month's end hands every record back once. Nil and cells not in use are left alone.
TEST_F(ReentryTest, ADayInitializedBeforeThePaintKeepsItsRecord) {
  TLedger Ledger;
  Ledger.Attach(*MW);
  MW->NextMonth();
  const PDayCell Cell = MW->FindCell(Day(2003, 9, 10));
  ASSERT_NE(Cell, nullptr);
  MW->InitializeDay(Cell);
  void* const Record = Cell->Data;
  ASSERT_NE(Record, nullptr);
  MW->InitializeDay(Cell);
  MW->InitializeDay(nullptr);
  MW->InitializeDay(MW->Cells(TCustomMonthweave::MaxCells - 1));  // past September's 35 cells
  EXPECT_EQ(Ledger.Made(), 1);
  Window().PaintNow();
  EXPECT_EQ(Cell->Data, Record);
  EXPECT_EQ(Ledger.Made(), MW->CellCount());
  MW.reset();
  EXPECT_TRUE(Ledger.Balanced());
}

// A handler that changes the month before it reads the record of the cell in hand: the nested
// rebuild leaves that cell's Data for the handler, and every record goes back once.
TEST_F(ReentryTest, AMonthSetFromOnFreeDayBeforeReadingTheRecordLosesNoRecord) {
  TLedger Ledger;
  Ledger.Attach(*MW);
  Window().PaintNow();
  bool Nested = false;
  MW->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
    if (Cell->Index == 3 && !std::exchange(Nested, true)) Sender->SetDate(Day(2003, 10, 15));
    ASSERT_NE(Cell->Data, nullptr) << "cell " << Cell->Index;
    Ledger.Take(Cell);
  });
  MW->NextMonth();
  EXPECT_TRUE(Nested);
  EXPECT_EQ(MW->StartDate(), Day(2003, 9, 28));
  Window().PaintNow();
  MW.reset();
  EXPECT_TRUE(Ledger.Balanced());
}

// A handler that changes the month while a cell is painted (August has 42 cells, September 35):
// no later event of that paint receives a cell outside the grid, and September is painted next.
TEST_F(ReentryTest, AMonthChangedWhileACellIsPaintedEndsThatPaint) {
  std::vector<std::string> Outside;
  std::vector<int32_t> Painted;
  auto Check = [&](TCustomMonthweave* Sender, PDayCell Cell, const char* Event) {
    if (Cell->Index >= Sender->CellCount() || Cell->Date < Sender->StartDate() ||
        Cell->Date > Sender->EndDate())
      Outside.push_back(std::string(Event) + " cell " + std::to_string(Cell->Index) + " of " +
                        std::to_string(Sender->CellCount()));
  };
  bool Changed = false;
  MW->SetOnGetColor([&](TCustomMonthweave* Sender, PDayCell Cell, TMWColorType Type, TColor&) {
    Check(Sender, Cell, "OnGetColor");
    if (Type == ctBackgroundColor) Painted.push_back(Cell->Index);
    if (Cell->Index == 40 && !std::exchange(Changed, true)) Sender->NextMonth();
  });
  MW->SetOnGetText([&](TCustomMonthweave* Sender, PDayCell Cell, TMWTextType, String& Text) {
    Check(Sender, Cell, "OnGetText");
    Text = "x";
  });
  MW->SetOnPaintText([&](TCustomMonthweave* Sender, PDayCell Cell, TCanvas*, TMWTextType, bool&) {
    Check(Sender, Cell, "OnPaintText");
  });
  Window().PaintNow();
  EXPECT_TRUE(Changed);
  EXPECT_EQ(Outside, std::vector<std::string>{});
  EXPECT_EQ(Painted.back(), 40);

  Painted.clear();
  EXPECT_TRUE(Window().ProcessPaints());
  ASSERT_EQ(Painted.size(), 35u);
  EXPECT_EQ(Painted.back(), 34);
  EXPECT_EQ(Outside, std::vector<std::string>{});
}

// At the end of life the cells keep their month: a month set or a paint asked for from
// OnFreeDay makes no new records, and every record goes back once, by Free and by delete.
TEST_F(ReentryTest, AtTheEndOnFreeDayCanNeitherChangeTheMonthNorMakeRecords) {
  for (const bool PlainDelete : {false, true}) {
    SCOPED_TRACE(PlainDelete ? "delete" : "Free");
    auto Control = std::make_unique<TTestMonthweave>(nullptr);
    Control->SetBounds(0, 0, 507, 321);
    Control->SetDate(Aug6_2003);
    Control->HandleNeeded();
    TLedger Ledger;
    Ledger.Attach(*Control);
    Host.WindowOf(*Control)->PaintNow();
    Control->SetOnFreeDay([&](TCustomMonthweave* Sender, PDayCell Cell) {
      Ledger.Take(Cell);
      Sender->NextMonth();
      Sender->Repaint();
    });
    const int Made = Ledger.Made();
    if (PlainDelete)
      Control.reset();
    else
      Free(Control.release());
    EXPECT_EQ(Ledger.Made(), Made);
    EXPECT_TRUE(Ledger.Balanced());
  }
}

// A paint asked for from inside a paint comes after it, not inside it.
TEST_F(ReentryTest, ARepaintAskedForWhilePaintingFollowsThePaint) {
  int Paints = 0;
  int Depth = 0;
  int Deepest = 0;
  MW->SetOnGetWeekbarColor([&](TCustomMonthweave*, TMWColorType Type, TColor&) {
    if (Type == ctBackgroundColor) ++Paints;
  });
  bool Asked = false;
  MW->SetOnGetText([&](TCustomMonthweave* Sender, PDayCell, TMWTextType, String&) {
    Deepest = std::max(Deepest, ++Depth);
    if (!std::exchange(Asked, true)) Sender->Repaint();
    --Depth;
  });
  Window().PaintNow();
  EXPECT_EQ(Paints, 1);
  EXPECT_EQ(Deepest, 1);
  EXPECT_TRUE(Window().ProcessPaints());
  EXPECT_EQ(Paints, 2);
  EXPECT_FALSE(Window().ProcessPaints());
}

// ---- The end of life ---------------------------------------------------------------------------

namespace {

// A descendant that releases its own data in DoFreeDay, and counts what it sees.
struct TCounts {
  int FreeDay = 0;
  int SelectDay = 0;
  int FontChanged = 0;
};

class TReleasingMonthweave : public TMonthweave {
 public:
  TReleasingMonthweave(TComponent* AOwner, TCounts* Counts)
      : TMonthweave(AOwner), FCounts(Counts) {}

 protected:
  void DoFreeDay(PDayCell Cell) override {
    ++FCounts->FreeDay;
    Cell->Data = nullptr;
    TMonthweave::DoFreeDay(Cell);
  }
  void DoSelectDay(PDayCell Cell) override {
    ++FCounts->SelectDay;
    TMonthweave::DoSelectDay(Cell);
  }
  void CMFontChanged() override {
    ++FCounts->FontChanged;
    TMonthweave::CMFontChanged();
  }

 private:
  TCounts* FCounts;
};

struct EndCase {
  const char* Name;
  // Makes the control (owned or not) and returns what ends it.
  std::function<std::function<void()>(TReleasingMonthweave*& Made, TCounts*)> Make;
  int OverrideCalls;  // DoFreeDay of the descendant
};

void PrintTo(const EndCase& C, std::ostream* OS) { *OS << C.Name; }

}  // namespace

class EndOfLifeTest : public ::testing::TestWithParam<EndCase> {
 protected:
  THeadlessHost Host;
};

TEST_P(EndOfLifeTest, ReachesTheDescendantsDoFreeDayForEveryCellUnlessDeletedPlainly) {
  TCounts Counts;
  TReleasingMonthweave* MW = nullptr;
  const std::function<void()> End = GetParam().Make(MW, &Counts);
  int Token = 0;
  int OnFreeDays = 0;
  MW->SetBounds(0, 0, 507, 321);
  MW->SetDate(Aug6_2003);
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    ++OnFreeDays;
    Cell->Data = nullptr;
  });
  MW->HandleNeeded();
  MW->PaintWindow();

  End();
  EXPECT_EQ(Counts.FreeDay, GetParam().OverrideCalls);
  EXPECT_EQ(OnFreeDays, 42);  // through the descendant or straight from the base
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndOfLifeTest,
    ::testing::Values(EndCase{"Free",
                              [](TReleasingMonthweave*& M, TCounts* C) -> std::function<void()> {
                                M = new TReleasingMonthweave(nullptr, C);
                                return [M] { Free(M); };
                              },
                              42},
                      EndCase{"ItsOwner",
                              [](TReleasingMonthweave*& M, TCounts* C) -> std::function<void()> {
                                auto* Owner = new TComponent(nullptr);
                                M = new TReleasingMonthweave(Owner, C);
                                return [Owner] { delete Owner; };
                              },
                              42},
                      EndCase{"ItsForm",
                              [](TReleasingMonthweave*& M, TCounts* C) -> std::function<void()> {
                                auto* Form = new TForm(nullptr);
                                M = new TReleasingMonthweave(Form, C);
                                M->SetParent(Form);
                                return [Form] { Free(Form); };
                              },
                              42},
                      EndCase{"ItsFormReleased",
                              [](TReleasingMonthweave*& M, TCounts* C) -> std::function<void()> {
                                auto* Form = new TForm(nullptr);
                                M = new TReleasingMonthweave(Form, C);
                                M->SetParent(Form);
                                return [Form] {
                                  Form->Release();
                                  Application->ProcessMessages();  // where a released form goes
                                };
                              },
                              42},
                      EndCase{"PlainDelete",
                              [](TReleasingMonthweave*& M, TCounts* C) -> std::function<void()> {
                                M = new TReleasingMonthweave(nullptr, C);
                                return [M] { delete M; };
                              },
                              0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// C++ reaches no override from a base constructor: the constructor's SetDate(Today) and its font
// change run the base's hooks; the descendant's see only what follows construction.
TEST(ConstructionTest, ADescendantsOverridesAreNotReachedDuringConstruction) {
  THeadlessHost Host;
  TCounts Counts;
  auto MW = std::make_unique<TReleasingMonthweave>(nullptr, &Counts);
  EXPECT_EQ(Counts.SelectDay, 0);
  EXPECT_EQ(Counts.FontChanged, 0);
  ASSERT_NE(MW->FocusedCell(), nullptr);  // the base's SetDate did select today
  EXPECT_EQ(MW->FocusedCell()->Date, DateOf(Today()));

  MW->SetDate(Aug6_2003);
  MW->Font()->SetSize(12);
  EXPECT_EQ(Counts.SelectDay, 1);
  EXPECT_EQ(Counts.FontChanged, 1);
}

// Whatever an OnFreeDay throws at the end, an exception or not, is reported, and the other
// cells are still offered.
TEST_F(ReentryTest, AnythingOnFreeDayThrowsAtTheEndIsReported) {
  TReportedErrors Errors;
  int Token = 0;
  MW->SetOnInitializeDay([&](TCustomMonthweave*, PDayCell Cell) { Cell->Data = &Token; });
  std::vector<int32_t> Offered;
  MW->SetOnFreeDay([&](TCustomMonthweave*, PDayCell Cell) {
    Offered.push_back(Cell->Index);
    Cell->Data = nullptr;
    if (Cell->Index == 5) throw 42;
    if (Cell->Index == 30) throw Exception("cannot free 30");
  });
  Window().PaintNow();

  EXPECT_NO_THROW(MW.reset());
  EXPECT_EQ(Offered.size(), 42u);
  EXPECT_EQ(Errors.Messages,
            (std::vector<String>{"Releasing the data of " + DateToStr(Day(2003, 8, 1)) +
                                     " raised something that is not an exception",
                                 "cannot free 30"}));
}
