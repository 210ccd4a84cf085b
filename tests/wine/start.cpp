#include "tests/wine/start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

BOOL StartRetrying(const std::function<BOOL()>& start, const std::string& what) {
  const int kAttempts = 4;
  BOOL started = Attempt(start, what);
  int attempt = 1;
  for (; attempt < kAttempts && !started && GetLastError() == ERROR_INTERNAL_ERROR; ++attempt) {
    Note("Wine failed to create the process of " + what + " (error " +
         std::to_string(GetLastError()) + "); attempt " + std::to_string(attempt + 1));
    if (PlantedStartError() == 0) Sleep(200);
    started = Attempt(start, what);
  }
  if (!started) {
    DWORD error = GetLastError();
    ADD_FAILURE() << "the start of " << what << " never happened: error " << error << " after "
                  << attempt << (attempt == 1 ? " attempt" : " attempts");
    SetLastError(error);
  }
  return started;
}
