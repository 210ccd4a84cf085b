// Text channels: a record with a 256-byte buffer, a mode and four hooks. A
// write statement appends its items to the buffer; the hooks carry the bytes
// out. Devices bind to a channel by filling in its hooks.
#pragma once

#include <stdint.h>

#include "platform/kernel32.h"

const uint32_t fmClosed = 0xD7B0;
const uint32_t fmInput = 0xD7B1;
const uint32_t fmOutput = 0xD7B2;
const int32_t TextBufSize = 256;
#define UnusedHandle INVALID_HANDLE_VALUE

struct TextRec;
typedef void (*TextHook)(TextRec& channel);

struct TextRec {
  HANDLE Handle;
  uint32_t Mode;
  int32_t BufSize;
  int32_t BufPos;
  int32_t BufEnd;
  char* BufPtr;
  TextHook OpenFunc;
  TextHook InOutFunc;
  TextHook FlushFunc;  // null: none
  TextHook CloseFunc;
  char Name[256];
  unsigned char LineEnd[4];  // length byte, then up to 3 characters
  char Buffer[TextBufSize];
};

// A text of at most 255 single-byte characters, as write items take it.
struct ShortString {
  uint8_t length;
  const char* chars;
};

template <unsigned N>
constexpr ShortString Short(const char (&literal)[N]) {
  static_assert(N - 1 <= 255, "a short string holds 255 characters at most");
  return ShortString{static_cast<uint8_t>(N - 1), literal};
}

// The standard channels and the handles they were opened on.
extern TextRec Input, Output, ErrOutput, StdOut, StdErr;
extern HANDLE StdInputHandle, StdOutputHandle, StdErrorHandle;

void Assign(TextRec& channel, ShortString name);
void Rewrite(TextRec& channel);
void Reset(TextRec& channel);
void Flush(TextRec& channel);

void SysInitStdIO();
void OpenStdIO(TextRec& channel, uint32_t mode, HANDLE handle);

void FileOpenFunc(TextRec& channel);
void FileWriteFunc(TextRec& channel);
void FileReadFunc(TextRec& channel);
void FileCloseFunc(TextRec& channel);

void WriteBuffer(TextRec& channel, const char* bytes, int32_t count);
void WriteBlanks(TextRec& channel, int32_t count);
void WriteTextShortStr(TextRec& channel, ShortString text, int32_t width);
void WriteTextSInt(TextRec& channel, int32_t value, int32_t width);
void WriteTextChar(TextRec& channel, char c, int32_t width);
void WriteEnd(TextRec& channel);
void WritelnEnd(TextRec& channel);
