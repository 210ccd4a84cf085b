#include "services/cmdline.h"

#include "platform/kernel32.h"

namespace {

// Zero until the table is built: no entries at all, not even entry 0.
int32_t argc;
char** argv;
bool lost;
// One past the NUL of the last entry. The texts lie one after another, so
// each one's length is where the next begins, less its NUL: no entry is
// measured again each time it is asked for.
const char* textsEnd;

// Reads one token from p, which stands on its first byte, and leaves p on
// the byte that ended it (a blank outside quotes, or the NUL); each byte the
// token keeps goes to out, which moves past it. The rules, byte by byte:
//   NUL              ends the token
//   blank, quoted    is part of the token
//   blank, unquoted  ends the token
//   Q Q              both consumed, nothing added, quote mode kept
//   Q                consumed, nothing added, quote mode flips
//   any other byte   is part of the token (backslash included)
// The rules work on bytes and hold for UTF-8 as they are: blanks and the
// double quote are ASCII, and no byte of a multi-byte UTF-8 sequence is
// below 0x80, so no character is ever split or taken for a separator. They
// hold alike for the 16-bit units of the wide command line. Sink is where
// the kept bytes go: a pointer that they are written through, or a
// Discard that only steps over them.
template <typename Char, typename Sink>
const Char* ScanToken(const Char* p, Sink& out) {
  bool quoted = false;
  for (;;) {
    const Char c = *p;
    if (Code(c) > 0x20 && c != '"') {
      *out++ = c;
      ++p;
    } else if (c == '"') {
      if (p[1] == '"') {
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
    } else if (c != 0 && quoted) {
      *out++ = c;
      ++p;
    } else {
      return p;
    }
  }
}

// A sink that keeps nothing: for the program's name, which is only passed.
struct Discard {
  struct Slot {
    template <typename Char>
    void operator=(Char) {}
  };
  Discard& operator++(int) { return *this; }
  Slot operator*() { return Slot(); }
};

template <typename Char>
const Char* SkipBlanks(const Char* p) {
  while (IsBlank(Code(*p))) ++p;
  return p;
}

template <typename Char>
const Char* SkipProgramName(const Char* line) {
  Discard none;
  return ScanToken(SkipBlanks(line), none);
}

// Fills the entries after the program name, one pass over the line, and
// sets argc (entry 0 and one for each word) and textsEnd; storage has room
// for every byte of the line and a NUL for each word. Both are set once the
// words are in, so that no store through storage makes them be read again.
void CopyArguments(const char* commandLine, char* storage) {
  const char* p = SkipBlanks(SkipProgramName(commandLine));
  char** entry = argv + 1;
  while (*p != 0) {
    *entry++ = storage;
    p = SkipBlanks(ScanToken(p, storage));
    *storage++ = 0;
  }
  argc = static_cast<int32_t>(entry - argv);
  textsEnd = storage;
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
  textsEnd = nullptr;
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
  const char* next = index + 1 < argc ? argv[index + 1] : textsEnd;
  return Text{argv[index], static_cast<uint32_t>(next - argv[index] - 1)};
}
