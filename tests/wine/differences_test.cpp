// The pseudo-console cases' oracle: every pair of screens that differs must
// be told apart, in words that name what differs, and a wide character's
// second half, which Windows' console keeps and Wine's does not, is no
// difference.
//
//   got, against a 6x3 screen         words
//   the same                          none
//   a wide character in two cells     none
//   one cell's colour                 row 1, its colours
//   a character of the last row       row 2
//   a trailing blank's colour         row 0
//   the cursor one to the right       cursor: expected 1,1, got 2,1
//   the cursor one line lower         cursor: expected 1,1, got 1,2
//   one column wider                  size: expected 6,3, got 7,3
//   the window one line lower         window: expected 0,0-5,2, got 0,1-5,3
//   the window's left edge            window: expected 0,0-5,2, got 1,0-5,2
//   the window's right edge           window: expected 0,0-5,2, got 0,0-4,2
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/wine/pseudo_console.h"

namespace {

const WORD kColours = 0x1E, kLeadingHalf = 0x0100, kTrailingHalf = 0x0200;

Screen Base() {
  Screen s;
  s.size = COORD{6, 3};
  s.window = SMALL_RECT{0, 0, 5, 2};
  s.cursor = COORD{1, 1};
  s.rows.assign(3, std::vector<Cell>(6, Cell{L' ', kColours}));
  s.Put(0, 0, L"ab", kColours);
  s.Put(0, 1, L"\u65e5x", kColours);
  s.Put(0, 2, L"cd", kColours);
  return s;
}

}  // namespace

TEST(PseudoConsoleOracle, names_each_difference) {
  const struct {
    const char* name;
    std::function<void(Screen&)> change;
    const char* words;  // null: no difference
    const char* notSaid;
  } rows[] = {
      {"the same", [](Screen&) {}, nullptr, nullptr},
      {"a wide character in two cells",
       [](Screen& s) {
         s.rows[1][0].attr = kColours | kLeadingHalf;
         s.rows[1][1] = Cell{L'\u65e5', WORD(kColours | kTrailingHalf)};
         s.rows[1][2] = Cell{L'x', kColours};
       },
       nullptr, nullptr},
      {"one cell's colour", [](Screen& s) { s.rows[1][1].attr = 0x4F; }, "row 1:", "row 2:"},
      {"a character of the last row", [](Screen& s) { s.rows[2][0].ch = L'Z'; }, "row 2:",
       "row 1:"},
      {"a trailing blank's colour", [](Screen& s) { s.rows[0][5].attr = 0x4F; }, "row 0:",
       "row 1:"},
      {"the cursor", [](Screen& s) { s.cursor.X = 2; }, "cursor: expected 1,1, got 2,1", "row"},
      {"the cursor's line", [](Screen& s) { s.cursor.Y = 2; }, "cursor: expected 1,1, got 1,2",
       "row"},
      {"the size",
       [](Screen& s) {
         s.size.X = 7;
         for (auto& row : s.rows) row.push_back(Cell{L' ', kColours});
       },
       "size: expected 6,3, got 7,3", "row"},
      {"the window",
       [](Screen& s) {
         s.window.Top = 1;
         s.window.Bottom = 3;
       },
       "window: expected 0,0-5,2, got 0,1-5,3", "row"},
      {"the window's left edge", [](Screen& s) { s.window.Left = 1; },
       "window: expected 0,0-5,2, got 1,0-5,2", "row"},
      {"the window's right edge", [](Screen& s) { s.window.Right = 4; },
       "window: expected 0,0-5,2, got 0,0-4,2", "row"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Screen got = Base();
    row.change(got);
    const std::string said = Differences(Base(), got);
    if (row.words == nullptr) {
      EXPECT_EQ(said, std::string());
      continue;
    }
    EXPECT_NE(said.find(row.words), std::string::npos) << said;
    EXPECT_EQ(said.find(row.notSaid), std::string::npos) << said;
  }
  // The colours are named where only they differ.
  Screen got = Base();
  got.rows[1][1].attr = 0x4F;
  EXPECT_NE(Differences(Base(), got).find("4f"), std::string::npos);
}
