// Forms: showing, centring and the close protocol; the application's form bookkeeping and its
// command line. The application's window-system side is in Qt/QtApplication.cpp.
#include <monthweave/Forms.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace mw {

// ---- TForm -------------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
  // The application may hold this form as its main form or in its release queue.
  if (auto* Owning = dynamic_cast<TApplication*>(Owner())) Owning->FormDestroyed(this);
  if (Application && Application != Owner()) Application->FormDestroyed(this);
}

void TForm::Show() {
  if (!Visible() && FPosition == poScreenCenter) {
    const TRect Area = ScreenWorkArea();
    if (!IsRectEmpty(Area))
      SetBounds(Area.Left + (RectWidth(Area) - Width()) / 2,
                Area.Top + (RectHeight(Area) - Height()) / 2, Width(), Height());
  }
  SetVisible(true);
  HandleNeeded();
}

void TForm::Close() {
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  if (Application && Application->MainForm() == this) {
    // The application frees its main form itself when it ends.
    Hide();
    Application->Terminate();
    return;
  }
  Hide();
  if (Action == caFree) Release();
}

void TForm::Release() {
  if (Application) Application->ReleaseForm(this);
}

void TForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

// ---- TApplication: forms and command line ------------------------------------------------------

void TApplication::FormDestroyed(TForm* Form) {
  if (FMainForm == Form) {
    FMainForm = nullptr;
    Terminate();  // the event loop runs for the main form only
  }
  FReleased.erase(std::remove(FReleased.begin(), FReleased.end(), Form), FReleased.end());
}

const std::vector<String>& TApplication::Params() const {
  // The process has one command line; it is read once, with every argument as given.
  static const std::vector<String> Args = [] {
    std::vector<String> Result;
    // Read with the system calls: a file stream would set up the C++ locale machinery, which
    // nothing else in a program of ours needs.
    String All;
    if (const int File = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC); File >= 0) {
      char Chunk[4096];
      ssize_t Got = 0;
      while ((Got = read(File, Chunk, sizeof Chunk)) > 0 || (Got < 0 && errno == EINTR))
        if (Got > 0) All.append(Chunk, size_t(Got));
      close(File);
    }
    size_t Start = 0;
    while (Start < All.size()) {
      size_t End = All.find('\0', Start);
      if (End == String::npos) End = All.size();
      Result.push_back(All.substr(Start, End - Start));
      Start = End + 1;
    }
    return Result;
  }();
  return Args;
}

String TApplication::ParamStr(int Index) const {
  const auto& Args = Params();
  if (Index < 0 || static_cast<size_t>(Index) >= Args.size()) return String();
  return Args[static_cast<size_t>(Index)];
}

int TApplication::ParamCount() const { return std::max(0, static_cast<int>(Params().size()) - 1); }

}  // namespace mw
