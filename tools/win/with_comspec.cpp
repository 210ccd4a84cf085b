// For tools/run: Wine puts its own cmd.exe in COMSPEC whatever the Linux
// environment says, so this sets COMSPEC inside Windows to the value of
// RUNWAIT_RUN_COMSPEC after its first character, a mark that keeps an empty
// value from reading as none, and starts runwait.exe, beside it, on the rest
// of its own command line exactly as it came. It waits and passes the exit
// code on; Ctrl+C and Ctrl+Break are the interpreter's, as they are
// runwait's, and this program waits on as runwait does.
//
//   with_comspec.exe <words for runwait>
#include <windows.h>

namespace {

// The raw rest of a command line after its first word, with the blanks that
// separate the two.
const wchar_t* AfterFirstWord(const wchar_t* line) {
  bool quoted = false;
  for (; *line != 0; ++line) {
    if (*line == L'"') quoted = !quoted;
    if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  return line;
}

BOOL WINAPI PassControlEvent(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int main() {
  SetConsoleCtrlHandler(PassControlEvent, TRUE);
  wchar_t value[32768];
  DWORD n = GetEnvironmentVariableW(L"RUNWAIT_RUN_COMSPEC", value, 32768);
  if (n > 0 && n < 32768) SetEnvironmentVariableW(L"COMSPEC", value + 1);
  SetEnvironmentVariableW(L"RUNWAIT_RUN_COMSPEC", nullptr);
  wchar_t exe[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  while (length > 0 && exe[length - 1] != L'\\') --length;
  lstrcpyW(exe + length, L"runwait.exe");
  static wchar_t line[32768 + 16];
  lstrcpyW(line, L"runwait.exe");
  lstrcatW(line, AfterFirstWord(GetCommandLineW()));
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(exe, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<int>(code);
}
