// The little that the freestanding arm64 test helpers need in place of a C
// library: text lengths, comparisons, numbers, and writes to a file.
#pragma once

#include <windows.h>

inline DWORD Length(const char* s) {
  DWORD n = 0;
  while (s[n] != 0) ++n;
  return n;
}

inline bool Same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

inline DWORD Number(const char* s) {
  DWORD n = 0;
  while (*s >= '0' && *s <= '9') n = n * 10 + DWORD(*s++ - '0');
  return n;
}

// The variable's value, when it is set and fits.
inline bool GetEnv(const char* name, char* value, DWORD size) {
  DWORD n = GetEnvironmentVariableA(name, value, size);
  return n > 0 && n < size;
}

inline void PutBytes(HANDLE file, const char* bytes, DWORD n) {
  DWORD written;
  if (file != INVALID_HANDLE_VALUE) WriteFile(file, bytes, n, &written, nullptr);
}

inline void Put(HANDLE file, const char* text) { PutBytes(file, text, Length(text)); }

inline void PutHex(HANDLE file, const char* bytes, DWORD n) {
  static const char digits[] = "0123456789abcdef";
  for (DWORD i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    char pair[2] = {digits[c >> 4], digits[c & 15]};
    PutBytes(file, pair, 2);
  }
}

inline void PutNumber(HANDLE file, DWORD n) {
  char text[12];
  int i = 11;
  text[i] = 0;
  do {
    text[--i] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Put(file, text + i);
}
