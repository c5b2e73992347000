// The demonstration program: the application object shows the main form until it closes. Its
// one option is --screenshot FILE; without a display that is all it can do, and it says so
// rather than letting Qt's platform plug-in abort.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <monthweave/Forms.h>
#include "UserDataMW.h"

using namespace mw;

namespace {

bool Set(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value;
}

int Usage(const char* Problem, const char* Arg) {
  std::fprintf(stderr, "UserDataMWDemo: %s%s\nUsage: UserDataMWDemo [--screenshot FILE.png]\n",
               Problem, Arg);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  bool Screenshot = false;
  for (int I = 1; I < argc; ++I) {
    const std::string_view Arg = argv[I];
    if (Arg == "--screenshot") {
      if (I + 1 == argc) return Usage("--screenshot needs the name of the PNG file to write", "");
      Screenshot = true;
      ++I;
    } else if (Arg.rfind("--screenshot=", 0) == 0) {
      Screenshot = true;
    } else {
      return Usage("unknown option ", argv[I]);
    }
  }
  if (!Screenshot && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "UserDataMWDemo: no display to show the window on (DISPLAY is not set).\n"
                 "Write the window to a PNG file instead: UserDataMWDemo --screenshot demo.png\n");
    return 1;
  }
  Application->Initialize();
  Application->CreateForm(UserDataMWForm);
  return Application->Run();
}
