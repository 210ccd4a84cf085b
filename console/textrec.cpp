#include "console/textrec.h"

TextRec Input, Output, ErrOutput, StdOut, StdErr;
HANDLE StdInputHandle, StdOutputHandle, StdErrorHandle;

namespace {

void ZeroRecord(TextRec& channel) {
  char* p = reinterpret_cast<char*>(&channel);
  for (unsigned i = 0; i < sizeof channel; ++i) p[i] = 0;
}

void OpenText(TextRec& channel, uint32_t mode) {
  channel.Mode = mode;
  channel.BufPos = 0;
  channel.BufEnd = 0;
  channel.OpenFunc(channel);
}

// Decimal digits of value with a minus sign in front of a negative one; the
// magnitude is taken unsigned so that -2147483648 has one too.
uint8_t FormatSInt(int32_t value, char (&digits)[11]) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  char reversed[10];
  uint8_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  uint8_t length = 0;
  if (value < 0) digits[length++] = '-';
  while (n != 0) digits[length++] = reversed[--n];
  return length;
}

void CopyBytesTo(TextRec& channel, const char* bytes, int32_t count) {
  char* to = channel.BufPtr + channel.BufPos;
  for (int32_t i = 0; i < count; ++i) to[i] = bytes[i];
  channel.BufPos += count;
}

const char blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

// Whatever the record held, waiting bytes included, is discarded.
void Assign(TextRec& channel, ShortString name) {
  ZeroRecord(channel);
  channel.Handle = UnusedHandle;
  channel.Mode = fmClosed;
  channel.BufSize = TextBufSize;
  channel.BufPtr = channel.Buffer;
  channel.OpenFunc = FileOpenFunc;
  channel.LineEnd[0] = 2;
  channel.LineEnd[1] = '\r';
  channel.LineEnd[2] = '\n';
  for (uint8_t i = 0; i < name.length; ++i) channel.Name[i] = name.chars[i];
}

void Rewrite(TextRec& channel) { OpenText(channel, fmOutput); }
void Reset(TextRec& channel) { OpenText(channel, fmInput); }

// Carries out the waiting bytes through the transfer hook, not the flush
// hook, so that a channel without a flush hook empties too.
void Flush(TextRec& channel) {
  if (channel.Mode == fmOutput) channel.InOutFunc(channel);
}

void SysInitStdIO() {
  StdInputHandle = GetStdHandle(STD_INPUT_HANDLE);
  StdOutputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  StdErrorHandle = GetStdHandle(STD_ERROR_HANDLE);
  OpenStdIO(Input, fmInput, StdInputHandle);
  OpenStdIO(Output, fmOutput, StdOutputHandle);
  OpenStdIO(ErrOutput, fmOutput, StdErrorHandle);
  OpenStdIO(StdOut, fmOutput, StdOutputHandle);
  OpenStdIO(StdErr, fmOutput, StdErrorHandle);
}

// A character device (a console) is written at the end of every statement;
// a file or pipe only when the buffer fills or the channel is flushed.
void OpenStdIO(TextRec& channel, uint32_t mode, HANDLE handle) {
  Assign(channel, ShortString{0, ""});
  channel.Handle = handle;
  channel.Mode = mode;
  channel.CloseFunc = FileCloseFunc;
  if (mode == fmInput) {
    channel.InOutFunc = FileReadFunc;
    return;
  }
  channel.InOutFunc = FileWriteFunc;
  if (GetFileType(handle) == FILE_TYPE_CHAR) channel.FlushFunc = FileWriteFunc;
}

// runwait opens no named files: a channel opened by name stays closed.
void FileOpenFunc(TextRec& channel) { channel.Mode = fmClosed; }

void FileWriteFunc(TextRec& channel) {
  if (channel.BufPos > 0) {
    DWORD written = 0;
    WriteFile(channel.Handle, channel.BufPtr, static_cast<DWORD>(channel.BufPos),
              &written, nullptr);
  }
  channel.BufPos = 0;
}

void FileReadFunc(TextRec& channel) {
  DWORD read = 0;
  if (!ReadFile(channel.Handle, channel.BufPtr, static_cast<DWORD>(channel.BufSize),
                &read, nullptr))
    read = 0;
  channel.BufPos = 0;
  channel.BufEnd = static_cast<int32_t>(read);
}

// The standard handles belong to the process, not to the channel.
void FileCloseFunc(TextRec& channel) { channel.Mode = fmClosed; }

// A buffer that has just become full waits for one more byte or the end of
// the statement.
void WriteBuffer(TextRec& channel, const char* bytes, int32_t count) {
  int32_t free = channel.BufSize - channel.BufPos;
  while (count > free) {
    CopyBytesTo(channel, bytes, free);
    bytes += free;
    count -= free;
    channel.InOutFunc(channel);
    free = channel.BufSize - channel.BufPos;
  }
  CopyBytesTo(channel, bytes, count);
}

void WriteBlanks(TextRec& channel, int32_t count) {
  while (count > 0) {
    int32_t chunk = count < 16 ? count : 16;
    WriteBuffer(channel, blanks, chunk);
    count -= chunk;
  }
}

void WriteTextShortStr(TextRec& channel, ShortString text, int32_t width) {
  if (channel.Mode != fmOutput) return;
  if (text.length < width) WriteBlanks(channel, width - text.length);
  WriteBuffer(channel, text.chars, text.length);
}

void WriteTextSInt(TextRec& channel, int32_t value, int32_t width) {
  char digits[11];
  uint8_t length = FormatSInt(value, digits);
  WriteTextShortStr(channel, ShortString{length, digits}, width);
}

void WriteTextChar(TextRec& channel, char c, int32_t width) {
  if (channel.Mode != fmOutput) return;
  if (width > 1) WriteBlanks(channel, width - 1);
  if (channel.BufPos >= channel.BufSize) channel.InOutFunc(channel);
  channel.BufPtr[channel.BufPos++] = c;
}

void WriteEnd(TextRec& channel) {
  if (channel.FlushFunc != nullptr) channel.FlushFunc(channel);
}

void WritelnEnd(TextRec& channel) {
  if (channel.Mode != fmOutput) return;
  WriteBuffer(channel, reinterpret_cast<const char*>(channel.LineEnd + 1),
              channel.LineEnd[0]);
  WriteEnd(channel);
}
