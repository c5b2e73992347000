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
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "FuzzSupport.h"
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

// The twelve events, in their published order; bit E of a mask stands for event E.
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
  EventCount
};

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
  void SetAssigned(uint16_t Mask) { FAssigned = Mask; }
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
  uint16_t ThrowMask = 0;  // bit per TEvent: that handler raises ...
  uint8_t FailEvery = 0;   // ... on every call (0 or 1), or on every FailEvery-th call
  String Text;             // what the text handlers answer
  TColor ColorAnswer = clDefault;
  bool KeepColor = true;
  bool Handled = false;
  bool Destroying = false;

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

  uint16_t FAssigned = 0xFFFF;
  uint32_t FCalls = 0;
  std::deque<TDayRecord> FRecords;  // never moves an element: record addresses stay unique
  std::unordered_map<const void*, TDayRecord*> FIndex;  // every record made
  std::unordered_set<const void*> FLive;                // made and not yet released
  std::unordered_set<const TDayRecord*> FRefused;
};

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
}

bool IsWholeDay(TDateTime D) { return std::floor(D) == D; }

void TFuzzApp::CheckInvariants(const TMonthweave& MW) const {
  const int32_t Count = MW.CellCount();
  if (Count != 28 && Count != 35 && Count != 42) Finding("CellCount is not 28, 35 or 42");
  if (MW.RowCount() * 7 != Count) Finding("RowCount is not a seventh of CellCount");

  // The cells in use: consecutive whole days from a Sunday, each with its own index.
  const TDateTime Start = MW.Cells(0).Date;
  if (!IsWholeDay(Start) || DayOfTheWeek(Start) != 7) Finding("cell 0 is not a Sunday");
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
  const TDateTime Day = DateOf(MW.Date());
  if (Day < MW.StartDate() || Day > MW.EndDate()) Finding("Date is not on the grid");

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
  OpCount
};

const char* const OpNames[] = {
    "SetDate",          "Navigate",    "Press",         "PressCell",  "SetOptions",
    "MultiSelect",      "SetBounds",   "Header",        "WeekBar",    "BorderStyle",
    "SelectionEllipse", "Color",       "Assign",        "Background", "Font",
    "PaintRecording",   "PaintRaster", "ProcessPaints", "Hint",       "Handlers",
    "Selection",        "Ctl3D",       "Script",        "Free",       "Recreate"};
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
    QMouseEvent Down(QEvent::MouseButtonPress, Local, W->mapToGlobal(Local), QtButton, QtButton,
                     Keys);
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
        Press(Button, Shift, X, IntArg(In));
        break;
      }
      case opPressCell: {
        // Aimed at a cell's rectangle, whatever the last layout gave it.
        const TMouseButton Button = ButtonArg(In);
        const TShiftState Shift = ShiftArg(In);
        const TRect R = MW->Cells(In.Byte() % TCustomMonthweave::MaxCells)->CellRect;
        const int32_t X = ClampToInt32((int64_t{R.Left} + R.Right) / 2);
        Press(Button, Shift, X, ClampToInt32((int64_t{R.Top} + R.Bottom) / 2));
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
        App.ThrowMask = In.U16() & ((1u << EventCount) - 1);
        App.SetAssigned(In.U16());
        App.ColorAnswer = static_cast<TColor>(In.U32());
        App.FailEvery = In.Byte();
        break;
      }
      case opSelection: Selection(*MW, In); break;
      case opCtl3D: MW->SetCtl3D(In.Byte() & 1); break;
      case opScript: {
        const uint8_t Event = In.Byte();
        FScriptEvent = static_cast<TEvent>(Event % EventCount);
        FScriptOnce = Event & 0x80;
        FScriptSkip = In.Byte() % 8;  // the calls of that event before the script runs
        const size_t Length = In.Byte() % (MaxScript + 1);
        FScript.clear();
        for (size_t I = 0; I < Length && In.More(); ++I) FScript.push_back(In.Byte());
        break;
      }
      case opFree: FreeControl(); break;
      case opRecreate:
        if (FScriptDepth == 0) {
          FreeControl();
          Create();
        }
        break;
      case OpCount: break;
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
  // Errors the control cannot raise (a failing OnFreeDay while it is destroyed) are expected
  // here; they are counted by the session's checks, not printed.
  SetApplicationExceptionHandler([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const bool OnQt = Size > 0 && Data[0] == 'Q';
  TOpReader In(Data + OnQt, Size - OnQt);
  TFuzzSession Session(OnQt);
  Session.Run(In);
  return 0;
}
