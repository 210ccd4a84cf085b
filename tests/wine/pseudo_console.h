// The terminal's end of a pseudo console, the kind of console that Windows
// Terminal, VS Code's terminal and Windows' OpenSSH server run programs in:
// the console host keeps the screen buffer with no window and sends the
// terminal what changes as VT text, and takes what the terminal types as VT
// input. This program holds the pipes, as such a terminal does; a helper
// inside the pseudo console (screen.exe) fills the buffer and reads it back.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/vt_screen.h"

// The functions are looked up where they run (Windows 10 1809 and later):
// the toolchain's headers and import library need not declare them.
class PseudoConsole {
 public:
  PseudoConsole() = default;
  PseudoConsole(const PseudoConsole&) = delete;
  PseudoConsole& operator=(const PseudoConsole&) = delete;
  ~PseudoConsole();

  // Makes one of this size, with a thread that reads all that the terminal
  // would receive; empty, or why it could not.
  std::string Open(COORD size);
  // Starts a program inside it, in the folder given, with this program's
  // environment; its standard handles are the pseudo console's. Empty, or
  // why it did not start.
  std::string Start(const std::wstring& commandLine, const std::wstring& folder,
                    PROCESS_INFORMATION* pi);
  // Starts one and waits for its end, within the time given; empty, or why
  // it did not end with exit code 0.
  std::string Run(const std::wstring& commandLine, const std::wstring& folder, DWORD ms);
  // What a user types: VT input bytes, UTF-8.
  bool Type(const std::string& bytes);
  // As a terminal whose window changes size: the system's answer.
  HRESULT Resize(COORD size);
  // As a terminal that goes away: the console host ends, and with it the
  // stream, which is read to its end (10 s at most).
  void Close();
  bool Closed() const { return console_ == nullptr; }
  // Whether the console host has ended, within the time given: its stream
  // has.
  bool HostEnded(DWORD ms) const;
  // What the terminal received so far.
  std::string Drawn();
  // What the terminal shows of what it received so far: the VT text drawn
  // on a screen of the pseudo console's size, resized where it was.
  VtScreen Shown();

 private:
  static DWORD WINAPI ReadStream(void* self);
  void* console_ = nullptr;  // HPCON
  HANDLE input_ = nullptr;   // what the terminal types
  HANDLE output_ = nullptr;  // what it receives
  HANDLE reader_ = nullptr;
  CRITICAL_SECTION lock_;
  bool lockMade_ = false;
  std::string drawn_;
  COORD size_{};
  // Where the terminal was resized: how much it had received by then, and
  // its new size.
  std::vector<std::pair<size_t, COORD>> resizes_;
};

// Empty where this program's standard input, output and error are each a
// console handle or none; else which one is not, in words.
std::string RedirectedStandardHandle();
// Standard error on the console's output where it is a file beside a
// console's input and output, as a pseudo-terminal run under Wine has it.
void ErrorOnTheConsole();

// The VT text made readable for a case's output: ESC as \e, CR, LF and
// other controls as \r, \n and \xNN.
std::string Escaped(const std::string& vt);

struct Cell {
  wchar_t ch = L' ';
  WORD attr = 0;
  bool operator==(const Cell& o) const { return ch == o.ch && attr == o.attr; }
};

// The console's screen buffer as screen.exe read it back from inside.
struct Screen {
  COORD size{};
  SMALL_RECT window{};
  COORD cursor{};
  std::vector<std::vector<Cell>> rows;
  // Writes text at a place in one colour, one cell a character.
  void Put(int x, int y, const std::wstring& text, WORD attr);
  // The window's lines move up by one; its bottom line is blank, in attr.
  void Scroll(WORD attr);
  // A row's characters, its trailing blanks left out.
  std::wstring Text(int y) const;
};

// Waits for a started program's end, within the time given, and closes its
// handles; empty, or why it did not end with exit code 0 (one still running
// is ended).
std::string AwaitEnd(PROCESS_INFORMATION& pi, DWORD ms);

// Reads the screen from inside the pseudo console; empty, or why not.
std::string ReadScreen(PseudoConsole& console, const std::string& folder, Screen* screen);
// Sends Ctrl+C from inside, as GenerateConsoleCtrlEvent does for the whole
// console; empty, or why not.
std::string CtrlCFromInside(PseudoConsole& console);
// Fills it with the pattern (tests/support/screen_pattern.h), the cursor at
// x,y and the colours set for what is written next; blank instead, every
// cell a space in those colours.
std::string FillScreen(PseudoConsole& console, int x, int y, bool blank);

// Every difference between two screens, one line each: size, window,
// cursor, and each row whose cells differ, both ways. A character that
// takes two cells (Windows' console gives CJK two, Wine's one) is read as
// one, so the second half of a wide character (flagged as such, or the
// same wide character again) is left out of both. Empty when they agree.
std::string Differences(const Screen& expected, const Screen& got);
