#include "services/text.h"

#include "platform/kernel32.h"

namespace {

// Four units a step while none of them is the NUL: a long command line is
// measured on its way, and the test of each unit is the whole of the work.
// No unit past the NUL is read.
template <typename Char>
uint32_t Length(const Char* s) {
  const Char* p = s;
  while (p[0] != 0 && p[1] != 0 && p[2] != 0 && p[3] != 0) p += 4;
  while (*p != 0) ++p;
  return static_cast<uint32_t>(p - s);
}

}  // namespace

uint32_t CStrLength(const char* s) { return Length(s); }
uint32_t CStrLength(const WCHAR* s) { return Length(s); }

void CopyBytes(char* to, const char* from, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
}

char* AllocText(uint32_t length) {
  return static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, SIZE_T(length) + 1));
}

// Only heap texts have a nonzero length or come from AllocText; the static
// empty text is never handed back.
void FreeText(Text text) {
  if (text.chars != nullptr && text.length != 0)
    HeapFree(GetProcessHeap(), 0, const_cast<char*>(text.chars));
}
