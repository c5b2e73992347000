// The demonstration program: the application object shows the main form until it closes.
#include <monthweave/Forms.h>
#include "UserDataMW.h"

using namespace mw;

int main() {
  Application->Initialize();
  Application->CreateForm(UserDataMWForm);
  return Application->Run();
}
