#include "tests/wine/start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The code of the planted failure, or 0 for none.
DWORD PlantedStartError() {
  static const DWORD planted = [] {
    char value[64];
    DWORD n = GetEnvironmentVariableA("RUNWAIT_HARNESS_FAULT", value, sizeof value);
    if (n == 0 || n >= sizeof value || std::strncmp(value, "start-", 6) != 0) return DWORD(0);
    return DWORD(std::strtoul(value + 6, nullptr, 10));
  }();
  return planted;
}

BOOL Attempt(const std::function<BOOL()>& start, const std::string& what) {
  DWORD planted = PlantedStartError();
  if (planted == 0) return start();
  Note("RUNWAIT_HARNESS_FAULT: the start of " + what + " fails with error " +
       std::to_string(planted) + " untried");
  SetLastError(planted);
  return FALSE;
}

std::set<std::string> startedBefore;  // programs known to be programs

// Whether the error is Wine's own failure rather than the program's.
bool WineFailed(DWORD error, const std::string& what) {
  return error == ERROR_INTERNAL_ERROR ||
         (error == ERROR_BAD_EXE_FORMAT && startedBefore.count(what) != 0);
}

}  // namespace

BOOL StartRetrying(const std::function<BOOL()>& start, const std::string& what) {
  const int kAttempts = 4;
  BOOL started = Attempt(start, what);
  int attempt = 1;
  for (; attempt < kAttempts && !started && WineFailed(GetLastError(), what); ++attempt) {
    Note("Wine failed to create the process of " + what + " (error " +
         std::to_string(GetLastError()) + "); attempt " + std::to_string(attempt + 1));
    if (PlantedStartError() == 0) Sleep(200);
    started = Attempt(start, what);
  }
  if (started) {
    startedBefore.insert(what);
  } else {
    DWORD error = GetLastError();
    ADD_FAILURE() << "the start of " << what << " never happened: error " << error << " after "
                  << attempt << (attempt == 1 ? " attempt" : " attempts");
    SetLastError(error);
  }
  return started;
}
