// The demonstration's main form: a calendar whose days each carry a TDayData record owned by
// the form, a memo and an "Update" button to edit the focused day's text, five navigation
// buttons and a status bar showing the selected date.
#pragma once

#include <monthweave/Buttons.h>
#include <monthweave/ComCtrls.h>
#include <monthweave/ExtCtrls.h>
#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>
#include <monthweave/StdCtrls.h>

namespace mw {

// The application's data for one day; one record per day cell, reached through Cell->Data.
class TDayData {
 public:
  String Text;
};

class TUserDataMWForm : public TForm {
 public:
  explicit TUserDataMWForm(TComponent* AOwner);
  // Frees the controls while the form is whole: the calendar hands its records to MWFreeDay.
  ~TUserDataMWForm() override;

  TMonthweave* MW = nullptr;
  TPanel* TopPanel = nullptr;
  TPanel* ChangePanel = nullptr;
  TStatusBar* StatusBar = nullptr;
  TSpeedButton* PrevYearButton = nullptr;
  TSpeedButton* PrevMonthButton = nullptr;
  TSpeedButton* TodayButton = nullptr;
  TSpeedButton* NextMonthButton = nullptr;
  TSpeedButton* NextYearButton = nullptr;
  TMemo* Memo = nullptr;
  TButton* UpdateButton = nullptr;

  void MWSelectDay(TCustomMonthweave* Sender, PDayCell Cell);
  void MWInitializeDay(TCustomMonthweave* Sender, PDayCell Cell);
  void MWFreeDay(TCustomMonthweave* Sender, PDayCell Cell);
  void UpdateButtonClick(TObject* Sender);
  void MWGetText(TCustomMonthweave* Sender, PDayCell Cell, TMWTextType TextType, String& Text);
  void PrevYearButtonClick(TObject* Sender);
  void FormCreate(TObject* Sender);

  // The user's language in the calendar's header and the status bar (the long date, as a
  // screen reader reads the day). Off by default; MONTHWEAVE_USER_LANGUAGE=1 switches it on.
  bool UserLanguage() const { return FUserLanguage; }
  void SetUserLanguage(bool Value);

 private:
  String StatusText(TDateTime Date) const;

  bool FUserLanguage = false;
  // The cell's record; nil for no cell or a cell the calendar has not prepared yet.
  TDayData* GetDayData(PDayCell Cell);
};

extern TUserDataMWForm* UserDataMWForm;

}  // namespace mw
