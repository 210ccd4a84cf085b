// The stand-in interpreter for the arm64 tests, freestanding as runwait is
// (there is no C++ runtime for arm64 here). It records into the file named
// by PROBE_RECORD, one "key=value" line each:
//   cmdline  its exact command line, hex-encoded
//   ready    written once its Ctrl+C handling is in place
//   ctrlc    written when Ctrl+C or Ctrl+Break reached it
//   done     written last, after PROBE_SLEEP_MS milliseconds
// With PROBE_CTRL_C=swallow it handles Ctrl+C and Ctrl+Break itself and
// goes on; otherwise it writes them down and leaves them to the system's
// default handling, which ends it. It ends with exit code 7, which runwait
// must not pass on.
#include <windows.h>

#include "tests/arm64/plain.h"

namespace {

HANDLE record = INVALID_HANDLE_VALUE;
bool swallow = false;

// Runs on a thread of its own, while the main one sleeps.
BOOL WINAPI Noted(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  Put(record, "ctrlc=1\n");
  return swallow ? TRUE : FALSE;
}

}  // namespace

int main() {
  char value[64];
  swallow = GetEnv("PROBE_CTRL_C", value, sizeof value) && Same(value, "swallow");
  char path[MAX_PATH];
  record = GetEnv("PROBE_RECORD", path, sizeof path)
               ? CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr)
               : INVALID_HANDLE_VALUE;
  SetConsoleCtrlHandler(Noted, TRUE);
  const char* line = GetCommandLineA();
  Put(record, "cmdline=");
  PutHex(record, line, Length(line));
  Put(record, "\nready=1\n");
  if (GetEnv("PROBE_SLEEP_MS", value, sizeof value)) Sleep(Number(value));
  Put(record, "done=1\n");
  CloseHandle(record);
  ExitProcess(7);
}
