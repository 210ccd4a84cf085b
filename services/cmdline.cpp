#include "services/cmdline.h"

#include "platform/kernel32.h"

namespace {

// Zero until the table is built: no entries at all, not even entry 0.
int32_t argc;
char** argv;
bool lost;

// Reads one token from p, which stands on its first byte, and leaves p on
// the byte that ended it (a blank outside quotes, or the NUL). With out null
// it only measures. The rules, byte by byte:
//   NUL              ends the token
//   blank, quoted    is part of the token
//   blank, unquoted  ends the token
//   Q Q              both consumed, nothing added, quote mode kept
//   Q                consumed, nothing added, quote mode flips
//   any other byte   is part of the token (backslash included)
// The rules work on bytes and hold for UTF-8 as they are: blanks and the
// double quote are ASCII, and no byte of a multi-byte UTF-8 sequence is
// below 0x80, so no character is ever split or taken for a separator. They
// hold alike for the 16-bit units of the wide command line.
template <typename Char>
uint32_t ScanToken(const Char*& p, Char* out) {
  bool quoted = false;
  uint32_t length = 0;
  for (;;) {
    Char c = *p;
    if (c == 0 || (IsBlank(Code(c)) && !quoted)) return length;
    if (c == '"') {
      if (p[1] == '"') {
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    if (out != nullptr) out[length] = c;
    ++length;
    ++p;
  }
}

template <typename Char>
const Char* SkipBlanks(const Char* p) {
  while (IsBlank(Code(*p))) ++p;
  return p;
}

template <typename Char>
const Char* SkipProgramName(const Char* line) {
  const Char* p = SkipBlanks(line);
  ScanToken(p, static_cast<Char*>(nullptr));
  return p;
}

struct Measure {
  int32_t tokens;   // the program-name token included
  uint32_t bytes;   // text bytes of the arguments after it, NULs excluded
};

Measure MeasureCommandLine(const char* commandLine) {
  Measure m{0, 0};
  const char* p = SkipBlanks(commandLine);
  while (*p != 0) {
    uint32_t length = ScanToken(p, static_cast<char*>(nullptr));
    if (m.tokens > 0) m.bytes += length;
    ++m.tokens;
    p = SkipBlanks(p);
  }
  return m;
}

// Fills the entries after the program name; storage is the exact size that
// MeasureCommandLine found.
void CopyArguments(const char* commandLine, char* storage) {
  const char* p = SkipBlanks(commandLine);
  int32_t t = 0;
  while (*p != 0) {
    if (t == 0) {
      ScanToken(p, static_cast<char*>(nullptr));
    } else {
      argv[t] = storage;
      uint32_t length = ScanToken(p, storage);
      storage[length] = 0;
      storage += length + 1;
    }
    ++t;
    p = SkipBlanks(p);
  }
}

}  // namespace

// One heap block holds the pointer table, the module path and every argument,
// each sized exactly: the command line is measured once, then copied once.
void BuildArgumentTable(Text modulePath, const char* commandLine) {
  ReleaseArguments();
  if (commandLine == nullptr) {
    lost = true;
    return;
  }
  Measure m = MeasureCommandLine(commandLine);
  argc = m.tokens < 1 ? 1 : m.tokens;
  SIZE_T table = SIZE_T(argc + 1) * sizeof(char*);
  SIZE_T texts = SIZE_T(modulePath.length) + 1 + m.bytes + SIZE_T(argc - 1);
  void* block = HeapAlloc(GetProcessHeap(), 0, table + texts);
  lost = block == nullptr;
  if (lost) {
    argc = 0;
    return;
  }
  argv = static_cast<char**>(block);
  char* storage = static_cast<char*>(block) + table;
  argv[0] = storage;
  CopyBytes(storage, modulePath.chars, modulePath.length);
  storage[modulePath.length] = 0;
  CopyArguments(commandLine, storage + modulePath.length + 1);
  argv[argc] = nullptr;
}

// GetModuleFileNameA may fill all 260 bytes without a NUL; entry 0 is the
// bytes it reports, terminated by the table itself.
void Setup_Arguments() {
  char path[260];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  BuildArgumentTable(Text{path, static_cast<uint32_t>(n)}, GetCommandLineA());
}

void ReleaseArguments() {
  if (argv != nullptr) HeapFree(GetProcessHeap(), 0, argv);
  argv = nullptr;
  argc = 0;
  lost = false;
}

bool ArgumentsLost() { return lost; }

const char* AfterProgramName(const char* line) { return SkipProgramName(line); }
const WCHAR* AfterProgramName(const WCHAR* line) { return SkipProgramName(line); }

int32_t ParamCount() { return argc > 1 ? argc - 1 : 0; }

// Out of range (below 0, or argc and above): the empty text. The entry is
// handed out whole, not cut at 255 characters.
Text ParamStr(int32_t index) {
  if (argv == nullptr || index < 0 || index >= argc) return EmptyText();
  return Text{argv[index], CStrLength(argv[index])};
}
