// The application and its forms. TApplication starts the window system, makes the forms it
// owns (the first is the main form), runs the event loop and shows the errors caught at the
// loop's boundary. TForm is a top-level window: a caption, a client area and a close protocol.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <monthweave/Controls.h>

namespace mw {

// Where a form appears when first shown: at its Left and Top, or centred on the primary screen.
enum TPosition : uint8_t { poDesigned, poScreenCenter };
// What closing a form does: nothing, hide it, free it (soon after), or minimise it (here: hide).
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
// OnClose: Action comes in as caHide; what the handler leaves there is done.
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// OnException: an error nobody caught, to be shown or logged.
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication;

// A form's bounds are its client area: the window manager's frame is not counted, so Width and
// ClientWidth agree.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);  // hidden, 320 x 240
  ~TForm() override;

  // The client area's width and height (the form's own, frame not counted); read them with
  // ClientWidth and ClientHeight.
  // @{
  void SetClientWidth(int32_t Value) { SetClientSize(Value, ClientHeight()); }
  void SetClientHeight(int32_t Value) { SetClientSize(ClientWidth(), Value); }
  // @}
  // Where the form appears when shown; poDesigned by default.
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // Kept for forms that set it; nothing is scaled (pixel sizes are fixed at 96 DPI).
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }

  // Once the form is made and its reference assigned (TApplication::CreateForm).
  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Handler) { FOnCreate = std::move(Handler); }
  // When the form is asked to close (Close, or the window's close button).
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent Handler) { FOnClose = std::move(Handler); }

  // Makes the window if needed and shows it; poScreenCenter centres it on the primary screen.
  void Show();
  // Hides the form (Visible off); it stays, and Show brings it back.
  void Hide() { SetVisible(false); }
  // Asks OnClose (caHide unless it says otherwise) and acts on the answer. Closing the main
  // form ends the application's event loop.
  void Close();
  // Frees the form once control is back in the event loop (safe from its own handlers).
  void Release();

 protected:
  virtual void DoCreate();                     // fires OnCreate
  virtual void DoClose(TCloseAction& Action);  // fires OnClose

 private:
  friend class TApplication;

  TPosition FPosition = poDesigned;
  bool FScaled = true;
  TSlot<TNotifyEvent> FOnCreate;
  TSlot<TCloseEvent> FOnClose;
};

// The program's application: it starts the window system, owns the forms, runs the event loop
// and reports the errors nobody caught. One exists, Application, which is never destroyed.
class TApplication : public TComponent {
 public:
  // The application; the program makes one (Application) and it owns the forms.
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;  // frees the forms before the window system goes

  // Starts the window system: a QApplication over the process's command line (unless one
  // exists) and the Qt window host; errors nobody catches are shown by HandleException from now
  // on. EInvalidOperation when a Qt application of another kind is already running.
  void Initialize();

  // Makes a form owned by the application and assigns it to Reference before OnCreate fires;
  // the first form made is the main form.
  template <typename T>
  void CreateForm(T*& Reference) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    T* Form = new T(this);
    Reference = Form;
    if (!FMainForm) {
      FMainForm = Form;
      FTerminated = false;  // a new main form starts a new run
    }
    static_cast<TForm*>(Form)->DoCreate();
  }
  // The first form CreateForm made; nil before.
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and runs the event loop until it closes; returns the exit status.
  // With "--screenshot FILE" on the command line it runs RunScreenshot(FILE) instead. When
  // Initialize started the window system, Run ends it before returning: the forms are freed
  // and the QApplication goes, all before Qt's own teardown at exit. Whatever is still open
  // when the process exits (exit() from a handler, a program that never ran) is left to the
  // end of the process untouched.
  int Run();
  // Shows the main form off screen, waits for its first paint and writes the window to FILE
  // as PNG; 0 on success, non-zero with one line on standard error otherwise.
  int RunScreenshot(const String& FileName);
  void Terminate();  // ends Run's event loop
  // Whether Terminate was called (or the main form closed) since the main form was made.
  bool Terminated() const { return FTerminated; }
  // Handles the events waiting now, then frees the forms released meanwhile.
  void ProcessMessages();

  // Shows an error: OnException when set; else a message box over the main form when it has a
  // window on a real display; else one line on standard error. Never raises.
  void HandleException(const std::exception& E);
  // Shows or logs the errors HandleException receives, in place of the message box.
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Handler) { FOnException = std::move(Handler); }

  // The command line: ParamStr(0) is the program, "" past the end; ParamCount counts the
  // arguments after the program.
  // @{
  String ParamStr(int Index) const;
  int ParamCount() const;
  // @}

 private:
  friend class TForm;
  struct TImpl;

  void FormDestroyed(TForm* Form);
  // Frees the forms, then the window host and the QApplication it made.
  void ShutDown();
  // Ends what Initialize started once a run is over; returns Status.
  int EndRun(int Status);
  void ReleaseForm(TForm* Form);
  void FreeReleasedForms();
  const std::vector<String>& Params() const;

  std::unique_ptr<TImpl> FImpl;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  TSlot<TExceptionEvent> FOnException;
  std::vector<TForm*> FReleased;  // waiting to be freed
};

// The application of the process; never nil while the program runs.
extern TApplication* Application;

// The work area of the primary screen; empty without a display.
TRect ScreenWorkArea();

}  // namespace mw
