// The process-wide handler for errors that have no caller to go to.
#include <cstdio>
#include <utility>

#include <monthweave/SysUtils.h>

namespace mw {

namespace {
TExceptionHandler& Handler() {
  static TExceptionHandler TheHandler;
  return TheHandler;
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
  return std::exchange(Handler(), std::move(NewHandler));
}

}  // namespace mw
