// The control's published properties and events by the names form resources use, so that a
// form resource can create a TMonthweave and apply its designed values in their stored order.
#include <iterator>
#include <string>

#include <monthweave/FormReader.h>
#include <monthweave/Monthweave.h>
#include <monthweave/MonthweaveEventTypes.h>

namespace mw {

namespace {

const char* const RoleNames[] = {"BackgroundColor", "ForegroundColor", "StaticColor", "InfoColor"};
const char* const ColorSetNames[] = {"Sunday",      "Saturday",  "Today",      "Day",
                                     "TrailingDay", "Selectday", "DisabledDay"};
const char* const OptionNames[] = {"moTrailingDays",
                                   "moBackground",
                                   "moAlphaBlendingSelection",
                                   "moLines",
                                   "moHint",
                                   "moDayOnly",
                                   "moAutoFontSize",
                                   "moRightClickSelect",
                                   "moClickTrailingDay",
                                   "moRangeSelect",
                                   "moSelectionKeepsDates",
                                   "moWatchToday",
                                   "moGridLines"};
const char* const DisplayNames[] = {"dsLeftTop", "dsLeftBottom", "dsRightTop", "dsRightBottom",
                                    "dsCenter",  "dsTile",       "dsStretch"};
const char* const BorderStyleNames[] = {"bsNone", "bsSingle"};
// Indexed by TWeek: no name for 0.
const char* const WeekDayNames[] = {"",           "wdMonday", "wdTuesday",  "wdWednesday",
                                    "wdThursday", "wdFriday", "wdSaturday", "wdSunday"};
const char* const WeekNumberRuleNames[] = {"wrCountFromJanuary", "wrIso8601",
                                           "wrWeekOfJanuaryFirst", "wrLocale"};
const char* const DayNumberAlignmentNames[] = {"daTopLeft", "daCenter"};

using TMW = TCustomMonthweave;
using TValue = TResourceValue;

// One property of the control: its resource name and how a value reaches it.
struct TProperty {
  // The full path below the control, with a dot where the value belongs to a sub-object.
  const char* Name;
  // A plain function pointer, so only lambdas that capture nothing fit here; the control and the
  // value arrive as arguments.
  void (*Apply)(TMW& C, const TValue& V);
};

const TProperty Properties[] = {
    {"Header.Bold", [](TMW& C, const TValue& V) { C.Header()->SetBold(V.AsBoolean()); }},
    {"Header.Flat", [](TMW& C, const TValue& V) { C.Header()->SetFlat(V.AsBoolean()); }},
    {"Header.Height",
     [](TMW& C, const TValue& V) { C.Header()->SetHeight(V.AsInteger(0, MaxControlExtent)); }},
    {"Header.Visible", [](TMW& C, const TValue& V) { C.Header()->SetVisible(V.AsBoolean()); }},
    {"WeekBar.Flat", [](TMW& C, const TValue& V) { C.WeekBar()->SetFlat(V.AsBoolean()); }},
    {"WeekBar.Width",
     [](TMW& C, const TValue& V) { C.WeekBar()->SetWidth(V.AsInteger(0, MaxControlExtent)); }},
    {"WeekBar.Visible", [](TMW& C, const TValue& V) { C.WeekBar()->SetVisible(V.AsBoolean()); }},
    {"BackgroundImage.Data",
     [](TMW& C, const TValue& V) { LoadPictureData(*C.BackgroundImage(), V.AsBinary()); }},
    {"BackgroundImageColor",
     [](TMW& C, const TValue& V) { C.SetBackgroundImageColor(V.AsColor()); }},
    {"BackgroundDisplay",
     [](TMW& C, const TValue& V) {
       C.SetBackgroundDisplay(static_cast<TMonthweaveBackgroundDisplay>(V.AsEnum(DisplayNames)));
     }},
    {"BorderStyle",
     [](TMW& C, const TValue& V) {
       C.SetBorderStyle(static_cast<TBorderStyle>(V.AsEnum(BorderStyleNames)));
     }},
    {"Colors.Line", [](TMW& C, const TValue& V) { C.Colors()->SetLine(V.AsColor()); }},
    {"MultiSelect", [](TMW& C, const TValue& V) { C.SetMultiSelect(V.AsBoolean()); }},
    {"Options",
     [](TMW& C, const TValue& V) { C.SetOptions(V.AsSet<TMonthweaveOptions>(OptionNames)); }},
    {"SelectionEllipse",
     [](TMW& C, const TValue& V) { C.SetSelectionEllipse(V.AsInteger(0, MaxControlExtent)); }},
    {"Locale", [](TMW& C, const TValue& V) { C.SetLocale(V.AsString()); }},
    {"FirstDayOfWeek", [](TMW& C, const TValue& V) { C.SetFirstDayOfWeek(V.AsInteger()); }},
    {"WeekendDays",
     [](TMW& C, const TValue& V) { C.SetWeekendDays(V.AsSet<TWeekDays>(WeekDayNames)); }},
    {"WeekNumberRule",
     [](TMW& C, const TValue& V) {
       C.SetWeekNumberRule(static_cast<TWeekNumberRule>(V.AsEnum(WeekNumberRuleNames)));
     }},
    {"DayNumberAlignment",
     [](TMW& C, const TValue& V) {
       C.SetDayNumberAlignment(static_cast<TDayNumberAlignment>(V.AsEnum(DayNumberAlignmentNames)));
     }},
    {"MinDate", [](TMW& C, const TValue& V) { C.SetMinDate(V.AsFloat()); }},
    {"MaxDate", [](TMW& C, const TValue& V) { C.SetMaxDate(V.AsFloat()); }},
    {"Date", [](TMW& C, const TValue& V) { C.SetDate(V.AsFloat()); }},
};

// The colour sets: each takes its four roles by name ("Colors.Sunday.InfoColor").
struct TColorSetPath {
  // An owned string, unlike TProperty's Name, because the six "Colors." paths are put together at
  // run time.
  String Path;
  // It captures nothing either, which is why the set's number travels beside it in Index and is
  // passed back in on each call.
  TMonthweaveColor* (*SetOf)(TMW& C, int Index);
  int Index;
};

std::vector<TColorSetPath> ColorSetPaths() {
  std::vector<TColorSetPath> Paths{
      {"Header.Color", [](TMW& C, int) { return C.Header()->Color(); }, 0},
      {"WeekBar.Color", [](TMW& C, int) { return C.WeekBar()->Color(); }, 0}};
  for (int Set = 0; Set < static_cast<int>(std::size(ColorSetNames)); ++Set)
    Paths.push_back({String("Colors.") + ColorSetNames[Set],
                     [](TMW& C, int Index) { return C.Colors()->GetColorSet(Index); }, Set});
  return Paths;
}

template <typename TEvent>
void RegisterEvent(TClassRegistry& R, const String& Name, TEventType<TEvent> Type,
                   void (TMW::*Setter)(TEvent)) {
  R.RegisterProperty<TMW>(Name, [Type, Setter](TMW& C, const TValue& V, TFormReader& Reader) {
    (C.*Setter)(Reader.Method(V.AsIdent(), Type));
  });
}

}  // namespace

void RegisterMonthweave() {
  TClassRegistry& R = TClassRegistry::Instance();
  R.RegisterClass("TMonthweave", [](TComponent* Owner) { return new TMonthweave(Owner); });

  for (const TProperty& P : Properties)
    R.RegisterProperty<TMW>(
        P.Name, [Apply = P.Apply](TMW& C, const TValue& V, TFormReader&) { Apply(C, V); });
  for (const TColorSetPath& P : ColorSetPaths())
    for (int Role = 0; Role < 4; ++Role)
      R.RegisterProperty<TMW>(P.Path + "." + RoleNames[Role],
                              [P, Role](TMW& C, const TValue& V, TFormReader&) {
                                P.SetOf(C, P.Index)->SetColor(Role, V.AsColor());
                              });

  RegisterEvent(R, "OnInitializeDay", MWInitializeDayEventType, &TMW::SetOnInitializeDay);
  RegisterEvent(R, "OnFreeDay", MWFreeDayEventType, &TMW::SetOnFreeDay);
  RegisterEvent(R, "OnGetHeaderText", MWGetHeaderTextEventType, &TMW::SetOnGetHeaderText);
  RegisterEvent(R, "OnGetText", MWGetTextEventType, &TMW::SetOnGetText);
  RegisterEvent(R, "OnGetHintText", MWGetHintTextEventType, &TMW::SetOnGetHintText);
  RegisterEvent(R, "OnGetHeaderColor", MWGetHeaderColorEventType, &TMW::SetOnGetHeaderColor);
  RegisterEvent(R, "OnGetWeekbarColor", MWGetWeekbarColorEventType, &TMW::SetOnGetWeekbarColor);
  RegisterEvent(R, "OnGetColor", MWGetColorEventType, &TMW::SetOnGetColor);
  RegisterEvent(R, "OnPaintHeader", MWPaintHeaderEventType, &TMW::SetOnPaintHeader);
  RegisterEvent(R, "OnPaintWeekBar", MWPaintWeekBarEventType, &TMW::SetOnPaintWeekBar);
  RegisterEvent(R, "OnPaintText", MWPaintTextEventType, &TMW::SetOnPaintText);
  RegisterEvent(R, "OnSelectDay", MWSelectDayEventType, &TMW::SetOnSelectDay);
  RegisterEvent(R, "OnGetWeekNumber", MWGetWeekNumberEventType, &TMW::SetOnGetWeekNumber);
  RegisterEvent(R, "OnGetDayEnabled", MWGetDayEnabledEventType, &TMW::SetOnGetDayEnabled);
  RegisterEvent(R, "OnSelectionChange", MWSelectionChangeEventType, &TMW::SetOnSelectionChange);
  RegisterEvent(R, "OnActivateDay", MWActivateDayEventType, &TMW::SetOnActivateDay);
  RegisterEvent(R, "OnTodayChange", MWTodayChangeEventType, &TMW::SetOnTodayChange);

  // What TMonthweave publishes, in its stored order; the platform's classes register the
  // setters of their own properties (Left, Font, Anchors, OnEnter, ...). Color, Caption,
  // ShowHint, OnClick and the other names its bases take are not published here.
  R.RegisterPublished<TMonthweave>({"Tag",
                                    "Left",
                                    "Top",
                                    "Width",
                                    "Height",
                                    "Cursor",
                                    "Hint",
                                    "HelpType",
                                    "HelpKeyword",
                                    "HelpContext",
                                    "Header",
                                    "WeekBar",
                                    "BackgroundImage",
                                    "BackgroundImageColor",
                                    "BackgroundDisplay",
                                    "BorderStyle",
                                    "Colors",
                                    "MultiSelect",
                                    "Options",
                                    "SelectionEllipse",
                                    "Locale",
                                    "FirstDayOfWeek",
                                    "WeekendDays",
                                    "WeekNumberRule",
                                    "DayNumberAlignment",
                                    "MinDate",
                                    "MaxDate",
                                    "OnInitializeDay",
                                    "OnFreeDay",
                                    "OnGetHeaderText",
                                    "OnGetText",
                                    "OnGetHintText",
                                    "OnGetHeaderColor",
                                    "OnGetWeekbarColor",
                                    "OnGetColor",
                                    "OnPaintHeader",
                                    "OnPaintWeekBar",
                                    "OnPaintText",
                                    "OnSelectDay",
                                    "OnGetWeekNumber",
                                    "OnGetDayEnabled",
                                    "OnSelectionChange",
                                    "OnActivateDay",
                                    "OnTodayChange",
                                    "Date",
                                    "Align",
                                    "Anchors",
                                    "BevelEdges",
                                    "BevelInner",
                                    "BevelOuter",
                                    "BevelKind",
                                    "BevelWidth",
                                    "BorderWidth",
                                    "BiDiMode",
                                    "Constraints",
                                    "DockSite",
                                    "DragCursor",
                                    "DragKind",
                                    "DragMode",
                                    "Font",
                                    "ParentFont",
                                    "PopupMenu",
                                    "Visible",
                                    "OnEnter",
                                    "OnExit",
                                    "OnMouseDown",
                                    "OnMouseMove",
                                    "OnMouseUp",
                                    "OnResize"});
}

}  // namespace mw
