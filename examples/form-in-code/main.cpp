// A form built in code, without a resource file: a calendar filling the window, the chosen day
// in a status bar, and a short text under every Monday.
#include <monthweave/ComCtrls.h>
#include <monthweave/DateUtils.h>
#include <monthweave/Forms.h>
#include <monthweave/Monthweave.h>

using namespace mw;

class TCalendarForm : public TForm {
 public:
  explicit TCalendarForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Monthweave: a form in code");
    SetClientSize(480, 360);
    SetPosition(poScreenCenter);

    StatusBar = new TStatusBar(this);  // the form owns and frees its controls
    StatusBar->SetParent(this);
    StatusBar->SetSimplePanel(true);

    Calendar = new TMonthweave(this);
    Calendar->SetParent(this);
    Calendar->SetAlign(alClient);
    Calendar->SetOnSelectDay([this](TCustomMonthweave*, PDayCell Cell) {
      StatusBar->SetSimpleText("Selected: " + DateToStr(Cell->Date));
    });
    Calendar->SetOnGetText([](TCustomMonthweave*, PDayCell Cell, TMWTextType Type, String& Text) {
      if (Type == ttInfoText && DayOfTheWeek(Cell->Date) == 1) Text = "Team meeting";
    });
    Calendar->SetDate(Today());
  }
  ~TCalendarForm() override { DestroyComponents(); }

  TMonthweave* Calendar = nullptr;
  TStatusBar* StatusBar = nullptr;
};

TCalendarForm* CalendarForm = nullptr;

// "--screenshot FILE" writes the window to FILE and exits instead of running.
int main() {
  Application->Initialize();
  Application->CreateForm(CalendarForm);
  return Application->Run();
}
