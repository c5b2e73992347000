// The application object: starting and ending the window system, the event loop, the
// screenshot mode, released forms and the errors caught at the loop's boundary. The window
// system itself is the back end's (TWindowSystem).
#include <monthweave/Forms.h>

#include <algorithm>
#include <cstdio>

#include <monthweave/Backend.h>

namespace mw {

struct TApplication::TImpl {
  bool Started = false;  // the window system was started by us
  bool Initialized = false;
  bool Screenshot = false;
  bool ShowingError = false;
  bool FreeQueued = false;
  bool HandlerInstalled = false;
  TExceptionHandler PreviousHandler;
};

namespace {

// Never destroyed, and nothing runs from an exit handler: at exit Qt's own statics may be gone
// already, so what is still open then stays to the end of the process.
TApplication& GApplication = *new TApplication;

// Error text on one line of standard error.
void WriteErrorLine(const String& Message) {
  String Line = Message;
  for (char& C : Line)
    if (C == '\n' || C == '\r') C = ' ';
  std::fprintf(stderr, "%s\n", Line.c_str());
  std::fflush(stderr);
}

TWindowSystem& RequireWindowSystem() {
  TWindowSystem* System = WindowSystem();
  if (!System)
    throw EInvalidOperation("There is no window system: no platform back end is linked in");
  return *System;
}

}  // namespace

TApplication* Application = &GApplication;

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {}

TApplication::~TApplication() {
  ShutDown();
  if (Application == this) Application = nullptr;
}

void TApplication::ShutDown() {
  // Forms go while the window system they live in still exists.
  while (ComponentCount() > 0) Free(Components(ComponentCount() - 1));
  FReleased.clear();
  if (FImpl->HandlerInstalled) {
    SetApplicationExceptionHandler(std::move(FImpl->PreviousHandler));
    FImpl->HandlerInstalled = false;
  }
  if (FImpl->Initialized)
    if (TWindowSystem* System = WindowSystem()) System->Stop();
  FImpl->Started = false;
  FImpl->Initialized = false;
}

void TApplication::Initialize() {
  if (FImpl->Initialized) return;
  if (RequireWindowSystem().Start(Params())) FImpl->Started = true;
  FImpl->PreviousHandler =
      SetApplicationExceptionHandler([this](const std::exception& E) { HandleException(E); });
  FImpl->HandlerInstalled = true;
  FImpl->Initialized = true;
}

// A window system the application started ends with its run, while all of Qt still exists.
int TApplication::EndRun(int Status) {
  if (FImpl->Started) ShutDown();
  return Status;
}

int TApplication::Run() {
  for (int I = 1; I <= ParamCount(); ++I) {
    const String Arg = ParamStr(I);
    if (Arg == "--screenshot") {
      if (I == ParamCount()) {
        WriteErrorLine("--screenshot needs the name of the PNG file to write");
        return 2;
      }
      return EndRun(RunScreenshot(ParamStr(I + 1)));
    }
    if (Arg.rfind("--screenshot=", 0) == 0) return EndRun(RunScreenshot(Arg.substr(13)));
  }
  Initialize();
  if (!FMainForm || FTerminated) return 0;
  FMainForm->Show();
  if (!FMainForm || FTerminated) return 0;
  return EndRun(RequireWindowSystem().Exec());
}

int TApplication::RunScreenshot(const String& FileName) {
  Initialize();
  TForm* Form = FMainForm;
  if (!Form) {
    WriteErrorLine("There is no main form to take a screenshot of");
    return 1;
  }
  TScopedValue<bool> Quiet(FImpl->Screenshot, true);  // no dialog may wait for a user now
  try {
    const String Error = RequireWindowSystem().Screenshot(*Form, FileName);
    if (!Error.empty()) {
      WriteErrorLine(Error);
      return 1;
    }
  } catch (const std::exception& E) {
    WriteErrorLine(E.what());
    return 1;
  }
  return 0;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (TWindowSystem* System = WindowSystem(); System && System->Running()) System->Exit();
}

void TApplication::ProcessMessages() {
  if (TWindowSystem* System = WindowSystem()) System->ProcessEvents();
  FreeReleasedForms();
}

void TApplication::ReleaseForm(TForm* Form) {
  if (std::find(FReleased.begin(), FReleased.end(), Form) == FReleased.end())
    FReleased.push_back(Form);
  TWindowSystem* System = WindowSystem();
  // Without an event loop: at the next ProcessMessages.
  if (!System || !System->Running() || FImpl->FreeQueued) return;
  FImpl->FreeQueued = true;
  System->Post([this] {
    FImpl->FreeQueued = false;
    FreeReleasedForms();
  });
}

void TApplication::FreeReleasedForms() {
  // A form is never freed from inside one of its own event handlers.
  if (TWindowSystem* System = WindowSystem(); System && System->Dispatching()) {
    if (!FReleased.empty() && !FImpl->FreeQueued) ReleaseForm(FReleased.back());
    return;
  }
  // One at a time: freeing a form may free others in the list, which then leave it.
  while (!FReleased.empty()) {
    TForm* Form = FReleased.back();
    FReleased.pop_back();
    Free(Form);
  }
}

void TApplication::HandleException(const std::exception& E) {
  if (FOnException) {
    try {
      FOnException(this, E);
    } catch (const std::exception& Inner) {
      WriteErrorLine(Inner.what());
    } catch (...) {
      WriteErrorLine(E.what());
    }
    return;
  }
  TWindowSystem* System = WindowSystem();
  if (FMainForm && System && !FImpl->Screenshot && !FImpl->ShowingError) {
    // An error raised while the box is up goes to standard error.
    TScopedValue<bool> Showing(FImpl->ShowingError, true);
    try {
      if (System->ShowError(*FMainForm, E.what())) return;
    } catch (...) {
    }
  }
  WriteErrorLine(E.what());
}

TRect ScreenWorkArea() {
  TWindowSystem* System = WindowSystem();
  return System ? System->WorkArea() : EmptyRect;
}

}  // namespace mw
