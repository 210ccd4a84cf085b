// Sets and reads back the screen of the console it runs in, for the
// pseudo-console cases: the test program holds only the terminal's end of a
// pseudo console, so a program inside it does what a console test does
// itself elsewhere.
//
//   screen fill X Y     every cell the pattern character and attribute of
//                       tests/support/screen_pattern.h, the cursor at X,Y, the
//                       colours for what is written next kWriteAttr
//   screen blank X Y    the same with every cell a space in kWriteAttr
//   screen ctrl-c       Ctrl+C to every program in the console, itself aside
//   screen read FILE    into FILE, one "key=value" a line:
//                         size     W H of the buffer
//                         window   left top right bottom
//                         cursor   X Y
//                         row<Y>   each cell's character, 4 hex digits, then
//                                  its attribute, 4 hex digits
// It exits with 0, or with 1 and a line on standard error saying which call
// failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/screen_pattern.h"

namespace {

HANDLE Output() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

int Failed(const char* call) {
  std::fprintf(stderr, "screen: %s failed with error %lu\n", call, GetLastError());
  return 1;
}

int Fill(HANDLE out, SHORT x, SHORT y, bool blank) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return Failed("GetConsoleScreenBufferInfo");
  for (SHORT row = 0; row < info.dwSize.Y; ++row) {
    std::vector<wchar_t> chars(size_t(info.dwSize.X));
    std::vector<WORD> attrs(size_t(info.dwSize.X));
    for (SHORT col = 0; col < info.dwSize.X; ++col) {
      chars[size_t(col)] = blank ? L' ' : wchar_t(PatternChar(col, row));
      attrs[size_t(col)] = blank ? kWriteAttr : PatternAttr(col, row);
    }
    DWORD n;
    COORD at = {0, row};
    if (!WriteConsoleOutputCharacterW(out, chars.data(), DWORD(chars.size()), at, &n))
      return Failed("WriteConsoleOutputCharacterW");
    if (!WriteConsoleOutputAttribute(out, attrs.data(), DWORD(attrs.size()), at, &n))
      return Failed("WriteConsoleOutputAttribute");
  }
  if (!SetConsoleCursorPosition(out, COORD{x, y})) return Failed("SetConsoleCursorPosition");
  if (!SetConsoleTextAttribute(out, kWriteAttr)) return Failed("SetConsoleTextAttribute");
  return 0;
}

int Read(HANDLE out, const char* path) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return Failed("GetConsoleScreenBufferInfo");
  char line[96];
  std::string text;
  std::snprintf(line, sizeof line, "size=%d %d\nwindow=%d %d %d %d\ncursor=%d %d\n", info.dwSize.X,
                info.dwSize.Y, info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
                info.srWindow.Bottom, info.dwCursorPosition.X, info.dwCursorPosition.Y);
  text += line;
  // A row at a time: a whole buffer may pass the call's limit.
  std::vector<CHAR_INFO> cells(size_t(info.dwSize.X));
  for (SHORT row = 0; row < info.dwSize.Y; ++row) {
    SMALL_RECT from = {0, row, SHORT(info.dwSize.X - 1), row};
    if (!ReadConsoleOutputW(out, cells.data(), COORD{info.dwSize.X, 1}, COORD{0, 0}, &from))
      return Failed("ReadConsoleOutputW");
    text += "row" + std::to_string(row) + "=";
    for (const CHAR_INFO& cell : cells) {
      std::snprintf(line, sizeof line, "%04x%04x", unsigned(cell.Char.UnicodeChar),
                    unsigned(cell.Attributes));
      text += line;
    }
    text += "\n";
  }
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  if (file == INVALID_HANDLE_VALUE) return Failed("CreateFileA");
  BOOL written = WriteFile(file, text.data(), DWORD(text.size()), &n, nullptr);
  CloseHandle(file);
  return written ? 0 : Failed("WriteFile");
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE out = Output();
  if (out == INVALID_HANDLE_VALUE) return Failed("CreateFileW(CONOUT$)");
  if (argc == 2 && std::strcmp(argv[1], "ctrl-c") == 0) {
    SetConsoleCtrlHandler(nullptr, TRUE);
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : Failed("GenerateConsoleCtrlEvent");
  }
  bool fill = argc == 4 && std::strcmp(argv[1], "fill") == 0;
  if (fill || (argc == 4 && std::strcmp(argv[1], "blank") == 0))
    return Fill(out, SHORT(std::atoi(argv[2])), SHORT(std::atoi(argv[3])), !fill);
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Read(out, argv[2]);
  std::fprintf(stderr, "usage: screen fill|blank X Y, screen read FILE, or screen ctrl-c\n");
  return 2;
}
