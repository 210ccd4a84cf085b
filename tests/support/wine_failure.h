// Whether a failed CreateProcess is Wine's own failure rather than the
// program's: under load Wine now and then fails to create a process at all
// (ERROR_INTERNAL_ERROR, 1359), which Windows has no such cause for, and
// Wine 10 now and then says that a program it has started before is not one
// (ERROR_BAD_EXE_FORMAT, 193).
//
//   error   started before   Wine's own
//   1359    either           yes
//   193     yes              yes
//   193     no               no: the file is no program
//   other   either           no
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>

inline bool WineFailedToCreate(DWORD error, bool startedBefore) {
  return error == ERROR_INTERNAL_ERROR || (error == ERROR_BAD_EXE_FORMAT && startedBefore);
}

// RUNWAIT_HARNESS_FAULT=start-<code> plants a failure: every start then
// fails with that code untried, so that the guards around starts can be
// seen to hold. The code, or 0 for none.
inline DWORD PlantedStartError() {
  static const DWORD planted = [] {
    char value[64];
    DWORD n = GetEnvironmentVariableA("RUNWAIT_HARNESS_FAULT", value, sizeof value);
    if (n == 0 || n >= sizeof value || std::strncmp(value, "start-", 6) != 0) return DWORD(0);
    return DWORD(std::strtoul(value + 6, nullptr, 10));
  }();
  return planted;
}
