#include "services/process.h"

#include "platform/kernel32.h"

const bool ExecInheritsHandles = false;

namespace {

// DosError lives in a thread-local slot, allocated on first use; a thread
// that never set it reads 0, as the slot starts out null. Should no slot be
// free, one process-wide value stands in.
bool slotAsked;
DWORD dosErrorSlot;
int16_t sharedDosError;

bool HaveSlot() {
  if (!slotAsked) {
    slotAsked = true;
    dosErrorSlot = TlsAlloc();
  }
  return dosErrorSlot != TLS_OUT_OF_INDEXES;
}

bool HasQuote(Text text) {
  for (uint32_t i = 0; i < text.length; ++i)
    if (text.chars[i] == '"') return true;
  return false;
}

}  // namespace

int16_t DosError() {
  if (!HaveSlot()) return sharedDosError;
  return static_cast<int16_t>(reinterpret_cast<intptr_t>(TlsGetValue(dosErrorSlot)));
}

void SetDosError(int16_t code) {
  if (!HaveSlot()) {
    sharedDosError = code;
    return;
  }
  TlsSetValue(dosErrorSlot, reinterpret_cast<LPVOID>(static_cast<intptr_t>(code)));
}

//   Windows code   DOS code
//   87             13        (invalid parameter becomes invalid data)
//   2, 5, 193      2, 5, 193
//   0x1234ABCD     -21555    (low 16 bits, read as signed)
int16_t Last2DosError(uint32_t code) {
  if (code == ERROR_INVALID_PARAMETER) return 13;
  return static_cast<int16_t>(static_cast<uint16_t>(code));
}

//   path          arguments   child command line
//   C:\a b\x.exe  /C dir      "C:\a b\x.exe"  /C dir
//   "C:\x.exe"    /C dir      "C:\x.exe"  /C dir     (has a quote: as is)
//   C:\a"b        (empty)     C:\a"b··
//   (empty)       /C x        ""  /C x
char* ComposeChildCommandLine(Text path, Text arguments) {
  if (IsLost(path) || IsLost(arguments)) return nullptr;
  bool quote = !HasQuote(path);
  uint32_t length = path.length + (quote ? 2 : 0) + 2 + arguments.length;
  char* line = AllocText(length);
  if (line == nullptr) return nullptr;
  char* p = line;
  if (quote) *p++ = '"';
  CopyBytes(p, path.chars, path.length);
  p += path.length;
  if (quote) *p++ = '"';
  *p++ = ' ';
  *p++ = ' ';
  CopyBytes(p, arguments.chars, arguments.length);
  p[arguments.length] = 0;
  return line;
}

// The platform's own limit on the child command line is the only one: a line
// CreateProcessA refuses fails like any other start. Without memory for the
// line nothing runs, and the start fails with "Not enough memory".
void Exec(Text path, Text arguments) {
  SetDosError(0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.wShowWindow = SW_SHOWNORMAL;
  char* line = ComposeChildCommandLine(path, arguments);
  if (line == nullptr) {
    SetDosError(ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  PROCESS_INFORMATION child = {};
  BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr,
                                ExecInheritsHandles, NORMAL_PRIORITY_CLASS,
                                nullptr, nullptr, &startup, &child);
  if (!started) SetDosError(Last2DosError(GetLastError()));
  HeapFree(GetProcessHeap(), 0, line);
  if (!started) return;
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}
