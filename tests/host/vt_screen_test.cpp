// The terminal screen that the pseudo-console cases read runwait's output
// through: each row of its comment's table, and the sequences Wine's and
// Windows' console hosts send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/vt_screen.h"

namespace {

// Reads the screen from top to bottom, one string per row; the expected rows carry no trailing
// blanks, and an empty row is "".
std::vector<std::string> Lines(const VtScreen& s) {
  std::vector<std::string> out;
  for (int y = 0; y < s.Height(); ++y) out.push_back(s.Line(y));
  return out;
}

}  // namespace

TEST(vt_screen, draws_what_a_terminal_shows) {
  const std::string letters80 =
      "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefgh";
  const struct {
    const char* name;
    std::string sent;
    std::vector<std::string> lines;
    int x, y;
  } rows[] = {
      {"lines", "ab\r\ncd", {"ab", "cd", ""}, 2, 1},
      {"a place", "\x1b[2;3Hx", {"", "  x", ""}, 3, 1},
      {"the last column waits to wrap", letters80 + "\ry", {"y" + letters80.substr(1), "", ""},
       1, 0},
      {"and wraps on the next character", letters80 + "yz", {letters80, "yz", ""}, 2, 1},
      {"back and erase to the end", "abc\x1b[2D\x1b[K", {"a", "", ""}, 1, 0},
      {"erase to the left, the cursor's cell too", "abcdef\x1b[1;3H\x1b[1K", {"   def", "", ""},
       2, 0},
      {"erasing the scrollback leaves the screen", "abc\x1b[3J", {"abc", "", ""}, 3, 0},
      {"the cursor's shape draws nothing", "ab\x1b[2 qc", {"abc", "", ""}, 3, 0},
      {"a line feed at the bottom scrolls", "a\r\nb\x1b[3;1Hz\n", {"b", "z", ""}, 1, 2},
      {"a wide character takes two columns", "\xe6\x97\xa5x", {"\xe6\x97\xa5x", "", ""}, 3, 0},
      {"one at the last column wraps first", std::string(79, '-') + "\xe6\x97\xa5",
       {std::string(79, '-'), "\xe6\x97\xa5", ""}, 2, 1},
      // What Wine's host sends for one cell: colours, a move, the cursor hidden.
      {"Wine's cell by cell", "\x1b[?25l\x1b[93m\x1b[44m\x1b[3Co\r\x1b[?25h\x1b[?25l\x1b[1Cr\r",
       {" r o", "", ""}, 0, 0},
      {"a clear and home", "xyz\x1b[2J\x1b[m\x1b[H", {"", "", ""}, 0, 0},
      {"erasing characters", "abcdef\x1b[1;2H\x1b[3X", {"a   ef", "", ""}, 1, 0},
      {"a title and a character set", "\x1b]0;runwait\x07\x1b(Bok", {"ok", "", ""}, 2, 0},
      {"scrolling up by a sequence", "a\r\nb\r\nc\x1b[2S", {"c", "", ""}, 1, 2},
      {"a save and a restore", "\x1b" "7ab\x1b" "8c", {"cb", "", ""}, 1, 0},
      {"characters deleted and inserted", "abcdef\x1b[1;2H\x1b[2P\x1b[1@", {"a def", "", ""}, 1, 0},
      {"a line inserted", "a\r\nb\x1b[1;1H\x1b[L", {"", "a", "b"}, 0, 0},
      {"a margin that scrolls alone", "a\r\nb\r\nc\x1b[2;3r\x1b[3;1H\n", {"a", "c", ""}, 0, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VtScreen s(80, 3);
    s.Feed(row.sent);
    EXPECT_EQ(Lines(s), row.lines);
    EXPECT_EQ(s.CursorX(), row.x);
    EXPECT_EQ(s.CursorY(), row.y);
    EXPECT_TRUE(s.Unknown().empty());
  }
}

TEST(vt_screen, text_split_anywhere_reads_the_same) {
  // Holds a two-byte character, two cursor moves and a title ended by ESC and a backslash, so some
  // cuts fall inside each of them. The final "r" is text and follows the "q".
  const std::string sent = "\x1b[2;1H\xd0\x96\x1b[1;5Hq\x1b]0;t\x1b\\r";
  // Both ends are included, so one of the two feeds is empty at the first and the last cut.
  for (size_t cut = 0; cut <= sent.size(); ++cut) {
    SCOPED_TRACE(cut);
    VtScreen s(10, 2);
    s.Feed(sent.substr(0, cut));
    s.Feed(sent.substr(cut));
    EXPECT_EQ(Lines(s), (std::vector<std::string>{"    qr", "\xd0\x96"}));
  }
}

// Each sequence it does not know, once, in the order sent: CSI ones, private
// ones, those with an intermediate byte (a rectangle filled, a soft reset,
// a scroll left or right by columns, a protected attribute: a space among
// them, or another, is no cursor shape) and plain ESC ones, with or without
// an intermediate (a character set alone, ESC ( B, is known, not ESC % G
// or ESC SP F). The cursor's shape, CSI 2 SP q, draws nothing.
TEST(vt_screen, names_what_it_does_not_know_and_resizes) {
  VtScreen s(10, 3);
  s.Feed("ab\x1b[5Z\x1b[5Zc\x1b[?5W\x1b[88;1;1;3;10$x\x1b[!p\x1bZ\x1b#8"
         "\x1b[2 @\x1b[2 A\x1b[1\"q\x1b[2 q\x1b(B\x1b%G\x1b F");
  EXPECT_EQ(s.Unknown(), (std::vector<std::string>{"\x1b[5Z", "\x1b[?5W", "\x1b[88;1;1;3;10$x",
                                                   "\x1b[!p", "\x1bZ", "\x1b#8", "\x1b[2 @",
                                                   "\x1b[2 A", "\x1b[1\"q", "\x1b%G",
                                                   "\x1b F"}));
  EXPECT_EQ(s.Line(0), "abc");
  s.Feed("\x1b[3;10H");
  s.Resize(4, 2);
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"abc", ""}));
  EXPECT_EQ(s.CursorX(), 3);
  EXPECT_EQ(s.CursorY(), 1);
}

// A larger screen scrolls at its new bottom line, not the old one.
TEST(vt_screen, a_resized_screen_scrolls_at_its_new_bottom) {
  VtScreen s(10, 3);
  s.Feed("a");
  s.Resize(10, 5);
  s.Feed("\x1b[5;1Hz\n");
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"", "", "", "z", ""}));
  EXPECT_EQ(s.CursorY(), 4);
}
