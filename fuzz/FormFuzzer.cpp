// Bytes read as the description of a form resource, written out as its text and read by
// TFormReader::Read into a form on the headless host; every calendar the resource made (also
// when reading stopped at an error) is then painted on the recording and on a raster canvas,
// pressed and given keys, and the form is freed. Reading ends in success or EReadError, nothing
// else; every day record the handlers made is handed back exactly once.
//
// The description is structure-aware: objects of every class a resource may name and of none,
// nested up to past the reader's limit; the published properties of each with values of their
// kind or of another (numbers at the ends of every range, character codes past 32 bits, sets,
// lists, picture data); events bound to the form's methods of the right and of the wrong event
// type; and raw tokens and bytes between them, for the lexer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include <monthweave/FormReader.h>
#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveEventTypes.h>
#include <monthweave/testing/HeadlessHost.h>

using namespace mw;

namespace {

const bool Trace = std::getenv("MONTHWEAVE_FUZZ_TRACE") != nullptr;

class TInput {
 public:
  TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FAt < FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  template <size_t N>
  const char* Pick(const char* const (&Names)[N]) {
    return Names[Byte() % N];
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

const char* const Classes[] = {"TPanel",      "TMemo",        "TButton",     "TSpeedButton",
                               "TStatusBar",  "TPopupMenu",   "TMonthweave", "TMonthweave",
                               "TMonthweave", "TNoSuchClass", "TForm"};

// Every name a property may have (some of them no class takes), with the kind of value it takes:
// i integer, b boolean, e identifier, c colour, s string, t set, m method, f number, x picture
// data, l list.
struct TProperty {
  const char* Name;
  char Kind;
};
const TProperty Properties[] = {
    {"Left", 'i'},
    {"Top", 'i'},
    {"Width", 'i'},
    {"Height", 'i'},
    {"Align", 'e'},
    {"Caption", 's'},
    {"Color", 'c'},
    {"ParentFont", 'b'},
    {"Hint", 's'},
    {"ShowHint", 'b'},
    {"Visible", 'b'},
    {"Tag", 'i'},
    {"TabOrder", 'i'},
    {"OnClick", 'm'},
    {"OnResize", 'm'},
    {"OnMouseDown", 'm'},
    {"OnMouseMove", 'm'},
    {"OnMouseUp", 'm'},
    {"OnEnter", 'm'},
    {"OnExit", 'm'},
    {"Font.Charset", 'i'},
    {"Font.Color", 'c'},
    {"Font.Height", 'i'},
    {"Font.Name", 's'},
    {"Font.Style", 't'},
    {"Anchors", 't'},
    {"BiDiMode", 'e'},
    {"Constraints.MaxHeight", 'i'},
    {"Constraints.MaxWidth", 'i'},
    {"Constraints.MinHeight", 'i'},
    {"Constraints.MinWidth", 'i'},
    {"Cursor", 'e'},
    {"DragCursor", 'i'},
    {"DragKind", 'e'},
    {"DragMode", 'e'},
    {"HelpType", 'e'},
    {"HelpKeyword", 's'},
    {"HelpContext", 'i'},
    {"PopupMenu", 'e'},
    {"BevelEdges", 't'},
    {"BevelInner", 'e'},
    {"BevelOuter", 'e'},
    {"BevelKind", 'e'},
    {"BevelWidth", 'i'},
    {"BorderWidth", 'i'},
    {"DockSite", 'b'},
    {"ClientWidth", 'i'},
    {"ClientHeight", 'i'},
    {"Position", 'e'},
    {"Scaled", 'b'},
    {"OnCreate", 'm'},
    {"ScrollBars", 'e'},
    {"Flat", 'b'},
    {"SimplePanel", 'b'},
    {"Panels", 'l'},
    {"Header.Bold", 'b'},
    {"Header.Flat", 'b'},
    {"Header.Height", 'i'},
    {"Header.Visible", 'b'},
    {"WeekBar.Flat", 'b'},
    {"WeekBar.Width", 'i'},
    {"WeekBar.Visible", 'b'},
    {"BackgroundImage.Data", 'x'},
    {"BackgroundImageColor", 'c'},
    {"BackgroundDisplay", 'e'},
    {"BorderStyle", 'e'},
    {"Colors.Line", 'c'},
    {"MultiSelect", 'b'},
    {"Options", 't'},
    {"SelectionEllipse", 'i'},
    {"Date", 'f'},
    {"Header.Color.BackgroundColor", 'c'},
    {"WeekBar.Color.ForegroundColor", 'c'},
    {"Colors.Sunday.InfoColor", 'c'},
    {"Colors.Selectday.StaticColor", 'c'},
    {"Colors.Today.BackgroundColor", 'c'},
    {"OnInitializeDay", 'm'},
    {"OnFreeDay", 'm'},
    {"OnGetHeaderText", 'm'},
    {"OnGetText", 'm'},
    {"OnGetHintText", 'm'},
    {"OnGetHeaderColor", 'm'},
    {"OnGetWeekbarColor", 'm'},
    {"OnGetColor", 'm'},
    {"OnPaintHeader", 'm'},
    {"OnPaintWeekBar", 'm'},
    {"OnPaintText", 'm'},
    {"OnSelectDay", 'm'},
    {"OnGetWeekNumber", 'm'},
    {"OnGetDayEnabled", 'm'},
    {"OnSelectionChange", 'm'},
    {"OnActivateDay", 'm'},
    {"OnTodayChange", 'm'},
    {"Locale", 's'},
    {"FirstDayOfWeek", 'i'},
    {"WeekendDays", 't'},
    {"WeekNumberRule", 'e'},
    {"MinDate", 'f'},
    {"MaxDate", 'f'},
    {"Colors.DisabledDay.ForegroundColor", 'c'},
    {"Nope", 'i'},
    {"Font", 's'},
    {"Colors.Nope.InfoColor", 'c'},
};

// Identifiers: members of the enumerations and sets, colours, cursors, the form's methods.
const char* const Idents[] = {"alClient",
                              "alTop",
                              "alNone",
                              "True",
                              "False",
                              "clRed",
                              "clBtnFace",
                              "clWindowText",
                              "clNone",
                              "crHandPoint",
                              "bvRaised",
                              "bvNone",
                              "ssBoth",
                              "dsTile",
                              "dsStretch",
                              "dsCenter",
                              "bsSingle",
                              "bsNone",
                              "poScreenCenter",
                              "bdRightToLeft",
                              "dkDock",
                              "dmAutomatic",
                              "htKeyword",
                              "DEFAULT_CHARSET",
                              "Menu",
                              "Notify",
                              "Mouse",
                              "MouseMove",
                              "InitializeDay",
                              "FreeDay",
                              "GetHeaderText",
                              "GetText",
                              "GetHintText",
                              "GetHeaderColor",
                              "GetWeekbarColor",
                              "GetColor",
                              "PaintHeader",
                              "PaintWeekBar",
                              "PaintText",
                              "SelectDay",
                              "Missing",
                              "Form",
                              "C0",
                              "wrIso8601",
                              "wrLocale",
                              "wrCountFromJanuary",
                              "GetWeekNumber",
                              "GetDayEnabled",
                              "SelectionChange",
                              "ActivateDay",
                              "TodayChange"};

// The form's methods (TMethods binds them), and one it does not have.
const char* const Methods[] = {"Notify",         "Mouse",           "MouseMove",   "InitializeDay",
                               "FreeDay",        "GetHeaderText",   "GetText",     "GetHintText",
                               "GetHeaderColor", "GetWeekbarColor", "GetColor",    "PaintHeader",
                               "PaintWeekBar",   "PaintText",       "SelectDay",   "GetWeekNumber",
                               "GetDayEnabled",  "SelectionChange", "ActivateDay", "TodayChange",
                               "Missing"};

const char* const Members[] = {"moTrailingDays",
                               "moBackground",
                               "moAlphaBlendingSelection",
                               "moLines",
                               "moHint",
                               "moDayOnly",
                               "moAutoFontSize",
                               "moRightClickSelect",
                               "moClickTrailingDay",
                               "fsBold",
                               "fsItalic",
                               "akLeft",
                               "akBottom",
                               "beTop",
                               "wdSaturday",
                               "wdSunday",
                               "moRangeSelect",
                               "moSelectionKeepsDates",
                               "moWatchToday",
                               "nothing"};

// Integers at the ends of every range a property has, and past them.
const char* const Integers[] = {"0",
                                "-1",
                                "1",
                                "7",
                                "255",
                                "256",
                                "32767",
                                "-32768",
                                "40000",
                                "16777215",
                                "16777216",
                                "-16777215",
                                "16777217",
                                "-16777217",
                                "32768",
                                "1073741824",
                                "2147483647",
                                "-2147483648",
                                "2147483648",
                                "4294967295",
                                "4294967296",
                                "-11",
                                "300",
                                "37839",
                                "9223372036854775807",
                                "99999999999999999999",
                                "-0",
                                "12"};

const char* const Floats[] = {"37839.000000000000000000",
                              "0.5",
                              "-693594.0",
                              "2958465.99",
                              "2958466.0",
                              "-693595.0",
                              "1e300",
                              "-1e300",
                              "1e999",
                              "1.5.5",
                              "1e",
                              "37839.5e-3",
                              "4.9e-324"};

const char* const Tokens[] = {
    "'", "#", "#65", "#4294967361", "{",  "}", "[", "]", "(",      ")",  "<",  ">",   "=", "+",
    ":", ",", "end", "object",      "\n", " ", "-", ".", "'a''b'", "''", "{0", "x.y", "_", "\t"};

const char* const PictureClasses[] = {"TBitmap", "TJPEGImage", "TPngImage", "TPNGObject",
                                      "TIcon",   "TGIFImage",  "TMetafile", ""};

// A whole BMP of 2 x 2 pixels at 24 bits.
const uint8_t SmallBmp[] = {'B', 'M', 70, 0, 0,   0, 0, 0, 0, 0, 54, 0, 0,   0,   40,  0, 0,  0,
                            2,   0,   0,  0, 2,   0, 0, 0, 1, 0, 24, 0, 0,   0,   0,   0, 16, 0,
                            0,   0,   0,  0, 0,   0, 0, 0, 0, 0, 0,  0, 0,   0,   0,   0, 0,  0,
                            255, 0,   0,  0, 255, 0, 0, 0, 0, 0, 0,  0, 255, 255, 255, 0, 0};

class TWriter {
 public:
  explicit TWriter(TInput& In) : FIn(In) {}

  String Resource() {
    FText = "object Form: TForm\n";
    Body(0);
    // Whatever the input held, the root ends (an unfinished resource is the lexer's too).
    if (FIn.Byte() % 8 != 0) FText += "end\n";
    return FText;
  }

 private:
  void Body(int Depth) {
    while (FIn.More() && FText.size() < 24000) {
      switch (FIn.Byte() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: Property(); break;
        case 4:
          if (Depth >= 300) break;
          FText += "object C" + std::to_string(FCount++) + ": " + FIn.Pick(Classes) + "\n";
          Body(Depth + 1);
          break;
        case 5: FText += "end\n"; return;
        case 6: FText += FIn.Pick(Tokens); break;
        case 7: {  // a chain of panels, past the nesting limit at its longest
          const int N = FIn.Byte() + FIn.Byte();
          for (int I = 0; I < N; ++I) FText += "object P" + std::to_string(FCount++) + ": TPanel\n";
          Body(Depth + N);
          for (int I = 0; I < N; ++I) FText += "end\n";
          break;
        }
        case 8: FText += static_cast<char>(FIn.Byte()); break;
        default:
          FText += "BackgroundImage.Data = ";
          Binary();
          FText += "\n";
          break;
      }
    }
  }

  // Mostly a value of the property's kind, sometimes any.
  void Property() {
    const TProperty& P = Properties[FIn.Byte() % std::size(Properties)];
    FText += P.Name;
    FText += FIn.Byte() % 16 ? " = " : " ";
    const uint8_t Choice = FIn.Byte();
    if (Choice % 4 == 0) {
      Value(Choice / 4);
    } else {
      switch (P.Kind) {
        case 'b': FText += Choice & 4 ? "True" : "False"; break;
        case 'm': FText += Methods[(Choice / 4) % std::size(Methods)]; break;
        case 'c': Value(Choice & 4 ? 0 : 3); break;
        case 'f': Value(2); break;
        case 'e': Value(3); break;
        case 's': Value(5); break;
        case 't': Value(6); break;
        case 'l': Value(7); break;
        case 'x': Value(8); break;
        default: Value(0); break;
      }
    }
    FText += "\n";
  }

  void Value() { Value(FIn.Byte()); }
  void Value(uint8_t Which) {
    switch (Which % 10) {
      case 0:
      case 1: FText += FIn.Pick(Integers); break;
      case 2: FText += FIn.Pick(Floats); break;
      case 3:
      case 4: FText += FIn.Pick(Idents); break;
      case 5: {
        FText += "'";
        for (int I = FIn.Byte() % 6; I > 0; --I) FText += static_cast<char>('a' + FIn.Byte() % 26);
        FText += "'";
        if (FIn.Byte() % 2) FText += FIn.Pick(Tokens);
        if (FIn.Byte() % 4 == 0) FText += " + 'more'";
        break;
      }
      case 6: {
        FText += "[";
        for (int I = FIn.Byte() % 4; I > 0; --I) {
          FText += FIn.Pick(Members);
          if (I > 1) FText += ", ";
        }
        FText += "]";
        break;
      }
      case 7: FText += FIn.Byte() % 2 ? "('a' 'b')" : "<>"; break;
      default: Binary(); break;
    }
  }

  // Picture data: a class name, a declared size (right or not), then bytes of a picture or not.
  void Binary() {
    String Bytes;
    const String Class = FIn.Pick(PictureClasses);
    Bytes += static_cast<char>(Class.size());
    Bytes += Class;
    String File;
    if (FIn.Byte() % 2) File.assign(reinterpret_cast<const char*>(SmallBmp), sizeof SmallBmp);
    for (int I = FIn.Byte() % 8; I > 0; --I) File += static_cast<char>(FIn.Byte());
    if (Class == "TBitmap" || Class == "TJPEGImage") {
      const uint32_t Size = FIn.Byte() % 4 ? static_cast<uint32_t>(File.size()) : FIn.Byte() << 8;
      for (int I = 0; I < 4; ++I) Bytes += static_cast<char>((Size >> (8 * I)) & 0xFF);
    }
    Bytes += File;
    FText += "{";
    static const char Hex[] = "0123456789ABCDEF";
    for (const char C : Bytes) {
      FText += Hex[static_cast<uint8_t>(C) >> 4];
      FText += Hex[static_cast<uint8_t>(C) & 15];
    }
    if (FIn.Byte() % 16 == 0) FText += "0";  // an odd number of digits
    FText += "}";
  }

  TInput& FIn;
  String FText;
  int FCount = 0;
};

// The form's methods, one of each event type, under the names the resource uses. Day records
// are counted: each made must come back once.
struct TMethods {
  int64_t Made = 0, Freed = 0;

  void Bind(TFormReader& Reader) {
    Reader.BindMethod("Notify", NotifyEventType, [](TObject*) {});
    Reader.BindMethod("Mouse", MouseEventType,
                      [](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {});
    Reader.BindMethod("MouseMove", MouseMoveEventType,
                      [](TObject*, TShiftState, int32_t, int32_t) {});
    Reader.BindMethod("InitializeDay", MWInitializeDayEventType,
                      [this](TCustomMonthweave* Sender, PDayCell Cell) {
                        // Only for a calendar that will hand it back: reading may stop before its
                        // OnFreeDay.
                        if (Sender->OnFreeDay()) Cell->Data = new int64_t(++Made);
                      });
    Reader.BindMethod("FreeDay", MWFreeDayEventType, [this](TCustomMonthweave*, PDayCell Cell) {
      if (Cell->Data == nullptr) Finding("OnFreeDay for a cell without data");
      delete static_cast<int64_t*>(Cell->Data);
      Cell->Data = nullptr;
      ++Freed;
    });
    Reader.BindMethod("GetHeaderText", MWGetHeaderTextEventType,
                      [](TCustomMonthweave*, TWeek, String& Text) { Text += "h"; });
    Reader.BindMethod("GetText", MWGetTextEventType,
                      [](TCustomMonthweave*, PDayCell Cell, TMWTextType, String& Text) {
                        if (Cell->Data) Text = std::to_string(*static_cast<int64_t*>(Cell->Data));
                      });
    Reader.BindMethod("GetHintText", MWGetHintTextEventType,
                      [](TCustomMonthweave*, PDayCell, String& Text) { Text = "hint"; });
    Reader.BindMethod("GetHeaderColor", MWGetHeaderColorEventType,
                      [](TCustomMonthweave*, TWeek, TMWColorType, TColor& C) { C ^= 0x10; });
    Reader.BindMethod("GetWeekbarColor", MWGetWeekbarColorEventType,
                      [](TCustomMonthweave*, TMWColorType, TColor& C) { C ^= 0x10; });
    Reader.BindMethod("GetColor", MWGetColorEventType,
                      [](TCustomMonthweave*, PDayCell, TMWColorType, TColor& C) { C ^= 0x10; });
    Reader.BindMethod("PaintHeader", MWPaintHeaderEventType,
                      [](TCustomMonthweave*, TCanvas*, TWeek, String, TRect, bool&) {});
    Reader.BindMethod("PaintWeekBar", MWPaintWeekBarEventType,
                      [](TCustomMonthweave*, TCanvas*, int32_t, TRect, bool&) {});
    Reader.BindMethod("PaintText", MWPaintTextEventType,
                      [](TCustomMonthweave*, PDayCell, TCanvas*, TMWTextType, bool&) {});
    Reader.BindMethod("SelectDay", MWSelectDayEventType, [](TCustomMonthweave*, PDayCell) {});
    Reader.BindMethod("GetWeekNumber", MWGetWeekNumberEventType,
                      [](TCustomMonthweave*, TDate, TDate, int32_t& Week) { Week ^= 1; });
    Reader.BindMethod("GetDayEnabled", MWGetDayEnabledEventType,
                      [](TCustomMonthweave*, TDate Date, bool& Enabled) {
                        Enabled = static_cast<int64_t>(Date) % 3 != 0;
                      });
    Reader.BindMethod("SelectionChange", MWSelectionChangeEventType, [](TCustomMonthweave*) {});
    Reader.BindMethod("ActivateDay", MWActivateDayEventType, [](TCustomMonthweave*, PDayCell) {});
    Reader.BindMethod("TodayChange", MWTodayChangeEventType, [](TCustomMonthweave*) {});
  }
};

// Paints, presses and keys on one calendar the resource made; a date the keys would take past
// the calendar's range is refused by the control as the application would see it.
void Exercise(TMonthweave& MW, TInput& In, TBitmap& Surface) {
  MW.HandleNeeded();
  THeadlessWindow* W = THeadlessHost::WindowOf(MW);
  if (W == nullptr) Finding("a calendar without its window");
  const uint16_t Keys[] = {VK_LEFT, VK_RIGHT, VK_UP,  VK_DOWN,   VK_PRIOR,
                           VK_NEXT, VK_HOME,  VK_END, VK_RETURN, VK_SPACE};
  try {
    W->PaintNow();
    W->SetDeviceCanvas(Surface.Canvas());
    W->PaintNow();
    W->SetDeviceCanvas(nullptr);
    for (int I = 0; I < 3; ++I) {
      const int32_t X = In.Byte() * 2, Y = In.Byte() * 2;
      W->Press(In.Byte() % 2 ? mbLeft : mbRight, {}, X, Y);
      W->HintAt(X, Y);
      W->PressKey(Keys[In.Byte() % std::size(Keys)]);
    }
    W->PaintNow();
  } catch (const EConvertError&) {
    W->SetDeviceCanvas(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication();
  SetApplicationExceptionHandler([](const std::exception&) {});
  RegisterStandardClasses();
  RegisterMonthweave();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TInput In(Data, Size);
  const String Text = TWriter(In).Resource();
  if (Trace) std::fprintf(stderr, "%s\n", Text.c_str());
  THeadlessHost Host;
  TMethods Methods;
  {
    TForm Form(nullptr);
    TFormReader Reader(Form);
    Methods.Bind(Reader);
    try {
      Reader.Read(Text);
    } catch (const EReadError& E) {
      if (Trace) std::fprintf(stderr, "EReadError: %s\n", E.what());
      const String Message = E.Message();
      if (Message.rfind("Line ", 0) != 0) Finding("an EReadError without its line", E.what());
    } catch (const std::exception& E) {
      Finding("reading raised something other than EReadError", E.what());
    }
    TBitmap Surface;
    Surface.SetSize(320, 240);
    for (int I = 0; I < Form.ComponentCount(); ++I)
      if (auto* MW = dynamic_cast<TMonthweave*>(Form.Components(I))) Exercise(*MW, In, Surface);
  }
  if (Methods.Made != Methods.Freed) Finding("a day record made was not handed back once");
  return 0;
}
