#include "tests/wine/console_host.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

// What decided it, so that a stop on any machine can be read at once: the
// console's window (its class, whether it is visible, its style), this
// process's session, and whether its window station is visible (a service's
// or a scheduled task's is not, and no window there is ever shown).
//   the console's window                 said
//   none                                 window none; session 1; window station visible yes
//   WineConsoleClass, hidden             window WineConsoleClass, visible no, style 0x04ff0000; ...
std::string WhatDecidedIt() {
  std::string said = "window ";
  HWND window = GetConsoleWindow();
  if (window == nullptr) {
    said += "none";
  } else {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    char style[16];
    wsprintfA(style, "0x%08lx", static_cast<unsigned long>(GetWindowLongPtrA(window, GWL_STYLE)));
    said += std::string(name) + ", visible " + (IsWindowVisible(window) ? "yes" : "no") + ", style " + style;
  }
  DWORD session = 0;
  said += "; session " + (ProcessIdToSessionId(GetCurrentProcessId(), &session) ? std::to_string(session)
                                                                               : std::string("unknown"));
  USEROBJECTFLAGS flags = {};
  const bool known = GetUserObjectInformationA(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                                nullptr) != FALSE;
  said += std::string("; window station visible ") +
          (!known ? "unknown" : (flags.dwFlags & WSF_VISIBLE) ? "yes" : "no");
  return said;
}

}  // namespace

std::string HandedToATerminal() {
  if (!InPseudoConsole()) return std::string();
  return "this test program's console of its own is a pseudo console (" + WhatDecidedIt() +
         "): Windows handed it to a terminal (HKCU\\Console\\%%Startup, DelegationConsole and "
         "DelegationTerminal); pin the classic console host by setting both to "
         "{B23D10C0-E52E-411E-9D5B-C09FDF709C7D}, then run the tests again";
}
