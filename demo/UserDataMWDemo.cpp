// The demonstration program: the application object shows the main form until it closes.
#include "Forms.h"
#include "UserDataMW.h"

int main() {
  Application->Initialize();
  Application->CreateForm(UserDataMWForm);
  return Application->Run();
}
