// The main form's handlers: records are made when the calendar prepares a day and released
// when it lets the day go; the memo and the status bar follow the selected day.
#include "UserDataMW.h"

#include <cstdlib>
#include <memory>

#include <monthweave/Backend.h>
#include <monthweave/DateUtils.h>
#include <monthweave/FormReader.h>
#include <monthweave/MonthweaveEventTypes.h>
#include <monthweave/SysUtils.h>

namespace mw {

extern const char* const UserDataMWResource;

TUserDataMWForm* UserDataMWForm = nullptr;

namespace {

// The unit's initialization: random texts differ from run to run, and the resource can name
// the platform's controls and the calendar.
const bool Initialized = [] {
  Randomize();
  RegisterStandardClasses();
  RegisterMonthweave();
  return true;
}();

}  // namespace

TUserDataMWForm::TUserDataMWForm(TComponent* AOwner) : TForm(AOwner) {
  (void)Initialized;
  TFormReader Reader(*this);
  Reader.BindField("MW", MW);
  Reader.BindField("TopPanel", TopPanel);
  Reader.BindField("ChangePanel", ChangePanel);
  Reader.BindField("StatusBar", StatusBar);
  Reader.BindField("PrevYearButton", PrevYearButton);
  Reader.BindField("PrevMonthButton", PrevMonthButton);
  Reader.BindField("TodayButton", TodayButton);
  Reader.BindField("NextMonthButton", NextMonthButton);
  Reader.BindField("NextYearButton", NextYearButton);
  Reader.BindField("Memo", Memo);
  Reader.BindField("UpdateButton", UpdateButton);
  Reader.BindMethod("MWSelectDay", MWSelectDayEventType,
                    [this](TCustomMonthweave* S, PDayCell C) { MWSelectDay(S, C); });
  Reader.BindMethod("MWInitializeDay", MWInitializeDayEventType,
                    [this](TCustomMonthweave* S, PDayCell C) { MWInitializeDay(S, C); });
  Reader.BindMethod("MWFreeDay", MWFreeDayEventType,
                    [this](TCustomMonthweave* S, PDayCell C) { MWFreeDay(S, C); });
  Reader.BindMethod("UpdateButtonClick", NotifyEventType,
                    [this](TObject* S) { UpdateButtonClick(S); });
  Reader.BindMethod("MWGetText", MWGetTextEventType,
                    [this](TCustomMonthweave* S, PDayCell C, TMWTextType T, String& Text) {
                      MWGetText(S, C, T, Text);
                    });
  Reader.BindMethod("PrevYearButtonClick", NotifyEventType,
                    [this](TObject* S) { PrevYearButtonClick(S); });
  Reader.BindMethod("FormCreate", NotifyEventType, [this](TObject* S) { FormCreate(S); });
  Reader.Read(UserDataMWResource);
  if (const char* On = std::getenv("MONTHWEAVE_USER_LANGUAGE"); On && String(On) == "1")
    SetUserLanguage(true);
}

void TUserDataMWForm::SetUserLanguage(bool Value) {
  FUserLanguage = Value;
  MW->SetLocaleDayNames(Value);
  if (StatusBar != nullptr) StatusBar->SetSimpleText(StatusText(MW->Date()));
}

String TUserDataMWForm::StatusText(TDateTime Date) const {
  if (!FUserLanguage) return DateToStr(Date);
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date, Y, M, D);
  return FormatLongDate(Y, M, D);
}

TUserDataMWForm::~TUserDataMWForm() { DestroyComponents(); }

void TUserDataMWForm::MWSelectDay(TCustomMonthweave*, PDayCell Cell) {
  // The first call comes while the resource is read, before the status bar and the memo exist.
  if (StatusBar != nullptr) StatusBar->SetSimpleText(StatusText(Cell->Date));
  if (Memo == nullptr) return;
  // A day of a new month has no record until the next paint: it is made now, so that the memo
  // shows this day's text and never the previous day's.
  MW->InitializeDay(Cell);
  TDayData* Data = GetDayData(Cell);
  Memo->SetText(Data != nullptr ? Data->Text : String());
}

void TUserDataMWForm::MWInitializeDay(TCustomMonthweave*, PDayCell Cell) {
  auto Data = std::make_unique<TDayData>();
  if (Random(99) % 3 == 0) Data->Text = "InfoText " + IntToStr(Random(999));
  Cell->Data = Data.release();
}

void TUserDataMWForm::MWFreeDay(TCustomMonthweave*, PDayCell Cell) {
  delete static_cast<TDayData*>(Cell->Data);
  Cell->Data = nullptr;
}

void TUserDataMWForm::UpdateButtonClick(TObject*) {
  PDayCell Cell = MW->FocusedCell();
  MW->InitializeDay(Cell);  // when the paint has not made its record yet
  TDayData* Data = GetDayData(Cell);
  if (Data == nullptr) return;  // no day is focused
  Data->Text = Memo->Text();
  MW->Repaint();
}

void TUserDataMWForm::MWGetText(TCustomMonthweave*, PDayCell Cell, TMWTextType TextType,
                                String& Text) {
  TDayData* Data = TextType == ttInfoText ? GetDayData(Cell) : nullptr;
  Text = Data != nullptr ? Data->Text : String();
}

void TUserDataMWForm::PrevYearButtonClick(TObject* Sender) {
  auto* Button = dynamic_cast<TComponent*>(Sender);
  if (Button == nullptr) return;
  switch (Button->Tag()) {
    case 0: MW->PrevYear(); break;
    case 1: MW->PrevMonth(); break;
    case 2: MW->GoToday(); break;
    case 3: MW->NextMonth(); break;
    case 4: MW->NextYear(); break;
    default: break;
  }
}

void TUserDataMWForm::FormCreate(TObject*) {}

TDayData* TUserDataMWForm::GetDayData(PDayCell Cell) {
  return Cell != nullptr ? static_cast<TDayData*>(Cell->Data) : nullptr;
}

}  // namespace mw
