#include "tests/wine/console_host.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// RUNWAIT_HARNESS_FAULT=handed plants a console handed to a terminal, which
// no console of Wine's is, so that the relay's stop can be seen here too.
bool Planted() {
  const char* fault = std::getenv("RUNWAIT_HARNESS_FAULT");
  return fault != nullptr && std::strcmp(fault, "handed") == 0;
}

// A pseudo console still has a window, for programs that ask for one, but
// no one sees it: Windows' is of the class PseudoConsoleWindow and hidden,
// Wine's is its own console class, hidden.
//   the console's window                  a pseudo console
//   none                                  yes
//   of the class PseudoConsoleWindow      yes
//   not visible                           yes
//   visible, any other class              no
bool InPseudoConsole() {
  if (Planted()) return true;
  HWND window = GetConsoleWindow();
  if (window == nullptr) return true;
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, "PseudoConsoleWindow") == 0 || !IsWindowVisible(window);
}

}  // namespace

std::string HandedToATerminal() {
  if (!InPseudoConsole()) return std::string();
  return "this test program's console of its own is a pseudo console: Windows handed it to a "
         "terminal (HKCU\\Console\\%%Startup, DelegationConsole and DelegationTerminal); pin the "
         "classic console host by setting both to {B23D10C0-E52E-411E-9D5B-C09FDF709C7D}, then "
         "run the tests again";
}
