// The stand-in interpreter for the arm64 tests, freestanding as runwait is
// (there is no C++ runtime for arm64 here). It records into the file named
// by PROBE_RECORD, one "key=value" line each:
//   cmdline  its exact command line, hex-encoded
//   ready    written once its Ctrl+C handling is in place
//   done     written last, after PROBE_SLEEP_MS milliseconds
// With PROBE_CTRL_C=swallow it handles Ctrl+C and Ctrl+Break itself and
// goes on. It ends with exit code 7, which runwait must not pass on.
#include <windows.h>

#include "tests/arm64/plain.h"

namespace {

BOOL WINAPI Swallow(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int main() {
  char value[64];
  if (GetEnv("PROBE_CTRL_C", value, sizeof value) && Same(value, "swallow"))
    SetConsoleCtrlHandler(Swallow, TRUE);
  char path[MAX_PATH];
  HANDLE record = GetEnv("PROBE_RECORD", path, sizeof path)
                      ? CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : INVALID_HANDLE_VALUE;
  const char* line = GetCommandLineA();
  Put(record, "cmdline=");
  PutHex(record, line, Length(line));
  Put(record, "\nready=1\n");
  if (GetEnv("PROBE_SLEEP_MS", value, sizeof value)) Sleep(Number(value));
  Put(record, "done=1\n");
  CloseHandle(record);
  ExitProcess(7);
}
