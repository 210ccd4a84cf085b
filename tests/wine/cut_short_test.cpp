// A test program that ends before its report's closing line, as one that
// Wine cut short would: the harness's guards (tools/lib/wine-in-pty and the
// windowed relay) are fed it, and must fail it. With RUNWAIT_CUT_ONCE naming
// a file that does not exist yet, only its first run is cut short (the file
// is made then), so that a guard's one retry can be seen to pass.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/wine/start.h"

#include <cstdio>
#include <cstdlib>

TEST(cut, ends_the_program_before_the_closing_line) {
  // Cut short before: this run goes to its end.
  if (!FirstRun(std::getenv("RUNWAIT_CUT_ONCE"))) return;
  std::fflush(nullptr);
  ExitProcess(0);
}
