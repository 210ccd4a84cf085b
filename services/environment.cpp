#include "services/environment.h"

#include "platform/kernel32.h"

namespace {

uint32_t Fold(uint32_t c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

template <typename Char>
bool SameName(const Char* a, const Char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (Fold(Code(a[i])) != Fold(Code(b[i]))) return false;
  return true;
}

// An entry's name is what stands before its first equals sign; it is empty
// when the entry begins with one. Names are compared whole, at any length:
//   entry          name asked   result
//   ComSpec=x      COMSPEC      x          (a-z fold to A-Z)
//   \xE9=x         \xC9         no match   (bytes 0x80-0xFF exact)
//   X=a=b          X            a=b        (the value keeps its '=')
//   =C:=C:\        C:           no match   (empty name)
//   NOEQUALS       NOEQUALS     no match   (no '=', no value)
// The same rules hold for a block of 16-bit units. Null when none matches.
template <typename Char>
const Char* FindValue(const Char* block, const Char* name, uint32_t nameLength,
                      uint32_t& length) {
  const Char* entry = block;
  while (*entry != 0) {
    uint32_t entryLength = CStrLength(entry);
    uint32_t eq = 0;
    while (eq < entryLength && entry[eq] != '=') ++eq;
    if (eq < entryLength && eq == nameLength && SameName(entry, name, eq)) {
      length = entryLength - eq - 1;
      return entry + eq + 1;
    }
    entry += entryLength + 1;
  }
  length = 0;
  return nullptr;
}

}  // namespace

Text FindEnvironmentValue(const char* block, Text name) {
  uint32_t length;
  const char* value = FindValue(block, name.chars, name.length, length);
  return value == nullptr ? EmptyText() : Text{value, length};
}

const WCHAR* FindEnvironmentValue(const WCHAR* block, const WCHAR* name, uint32_t nameLength,
                                  uint32_t& length) {
  return FindValue(block, name, nameLength, length);
}

Text GetEnv(Text name) {
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return EmptyText();
  Text found = FindEnvironmentValue(block, name);
  Text result = EmptyText();
  if (found.length != 0) {
    char* copy = AllocText(found.length);
    if (copy == nullptr) {
      result = LostText();
    } else {
      CopyBytes(copy, found.chars, found.length);
      copy[found.length] = 0;
      result = Text{copy, found.length};
    }
  }
  FreeEnvironmentStringsA(block);
  return result;
}
