/*
 * Runs a caller's start function up to four times, going round again only while the failure is
 * judged to be Wine's. The code travels in the thread's last error, so a start function that
 * returns FALSE must leave it there.
 */
#include "tests/wine/start.h"

#include <gtest/gtest.h>

#include "tests/support/wine_failure.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

BOOL Attempt(const std::function<BOOL()>& start, const std::string& what) {
  DWORD planted = PlantedStartError();
  if (planted == 0) return start();
  Note("RUNWAIT_HARNESS_FAULT: the start of " + what + " fails with error " +
       std::to_string(planted) + " untried");
  // Set after the note, whose own output could change the last error.
  SetLastError(planted);
  return FALSE;
}

// Keyed by the exact text of `what`: the same program under another text counts as new.
std::set<std::string> startedBefore;  // programs known to be programs

bool WineFailed(DWORD error, const std::string& what) {
  return WineFailedToCreate(error, startedBefore.count(what) != 0);
}

}  // namespace

bool FirstRun(const char* marker) {
  if (marker == nullptr || *marker == '\0') return true;
  // CREATE_NEW tests and creates in one step, so two racing processes cannot both be first; any
  // other failure, such as a missing folder, also gives false.
  HANDLE made = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  CloseHandle(made);
  return true;
}

BOOL StartRetrying(const std::function<BOOL()>& start, const std::string& what) {
  const int kAttempts = 4;
  BOOL started = Attempt(start, what);
  int attempt = 1;
  // `attempt` counts starts made: three retries leave it at 4, the number reported below.
  for (; attempt < kAttempts && !started && WineFailed(GetLastError(), what); ++attempt) {
    Note("Wine failed to create the process of " + what + " (error " +
         std::to_string(GetLastError()) + "); attempt " + std::to_string(attempt + 1));
    if (PlantedStartError() == 0) Sleep(200);
    started = Attempt(start, what);
  }
  if (started) {
    startedBefore.insert(what);
  } else {
    // Kept before the report is written, then restored for the caller's GetLastError.
    DWORD error = GetLastError();
    ADD_FAILURE() << "the start of " << what << " never happened: error " << error << " after "
                  << attempt << (attempt == 1 ? " attempt" : " attempts");
    SetLastError(error);
  }
  return started;
}
