#include "console/crt.h"

uint8_t TextAttr;
uint32_t WindMinX, WindMinY, WindMaxX, WindMaxY;
uint32_t CurrX, CurrY;
bool CrtHasScreen;

namespace {

HANDLE Screen() { return GetStdHandle(STD_OUTPUT_HANDLE); }

BOOL ReadScreenInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  info = CONSOLE_SCREEN_BUFFER_INFO{};
  return GetConsoleScreenBufferInfo(Screen(), &info);
}

// Console coordinates are 0-based 16-bit; the writer's are 1-based.
COORD At(uint32_t x, uint32_t y) {
  return COORD{static_cast<SHORT>(x - 1), static_cast<SHORT>(y - 1)};
}

SMALL_RECT Rect(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  return SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top),
                    static_cast<SHORT>(right), static_cast<SHORT>(bottom)};
}

void ScrollWhileBelowWindow() {
  while (CurrY > WindMaxY) {
    RemoveLine(1);
    --CurrY;
  }
}

bool IsControl(char c) { return c == 7 || c == 8 || c == 10 || c == 13; }

}  // namespace

// The window is read here and never again, even after the console scrolls.
// Without a console the zeros stand: colour 0 and a one-cell window at 1,1.
void CrtInit() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  CrtHasScreen = ReadScreenInfo(info) != FALSE;
  TextAttr = static_cast<uint8_t>(info.wAttributes);
  WindMinX = static_cast<uint32_t>(info.srWindow.Left + 1);
  WindMinY = static_cast<uint32_t>(info.srWindow.Top + 1);
  WindMaxX = static_cast<uint32_t>(info.srWindow.Right + 1);
  WindMaxY = static_cast<uint32_t>(info.srWindow.Bottom + 1);
  AssignCrt(Output);
  Rewrite(Output);
  Output.Handle = GetStdHandle(STD_OUTPUT_HANDLE);
  AssignCrt(Input);
  Reset(Input);
  Input.Handle = GetStdHandle(STD_INPUT_HANDLE);
}

void AssignCrt(TextRec& channel) {
  Assign(channel, ShortString{0, ""});
  channel.OpenFunc = CrtOpen;
}

void CrtOpen(TextRec& channel) {
  if (channel.Mode == fmOutput) {
    channel.InOutFunc = CrtWrite;
    channel.FlushFunc = CrtWrite;
  } else {
    channel.Mode = fmInput;
    channel.InOutFunc = CrtRead;
    channel.FlushFunc = CrtReturn;
  }
  channel.CloseFunc = CrtClose;
}

// The console shows bytes in the ANSI code page for the length of the flush;
// the console's own code page is back before the flush returns. Runs of
// ordinary bytes go to WriteStr, the four control bytes to WriteChar.
// With nothing waiting it makes no console call at all: the code page and
// the cursor belong to the console and whoever else writes to it, and
// setting the cursor would scroll a user's view back down to it.
void CrtWrite(TextRec& channel) {
  if (channel.BufPos <= 0) return;
  UINT saved = static_cast<uint16_t>(GetConsoleOutputCP());
  SetConsoleOutputCP(GetACP());
  GetScreenCursor(CurrX, CurrY);
  const char* run = channel.BufPtr;
  int32_t runLength = 0;
  for (int32_t i = 0; i < channel.BufPos; ++i) {
    char c = channel.BufPtr[i];
    if (!IsControl(c)) {
      ++runLength;
      continue;
    }
    if (runLength > 0) WriteStr(run, runLength);
    WriteChar(c);
    run = channel.BufPtr + i + 1;
    runLength = 0;
  }
  if (runLength > 0) WriteStr(run, runLength);
  SetScreenCursor(CurrX, CurrY);
  SetConsoleOutputCP(saved);
  channel.BufPos = 0;
}

// runwait never reads: the console reader only has to make Input complete.
void CrtRead(TextRec& channel) {
  channel.BufPos = 0;
  channel.BufEnd = 0;
}

void CrtReturn(TextRec&) {}

void CrtClose(TextRec& channel) { channel.Mode = fmClosed; }

// One cell at a time, character and colour; the scroll test only follows a
// wrap, so a cursor standing below the window keeps writing on its own line.
void WriteStr(const char* run, int32_t length) {
  WORD attribute = TextAttr;
  for (int32_t i = 0; i < length; ++i) {
    DWORD count;
    WriteConsoleOutputCharacterA(Screen(), run + i, 1, At(CurrX, CurrY), &count);
    WriteConsoleOutputAttribute(Screen(), &attribute, 1, At(CurrX, CurrY), &count);
    ++CurrX;
    if (CurrX > WindMaxX) {
      CurrX = WindMinX;
      ++CurrY;
      ScrollWhileBelowWindow();
    }
  }
}

//   byte      effect
//   7  BEL    nothing, no sound
//   8  BS     one column left, not past WindMinX; nothing erased
//   10 LF     one line down, same column
//   13 CR     to column WindMinX
// then a wrap past WindMaxX, then a scroll while below WindMaxY.
void WriteChar(char control) {
  switch (control) {
    case 8:
      if (CurrX > WindMinX) --CurrX;
      break;
    case 10:
      ++CurrY;
      break;
    case 13:
      CurrX = WindMinX;
      break;
    default:
      break;
  }
  if (CurrX > WindMaxX) {
    CurrX = WindMinX;
    ++CurrY;
  }
  ScrollWhileBelowWindow();
}

// The window's lines below the given one move up inside the window's columns;
// the bottom line becomes blanks in TextAttr. Cells outside stay untouched.
void RemoveLine(uint32_t line) {
  SMALL_RECT scroll = Rect(WindMinX - 1, WindMinY + line - 1, WindMaxX - 1, WindMaxY - 1);
  SMALL_RECT clip = Rect(WindMinX - 1, WindMinY + line - 2, WindMaxX - 1, WindMaxY - 1);
  CHAR_INFO fill = {};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = TextAttr;
  ScrollConsoleScreenBufferA(Screen(), &scroll, &clip, At(WindMinX, WindMinY + line - 1),
                             &fill);
}

// After a failed read the zeros stand and the cursor reads as 1,1.
void GetScreenCursor(uint32_t& x, uint32_t& y) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  ReadScreenInfo(info);
  x = static_cast<uint32_t>(info.dwCursorPosition.X + 1);
  y = static_cast<uint32_t>(info.dwCursorPosition.Y + 1);
}

void SetScreenCursor(uint32_t x, uint32_t y) {
  SetConsoleCursorPosition(Screen(), At(x, y));
}
