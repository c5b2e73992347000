// Bytes read as a sequence of operations on a TMonthweave on the headless host: dates of any
// value, navigation, presses, options, sizes, bar settings, colours, background images, fonts,
// paints on the recording and the raster canvas, hints, and event handlers that create data,
// leave it nil, free it without clearing it, or throw. After every operation the control's
// invariants are checked; at the end the control is destroyed and every day record the handlers
// made must have been handed back exactly once. A violation is a finding (abort).
//
// Handlers also call back into the control: an operation stores a script of operations for one
// event, run from inside that event (dates, navigation, options, selection, resizes, pictures,
// repaints, presses with any shift state, border changes during a paint, nested rebuilds from
// OnInitializeDay or OnFreeDay, throwing, and freeing the control from its own event). A freed
// control is re-created for the operations that follow, after its records were all handed back.
// The calendar's later surfaces have operations of their own: the first day of the week, week
// number rules, locales and weekend days, right to left, date limits and days the application
// disables, keys, drags and presses on the week bar, date-keyed selections, ShowMonth, partial
// repaints, and a clock and timers of the fuzzer's for moWatchToday. After a user action no day
// the user may not pick is newly selected or focused, and Date stays within the limits.
// An input whose first byte is 'Q' runs on the Qt host (a shown form, its widget painted and
// clicked through Qt) instead of the headless one.
//
// Input format: one opcode byte, then that operation's arguments; reads past the end give zeros.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <functional>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "FuzzSupport.h"
#include <monthweave/Backend.h>
#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtWindowHost.h>
#include <monthweave/testing/HeadlessHost.h>

using namespace mw;

namespace {

// With MONTHWEAVE_FUZZ_TRACE set, each operation and its outcome is written to standard error,
// which turns a reproducer into a readable account of what it did.
const bool Trace = std::getenv("MONTHWEAVE_FUZZ_TRACE") != nullptr;

// ---- Reading the input -------------------------------------------------------------------------

class TOpReader {
 public:
  TOpReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FPos < FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // Little-endian. Each read is its own statement: the operands of | (and the arguments of a
  // call) are evaluated in an unspecified order, which would read the input differently under
  // gcc and clang.
  uint16_t U16() {
    const uint16_t Low = Byte();
    return static_cast<uint16_t>(Low | (Byte() << 8));
  }
  uint32_t U32() {
    const uint32_t Low = U16();
    return Low | (static_cast<uint32_t>(U16()) << 16);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  double Double() {
    const uint64_t Low = U32();
    const uint64_t Bits = Low | (static_cast<uint64_t>(U32()) << 32);
    double D;
    std::memcpy(&D, &Bits, sizeof D);
    return D;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Values at the edges of the ranges the control and the platform work with.
constexpr int32_t EdgeInts[] = {
    INT32_MIN, INT32_MIN + 1, -32768, -1000,         -1,       0, 1, 2, 19, 20, 21, 24, 25, 26,
    100,       1000,          32767,  INT32_MAX - 1, INT32_MAX};

int32_t IntArg(TOpReader& In) {
  const uint8_t Kind = In.Byte();
  if (Kind < 128) return EdgeInts[Kind % std::size(EdgeInts)];
  if (Kind < 192) return static_cast<int16_t>(In.U16());
  return In.I32();
}

double DateArg(TOpReader& In) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  static const double Edges[] = {std::numeric_limits<double>::quiet_NaN(),
                                 Inf,
                                 -Inf,
                                 0.0,
                                 -0.0,
                                 37839.0,
                                 37839.5,
                                 MinDateTime,
                                 MinDateTime + 31,
                                 MinDateTime + 40,
                                 MinDateTime - 1,
                                 MaxDateTime,
                                 MaxDateTime - 31,
                                 MaxDateTime - 40,
                                 MaxDateTime + 1,
                                 2958465.0,
                                 -693594.0,
                                 1e300,
                                 -1e300,
                                 std::numeric_limits<double>::denorm_min(),
                                 -0.5,
                                 -1.5,
                                 2.0 / 3.0,
                                 1e-300};
  const uint8_t Kind = In.Byte();
  if (Kind < 64) return Edges[Kind % std::size(Edges)];
  // A day near 2003, the 1st of a month or a whole day anywhere, often with a time of day.
  if (Kind < 160) {
    const double Day = 37839.0 + static_cast<int16_t>(In.U16());
    const uint8_t Fraction = In.Byte();
    return Fraction < 192 ? Day : Day + (Fraction - 192) / 64.0;
  }
  if (Kind < 200) {
    const int Year = 1 + In.U16() % 9999;
    return EncodeDate(Year, 1 + In.Byte() % 12, 1);
  }
  if (Kind < 224) return std::floor(MinDateTime + In.U32() % 3652059u);
  return In.Double();
}

// ---- The application's day records -------------------------------------------------------------

// rsReleasing: its OnFreeDay runs a script; the control must not hand it back again meanwhile.
enum TRecordState : uint8_t { rsLive, rsReleasing, rsFreed };

struct TDayRecord {
  TRecordState State = rsLive;
};

// The events, in their published order; bit E of a mask stands for event E. The operations of
// the first twelve (BaseEventCount) choose among those alone, so that older inputs keep their
// meaning; the later events have operations of their own.
enum TEvent : uint8_t {
  evInitializeDay,
  evFreeDay,
  evGetHeaderText,
  evGetText,
  evGetHintText,
  evGetHeaderColor,
  evGetWeekbarColor,
  evGetColor,
  evPaintHeader,
  evPaintWeekBar,
  evPaintText,
  evSelectDay,
  evGetWeekNumber,
  evGetDayEnabled,
  evActivateDay,
  evSelectionChange,
  evTodayChange,
  EventCount
};
constexpr int BaseEventCount = evSelectDay + 1;
constexpr uint32_t BaseEventMask = (1u << BaseEventCount) - 1;
constexpr uint32_t LaterEventMask = ((1u << EventCount) - 1) & ~BaseEventMask;

enum TInitMode : uint8_t { imCreate, imLeaveNil, imCreateThenThrow, InitModeCount };
enum TFreeMode : uint8_t { fmFreeAndClear, fmFreeWithoutClearing, FreeModeCount };

// What a handler raises: the control lets it pass out of the operation unchanged.
struct EHandlerFault : std::runtime_error {
  EHandlerFault() : std::runtime_error("a handler failed") {}
};

class TFuzzApp {
 public:
  TFuzzApp() = default;
  TFuzzApp(const TFuzzApp&) = delete;
  TFuzzApp& operator=(const TFuzzApp&) = delete;

  void Attach(TMonthweave& MW);
  // The handlers assigned, among the events of Mask (the others stay as they are).
  void SetAssigned(uint32_t Mask, uint32_t Events) {
    FAssigned = (FAssigned & ~Events) | (Mask & Events);
  }
  // Whether the user may pick D, as this application and the limits answer.
  bool UserMayPick(const TCustomMonthweave& MW, TDateTime D) const;
  void CheckInvariants(const TMonthweave& MW) const;
  // After the control is gone: every record was handed back, or its handler refused it while
  // the control was being destroyed.
  void CheckAllReleased(bool ButReleasing = false) const;

  // Called at the start of every handler: runs the stored script. The handlers of texts, colours,
  // paints and selection then do nothing more, as the cell they got may have left the grid.
  std::function<bool(TEvent)> OnEvent;  // true when a script ran
  // After the control is freed: every record was handed back (or refused while it went), but
  // for the one whose OnFreeDay is running the script that freed it.
  void CheckReleasedAfterFree() {
    CheckAllReleased(/*ButReleasing=*/true);
    for (const TDayRecord* Record : FRefused) FLive.erase(Record);  // left with the control
  }

  TInitMode InitMode = imCreate;
  TFreeMode FreeMode = fmFreeAndClear;
  uint32_t ThrowMask = 0;  // bit per TEvent: that handler raises ...
  uint8_t FailEvery = 0;   // ... on every call (0 or 1), or on every FailEvery-th call
  String Text;             // what the text handlers answer
  TColor ColorAnswer = clDefault;
  bool KeepColor = true;
  bool Handled = false;
  bool Destroying = false;
  // What OnGetDayEnabled answers: the weekdays refused (bit per TWeek), and every DisabledEvery-th
  // day refused (0 for none).
  uint8_t DisabledWeekdays = 0;
  uint8_t DisabledEvery = 0;
  uint8_t WeekAnswer = 0;  // OnGetWeekNumber: 0 keeps the number, else a number of its own
  // Cleared by the session before an operation; set when a script ran, when the answers above no
  // longer tell what the control was told.
  bool ScriptRan = false;
  int SelectionChanges = 0;  // OnSelectionChange calls

 private:
  bool Assigned(TEvent E) const { return (FAssigned >> E) & 1; }
  // Whether this call of the handler of E fails; a failure on some calls and not on others
  // interrupts the control half way through a loop over the cells.
  bool Fails(TEvent E) {
    if (!((ThrowMask >> E) & 1)) return false;
    return FailEvery <= 1 || ++FCalls % FailEvery == 0;
  }
  void MaybeThrow(TEvent E) {
    if (Fails(E)) throw EHandlerFault();
  }
  TDayRecord* RecordOf(const void* Data) const;
  void CheckCell(TCustomMonthweave* Sender, PDayCell Cell, const char* Event) const;
  void InitializeDay(TCustomMonthweave* Sender, PDayCell Cell);
  void FreeDay(TCustomMonthweave* Sender, PDayCell Cell);

  uint32_t FAssigned = 0xFFFFFFFF;
  uint32_t FCalls = 0;
  std::deque<TDayRecord> FRecords;  // never moves an element: record addresses stay unique
  std::unordered_map<const void*, TDayRecord*> FIndex;  // every record made
  std::unordered_set<const void*> FLive;                // made and not yet released
  std::unordered_set<const TDayRecord*> FRefused;
};

bool IsWholeDay(TDateTime D) { return std::floor(D) == D; }

TDayRecord* TFuzzApp::RecordOf(const void* Data) const {
  auto It = FIndex.find(Data);
  return It == FIndex.end() ? nullptr : It->second;
}

// Whether Cell is one of the cells of MW's month.
bool InUse(const TCustomMonthweave& MW, PDayCell Cell) {
  const auto First = reinterpret_cast<uintptr_t>(&MW.Cells(0));
  const auto At = reinterpret_cast<uintptr_t>(Cell);
  return At >= First && (At - First) % sizeof(TDayCell) == 0 &&
         (At - First) / sizeof(TDayCell) < static_cast<size_t>(MW.CellCount());
}

// Every cell an event gets is one of the cells in use, and its Data is nil or a record of ours.
void TFuzzApp::CheckCell(TCustomMonthweave* Sender, PDayCell Cell, const char* Event) const {
  const TCustomMonthweave& MW = *Sender;
  if (Cell == nullptr) Finding("an event got no cell", Event);
  if (!InUse(MW, Cell)) Finding("an event got a cell that is not in use", Event);
  if (Cell->Data != nullptr && RecordOf(Cell->Data) == nullptr)
    Finding("a cell holds data the application never made", Event);
}

void TFuzzApp::InitializeDay(TCustomMonthweave* Sender, PDayCell Cell) {
  CheckCell(Sender, Cell, "OnInitializeDay");
  if (OnEvent) {
    TObjectGuard<TCustomMonthweave> Self(Sender);
    if (OnEvent(evInitializeDay) && !Self) return;
    // A shorter month built by the script left the cell out: it is this event's no longer.
    if (!InUse(*Sender, Cell)) return;
    CheckCell(Sender, Cell, "OnInitializeDay after its script");
    if (Cell->States.Contains(dcInitialized)) return;  // a nested build did it
  }
  if (Cell->States.Contains(dcInitialized))
    Finding("OnInitializeDay got a cell that is already initialised");
  MaybeThrow(evInitializeDay);
  // A record left by a handler that raised after creating it is kept, not made again.
  if (TDayRecord* Held = RecordOf(Cell->Data); Held && Held->State != rsFreed) return;
  if (InitMode == imLeaveNil) return;
  TDayRecord& Record = FRecords.emplace_back();
  FIndex[&Record] = &Record;
  FLive.insert(&Record);
  Cell->Data = &Record;
  if (InitMode == imCreateThenThrow) throw EHandlerFault();
}

void TFuzzApp::FreeDay(TCustomMonthweave* Sender, PDayCell Cell) {
  CheckCell(Sender, Cell, "OnFreeDay");
  if (OnEvent && !Destroying) {
    TDayRecord* Record = RecordOf(Cell->Data);
    if (Record == nullptr) Finding("OnFreeDay got a cell without data");
    if (Record->State == rsReleasing) Finding("OnFreeDay got a record whose release is running");
    if (Record->State != rsLive) Finding("OnFreeDay got data that was already released");
    TObjectGuard<TCustomMonthweave> Self(Sender);
    Record->State = rsReleasing;
    bool Ran = false;
    try {
      Ran = OnEvent(evFreeDay);
    } catch (...) {
      // The hand-back failed: the record is offered again, or, with the control gone, stays
      // with the application, which refused it.
      if (Record->State == rsReleasing) Record->State = rsLive;
      if (!Self && Record->State == rsLive) {
        FRefused.insert(Record);
        FLive.erase(Record);
      }
      throw;
    }
    Record->State = rsLive;
    if (Ran && !Self) {
      // The control went; the record it handed back is released all the same.
      Record->State = rsFreed;
      FLive.erase(Record);
      return;
    }
    // A month built by the script took the cell over, or left it out (a shorter month): this
    // call still hands the record back.
    const bool StillInUse = InUse(*Sender, Cell);
    if (StillInUse) CheckCell(Sender, Cell, "OnFreeDay after its script");
    if (!StillInUse || RecordOf(Cell->Data) != Record) {
      Record->State = rsFreed;
      FLive.erase(Record);
      return;
    }
  }
  TDayRecord* Record = RecordOf(Cell->Data);
  if (Record == nullptr) Finding("OnFreeDay got a cell without data");
  if (Record->State == rsReleasing) Finding("OnFreeDay got a record whose release is running");
  if (Record->State != rsLive) Finding("OnFreeDay got data that was already released");
  if (Fails(evFreeDay)) {
    if (Destroying) FRefused.insert(Record);
    throw EHandlerFault();
  }
  Record->State = rsFreed;
  FLive.erase(Record);
  if (FreeMode == fmFreeAndClear) Cell->Data = nullptr;
}

void TFuzzApp::Attach(TMonthweave& MW) {
  MW.SetOnInitializeDay([this](TCustomMonthweave* S, PDayCell Cell) {
    if (Assigned(evInitializeDay)) InitializeDay(S, Cell);
  });
  MW.SetOnFreeDay([this](TCustomMonthweave* S, PDayCell Cell) {
    // An application that frees nothing would lose its data; this one always has the handler.
    FreeDay(S, Cell);
  });
  MW.SetOnGetHeaderText([this](TCustomMonthweave*, TWeek Day, String& T) {
    if (!Assigned(evGetHeaderText)) return;
    if (OnEvent && OnEvent(evGetHeaderText)) return;
    if (Day < 1 || Day > 7) Finding("OnGetHeaderText got no weekday");
    if (!T.empty()) Finding("OnGetHeaderText did not start from an empty text");
    MaybeThrow(evGetHeaderText);
    T = Text;
  });
  MW.SetOnGetText([this](TCustomMonthweave* S, PDayCell Cell, TMWTextType Type, String& T) {
    if (!Assigned(evGetText)) return;
    if (OnEvent && OnEvent(evGetText)) return;
    CheckCell(S, Cell, "OnGetText");
    if (Type > ttInfoText) Finding("OnGetText got no text type");
    if (!T.empty()) Finding("OnGetText did not start from an empty text");
    MaybeThrow(evGetText);
    T = Text;
  });
  MW.SetOnGetHintText([this](TCustomMonthweave* S, PDayCell Cell, String& T) {
    if (!Assigned(evGetHintText)) return;
    if (OnEvent && OnEvent(evGetHintText)) return;
    CheckCell(S, Cell, "OnGetHintText");
    MaybeThrow(evGetHintText);
    T = Text;
  });
  MW.SetOnGetHeaderColor([this](TCustomMonthweave*, TWeek Day, TMWColorType, TColor& C) {
    if (!Assigned(evGetHeaderColor)) return;
    if (OnEvent && OnEvent(evGetHeaderColor)) return;
    if (Day < 1 || Day > 7) Finding("OnGetHeaderColor got no weekday");
    MaybeThrow(evGetHeaderColor);
    if (!KeepColor) C = ColorAnswer;
  });
  MW.SetOnGetWeekbarColor([this](TCustomMonthweave*, TMWColorType, TColor& C) {
    if (!Assigned(evGetWeekbarColor)) return;
    if (OnEvent && OnEvent(evGetWeekbarColor)) return;
    MaybeThrow(evGetWeekbarColor);
    if (!KeepColor) C = ColorAnswer;
  });
  MW.SetOnGetColor([this](TCustomMonthweave* S, PDayCell Cell, TMWColorType, TColor& C) {
    if (!Assigned(evGetColor)) return;
    if (OnEvent && OnEvent(evGetColor)) return;
    CheckCell(S, Cell, "OnGetColor");
    MaybeThrow(evGetColor);
    if (!KeepColor) C = ColorAnswer;
  });
  MW.SetOnPaintHeader([this](TCustomMonthweave*, TCanvas* C, TWeek, String, TRect R, bool& H) {
    if (!Assigned(evPaintHeader)) return;
    if (OnEvent && OnEvent(evPaintHeader)) return;
    if (H) Finding("OnPaintHeader did not start unhandled");
    MaybeThrow(evPaintHeader);
    C->FillRect(R);
    H = Handled;
  });
  MW.SetOnPaintWeekBar([this](TCustomMonthweave*, TCanvas* C, int32_t Week, TRect R, bool& H) {
    if (!Assigned(evPaintWeekBar)) return;
    if (OnEvent && OnEvent(evPaintWeekBar)) return;
    if (H) Finding("OnPaintWeekBar did not start unhandled");
    if (Week < 1 || Week > 54) Finding("OnPaintWeekBar got no week number");
    MaybeThrow(evPaintWeekBar);
    C->FillRect(R);
    H = Handled;
  });
  MW.SetOnPaintText([this](TCustomMonthweave* S, PDayCell Cell, TCanvas* C, TMWTextType, bool& H) {
    if (!Assigned(evPaintText)) return;
    if (OnEvent && OnEvent(evPaintText)) return;
    CheckCell(S, Cell, "OnPaintText");
    if (H) Finding("OnPaintText did not start unhandled");
    MaybeThrow(evPaintText);
    C->TextOut(Cell->DayRect.Left, Cell->DayRect.Top, Text);
    H = Handled;
  });
  MW.SetOnSelectDay([this](TCustomMonthweave* S, PDayCell Cell) {
    if (!Assigned(evSelectDay)) return;
    if (OnEvent && OnEvent(evSelectDay)) return;
    CheckCell(S, Cell, "OnSelectDay");
    if (Cell->Date != S->Date()) Finding("OnSelectDay got a cell that is not of Date");
    MaybeThrow(evSelectDay);
  });
  MW.SetOnGetWeekNumber([this](TCustomMonthweave* S, TDate FirstDay, TDate LastDay, int32_t& Week) {
    if (!Assigned(evGetWeekNumber)) return;
    if (OnEvent && OnEvent(evGetWeekNumber)) return;
    const double Offset = FirstDay - S->StartDate();
    if (LastDay != FirstDay + 6 || Offset < 0 || std::fmod(Offset, 7.0) != 0 ||
        Offset >= 7.0 * S->RowCount())
      Finding("OnGetWeekNumber got no row of the grid");
    if (Week < 1 || Week > 54) Finding("OnGetWeekNumber got no week number");
    MaybeThrow(evGetWeekNumber);
    if (WeekAnswer != 0)
      Week = 1 + static_cast<int32_t>(std::fmod(std::fabs(FirstDay) / 7 + WeekAnswer, 53.0));
  });
  MW.SetOnGetDayEnabled([this](TCustomMonthweave* S, TDate Date, bool& Enabled) {
    if (!Assigned(evGetDayEnabled)) return;
    if (OnEvent && OnEvent(evGetDayEnabled)) return;
    if (!Enabled) Finding("OnGetDayEnabled did not start enabled");
    if (!IsWholeDay(Date)) Finding("OnGetDayEnabled got no whole day");
    if ((S->MinDate() != 0 && Date < S->MinDate()) || (S->MaxDate() != 0 && Date > S->MaxDate()))
      Finding("OnGetDayEnabled was asked about a day outside the limits");
    MaybeThrow(evGetDayEnabled);
    Enabled = UserMayPick(*S, Date);
  });
  MW.SetOnActivateDay([this](TCustomMonthweave* S, PDayCell Cell) {
    if (!Assigned(evActivateDay)) return;
    if (OnEvent && OnEvent(evActivateDay)) return;
    CheckCell(S, Cell, "OnActivateDay");
    if (!ScriptRan && !UserMayPick(*S, Cell->Date))
      Finding("OnActivateDay got a day the user may not pick");
    MaybeThrow(evActivateDay);
  });
  MW.SetOnSelectionChange([this](TCustomMonthweave* S) {
    if (!Assigned(evSelectionChange)) return;
    ++SelectionChanges;
    if (OnEvent && OnEvent(evSelectionChange)) return;
    const std::vector<TDate> Dates = S->SelectedDates();
    if (std::adjacent_find(Dates.begin(), Dates.end(), std::greater_equal<>()) != Dates.end())
      Finding("OnSelectionChange: the selected dates are not in date order");
    MaybeThrow(evSelectionChange);
  });
  MW.SetOnTodayChange([this](TCustomMonthweave*) {
    if (!Assigned(evTodayChange)) return;
    if (OnEvent && OnEvent(evTodayChange)) return;
    MaybeThrow(evTodayChange);
  });
}

bool TFuzzApp::UserMayPick(const TCustomMonthweave& MW, TDateTime D) const {
  if (!IsWholeDay(D)) return false;
  if ((MW.MinDate() != 0 && D < MW.MinDate()) || (MW.MaxDate() != 0 && D > MW.MaxDate()))
    return false;
  if (!Assigned(evGetDayEnabled)) return true;
  if ((DisabledWeekdays >> DayOfTheWeek(D)) & 1) return false;
  return DisabledEvery == 0 || std::fmod(std::fabs(D), DisabledEvery) != 0;
}

int DaysInMonth(int Year, int Month) {
  static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
  return Days[Month - 1] + (Month == 2 && Leap);
}

void TFuzzApp::CheckInvariants(const TMonthweave& MW) const {
  const int32_t Count = MW.CellCount();
  if (Count != 28 && Count != 35 && Count != 42) Finding("CellCount is not 28, 35 or 42");
  if (MW.RowCount() * 7 != Count) Finding("RowCount is not a seventh of CellCount");

  // The cells in use: consecutive whole days from the first day of the week, each with its own
  // index, around the month ShownYear and ShownMonth name.
  const TDateTime Start = MW.Cells(0).Date;
  if (!IsWholeDay(Start) || DayOfTheWeek(Start) != MW.FirstDayOfWeek())
    Finding("cell 0 is not the first day of the week");
  const TMonthGrid& Grid = MW.Grid();
  if (Grid.FirstDayOfWeek != MW.FirstDayOfWeek()) Finding("the grid has another first weekday");
  if (Grid.MonthStart != EncodeDate(MW.ShownYear(), MW.ShownMonth(), 1))
    Finding("ShownYear and ShownMonth are not the month on the grid");
  int ShownYear, ShownMonth, FirstDay;
  DecodeDate(Grid.MonthStart, ShownYear, ShownMonth, FirstDay);
  const TDateTime MonthEnd = Grid.MonthStart + DaysInMonth(ShownYear, ShownMonth) - 1;
  if (Grid.MonthStart < Start || Grid.MonthStart - Start > 6 || MonthEnd > Start + (Count - 1) ||
      MonthEnd < Start + (Count - 7))
    Finding("the grid does not span the month shown in whole weeks");
  if (MW.StartDate() != Start || MW.EndDate() != Start + (Count - 1))
    Finding("StartDate and EndDate are not the first and the last cell");
  std::unordered_map<const void*, int> Holders;
  for (int32_t I = 0; I < Count; ++I) {
    const TDayCell& Cell = MW.Cells(I);
    if (Cell.Index != I) Finding("a cell in use has another index");
    if (Cell.Date != Start + I) Finding("the cells in use are not consecutive days");
    if (Cell.Data != nullptr) {
      if (RecordOf(Cell.Data) == nullptr) Finding("a cell holds data the application never made");
      ++Holders[Cell.Data];
    }
    if (Cell.States.Contains(dcInitialized) && Cell.Data == nullptr)
      Finding("a cell is initialised but holds no data");
  }
  for (const auto& [Data, N] : Holders)
    if (N > 1) Finding("several cells hold the same data");
  for (const void* Data : FLive)
    if (Holders.count(Data) == 0) Finding("data that was not released is held by no cell in use");
  // Date is on the grid unless ShowMonth showed another month (or a trailing day was reached
  // without moClickTrailingDay); the focus is only ever on the grid's day of Date.
  const TDateTime Day = DateOf(MW.Date());
  int Year, Month, DayOfMonth;
  DecodeDate(Day, Year, Month, DayOfMonth);
  if (Year != MW.CurrentYear() || Month != MW.CurrentMonth())
    Finding("CurrentYear and CurrentMonth are not the month of Date");
  const bool DateOnGrid = Day >= MW.StartDate() && Day <= MW.EndDate();
  if (!DateOnGrid && Year == MW.ShownYear() && Month == MW.ShownMonth())
    Finding("Date is not on the grid");
  if (!DateOnGrid && MW.FocusedCell() != nullptr)
    Finding("a cell is focused while Date is off the grid");
  if (MW.MinDate() != 0 && MW.MaxDate() != 0 && MW.MinDate() > MW.MaxDate())
    Finding("MinDate is later than MaxDate");

  // The selection list and the dcSelected flags agree.
  const int32_t Selected = MW.SelectedCount();
  if (Selected < 0 || Selected > Count) Finding("the selection holds more entries than cells");
  int32_t Flagged = 0;
  for (int32_t I = 0; I < Count; ++I) {
    const TDayCell* Cell = &MW.Cells(I);
    int32_t Entries = 0;
    for (int32_t J = 0; J < Selected; ++J)
      if (MW.Selected(J) == Cell) ++Entries;
    const bool IsFlagged = Cell->States.Contains(dcSelected);
    Flagged += IsFlagged;
    if (Entries != (IsFlagged ? 1 : 0)) Finding("the selection and the dcSelected flags differ");
  }
  if (Flagged != Selected) Finding("the selection holds cells that are not in use");
  if (MW.Selected(Selected) != nullptr) Finding("Selected(SelectedCount) is not nil");

  // The selected dates: in date order, each once, every selected cell's among them; without
  // moSelectionKeepsDates, those of the selected cells alone.
  const std::vector<TDate> Dates = MW.SelectedDates();
  if (std::adjacent_find(Dates.begin(), Dates.end(), std::greater_equal<>()) != Dates.end())
    Finding("the selected dates are not in date order, or one is there twice");
  for (int32_t J = 0; J < Selected; ++J)
    if (!std::binary_search(Dates.begin(), Dates.end(), MW.Selected(J)->Date))
      Finding("a selected cell's date is not among the selected dates");
  if (!MW.Options().Contains(moSelectionKeepsDates) && Dates.size() != size_t(Selected))
    Finding("the selected dates are not those of the selected cells");
  if (!MW.MultiSelect() && Selected > 1) Finding("several cells are selected without MultiSelect");

  // The focused cell is nil or one of the 42.
  if (const PDayCell Focused = MW.FocusedCell()) {
    const auto First = reinterpret_cast<uintptr_t>(&MW.Cells(0));
    const auto At = reinterpret_cast<uintptr_t>(Focused);
    if (At < First || (At - First) % sizeof(TDayCell) != 0 ||
        (At - First) / sizeof(TDayCell) >= static_cast<size_t>(TCustomMonthweave::MaxCells))
      Finding("FocusedCell points outside the cells");
  }
}

void TFuzzApp::CheckAllReleased(bool ButReleasing) const {
  for (const TDayRecord& Record : FRecords)
    if (Record.State != rsFreed && FRefused.count(&Record) == 0 &&
        !(ButReleasing && Record.State == rsReleasing))
      Finding("a day record was never handed back to OnFreeDay");
}

// ---- The operations ----------------------------------------------------------------------------

enum TOp : uint8_t {
  opSetDate,
  opNavigate,
  opPress,
  opPressCell,
  opSetOptions,
  opMultiSelect,
  opSetBounds,
  opHeader,
  opWeekBar,
  opBorderStyle,
  opSelectionEllipse,
  opColor,
  opAssign,
  opBackground,
  opFont,
  opPaintRecording,
  opPaintRaster,
  opProcessPaints,
  opHint,
  opHandlers,
  opSelection,
  opCtl3D,
  opScript,  // stores a script for an event
  opFree,    // frees the control (from a script: from inside its own event)
  opRecreate,
  opFirstDay,
  opWeekNumbers,
  opLocale,
  opBiDiMode,
  opLimits,
  opDayRule,  // what OnGetDayEnabled and OnGetWeekNumber answer, and the later events' handlers
  opKey,
  opMouse,  // moves, releases, drags, double-clicks and presses on the week bar
  opSelectDates,
  opShowMonth,
  opRepaint,
  opClock,        // the fuzzer's clock and timers, for moWatchToday
  opEventScript,  // stores a script for one of the later events
  OpCount
};

const char* const OpNames[] = {
    "SetDate",   "Navigate",   "Press",       "PressCell",      "SetOptions",       "MultiSelect",
    "SetBounds", "Header",     "WeekBar",     "BorderStyle",    "SelectionEllipse", "Color",
    "Assign",    "Background", "Font",        "PaintRecording", "PaintRaster",      "ProcessPaints",
    "Hint",      "Handlers",   "Selection",   "Ctl3D",          "Script",           "Free",
    "Recreate",  "FirstDay",   "WeekNumbers", "Locale",         "BiDiMode",         "Limits",
    "DayRule",   "Key",        "Mouse",       "SelectDates",    "ShowMonth",        "Repaint",
    "Clock",     "EventScript"};
static_assert(std::size(OpNames) == OpCount);

// The largest client a raster paint is made for: bigger ones paint on the recording canvas.
constexpr int32_t MaxRasterSide = 400;

int32_t SizeArg(TOpReader& In) {
  const uint16_t V = In.U16();
  if (V >= 0xFFF0) return 32767;  // recording canvas only
  return static_cast<int32_t>(V % 4101) - 100;
}

TShiftState ShiftArg(TOpReader& In) { return TShiftState::FromBits(In.U16()); }

TMouseButton ButtonArg(TOpReader& In) { return static_cast<TMouseButton>(In.Byte() % 3); }

const char* const FontNames[] = {"DejaVu Sans", "", "No Such Font", "Monospace"};

const char* const LocaleNames[] = {"",      "de_DE", "ar_SA", "he_IL",      "en_US",
                                   "fa_IR", "ja_JP", "C",     "zz_NOWHERE", "not a locale \xFF"};

// The keys the control acts on, some it leaves alone, and any other code.
const uint16_t Keys[] = {VK_LEFT, VK_RIGHT,  VK_UP,    VK_DOWN, VK_HOME,   VK_END, VK_PRIOR,
                         VK_NEXT, VK_RETURN, VK_SPACE, VK_TAB,  VK_ESCAPE, 'A',    0};

uint16_t KeyArg(TOpReader& In) {
  const uint8_t Kind = In.Byte();
  return Kind < 240 ? Keys[Kind % std::size(Keys)] : In.U16();
}

// A year for ShowMonth: mostly near 2003, sometimes at the ends of the years 1 to 9999 or past.
int32_t YearArg(TOpReader& In) {
  static const int32_t Edges[] = {0, 1, 2, 9998, 9999, 10000, -1};
  const uint8_t Kind = In.Byte();
  if (Kind < 160) return 1983 + Kind % 40;
  if (Kind < 224) return Edges[Kind % std::size(Edges)];
  return IntArg(In);
}

// The fuzzer's clock and timers: moWatchToday's timer waits for an operation to fire it.
TDateTime GNow = 0;
TDateTime ReadClock() { return GNow; }

struct TPendingTimer {
  std::function<void()> OnTimeout;
  bool Cancelled = false;
};
std::vector<std::shared_ptr<TPendingTimer>> GTimers;

class TFuzzTimer final : public TTimer {
 public:
  explicit TFuzzTimer(std::shared_ptr<TPendingTimer> P) : FPending(std::move(P)) {}
  ~TFuzzTimer() override { FPending->Cancelled = true; }

 private:
  std::shared_ptr<TPendingTimer> FPending;
};

std::unique_ptr<TTimer> StartFuzzTimer(uint32_t, std::function<void()> OnTimeout) {
  GTimers.push_back(std::make_shared<TPendingTimer>(TPendingTimer{std::move(OnTimeout)}));
  return std::make_unique<TFuzzTimer>(GTimers.back());
}

// Fires every timer started so far that is still armed, once.
void FireTimers() {
  const std::vector<std::shared_ptr<TPendingTimer>> Due = std::move(GTimers);
  GTimers.clear();
  for (const auto& T : Due)
    if (!T->Cancelled) {
      T->Cancelled = true;
      T->OnTimeout();
    }
}

void SetText(TFuzzApp& App, uint8_t Kind) {
  switch (Kind % 5) {
    case 0: App.Text.clear(); break;
    case 1: App.Text = "InfoText 42"; break;
    case 2: App.Text = String(300, 'W'); break;
    case 3: App.Text = "line one\nline two\r\n\tthree \xC3\xA4\xE2\x82\xAC"; break;
    case 4: App.Text = String("\xFF\xFE\x00 broken", 10); break;
  }
}

// One colour of a set: the role, then the value.
void SetRole(TMonthweaveColor& Set, TOpReader& In) {
  const int Role = In.Byte() % 4;
  Set.SetColor(Role, static_cast<TColor>(In.U32()));
}

// Fills another control's settings objects with values from the input, as sources to assign.
void ShuffleSettings(TMonthweave& Other, TOpReader& In) {
  for (int Set = 0; Set < 6; ++Set) SetRole(*Other.Colors()->GetColorSet(Set), In);
  Other.Colors()->SetLine(static_cast<TColor>(In.U32()));
  const uint8_t Flags = In.Byte();
  Other.Header()->SetVisible(Flags & 1);
  Other.Header()->SetFlat(Flags & 2);
  Other.Header()->SetBold(Flags & 4);
  Other.Header()->SetHeight(IntArg(In));
  SetRole(*Other.Header()->Color(), In);
  Other.WeekBar()->SetVisible(Flags & 8);
  Other.WeekBar()->SetFlat(Flags & 16);
  Other.WeekBar()->SetWidth(IntArg(In));
  SetRole(*Other.WeekBar()->Color(), In);
}

template <typename TAction>
void ExpectAssignError(TAction Action) {
  try {
    Action();
  } catch (const EConvertError&) {
    return;
  }
  Finding("an assignment from an object of another class raised no error");
}

// Copies the other control's objects, or hands an object of another class (an assignment
// error, EConvertError), as the input says.
void AssignSettings(TMonthweave& MW, TMonthweave& Other, TOpReader& In) {
  switch (In.Byte() % 10) {
    case 0: MW.SetColors(Other.Colors()); break;
    case 1: MW.SetHeader(Other.Header()); break;
    case 2: MW.SetWeekBar(Other.WeekBar()); break;
    case 3: MW.Colors()->SetColorSet(In.Byte() % 6, Other.Header()->Color()); break;
    case 4: MW.Header()->SetColor(Other.Colors()->GetColorSet(In.Byte() % 6)); break;
    case 5: MW.WeekBar()->SetColor(Other.WeekBar()->Color()); break;
    case 6: MW.SetColors(MW.Colors()); break;
    case 7: ExpectAssignError([&] { MW.Colors()->Assign(Other.Header()); }); break;
    case 8: ExpectAssignError([&] { MW.Header()->Assign(nullptr); }); break;
    case 9: ShuffleSettings(Other, In); break;
  }
}

void Background(TMonthweave& MW, TOpReader& In) {
  switch (In.Byte() % 5) {
    case 0:
    case 1: {
      TBitmap Image;
      Image.SetPixelFormat(static_cast<TPixelFormat>(In.Byte() % 3));
      const int32_t Width = In.Byte() % 17;
      Image.SetSize(Width, In.Byte() % 17);
      Image.Canvas()->Brush()->SetColor(static_cast<TColor>(In.U32()));
      Image.Canvas()->FillRect(Rect(0, 0, Image.Width(), Image.Height() / 2));
      Image.Canvas()->Flush();
      if (In.Byte() & 1) {
        TPicture Picture;
        Picture.SetGraphic(&Image);
        MW.SetBackgroundImage(&Picture);
      } else {
        MW.BackgroundImage()->Assign(&Image);
      }
      break;
    }
    case 2: MW.BackgroundImage()->Assign(nullptr); break;
    case 3:
      MW.SetBackgroundDisplay(static_cast<TMonthweaveBackgroundDisplay>(In.Byte() % 7));
      break;
    case 4: MW.SetBackgroundImageColor(static_cast<TColor>(In.U32())); break;
  }
}

void SetColorArg(TMonthweave& MW, TOpReader& In) {
  const TColor Value = static_cast<TColor>(In.U32());
  switch (In.Byte() % 5) {
    case 0: MW.SetColor(Value); break;
    case 1: {
      TMonthweaveColor* Set = MW.Colors()->GetColorSet(In.Byte() % 6);
      Set->SetColor(In.Byte() % 4, Value);
      break;
    }
    case 2: MW.Colors()->SetLine(Value); break;
    case 3: MW.Header()->Color()->SetColor(In.Byte() % 4, Value); break;
    case 4: MW.WeekBar()->Color()->SetColor(In.Byte() % 4, Value); break;
  }
}

void Selection(TMonthweave& MW, TOpReader& In) {
  const uint8_t Kind = In.Byte();
  PDayCell Cell = MW.Cells(In.Byte() % MW.CellCount());
  switch (Kind % 6) {
    case 0: MW.SelectCell(Cell); break;
    case 1: MW.UnselectCell(Cell); break;
    case 2: MW.UnselectAll(); break;
    case 3: MW.ClearSelection(); break;
    case 4: {
      bool Raised = false;
      try {
        MW.Selected(-1 - In.Byte());
      } catch (const EListError&) {
        Raised = true;
      }
      if (!Raised) Finding("Selected with a negative index raised no list error");
      break;
    }
    case 5: MW.Selected(In.Byte()); break;
  }
}

// The longest script an event runs, and how often one script may run in an input.
constexpr size_t MaxScript = 48;
constexpr int MaxScriptRuns = 64;

class TFuzzSession {
 public:
  explicit TFuzzSession(bool OnQt) : FOnQt(OnQt), Other(nullptr) {
    if (OnQt) {
      QtHost = std::make_unique<TQtWindowHost>();
      Form = std::make_unique<TForm>(nullptr);
      Form->SetClientSize(520, 340);
    } else {
      Headless = std::make_unique<THeadlessHost>();
    }
    App.OnEvent = [this](TEvent E) { return RunScript(E); };
    Create();
    if (Form) Form->Show();
  }

  ~TFuzzSession() {
    App.OnEvent = nullptr;
    if (MW) {
      App.Destroying = true;
      MW.reset();
    }
    Form.reset();
  }

  void Run(TOpReader& In) {
    while (In.More()) {
      RunOne(In);
      if (!MW) Create();  // a script freed it
      App.CheckInvariants(*MW);
    }
    App.OnEvent = nullptr;
    App.Destroying = true;
    MW.reset();
    App.CheckAllReleased();
  }

  TFuzzApp App;

 private:
  void Create() {
    MW = std::make_unique<TMonthweave>(nullptr);
    App.Attach(*MW);
    if (Form) MW->SetParent(Form.get());
    MW->SetBounds(0, 0, 507, 321);
    MW->HandleNeeded();
  }

  // Frees the control as an application does (Free: both phases of its end); its records must
  // all be back once it is gone.
  void FreeControl() {
    const bool Was = App.Destroying;
    App.Destroying = true;
    Free(MW.release());
    App.Destroying = Was;
    App.CheckReleasedAfterFree();
  }

  THeadlessWindow* HeadlessWindow() {
    if (!Headless) return nullptr;
    THeadlessWindow* W = THeadlessHost::WindowOf(*MW);
    if (W == nullptr) Finding("the control lost its window");
    return W;
  }

  QWidget* Widget() {
    QWidget* W = QtHost ? TQtWindowHost::WidgetOf(*MW) : nullptr;
    if (QtHost && W == nullptr) Finding("the control lost its widget");
    return W;
  }

  // A press and its release at a client point, through the window of the host in use.
  void Press(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (THeadlessWindow* W = HeadlessWindow()) return W->Press(Button, Shift, X, Y);
    QWidget* W = Widget();
    const int32_t B = MW->FrameWidth();
    const QPointF Local(std::clamp(X, -100000, 100000) + B, std::clamp(Y, -100000, 100000) + B);
    const Qt::MouseButton QtButton = Button == mbLeft    ? Qt::LeftButton
                                     : Button == mbRight ? Qt::RightButton
                                                         : Qt::MiddleButton;
    Qt::KeyboardModifiers Keys;
    if (Shift.Contains(ssShift)) Keys |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl)) Keys |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt)) Keys |= Qt::AltModifier;
    QPointer<QWidget> Guard(W);
    const QEvent::Type Type =
        Shift.Contains(ssDouble) ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    QMouseEvent Down(Type, Local, W->mapToGlobal(Local), QtButton, QtButton, Keys);
    QApplication::sendEvent(W, &Down);
    if (!Guard) return;
    QMouseEvent Up(QEvent::MouseButtonRelease, Local, W->mapToGlobal(Local), QtButton, Qt::NoButton,
                   Keys);
    QApplication::sendEvent(W, &Up);
  }

  // The scripts: one event's, run from inside its handler, never from inside another script.
  bool RunScript(TEvent E) {
    if (FScriptDepth > 0 || FScript.empty() || E != FScriptEvent || FScriptRuns >= MaxScriptRuns)
      return false;
    if (FScriptSkip > 0) {
      --FScriptSkip;
      return false;
    }
    ++FScriptRuns;
    App.ScriptRan = true;
    if (FScriptOnce) FScriptSkip = 1 << 30;
    const std::vector<uint8_t> Script = FScript;  // a script may store another
    ++FScriptDepth;
    struct TDepth {
      int& D;
      ~TDepth() { --D; }
    } Depth{FScriptDepth};
    TOpReader In(Script.data(), Script.size());
    while (In.More() && MW) {
      const uint8_t Op = In.Byte() % OpCount;
      if (Trace) std::fprintf(stderr, "  script %-12s\n", OpNames[Op]);
      try {
        Perform(static_cast<TOp>(Op), In);
      } catch (const EConvertError&) {
        // A date out of range: refused by the control, caught by the application.
      }
    }
    return true;
  }

  void RunOne(TOpReader& In) {
    const uint8_t Op = In.Byte() % OpCount;
    App.ScriptRan = false;
    if (Trace) std::fprintf(stderr, "%-16s", OpNames[Op]);
    try {
      Perform(static_cast<TOp>(Op), In);
      if (Trace && MW)
        std::fprintf(stderr, "ok: %.17g, %d cells, %d selected, client %dx%d\n", MW->Date(),
                     MW->CellCount(), MW->SelectedCount(), MW->ClientWidth(), MW->ClientHeight());
      else if (Trace)
        std::fprintf(stderr, "ok: the control is gone\n");
    } catch (const EHandlerFault&) {
      // A handler's exception passes out of the operation; the control stays consistent.
      if (Trace) std::fprintf(stderr, "a handler raised\n");
    } catch (const EConvertError& E) {
      if (Trace) std::fprintf(stderr, "EConvertError: %s\n", E.what());
      if (Op != opSetDate && Op != opNavigate && Op != opScript)
        Finding("EConvertError where no value is refused", E.what());
    } catch (const std::exception& E) {
      Finding(("operation " + std::string(OpNames[Op]) + " raised").c_str(), E.what());
    }
  }

  void Paint(TCanvas* Device) {
    if (QWidget* W = Widget()) {
      W->repaint();
      return;
    }
    THeadlessWindow& W = *HeadlessWindow();
    W.Recording().Clear();
    W.SetDeviceCanvas(Device);
    // Also when a handler raises. A script may have freed the control, or re-created its window
    // when the paint ended.
    struct TRestore {
      TObjectGuard<TMonthweave> Self;
      ~TRestore() {
        if (Self)
          if (THeadlessWindow* Now = THeadlessHost::WindowOf(*Self.Get()))
            Now->SetDeviceCanvas(nullptr);
      }
    } Restore{TObjectGuard<TMonthweave>(MW.get())};
    W.PaintNow();
  }

  void Perform(TOp Op, TOpReader& In) {
    if (!MW) return;
    switch (Op) {
      case opSetDate: MW->SetDate(DateArg(In)); break;
      case opNavigate:
        switch (In.Byte() % 5) {
          case 0: MW->NextMonth(); break;
          case 1: MW->PrevMonth(); break;
          case 2: MW->NextYear(); break;
          case 3: MW->PrevYear(); break;
          case 4: MW->GoToday(); break;
        }
        break;
      case opPress: {
        const TMouseButton Button = ButtonArg(In);
        const TShiftState Shift = ShiftArg(In);
        const int32_t X = IntArg(In);
        const int32_t Y = IntArg(In);
        UserAction([&] { Press(Button, Shift, X, Y); });
        break;
      }
      case opPressCell: {
        // Aimed at a cell's rectangle, whatever the last layout gave it.
        const TMouseButton Button = ButtonArg(In);
        const TShiftState Shift = ShiftArg(In);
        const TRect R = MW->Cells(In.Byte() % TCustomMonthweave::MaxCells)->CellRect;
        const int32_t X = ClampToInt32((int64_t{R.Left} + R.Right) / 2);
        const int32_t Y = ClampToInt32((int64_t{R.Top} + R.Bottom) / 2);
        UserAction([&] { Press(Button, Shift, X, Y); });
        break;
      }
      case opSetOptions: MW->SetOptions(TMonthweaveOptions::FromBits(In.U16())); break;
      case opMultiSelect: MW->SetMultiSelect(In.Byte() & 1); break;
      case opSetBounds: {
        int32_t W = SizeArg(In);
        int32_t H = SizeArg(In);
        // A Qt window pays for its back buffer: kept to sizes that paint in a moment.
        if (FOnQt) {
          W = std::clamp(W, -10, 1200);
          H = std::clamp(H, -10, 900);
        }
        if ((In.Byte() & 1) || !Headless)
          MW->SetBounds(MW->Left(), MW->Top(), W, H);
        else
          HeadlessWindow()->Resize(W, H);
        break;
      }
      case opHeader:
        switch (In.Byte() % 4) {
          case 0: MW->Header()->SetHeight(IntArg(In)); break;
          case 1: MW->Header()->SetVisible(In.Byte() & 1); break;
          case 2: MW->Header()->SetBold(In.Byte() & 1); break;
          case 3: MW->Header()->SetFlat(In.Byte() & 1); break;
        }
        break;
      case opWeekBar:
        switch (In.Byte() % 3) {
          case 0: MW->WeekBar()->SetWidth(IntArg(In)); break;
          case 1: MW->WeekBar()->SetVisible(In.Byte() & 1); break;
          case 2: MW->WeekBar()->SetFlat(In.Byte() & 1); break;
        }
        break;
      case opBorderStyle: MW->SetBorderStyle(static_cast<TBorderStyle>(In.Byte() % 2)); break;
      case opSelectionEllipse: MW->SetSelectionEllipse(IntArg(In)); break;
      case opColor: SetColorArg(*MW, In); break;
      case opAssign: AssignSettings(*MW, Other, In); break;
      case opBackground: Background(*MW, In); break;
      case opFont: {
        TFont* F = MW->Font();
        F->SetSize(1 + In.U16() % 500);
        F->SetStyle(TFontStyles::FromBits(In.Byte() & 0x0F));
        F->SetName(FontNames[In.Byte() % std::size(FontNames)]);
        break;
      }
      case opPaintRecording: Paint(nullptr); break;
      case opPaintRaster: {
        const TRect C = MW->ClientRect();
        if (RectWidth(C) > MaxRasterSide || RectHeight(C) > MaxRasterSide) break;
        TBitmap Surface;
        Surface.SetSize(RectWidth(C), RectHeight(C));
        Paint(Surface.Canvas());
        break;
      }
      case opProcessPaints:
        if (Headless)
          HeadlessWindow()->ProcessPaints();
        else
          QCoreApplication::processEvents();
        break;
      case opHint: {
        const int32_t X = IntArg(In);
        const int32_t Y = IntArg(In);
        if (THeadlessWindow* W = HeadlessWindow()) W->HintAt(X, Y);
        break;
      }
      case opHandlers: {
        const uint8_t Modes = In.Byte();
        App.InitMode = static_cast<TInitMode>((Modes & 3) % InitModeCount);
        App.FreeMode = static_cast<TFreeMode>(((Modes >> 2) & 1) % FreeModeCount);
        App.KeepColor = Modes & 8;
        App.Handled = Modes & 16;
        SetText(App, Modes >> 5);
        App.ThrowMask = (App.ThrowMask & ~BaseEventMask) | (In.U16() & BaseEventMask);
        App.SetAssigned(In.U16(), BaseEventMask);
        App.ColorAnswer = static_cast<TColor>(In.U32());
        App.FailEvery = In.Byte();
        break;
      }
      case opSelection: Selection(*MW, In); break;
      case opCtl3D: MW->SetCtl3D(In.Byte() & 1); break;
      case opScript: {
        const uint8_t Event = In.Byte();
        StoreScript(static_cast<TEvent>(Event % BaseEventCount), Event & 0x80, In);
        break;
      }
      case opEventScript: {
        const uint8_t Event = In.Byte();
        StoreScript(static_cast<TEvent>(BaseEventCount + Event % (EventCount - BaseEventCount)),
                    Event & 0x80, In);
        break;
      }
      case opFree: FreeControl(); break;
      case opRecreate:
        if (FScriptDepth == 0) {
          FreeControl();
          Create();
        }
        break;
      case opFirstDay: {
        const int32_t Day = In.Byte() % 9;
        if (!Refused<EConvertError>([&] { MW->SetFirstDayOfWeek(Day); })) {
          if (Day < 1 || Day > 7) Finding("a first weekday outside 1 to 7 was accepted");
          if (MW && !App.ScriptRan && MW->FirstDayOfWeek() != Day)
            Finding("FirstDayOfWeek is not the day set");
        }
        break;
      }
      case opWeekNumbers: WeekNumbers(In); break;
      case opLocale: LocaleSettings(In); break;
      case opBiDiMode: MW->SetBiDiMode(static_cast<TBiDiMode>(In.Byte() % 3)); break;
      case opLimits: Limits(In); break;
      case opDayRule: {
        App.DisabledWeekdays = In.Byte() & 0xFE;
        App.DisabledEvery = In.Byte() % 8;
        App.WeekAnswer = In.Byte() % 4 == 0 ? In.Byte() : 0;
        App.SetAssigned(static_cast<uint32_t>(In.Byte()) << BaseEventCount, LaterEventMask);
        App.ThrowMask = (App.ThrowMask & BaseEventMask) |
                        ((static_cast<uint32_t>(In.Byte()) << BaseEventCount) & LaterEventMask);
        MW->Invalidate();  // the answers changed, as an application says
        break;
      }
      case opKey: {
        uint16_t Key = KeyArg(In);
        const TShiftState Shift = ShiftArg(In);
        UserAction([&] {
          if (THeadlessWindow* W = HeadlessWindow())
            W->PressKey(Key, Shift);
          else
            MW->PerformKeyDown(Key, Shift);
        });
        break;
      }
      case opMouse: Mouse(In); break;
      case opSelectDates: {
        const TDateTime First = DateArg(In);
        const TDateTime Last = DateArg(In);
        App.SelectionChanges = 0;
        if (Refused<EConvertError>([&] { MW->SelectDates(First, Last); }) || !MW || App.ScriptRan)
          break;
        if (App.SelectionChanges > 1) Finding("SelectDates told of its change more than once");
        const std::vector<TDate> Dates = MW->SelectedDates();
        if (!MW->MultiSelect() && Dates.size() > 1) Finding("SelectDates selected a range alone");
        for (TDate D : Dates) {
          if (D < std::min(DateOf(First), DateOf(Last)) ||
              D > std::max(DateOf(First), DateOf(Last)))
            Finding("SelectDates selected a day outside its range");
          if (!App.UserMayPick(*MW, D)) Finding("SelectDates selected a day the user may not pick");
        }
        break;
      }
      case opShowMonth: {
        const int32_t Year = YearArg(In);
        const int32_t Month = In.Byte() & 0x80 ? IntArg(In) : In.Byte() % 14;
        const TDateTime Before = MW->Date();
        if (Refused<EConvertError>([&] { MW->ShowMonth(Year, Month); }) || !MW || App.ScriptRan)
          break;
        if (MW->Date() != Before) Finding("ShowMonth changed Date");
        if (MW->MinDate() == 0 && MW->MaxDate() == 0 &&
            (MW->ShownYear() != Year || MW->ShownMonth() != Month))
          Finding("ShowMonth showed another month");
        break;
      }
      case opRepaint:
        switch (In.Byte() % 3) {
          case 0: MW->SetPartialRepaint(In.Byte() & 1); break;
          case 1: MW->InvalidateDate(DateArg(In)); break;
          case 2: MW->SetVisible(In.Byte() & 1); break;
        }
        break;
      case opClock:
        switch (In.Byte() % 3) {
          case 0: GNow += static_cast<int8_t>(In.Byte()); break;
          case 1: GNow = DateOf(GNow) + In.Byte() / 256.0; break;
          case 2: FireTimers(); break;
        }
        break;
      case OpCount: break;
    }
  }

  void StoreScript(TEvent Event, bool Once, TOpReader& In) {
    FScriptEvent = Event;
    FScriptOnce = Once;
    FScriptSkip = In.Byte() % 8;  // the calls of that event before the script runs
    const size_t Length = In.Byte() % (MaxScript + 1);
    FScript.clear();
    for (size_t I = 0; I < Length && In.More(); ++I) FScript.push_back(In.Byte());
  }

  // What a refused value must leave as it was.
  struct TSettings {
    TDateTime Date, MinDate, MaxDate;
    TWeek FirstDayOfWeek;
    TWeekNumberRule Rule;
    String Locale;
    TWeekDays WeekendDays;
    uint16_t ShownYear, ShownMonth;
    std::vector<TDate> Selected;
    static TSettings Of(const TMonthweave& MW) {
      return {MW.Date(),           MW.MinDate(),      MW.MaxDate(),     MW.FirstDayOfWeek(),
              MW.WeekNumberRule(), MW.Locale(),       MW.WeekendDays(), MW.ShownYear(),
              MW.ShownMonth(),     MW.SelectedDates()};
    }
    bool operator==(const TSettings&) const = default;
  };

  // Runs Change, which may refuse its value with TError: true when it did, and then the control
  // must be as it was (unless a script changed it meanwhile).
  template <typename TError, typename TChange>
  bool Refused(TChange Change) {
    const TSettings Before = TSettings::Of(*MW);
    try {
      Change();
    } catch (const TError& E) {
      if (MW && !App.ScriptRan && !(TSettings::Of(*MW) == Before))
        Finding("a refused value changed the control", E.what());
      return true;
    }
    return false;
  }

  void WeekNumbers(TOpReader& In) {
    const uint8_t Kind = In.Byte();
    if (Kind & 1) {
      const auto Rule = static_cast<TWeekNumberRule>(In.Byte() % 5);
      if (!Refused<EConvertError>([&] { MW->SetWeekNumberRule(Rule); }) && Rule > wrLocale)
        Finding("a week number rule that is none was accepted");
      return;
    }
    const int32_t Row = static_cast<int32_t>(In.Byte() % 8) - 1;
    const int32_t Rows = MW->RowCount();
    try {
      const int32_t Week = MW->WeekNumber(Row);
      if (Row < 0 || Row >= Rows) Finding("WeekNumber of a row that is none raised no list error");
      if (Week < 1 || Week > 54) Finding("WeekNumber gave no week number");
    } catch (const EListError&) {
      if (Row >= 0 && Row < Rows) Finding("WeekNumber of a row in use raised a list error");
    }
  }

  void LocaleSettings(TOpReader& In) {
    switch (In.Byte() % 3) {
      case 0: {
        const String Name = LocaleNames[In.Byte() % std::size(LocaleNames)];
        if (!Refused<EConvertError>([&] { MW->SetLocale(Name); }) && MW && !App.ScriptRan &&
            MW->Locale() != Name)
          Finding("Locale is not the name set");
        break;
      }
      case 1: {
        const TWeekDays Days = TWeekDays::FromBits(In.Byte());
        if (!Refused<EConvertError>([&] { MW->SetWeekendDays(Days); }) && Days.Contains(0))
          Finding("weekend days holding weekday 0 were accepted");
        break;
      }
      case 2: MW->SetLocaleDayNames(In.Byte() & 1); break;
    }
  }

  void Limits(TOpReader& In) {
    const uint8_t Kind = In.Byte() % 4;
    const TDateTime A = Kind == 3 ? 0 : DateArg(In);
    const TDateTime B = Kind == 2 ? DateArg(In) : 0;
    // A day that is no date of the years 1 to 9999 is refused as such; a minimum after the
    // maximum as a range error.
    Refused<EDateRangeError>([&] {
      Refused<EConvertError>([&] {
        switch (Kind) {
          case 0: MW->SetMinDate(A); break;
          case 1: MW->SetMaxDate(A); break;
          default: MW->SetDateRange(A, B); break;
        }
      });
    });
  }

  // A user action of the mouse or the keys. Done, the days it newly selected or focused are days
  // the user may pick, Date is within the limits, and OnSelectionChange told of a change once.
  template <typename TAction>
  void UserAction(TAction Action) {
    const std::vector<TDate> Before = MW->SelectedDates();
    const PDayCell FocusBefore = MW->FocusedCell();
    const TDateTime FocusDateBefore = FocusBefore ? FocusBefore->Date : 0;
    App.SelectionChanges = 0;
    Action();
    if (!MW || App.ScriptRan) return;
    const std::vector<TDate> After = MW->SelectedDates();
    for (TDate D : After)
      if (!std::binary_search(Before.begin(), Before.end(), D) && !App.UserMayPick(*MW, D))
        Finding("user input selected a day the user may not pick");
    if (const PDayCell Focused = MW->FocusedCell();
        Focused && (Focused != FocusBefore || Focused->Date != FocusDateBefore) &&
        !App.UserMayPick(*MW, Focused->Date))
      Finding("user input focused a day the user may not pick");
    if ((MW->MinDate() != 0 && MW->Date() < MW->MinDate()) ||
        (MW->MaxDate() != 0 && DateOf(MW->Date()) > MW->MaxDate()))
      Finding("Date is outside the limits after user input");
    if (App.SelectionChanges > 1) Finding("OnSelectionChange fired more than once for one action");
  }

  // The middle of a cell of the last layout.
  TPoint CellPoint(uint8_t Index) const {
    const TRect R = MW->Cells(Index % TCustomMonthweave::MaxCells)->CellRect;
    return Point(ClampToInt32((int64_t{R.Left} + R.Right) / 2),
                 ClampToInt32((int64_t{R.Top} + R.Bottom) / 2));
  }

  void Mouse(TOpReader& In) {
    const uint8_t Kind = In.Byte() % 6;
    const TShiftState Shift = ShiftArg(In);
    switch (Kind) {
      case 0: {  // a move over a cell, or anywhere
        const uint8_t Cell = In.Byte();
        TPoint P = CellPoint(Cell);
        if (Cell >= 224) {
          P.X = IntArg(In);
          P.Y = IntArg(In);
        }
        UserAction([&] { MW->PerformMouseMove(Shift, P.X, P.Y); });
        break;
      }
      case 1: {  // a release
        const TMouseButton Button = ButtonArg(In);
        const TPoint P = CellPoint(In.Byte());
        UserAction([&] { MW->PerformMouseUp(Button, Shift, P.X, P.Y); });
        break;
      }
      case 2: {  // a double-click: its second press
        const TPoint P = CellPoint(In.Byte());
        TShiftState Double = Shift;
        Double.Include(ssDouble);
        UserAction([&] { Press(mbLeft, Double, P.X, P.Y); });
        break;
      }
      case 3: {  // a press on a row's week number
        const int32_t Row = In.Byte() % std::max(MW->RowCount(), 1);
        const TRect R = MW->WeekBarRowRect(Row);
        const int32_t X = ClampToInt32((int64_t{R.Left} + R.Right) / 2);
        const int32_t Y = ClampToInt32((int64_t{R.Top} + R.Bottom) / 2);
        UserAction([&] { Press(mbLeft, Shift, X, Y); });
        break;
      }
      default: {  // a press, moves with the button held over cells, and the release
        const uint8_t Moves = In.Byte() % 6;
        TShiftState Held = Shift;
        Held.Include(ssLeft);
        TPoint P = CellPoint(In.Byte());
        UserAction([&] { MW->PerformMouseDown(mbLeft, Held, P.X, P.Y); });
        for (uint8_t I = 0; I < Moves && MW; ++I) {
          P = CellPoint(In.Byte());
          UserAction([&] { MW->PerformMouseMove(Held, P.X, P.Y); });
        }
        if (MW && Kind == 5) UserAction([&] { MW->PerformMouseUp(mbLeft, Shift, P.X, P.Y); });
        break;
      }
    }
  }

  const bool FOnQt;
  std::unique_ptr<THeadlessHost> Headless;
  std::unique_ptr<TQtWindowHost> QtHost;
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TMonthweave> MW;
  TMonthweave Other;  // its settings objects are the sources of the Assign operations
  std::vector<uint8_t> FScript;
  TEvent FScriptEvent = evInitializeDay;
  bool FScriptOnce = false;
  int FScriptSkip = 0;
  int FScriptRuns = 0;
  int FScriptDepth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication(/*Widgets=*/true);
  SetClockReader(ReadClock);
  SetTimerStarter(StartFuzzTimer);
  // Errors the control cannot raise (a failing OnFreeDay while it is destroyed) are expected
  // here; they are counted by the session's checks, not printed.
  SetApplicationExceptionHandler([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const bool OnQt = Size > 0 && Data[0] == 'Q';
  TOpReader In(Data + OnQt, Size - OnQt);
  GNow = 37839.5;  // noon, 6 August 2003: today is the same for every run of an input
  GTimers.clear();
  TFuzzSession Session(OnQt);
  Session.Run(In);
  return 0;
}
