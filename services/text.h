// Texts on their way from the command line to the interpreter. They are kept
// whole, at any length: a command cut short can do something other than the
// one that was given.
#pragma once

#include <stdint.h>

#include "platform/kernel32.h"

struct Text {
  const char* chars;  // null: the text was lost for want of memory
  uint32_t length;
};

inline Text EmptyText() { return Text{"", 0}; }
inline Text LostText() { return Text{nullptr, 0}; }
inline bool IsLost(Text text) { return text.chars == nullptr; }

// Length of a NUL-terminated text of bytes, or of 16-bit units.
uint32_t CStrLength(const char* s);
uint32_t CStrLength(const WCHAR* s);

// A byte as the number it stands for, 0x80 to 0xFF included; a unit as it is.
inline uint32_t Code(char c) { return static_cast<unsigned char>(c); }
inline uint32_t Code(WCHAR c) { return c; }

// Copies count bytes; the product has no C runtime to lean on.
void CopyBytes(char* to, const char* from, uint32_t count);

// Heap storage for a text of the given length plus its NUL; null when the
// heap refuses.
char* AllocText(uint32_t length);
void FreeText(Text text);
