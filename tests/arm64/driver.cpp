// Runs the arm64 behaviour cases, freestanding (there is no C++ runtime for
// arm64 here), in the console it was started in. Each line of the case file
// is, TAB-separated:
//   name  COMSPEC  PROBE_SLEEP_MS  Ctrl+C  runwait's raw command line
// where COMSPEC "-" is unset, and a leading "@" stands for this program's
// folder (@\probe.exe, @\missing.exe, @ for a directory); Ctrl+C "1" asks
// for Ctrl+C once the probe is ready (@\ctrl-c-<n>.wanted), and the probe
// handles it, "2" asks for it with a probe that leaves it to the system's
// default, which ends it. Before each run a known
// pattern fills three rows and the cursor is put in the first; afterwards
// the rows and the cursor are read back. The probe records into
// @\record-<n>.txt. For each case the results file gets:
//   case=<name>
//   start=<0, or the error that starting runwait failed with>
//   finished=<1 if runwait ended within two minutes>  exit=<its exit code>
//   ctrlc=<1 if Ctrl+C was asked for>
//   row0= row1= row2=  the three rows  cursor=<x>,<y> relative to the first
// A start that Wine fails under load (1359), of runwait or of its
// interpreter, is made again, at most three times, and noted (retry=).
//
//   driver.exe <case file> <results file>
#include <windows.h>

#include "tests/arm64/plain.h"

namespace {

char folder[MAX_PATH];
DWORD folderLength;

BOOL WINAPI Survive(DWORD) { return TRUE; }

// Where field i of a TAB-separated line begins; it ends at the next TAB.
const char* Field(const char* line, int i) {
  for (; i > 0; --i) {
    while (*line != '\t' && *line != 0) ++line;
    if (*line == 0) return line;
    ++line;
  }
  return line;
}

DWORD FieldLength(const char* field) {
  DWORD n = 0;
  while (field[n] != '\t' && field[n] != 0) ++n;
  return n;
}

// Copies a field up to the next TAB or the end, "@" as this program's folder.
void Expand(const char* field, char* out, DWORD size) {
  DWORD n = 0;
  for (; *field != 0 && *field != '\t'; ++field) {
    if (*field == '@' && n + folderLength + 1 < size) {
      for (DWORD i = 0; i < folderLength; ++i) out[n++] = folder[i];
    } else if (*field != '@' && n + 1 < size) {
      out[n++] = *field;
    }
  }
  out[n] = 0;
}

// This program's folder, then stem, then n unless it is negative, then ending.
void InFolder(char* to, const char* stem, long n, const char* ending) {
  DWORD at = 0;
  for (DWORD i = 0; i < folderLength; ++i) to[at++] = folder[i];
  for (const char* s = stem; *s != 0; ++s) to[at++] = *s;
  char digits[12];
  int d = 11;
  digits[d] = 0;
  if (n >= 0) {
    unsigned long v = static_cast<unsigned long>(n);
    do {
      digits[--d] = char('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  for (const char* s = digits + d; *s != 0; ++s) to[at++] = *s;
  for (const char* s = ending; *s != 0; ++s) to[at++] = *s;
  to[at] = 0;
}

bool Contains(const char* text, DWORD n, const char* word) {
  DWORD w = Length(word);
  for (DWORD i = 0; i + w <= n; ++i) {
    DWORD j = 0;
    while (j < w && text[i + j] == word[j]) ++j;
    if (j == w) return true;
  }
  return false;
}

// Whether the probe says that its Ctrl+C handling is in place.
bool ProbeReady(const char* record) {
  HANDLE f = CreateFileA(record, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  static char text[8192];
  DWORD n = 0;
  ReadFile(f, text, sizeof text - 1, &n, nullptr);
  CloseHandle(f);
  text[n] = 0;
  return Contains(text, n, "ready=1");
}

struct Rows {
  char cells[3][256];
  DWORD width;
  COORD cursor;
};

const SHORT kFirstRow = 2;  // below the window's top

void Prepare(HANDLE console, SHORT top, DWORD width) {
  DWORD n;
  for (SHORT r = 0; r < 3; ++r) {
    COORD at = {0, SHORT(top + kFirstRow + r)};
    FillConsoleOutputCharacterA(console, char('a' + r), width, at, &n);
  }
  COORD start = {3, SHORT(top + kFirstRow)};
  SetConsoleCursorPosition(console, start);
}

void ReadBack(HANDLE console, SHORT top, Rows& rows) {
  DWORD n;
  for (SHORT r = 0; r < 3; ++r) {
    COORD at = {0, SHORT(top + kFirstRow + r)};
    ReadConsoleOutputCharacterA(console, rows.cells[r], rows.width, at, &n);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(console, &info);
  rows.cursor = {info.dwCursorPosition.X, SHORT(info.dwCursorPosition.Y - top - kFirstRow)};
}

// One run of a case; false when Wine failed to create a process and the
// run is worth making again.
bool RunCase(const char* line, DWORD index, HANDLE results, bool lastTry) {
  static char comspec[4096], command[40000], record[MAX_PATH + 32], runwait[MAX_PATH + 16];
  Expand(Field(line, 1), comspec, sizeof comspec);
  char sleep[16];
  Expand(Field(line, 2), sleep, sizeof sleep);
  char ctrl = *Field(line, 3);
  bool ctrlC = ctrl == '1' || ctrl == '2';
  Expand(Field(line, 4), command, sizeof command);
  InFolder(record, "\\record-", long(index), ".txt");
  DeleteFileA(record);
  SetEnvironmentVariableA("COMSPEC", Same(comspec, "-") ? nullptr : comspec);
  SetEnvironmentVariableA("PROBE_RECORD", record);
  SetEnvironmentVariableA("PROBE_SLEEP_MS", sleep);
  SetEnvironmentVariableA("PROBE_CTRL_C", ctrl == '1' ? "swallow" : nullptr);
  InFolder(runwait, "\\runwait.exe", -1, "");

  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(console, &info);
  SHORT top = info.srWindow.Top;
  Rows rows;
  rows.width = DWORD(info.dwSize.X) < 256 ? DWORD(info.dwSize.X) : 256;
  Prepare(console, top, rows.width);

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  BOOL started = CreateProcessA(runwait, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                &pi);
  DWORD startError = started ? 0 : GetLastError();
  if (!started && startError == ERROR_INTERNAL_ERROR && !lastTry) return false;
  DWORD exitCode = 0xDEADDEAD;
  bool finished = false, sent = false;
  if (started) {
    if (ctrlC) {
      // Ctrl+C as a user types it: whoever runs this program watches for
      // the file and types it into the terminal, whose console host makes
      // the event (neither GenerateConsoleCtrlEvent nor a remote thread
      // reaches a process under the emulated arm64 Wine).
      for (int i = 0; i < 1200 && !ProbeReady(record); ++i) Sleep(50);
      static char want[MAX_PATH + 32];
      InFolder(want, "\\ctrl-c-", long(index), ".wanted");
      HANDLE f = CreateFileA(want, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      sent = f != INVALID_HANDLE_VALUE;
      CloseHandle(f);
    }
    finished = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    if (!finished) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  ReadBack(console, top, rows);
  // runwait's report that Wine failed to create its interpreter.
  if (started && !lastTry && Contains(rows.cells[1], rows.width, "Error 1359")) return false;
  Put(results, "case=");
  PutBytes(results, line, FieldLength(line));
  Put(results, "\nstart=");
  PutNumber(results, startError);
  Put(results, "\nfinished=");
  PutNumber(results, finished ? 1 : 0);
  Put(results, "\nexit=");
  PutNumber(results, exitCode);
  Put(results, "\nctrlc=");
  PutNumber(results, sent ? 1 : 0);
  for (int r = 0; r < 3; ++r) {
    char key[] = "\nrow0=";
    key[4] = char('0' + r);
    Put(results, key);
    PutBytes(results, rows.cells[r], rows.width);
  }
  Put(results, "\ncursor=");
  PutNumber(results, DWORD(rows.cursor.X));
  Put(results, ",");
  PutNumber(results, DWORD(rows.cursor.Y));
  Put(results, "\n");
  return true;
}

}  // namespace

int main() {
  SetConsoleCtrlHandler(Survive, TRUE);
  folderLength = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  while (folderLength > 0 && folder[folderLength - 1] != '\\') --folderLength;
  if (folderLength > 0) --folderLength;  // without the backslash
  folder[folderLength] = 0;

  // The two paths after the program's own name.
  static char args[4096];
  const char* p = GetCommandLineA();
  bool quoted = false;
  for (; *p != 0 && (quoted || (*p != ' ' && *p != '\t')); ++p)
    if (*p == '"') quoted = !quoted;
  DWORD n = 0;
  while (*p == ' ' || *p == '\t') ++p;
  while (*p != 0 && n + 1 < sizeof args) args[n++] = *p++;
  args[n] = 0;
  char* casesPath = args;
  char* resultsPath = args;
  while (*resultsPath != ' ' && *resultsPath != 0) ++resultsPath;
  if (*resultsPath == ' ') *resultsPath++ = 0;

  HANDLE cases = CreateFileA(casesPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  HANDLE results = CreateFileA(resultsPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (cases == INVALID_HANDLE_VALUE || results == INVALID_HANDLE_VALUE) ExitProcess(2);
  static char text[1 << 20];
  DWORD size = 0;
  ReadFile(cases, text, sizeof text - 1, &size, nullptr);
  CloseHandle(cases);
  text[size] = 0;
  DWORD index = 0;
  for (char* line = text; *line != 0;) {
    char* end = line;
    while (*end != '\n' && *end != 0) ++end;
    bool more = *end == '\n';
    *end = 0;
    if (*line != 0) {
      for (int attempt = 1; !RunCase(line, index, results, attempt == 4); ++attempt) {
        Put(results, "retry=");
        PutNumber(results, DWORD(attempt));
        Put(results, "\n");
        Sleep(500);
      }
      ++index;
    }
    line = more ? end + 1 : end;
  }
  Put(results, "end=1\n");
  CloseHandle(results);
  ExitProcess(0);
}
