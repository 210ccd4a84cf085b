// The least that any launcher can cost: the rest of its own command line,
// as it stands, goes to COMSPEC after "/C", in the child command line that
// runwait composes, and it waits and exits. No splitting, no console work,
// no C runtime. A launcher that passed nothing on would leave out the one
// cost of a long command that every launcher pays: the interpreter's start
// with it.
#include <windows.h>

namespace {

// After the program's name, quoted or not, and the blanks that follow it.
const char* AfterName(const char* p) {
  if (*p == '"') {
    for (++p; *p != 0 && *p != '"'; ++p) {
    }
    if (*p == '"') ++p;
  } else {
    while (static_cast<unsigned char>(*p) > ' ') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

extern "C" void mainCRTStartup() {
  const char* rest = AfterName(GetCommandLineA());
  DWORD restLength = 0;
  while (rest[restLength] != 0) ++restLength;
  char* line = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, MAX_PATH + 8 + restLength));
  if (line == nullptr) ExitProcess(1);
  char* p = line;
  *p++ = '"';
  p += GetEnvironmentVariableA("COMSPEC", p, MAX_PATH);
  *p++ = '"';
  *p++ = ' ';
  *p++ = ' ';
  if (restLength != 0) {
    const char flag[] = "/C ";
    for (const char* f = flag; *f != 0; ++f) *p++ = *f;
    for (DWORD i = 0; i < restLength; ++i) *p++ = rest[i];
  }
  *p = 0;
  STARTUPINFOA si;
  char* s = reinterpret_cast<char*>(&si);
  for (unsigned i = 0; i < sizeof si; ++i) s[i] = 0;
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  ExitProcess(0);
}
