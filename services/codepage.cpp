#include "services/codepage.h"

#include "services/cmdline.h"
#include "services/environment.h"

namespace {

bool SameUnits(const WCHAR* a, const WCHAR* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

const WCHAR kComspec[] = {'C', 'O', 'M', 'S', 'P', 'E', 'C'};

// The variable as the wide environment holds it, by the same search, against
// the single-byte value that GetEnv found.
DWORD ComspecRefusal(Text comspec) {
  WCHAR* block = GetEnvironmentStringsW();
  if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  uint32_t length;
  const WCHAR* value = FindEnvironmentValue(block, kComspec, 7, length);
  DWORD refusal = value == nullptr ? (comspec.length == 0 ? 0 : ERROR_NO_UNICODE_TRANSLATION)
                                   : SameInWide(comspec, value, length);
  FreeEnvironmentStringsW(block);
  return refusal;
}

// Windows makes the single-byte copy of the command line once, at start, and
// it holds at most 65,535 bytes; past that, what GetCommandLineA gives is not
// documented. A copy that is missing or empty where the wide line is not is
// no command at all, and so runs none. One cut short is told by the
// comparison of the words that follows.
//   single-byte line     wide line        lost
//   null                 any              yes
//   any                  null             yes
//   (empty)              rw.exe echo x    yes
//   (empty)              (empty)          no
//   rw.exe ec            rw.exe echo x    no here; the words differ
bool SingleByteLineLost(const char* line, const WCHAR* wideLine) {
  if (line == nullptr || wideLine == nullptr) return true;
  return line[0] == 0 && wideLine[0] != 0;
}

}  // namespace

// Every unit of a single-byte text comes from at least one of its bytes, so
// the wide form never needs more units than the text has bytes.
DWORD SameInWide(Text narrow, const WCHAR* wide, uint32_t wideLength) {
  if (narrow.length == 0) return wideLength == 0 ? 0 : ERROR_NO_UNICODE_TRANSLATION;
  if (wideLength > narrow.length) return ERROR_NO_UNICODE_TRANSLATION;
  WCHAR* units = static_cast<WCHAR*>(
      HeapAlloc(GetProcessHeap(), 0, SIZE_T(narrow.length) * sizeof(WCHAR)));
  if (units == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  int n = MultiByteToWideChar(CP_ACP, 0, narrow.chars, static_cast<int>(narrow.length), units,
                              static_cast<int>(narrow.length));
  bool same = n > 0 && static_cast<uint32_t>(n) == wideLength && SameUnits(units, wide, wideLength);
  HeapFree(GetProcessHeap(), 0, units);
  return same ? 0 : ERROR_NO_UNICODE_TRANSLATION;
}

// The single-byte calls convert with the process code page. Under an ANSI
// one (Windows before 10 1903, where the UTF-8 setting does not apply) its
// best-fit table turns a full-width quote into a real one, which groups, and
// a full-width ampersand into a command separator, and a character it lacks
// into '?': that would be another command, so none runs. What the code page
// carries runs as it is. The program's own name does not count.
//   text                                   ANSI 1252   UTF-8
//   Latin-1 (caf\xE9 in 1252)               runs        runs
//   full-width quote or ampersand          refused     runs
//   CJK, or outside the BMP                refused     runs
//   an unpaired surrogate                  refused     refused
DWORD CodePageRefusal(Text comspec) {
  const char* line = GetCommandLineA();
  const WCHAR* wideLine = GetCommandLineW();
  if (SingleByteLineLost(line, wideLine)) return ERROR_NO_UNICODE_TRANSLATION;
  const char* narrow = AfterProgramName(line);
  const WCHAR* wide = AfterProgramName(wideLine);
  DWORD refusal = SameInWide(Text{narrow, CStrLength(narrow)}, wide, CStrLength(wide));
  if (refusal != 0 || IsLost(comspec)) return refusal;
  return ComspecRefusal(comspec);
}
