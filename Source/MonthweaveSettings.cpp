// The appearance settings: colour sets, the day-kind colours, and the header and week bar
// options, with their defaults, Assign rules and change notifications.
#include <typeinfo>

#include <monthweave/Monthweave.h>

namespace mw {

namespace {

// Assign accepts only a source of exactly the target's class, not a descendant.
template <typename T>
T* SameClass(TPersistent* Source) {
  // The null test must come first, since typeid on a dereferenced null pointer throws; the exact
  // type match is what makes the static_cast valid.
  return Source != nullptr && typeid(*Source) == typeid(T) ? static_cast<T*>(Source) : nullptr;
}

}  // namespace

// ---- TMonthweaveColor --------------------------------------------------------------------------

TMonthweaveColor::TMonthweaveColor() : FColorValues{clWindow, clWindowText, clGray, clNavy} {}

void TMonthweaveColor::Assign(TPersistent* Source) {
  if (auto* S = SameClass<TMonthweaveColor>(Source)) {
    // Goes through SetColor rather than copying the array, so a source that differs in two roles
    // fires FOnChange twice, and an equal one not at all.
    for (int I = 0; I < 4; ++I) SetColor(I, S->GetColor(I));
    return;
  }
  TPersistent::Assign(Source);
}

void TMonthweaveColor::SetColor(int Index, TColor Value) {
  TColor& Slot = FColorValues[CheckedRole(Index)];
  if (Slot == Value) return;
  Slot = Value;
  Changed();
}

TColor TMonthweaveColor::ColorOf(TMWColorType ColorType) const {
  switch (ColorType) {
    case ctForegroundColor: return ForegroundColor();
    case ctStaticsColor: return StaticColor();
    case ctInfoColor: return InfoColor();
    case ctBackgroundColor: break;
  }
  return BackgroundColor();
}

void TMonthweaveColor::Changed() {
  if (FOnChange) FOnChange(this);
}

// ---- TMonthweaveColors -------------------------------------------------------------------------

TMonthweaveColors::TMonthweaveColors(TCustomMonthweave* AOwner) : FOwner(AOwner) {
  for (auto& Set : FColorSets) {
    Set = std::make_unique<TMonthweaveColor>();
    Set->SetOnChange([this](TObject* Sender) { ColorChanged(Sender); });
  }
  FLine = clBtnFace;
  Sunday()->SetForegroundColor(clRed);
  Saturday()->SetForegroundColor(clGreen);
  TrailingDay()->SetForegroundColor(clBtnFace);
  TrailingDay()->SetInfoColor(clBtnFace);
  Selectday()->SetBackgroundColor(clSkyBlue);
  Selectday()->SetForegroundColor(clYellow);
  Selectday()->SetInfoColor(clWhite);
  DisabledDay()->SetForegroundColor(clGray);
  DisabledDay()->SetStaticColor(clGray);
  DisabledDay()->SetInfoColor(clGray);
}

TMonthweaveColors::~TMonthweaveColors() = default;

void TMonthweaveColors::Assign(TPersistent* Source) {
  if (auto* S = SameClass<TMonthweaveColors>(Source)) {
    FLine = S->FLine;
    for (size_t I = 0; I < FColorSets.size(); ++I)
      GetColorSet(static_cast<int>(I))->Assign(S->GetColorSet(I));
    return;
  }
  TPersistent::Assign(Source);
}

void TMonthweaveColors::SetLine(TColor Value) {
  if (FLine == Value) return;
  FLine = Value;
  // The value is stored even while the lines are hidden; only the notification is skipped.
  if (FOwner && FOwner->LinesVisible()) FOwner->ColorsChanged();
}

void TMonthweaveColors::SetColorSet(int Index, TMonthweaveColor* Value) {
  GetColorSet(Index)->Assign(Value);
}

void TMonthweaveColors::ColorChanged(TObject*) {
  // Which set changed makes no difference: the owner gets the same call for all six.
  if (FOwner) FOwner->ColorsChanged();
}

// ---- TMonthweaveBarOption ----------------------------------------------------------------------

TMonthweaveBarOption::TMonthweaveBarOption(TCustomMonthweave* AOwner)
    : FOwner(AOwner), FColor(std::make_unique<TMonthweaveColor>()) {
  // The descendant's constructor sets the colour defaults, when Changed is already its own.
  FColor->SetOnChange([this](TObject*) { Changed(false); });
}

TMonthweaveBarOption::~TMonthweaveBarOption() = default;

void TMonthweaveBarOption::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Changed(false);
}

void TMonthweaveBarOption::SetColor(TMonthweaveColor* Value) {
  // Assigning the bar's own set would change nothing, so it also skips the notification below.
  if (Value == FColor.get()) return;
  FColor->Assign(Value);
  // Comes on top of the reports FColor's handler makes during Assign: two differing colours give
  // three Changed(false) calls, and an equal set still gives one.
  Changed(false);
}

void TMonthweaveBarOption::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(true);
}

TPersistent* TMonthweaveBarOption::GetOwner() { return FOwner; }

// ---- TMonthweaveWeekBarOption ------------------------------------------------------------------

TMonthweaveWeekBarOption::TMonthweaveWeekBarOption(TCustomMonthweave* AOwner)
    : TMonthweaveBarOption(AOwner) {
  // The base constructor has finished, so the virtual Changed resolves to this class. Both colours
  // differ from TMonthweaveColor's defaults, and a non-null owner gets WeekBarChanged(false) twice
  // before construction ends.
  FColor->SetBackgroundColor(clBtnFace);
  FColor->SetForegroundColor(clGray);
  FWidth = 25;
}

void TMonthweaveWeekBarOption::Assign(TPersistent* Source) {
  if (auto* S = SameClass<TMonthweaveWeekBarOption>(Source)) {
    // The fields are written directly, not through the setters, so copying a new width or
    // visibility never asks for a layout from here.
    FVisible = S->FVisible;
    FFlat = S->FFlat;
    FColor->Assign(S->FColor.get());
    FWidth = S->FWidth;
    return;
  }
  TPersistent::Assign(Source);
}

void TMonthweaveWeekBarOption::SetWidth(int32_t Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  // The new width is stored first, so an owner that lays out inside this call reads the current
  // value.
  Changed(true);
}

void TMonthweaveWeekBarOption::Changed(bool Relayout) {
  if (FOwner) FOwner->WeekBarChanged(Relayout);
}

// ---- TMonthweaveHeaderOption -------------------------------------------------------------------

TMonthweaveHeaderOption::TMonthweaveHeaderOption(TCustomMonthweave* AOwner)
    : TMonthweaveBarOption(AOwner) {
  // All four roles differ from the defaults, so a non-null owner gets four HeaderChanged(false)
  // calls from this constructor.
  FColor->SetBackgroundColor(clGray);
  FColor->SetForegroundColor(clWhite);
  FColor->SetStaticColor(clWindowText);
  FColor->SetInfoColor(clBlue);
  FHeight = 20;
  FBold = true;
}

void TMonthweaveHeaderOption::Assign(TPersistent* Source) {
  if (auto* S = SameClass<TMonthweaveHeaderOption>(Source)) {
    // As in the week bar's Assign, the direct writes bypass Changed(true); only differing colours
    // report, each with Changed(false).
    FVisible = S->FVisible;
    FFlat = S->FFlat;
    FHeight = S->FHeight;
    FColor->Assign(S->FColor.get());
    FBold = S->FBold;
    return;
  }
  TPersistent::Assign(Source);
}

void TMonthweaveHeaderOption::SetBold(bool Value) {
  if (FBold == Value) return;
  FBold = Value;
  // Bold leaves the header's height alone, so a repaint is enough; SetHeight passes true because
  // the regions move.
  Changed(false);
}

void TMonthweaveHeaderOption::SetHeight(int32_t Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed(true);
}

void TMonthweaveHeaderOption::Changed(bool Relayout) {
  if (FOwner) FOwner->HeaderChanged(Relayout);
}

}  // namespace mw
