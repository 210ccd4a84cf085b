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
// The scan runs on a pointer of its own, so that a run of ordinary bytes
// costs a compare or two and a copy each.
template <typename Char>
uint32_t ScanToken(const Char*& p, Char* out) {
  const Char* q = p;
  bool quoted = false;
  uint32_t length = 0;
  for (;;) {
    const Char c = *q;
    if (c == '"') {
      if (q[1] == '"') {
        q += 2;
      } else {
        quoted = !quoted;
        ++q;
      }
    } else if (Code(c) > 0x20 || (c != 0 && quoted)) {
      if (out != nullptr) out[length] = c;
      ++length;
      ++q;
    } else {
      p = q;
      return length;
    }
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

// Fills the entries after the program name, one pass over the line, and
// gives how many tokens it found, the program-name token included; storage
// has room for every byte of the line and a NUL for each token.
int32_t CopyArguments(const char* commandLine, char* storage) {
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
  return t;
}

}  // namespace

// One heap block holds the pointer table, the module path and every argument.
// A long line is read twice, no more: for its length, and then for its words,
// which are copied as they are found, into a block sized for the most a line
// of that length can hold. Every token takes a byte and every two are a blank
// apart, so a line of n bytes holds at most (n + 1) / 2 tokens, and its
// arguments at most n bytes of text.
void BuildArgumentTable(Text modulePath, const char* commandLine) {
  ReleaseArguments();
  if (commandLine == nullptr) {
    lost = true;
    return;
  }
  const uint32_t length = CStrLength(commandLine);
  const SIZE_T most = SIZE_T(length + 1) / 2 + 1;  // tokens, and entry 0 where there are none
  SIZE_T table = (most + 1) * sizeof(char*);
  SIZE_T texts = SIZE_T(modulePath.length) + 1 + length + most;
  void* block = HeapAlloc(GetProcessHeap(), 0, table + texts);
  lost = block == nullptr;
  if (lost) return;
  argv = static_cast<char**>(block);
  char* storage = static_cast<char*>(block) + table;
  argv[0] = storage;
  CopyBytes(storage, modulePath.chars, modulePath.length);
  storage[modulePath.length] = 0;
  int32_t tokens = CopyArguments(commandLine, storage + modulePath.length + 1);
  argc = tokens < 1 ? 1 : tokens;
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
