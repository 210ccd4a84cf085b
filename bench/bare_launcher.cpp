// The least that any launcher can cost: CreateProcessA on COMSPEC, wait,
// exit. No splitting, no console work, no C runtime.
#include <windows.h>

extern "C" void mainCRTStartup() {
  char path[MAX_PATH + 2];
  path[0] = '"';
  DWORD n = GetEnvironmentVariableA("COMSPEC", path + 1, MAX_PATH - 2);
  path[n + 1] = '"';
  path[n + 2] = 0;
  STARTUPINFOA si;
  char* p = reinterpret_cast<char*>(&si);
  for (unsigned i = 0; i < sizeof si; ++i) p[i] = 0;
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (CreateProcessA(nullptr, path, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  ExitProcess(0);
}
