// The process-wide handler for errors that have no caller to go to.
#include <cstdio>
#include <utility>

#include <monthweave/Events.h>
#include <monthweave/SysUtils.h>

namespace mw {

namespace {
// A slot, so a handler may install another (or none) while it runs. Never destroyed: the
// application object, a static of another file, puts its predecessor back at exit.
TSlot<TExceptionHandler>& Handler() {
  static auto* TheHandler = new TSlot<TExceptionHandler>;
  return *TheHandler;
}
}  // namespace

void ApplicationHandleException(const std::exception& E) {
  if (Handler()) {
    Handler()(E);
    return;
  }
  std::fprintf(stderr, "%s\n", E.what());
}

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler NewHandler) {
  TExceptionHandler Previous = Handler().Handler();
  Handler() = std::move(NewHandler);
  return Previous;
}

}  // namespace mw
