// A test program that ends before its report's closing line, as one that
// Wine cut short would: the harness's guards (tools/lib/wine-in-pty and the
// windowed relay) are fed it, and must fail it. With RUNWAIT_CUT_ONCE naming
// a file that does not exist yet, only its first run is cut short (the file
// is made then), so that a guard's one retry can be seen to pass.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

TEST(cut, ends_the_program_before_the_closing_line) {
  const char* once = std::getenv("RUNWAIT_CUT_ONCE");
  if (once != nullptr && *once != '\0') {
    HANDLE made = CreateFileA(once, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (made == INVALID_HANDLE_VALUE) return;  // cut short before: this run goes to its end
    CloseHandle(made);
  }
  std::fflush(nullptr);
  ExitProcess(0);
}
