#include "services/environment.h"

#include "platform/kernel32.h"

namespace {

unsigned char FoldCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c;
}

bool SameName(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (FoldCase(static_cast<unsigned char>(a[i])) !=
        FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// An entry's name is what stands before its first equals sign; it is empty
// when the entry begins with one. Names are compared whole, at any length:
//   entry          name asked   result
//   ComSpec=x      COMSPEC      x          (a-z fold to A-Z)
//   \xE9=x         \xC9         no match   (bytes 0x80-0xFF exact)
//   X=a=b          X            a=b        (the value keeps its '=')
//   =C:=C:\        C:           no match   (empty name)
//   NOEQUALS       NOEQUALS     no match   (no '=', no value)
Text FindEnvironmentValue(const char* block, Text name) {
  const char* entry = block;
  while (*entry != 0) {
    uint32_t length = CStrLength(entry);
    uint32_t eq = 0;
    while (eq < length && entry[eq] != '=') ++eq;
    if (eq < length && eq == name.length && SameName(entry, name.chars, eq))
      return Text{entry + eq + 1, length - eq - 1};
    entry += length + 1;
  }
  return EmptyText();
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
