#include <windows.h>

#include "tests/support/check.h"

int main(int argc, char** argv) {
  // A crashing child must end, not wait for a debugger or a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  return check::RunAll(argc, argv);
}
