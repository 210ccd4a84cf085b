// Start-up under the emulated arm64 Wine, freestanding as the programs it
// measures: runwait.exe against the bare launcher, both with nothing.exe as
// COMSPEC, started in turn each round; the medians of the two and their
// ratio go to the results file, in microseconds and thousandths, with the
// exit codes of every start (all must be 0).
//
//   arm64_bench.exe <rounds> <results file>
#include <windows.h>

#include "tests/arm64/plain.h"

namespace {

char folder[MAX_PATH + 32];
DWORD folderLength;

void Named(char* to, const char* name) {
  DWORD n = 0;
  for (; n < folderLength; ++n) to[n] = folder[n];
  for (; *name != 0; ++name) to[n++] = *name;
  to[n] = 0;
}

// How long one start took, in microseconds; the exit code into code.
DWORD TimeStart(const char* exe, DWORD& code) {
  static char line[] = "program x";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  LARGE_INTEGER begin, end, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  code = 0xDEADDEAD;
  if (!CreateProcessA(exe, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  WaitForSingleObject(pi.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return DWORD((end.QuadPart - begin.QuadPart) * 1000000 / frequency.QuadPart);
}

DWORD Median(DWORD* times, DWORD n) {
  for (DWORD i = 1; i < n; ++i)
    for (DWORD j = i; j > 0 && times[j - 1] > times[j]; --j) {
      DWORD t = times[j];
      times[j] = times[j - 1];
      times[j - 1] = t;
    }
  return n == 0 ? 0 : times[n / 2];
}

}  // namespace

int main() {
  folderLength = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  while (folderLength > 0 && folder[folderLength - 1] != '\\') --folderLength;
  const char* args = GetCommandLineA();
  while (*args != ' ' && *args != 0) ++args;
  while (*args == ' ') ++args;
  DWORD rounds = Number(args);
  if (rounds > 1000) rounds = 1000;
  while (*args != ' ' && *args != 0) ++args;
  while (*args == ' ') ++args;
  HANDLE results = CreateFileA(args, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  static char runwait[MAX_PATH + 32], bare[MAX_PATH + 32], nothing[MAX_PATH + 32];
  Named(runwait, "runwait.exe");
  Named(bare, "bare_launcher.exe");
  Named(nothing, "nothing.exe");
  SetEnvironmentVariableA("COMSPEC", nothing);
  static DWORD runwaitTimes[1000], bareTimes[1000];
  DWORD failures = 0;
  for (DWORD i = 0; i < rounds; ++i) {
    DWORD code;
    runwaitTimes[i] = TimeStart(runwait, code);
    failures += code != 0;
    bareTimes[i] = TimeStart(bare, code);
    failures += code != 0;
  }
  DWORD r = Median(runwaitTimes, rounds), b = Median(bareTimes, rounds);
  Put(results, "rounds=");
  PutNumber(results, rounds);
  Put(results, "\nfailures=");
  PutNumber(results, failures);
  Put(results, "\nrunwait_us=");
  PutNumber(results, r);
  Put(results, "\nbare_us=");
  PutNumber(results, b);
  Put(results, "\nratio_thousandths=");
  PutNumber(results, b == 0 ? 0 : DWORD(r * 1000ull / b));
  Put(results, "\n");
  CloseHandle(results);
  ExitProcess(0);
}
