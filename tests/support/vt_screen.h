// A terminal's screen, made from the VT text a console host sends it: what
// a user of Windows Terminal, VS Code's terminal or an SSH client sees of a
// pseudo console. Characters only, no colours; the sequences a console host
// sends are known, any other is kept by name so that a difference can say
// what went unread.
//
//   sent                                   screen (80x3)
//   "ab\r\ncd"                             "ab", "cd", ""
//   "\x1b[2;3Hx"                           "", "  x", ""
//   80 letters, "\r", "y"                  the letters' row, y over its first
//   "abc\x1b[2D\x1b[K"                     "a"
//   "abc\x1b[3J"                           "abc": only the scrollback goes
//   "\x1b[2$x", "\x1bZ"                    nothing drawn, each named unknown
//   "\x1b[3;1Hz\n" at the bottom          every row up one, the last blank
//   "\xe6\x97\xa5x" (a CJK character, x)   one character in two columns, x third
#pragma once

#include <string>
#include <vector>

class VtScreen {
 public:
  VtScreen(int width, int height);
  // The text may come in pieces, split anywhere.
  void Feed(const std::string& bytes);
  // As a terminal that is made smaller or larger: cells cut off or added,
  // nothing moved, the cursor kept inside.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // A row as UTF-8: a wide character once, trailing blanks left out.
  std::string Line(int y) const;
  int CursorX() const { return x_; }
  int CursorY() const { return y_; }
  // The control sequences it does not know, each once, as sent.
  const std::vector<std::string>& Unknown() const { return unknown_; }

 private:
  enum State { kText, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };
  void Print(char32_t c);
  void Control(unsigned char c);
  void Escape(char c);
  void EscapeIntermediate();
  void Csi(char final);
  bool Move(char final, int n);  // false: no cursor move or margin
  bool Edit(char final, int n);  // false: no erase, insert, delete or scroll
  void EraseDisplay(int mode);
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void Erase(int y, int from, int to);
  void Clamp();
  int Param(size_t i, int fallback) const;
  void Note(const std::string& sequence);

  int width_, height_;
  std::vector<std::u32string> cells_;  // kSecondHalf after a wide character
  int x_ = 0, y_ = 0;
  bool pendingWrap_ = false;  // the last column was written: the next character wraps
  int top_ = 0, bottom_;      // the scrolling margins
  int savedX_ = 0, savedY_ = 0;
  State state_ = kText;
  std::string sequence_;  // the escape or control sequence read so far
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  std::vector<std::string> unknown_;
};
