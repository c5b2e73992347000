// The control's published properties and events by the names form resources use, so that a
// form resource can create a TMonthweave and apply its designed values in their stored order.
#include <string>

#include <monthweave/FormReader.h>
#include <monthweave/Monthweave.h>

namespace mw {

namespace {

const char* const RoleNames[] = {"BackgroundColor", "ForegroundColor", "StaticColor", "InfoColor"};
const char* const ColorSetNames[] = {"Sunday", "Saturday",    "Today",
                                     "Day",    "TrailingDay", "Selectday"};
const char* const OptionNames[] = {
    "moTrailingDays", "moBackground",   "moAlphaBlendingSelection", "moLines",           "moHint",
    "moDayOnly",      "moAutoFontSize", "moRightClickSelect",       "moClickTrailingDay"};
const char* const DisplayNames[] = {"dsLeftTop", "dsLeftBottom", "dsRightTop", "dsRightBottom",
                                    "dsCenter",  "dsTile",       "dsStretch"};
const char* const BorderStyleNames[] = {"bsNone", "bsSingle"};

using TMW = TCustomMonthweave;

void RegisterColorSet(TClassRegistry& R, const String& Path, TMonthweaveColor* (*SetOf)(TMW&, int),
                      int SetIndex) {
  for (int Role = 0; Role < 4; ++Role)
    R.RegisterProperty<TMW>(Path + "." + RoleNames[Role],
                            [SetOf, SetIndex, Role](TMW& C, const TResourceValue& V, TFormReader&) {
                              SetOf(C, SetIndex)->SetColor(Role, V.AsColor());
                            });
}

template <typename TEvent>
void RegisterEvent(TClassRegistry& R, const String& Name, void (TMW::*Setter)(TEvent)) {
  R.RegisterProperty<TMW>(Name, [Setter](TMW& C, const TResourceValue& V, TFormReader& Reader) {
    (C.*Setter)(Reader.Method<TEvent>(V.AsIdent()));
  });
}

}  // namespace

void RegisterMonthweave() {
  TClassRegistry& R = TClassRegistry::Instance();
  R.RegisterClass("TMonthweave", [](TComponent* Owner) { return new TMonthweave(Owner); });

  R.RegisterProperty<TMW>("Header.Bold", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.Header()->SetBold(V.AsBoolean());
  });
  R.RegisterProperty<TMW>("Header.Flat", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.Header()->SetFlat(V.AsBoolean());
  });
  R.RegisterProperty<TMW>("Header.Height", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.Header()->SetHeight(V.AsInteger());
  });
  R.RegisterProperty<TMW>("Header.Visible", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.Header()->SetVisible(V.AsBoolean());
  });
  RegisterColorSet(
      R, "Header.Color", [](TMW& C, int) { return C.Header()->Color(); }, 0);

  R.RegisterProperty<TMW>("WeekBar.Flat", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.WeekBar()->SetFlat(V.AsBoolean());
  });
  RegisterColorSet(
      R, "WeekBar.Color", [](TMW& C, int) { return C.WeekBar()->Color(); }, 0);
  R.RegisterProperty<TMW>("WeekBar.Width", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.WeekBar()->SetWidth(V.AsInteger());
  });
  R.RegisterProperty<TMW>("WeekBar.Visible", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.WeekBar()->SetVisible(V.AsBoolean());
  });

  R.RegisterProperty<TMW>("BackgroundImageColor",
                          [](TMW& C, const TResourceValue& V, TFormReader&) {
                            C.SetBackgroundImageColor(V.AsColor());
                          });
  R.RegisterProperty<TMW>("BackgroundDisplay", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.SetBackgroundDisplay(static_cast<TMonthweaveBackgroundDisplay>(V.AsEnum(DisplayNames)));
  });
  R.RegisterProperty<TMW>("BorderStyle", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.SetBorderStyle(static_cast<TBorderStyle>(V.AsEnum(BorderStyleNames)));
  });
  R.RegisterProperty<TMW>("Colors.Line", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.Colors()->SetLine(V.AsColor());
  });
  for (int Set = 0; Set < 6; ++Set)
    RegisterColorSet(
        R, String("Colors.") + ColorSetNames[Set],
        [](TMW& C, int Index) { return C.Colors()->GetColorSet(Index); }, Set);
  R.RegisterProperty<TMW>("MultiSelect", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.SetMultiSelect(V.AsBoolean());
  });
  R.RegisterProperty<TMW>("Options", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.SetOptions(V.AsSet<TMonthweaveOptions>(OptionNames));
  });
  R.RegisterProperty<TMW>("SelectionEllipse", [](TMW& C, const TResourceValue& V, TFormReader&) {
    C.SetSelectionEllipse(V.AsInteger());
  });

  RegisterEvent(R, "OnInitializeDay", &TMW::SetOnInitializeDay);
  RegisterEvent(R, "OnFreeDay", &TMW::SetOnFreeDay);
  RegisterEvent(R, "OnGetHeaderText", &TMW::SetOnGetHeaderText);
  RegisterEvent(R, "OnGetText", &TMW::SetOnGetText);
  RegisterEvent(R, "OnGetHintText", &TMW::SetOnGetHintText);
  RegisterEvent(R, "OnGetHeaderColor", &TMW::SetOnGetHeaderColor);
  RegisterEvent(R, "OnGetWeekbarColor", &TMW::SetOnGetWeekbarColor);
  RegisterEvent(R, "OnGetColor", &TMW::SetOnGetColor);
  RegisterEvent(R, "OnPaintHeader", &TMW::SetOnPaintHeader);
  RegisterEvent(R, "OnPaintWeekBar", &TMW::SetOnPaintWeekBar);
  RegisterEvent(R, "OnPaintText", &TMW::SetOnPaintText);
  RegisterEvent(R, "OnSelectDay", &TMW::SetOnSelectDay);

  R.RegisterProperty<TMW>(
      "Date", [](TMW& C, const TResourceValue& V, TFormReader&) { C.SetDate(V.AsFloat()); });
}

}  // namespace mw
