// Stand-in console: one screen buffer of cells, its window, cursor, colour
// and output code page, behaving as a Windows console does for the calls
// runwait and its tests make, failures included.
#include <algorithm>

#include "platform/standin/state.h"

namespace standin {

// The one screen that the calls below share. ResetConsole and NewConsole replace it whole, so no
// cell, cursor or code page carries over from an earlier one.
Console console;

namespace {

// Kept only for ConsoleOutput to hand back. Screen does not compare with it; it asks the handle
// table for the kind.
HANDLE consoleOut = nullptr;
// In the order of adding, a routine added twice standing here twice. Nothing in the console calls
// them; they are kept to be read back.
std::vector<PHANDLER_ROUTINE> ctrlHandlers;
bool ctrlCIgnored = false;

// A cell remembers the code page its byte was written in: read back in
// another one, a byte from 0x80 up shows as something else, as on Windows.
uint32_t Encode(unsigned char c, UINT cp) { return c < 0x80 ? c : (cp << 8) | c; }
// With code page 437 the byte 0xE9 is kept as 0x1B5E9, since 437 is 0x1B5. Shifting right by 8
// gives 437 back, so the byte reads as itself under 437 and as '?' under 1252.
char Decode(uint32_t cell, UINT cp) {
  if (cell < 0x80) return static_cast<char>(cell);
  return (cell >> 8) == cp ? static_cast<char>(cell & 0xFF) : '?';
}

// The upper limits are exclusive: in a buffer of 80 by 25 the last cell is (79, 24).
bool Inside(COORD at) {
  return at.X >= 0 && at.Y >= 0 && at.X < console.width && at.Y < console.height;
}

// Cells lie row after row: at a width of 80, (5, 2) is cell 165. Nothing is checked here, so
// callers must bound x and y first.
size_t Index(int x, int y) { return static_cast<size_t>(y) * console.width + x; }

// The gate of the calls that take an output handle. Null means the last error is already set, and
// the caller has only to return FALSE.
Console* Screen(HANDLE handle) {
  if (!console.exists || Find(handle, Kind::ConsoleOutput) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &console;
}

// Cell calls run along lines and on to the next, stopping at the buffer's
// end. A start outside the buffer writes nothing and fails.
template <typename Cell>
BOOL ForCells(HANDLE handle, DWORD length, COORD at, LPDWORD done, Cell cell) {
  // Cleared before the checks, so that a refused call reports 0 cells. The pointer may be null.
  if (done) *done = 0;
  if (!Screen(handle)) return FALSE;
  if (!Inside(at)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t first = Index(at.X, at.Y);
  // In a buffer of 80 by 25, 2000 cells, a run of 10 from (75, 24) covers cells 1995 to 1999: 5
  // cells are done, and the call still succeeds.
  size_t end = std::min(first + length, console.chars.size());
  // The second argument counts from the start of the run and so indexes the caller's array.
  for (size_t i = first; i < end; ++i) cell(i, i - first);
  if (done) *done = static_cast<DWORD>(end - first);
  return TRUE;
}

// All edges are inclusive. Rectangles that do not meet give crossed edges: columns 0 to 3 and 5 to
// 9 make Left 5 and Right 3, which Contains finds no cell in.
SMALL_RECT Intersect(SMALL_RECT a, SMALL_RECT b) {
  return SMALL_RECT{std::max(a.Left, b.Left), std::max(a.Top, b.Top),
                    std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool Contains(SMALL_RECT r, int x, int y) {
  return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// The window follows the cursor, moving no further than it must.
void ShowCursor() {
  // Both edges of an axis shift by the same amount, so the window keeps its size: with rows 0 to
  // 24 and the cursor on row 30, dy is 6 and the window shows rows 6 to 30. It stays within the
  // buffer because the cursor does.
  SMALL_RECT& w = console.window;
  SHORT dx = 0, dy = 0;
  if (console.cursor.X < w.Left) dx = console.cursor.X - w.Left;
  if (console.cursor.X > w.Right) dx = console.cursor.X - w.Right;
  if (console.cursor.Y < w.Top) dy = console.cursor.Y - w.Top;
  if (console.cursor.Y > w.Bottom) dy = console.cursor.Y - w.Bottom;
  w = SMALL_RECT{SHORT(w.Left + dx), SHORT(w.Top + dy), SHORT(w.Right + dx), SHORT(w.Bottom + dy)};
}

}  // namespace

void ResetConsole() {
  console = Console{};
  consoleOut = nullptr;
  ctrlHandlers.clear();
  ctrlCIgnored = false;
}

const std::vector<PHANDLER_ROUTINE>& CtrlHandlers() { return ctrlHandlers; }
bool CtrlCIgnored() { return ctrlCIgnored; }

// Output and error share one handle, as on a console with nothing redirected. The control handlers
// and the Ctrl+C flag are left alone; only ResetConsole clears those.
void NewConsole(SHORT width, SHORT height) {
  console = Console{};
  console.exists = true;
  console.width = width;
  console.height = height;
  console.chars.assign(size_t(width) * height, ' ');
  console.attrs.assign(size_t(width) * height, 7);
  console.window = SMALL_RECT{0, 0, SHORT(width - 1), SHORT(height - 1)};
  consoleOut = NewHandle(Kind::ConsoleOutput, FILE_TYPE_CHAR);
  SetStdHandle(STD_OUTPUT_HANDLE, consoleOut);
  SetStdHandle(STD_ERROR_HANDLE, consoleOut);
  SetStdHandle(STD_INPUT_HANDLE, NewHandle(Kind::ConsoleInput, FILE_TYPE_CHAR));
}

HANDLE ConsoleOutput() { return consoleOut; }

// No line endings are put in: the character at (x, y) is at y * width + x of the result.
std::string ScreenText() {
  std::string text;
  for (uint32_t cell : console.chars) text += Decode(cell, console.outputCP);
  return text;
}

}  // namespace standin

using namespace standin;

extern "C" {

// The structure is filled only on success. No limit of a physical display is modelled, so the
// largest window is the whole buffer.
BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info) {
  Log("GetConsoleScreenBufferInfo");
  if (!Screen(output)) return FALSE;
  info->dwSize = COORD{console.width, console.height};
  info->dwCursorPosition = console.cursor;
  info->wAttributes = console.attribute;
  info->srWindow = console.window;
  info->dwMaximumWindowSize = COORD{console.width, console.height};
  return TRUE;
}

// Without a console there is no code page to read or set.
UINT WINAPI GetConsoleOutputCP(void) {
  Log("GetConsoleOutputCP");
  return console.exists ? console.outputCP : 0;
}

// Cells already written keep their old code page number; setting that page again makes their high
// bytes readable once more. Any page but 0 is accepted.
BOOL WINAPI SetConsoleOutputCP(UINT codePage) {
  Log("SetConsoleOutputCP(" + std::to_string(codePage) + ")");
  if (!console.exists || codePage == 0) {
    SetLastError(console.exists ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  console.outputCP = codePage;
  return TRUE;
}

UINT WINAPI GetACP(void) {
  Log("GetACP");
  return 1252;
}

// Touches characters only: the colours and the cursor stay as they were, and the caller sets them
// with calls of their own.
BOOL WINAPI WriteConsoleOutputCharacterA(HANDLE output, LPCSTR chars, DWORD length,
                                         COORD at, LPDWORD written) {
  Log("WriteConsoleOutputCharacterA");
  return ForCells(output, length, at, written, [&](size_t cell, size_t i) {
    console.chars[cell] = Encode(static_cast<unsigned char>(chars[i]), console.outputCP);
  });
}

BOOL WINAPI WriteConsoleOutputAttribute(HANDLE output, const WORD* attributes, DWORD length,
                                        COORD at, LPDWORD written) {
  Log("WriteConsoleOutputAttribute");
  return ForCells(output, length, at, written,
                  [&](size_t cell, size_t i) { console.attrs[cell] = attributes[i]; });
}

// The source, clipped to the buffer, is lifted out; its cells inside the clip
// take the fill; then it is laid down at the origin, again only inside the
// clip and the buffer.
BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE output, const SMALL_RECT* scroll,
                                       const SMALL_RECT* clip, COORD origin,
                                       const CHAR_INFO* fill) {
  Log("ScrollConsoleScreenBufferA");
  if (!Screen(output)) return FALSE;
  SMALL_RECT whole{0, 0, SHORT(console.width - 1), SHORT(console.height - 1)};
  SMALL_RECT source = Intersect(*scroll, whole);
  SMALL_RECT limit = clip ? Intersect(*clip, whole) : whole;
  if (source.Left > source.Right || source.Top > source.Bottom) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The origin is meant for the corner of the rectangle as given, so what clipping took off the
  // source is added back. Scrolling from row 1 to origin row 0 gives dy = -1; a rectangle starting
  // at row -2 with origin row 0 gives dy = 2, and buffer row 0 lands on row 2.
  int dx = origin.X + (source.Left - scroll->Left) - source.Left;
  int dy = origin.Y + (source.Top - scroll->Top) - source.Top;
  // Copied before the fill, because source and target may overlap and cells would otherwise be
  // read after they had been overwritten.
  std::vector<uint32_t> chars = console.chars;
  std::vector<WORD> attrs = console.attrs;
  // The fill comes first so that moved cells win where the two overlap. Moving rows 1 to 24 up by
  // one blanks all of them, then rows 0 to 23 are laid down, and only row 24 keeps the fill.
  for (int y = source.Top; y <= source.Bottom; ++y)
    for (int x = source.Left; x <= source.Right; ++x)
      if (Contains(limit, x, y)) {
        console.chars[Index(x, y)] = Encode(static_cast<unsigned char>(fill->Char.AsciiChar),
                                            console.outputCP);
        console.attrs[Index(x, y)] = fill->Attributes;
      }
  for (int y = source.Top; y <= source.Bottom; ++y)
    for (int x = source.Left; x <= source.Right; ++x)
      if (Contains(limit, x + dx, y + dy)) {
        console.chars[Index(x + dx, y + dy)] = chars[Index(x, y)];
        console.attrs[Index(x + dx, y + dy)] = attrs[Index(x, y)];
      }
  return TRUE;
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE output, COORD at) {
  Log("SetConsoleCursorPosition");
  if (!Screen(output)) return FALSE;
  if (!Inside(at)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The cursor moves first, since ShowCursor measures from its new place. A refused position moves
  // neither cursor nor window.
  console.cursor = at;
  ShowCursor();
  return TRUE;
}

// A null routine sets or clears the process's "ignore Ctrl+C" flag, which
// children inherit; a routine is added to or removed from the process's list.
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
  Log(std::string("SetConsoleCtrlHandler(") + (routine ? "routine" : "null") +
      (add ? ",add)" : ",remove)"));
  if (routine == nullptr) {
    ctrlCIgnored = add != FALSE;
    return TRUE;
  }
  // Finds the first entry only, so a routine added twice has to be removed twice.
  auto at = std::find(ctrlHandlers.begin(), ctrlHandlers.end(), routine);
  if (add) {
    ctrlHandlers.push_back(routine);
    return TRUE;
  }
  if (at == ctrlHandlers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ctrlHandlers.erase(at);
  return TRUE;
}

// A buffer never shrinks below its window.
BOOL WINAPI SetConsoleScreenBufferSize(HANDLE output, COORD size) {
  // The set-up and read-back calls from here on write no log entry, so a test's own use of them
  // does not mix with the calls it checks.
  if (!Screen(output)) return FALSE;
  // Right and Bottom are inclusive: a window reaching column 79 needs a width of 80, and 79 is
  // refused.
  if (size.X <= console.window.Right || size.Y <= console.window.Bottom) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint32_t> chars(size_t(size.X) * size.Y, ' ');
  std::vector<WORD> attrs(size_t(size.X) * size.Y, console.attribute);
  for (int y = 0; y < std::min(size.Y, console.height); ++y)
    for (int x = 0; x < std::min(size.X, console.width); ++x) {
      // Copied by position, not by index, because a new width moves the row starts: going from 80
      // to 100 wide, (0, 1) moves from cell 80 to cell 100. Index still counts with the old width,
      // so the width may change only after this loop.
      chars[size_t(y) * size.X + x] = console.chars[Index(x, y)];
      attrs[size_t(y) * size.X + x] = console.attrs[Index(x, y)];
    }
  console.chars.swap(chars);
  console.attrs.swap(attrs);
  console.width = size.X;
  console.height = size.Y;
  // The cursor may lie outside the window, as SetConsoleWindowInfo does not move it, so the check
  // against the window does not bound it.
  console.cursor.X = std::min<SHORT>(console.cursor.X, SHORT(size.X - 1));
  console.cursor.Y = std::min<SHORT>(console.cursor.Y, SHORT(size.Y - 1));
  return TRUE;
}

BOOL WINAPI SetConsoleWindowInfo(HANDLE output, BOOL absolute, const SMALL_RECT* window) {
  if (!Screen(output)) return FALSE;
  SMALL_RECT w = *window;
  if (!absolute) {
    const SMALL_RECT& c = console.window;
    // Each edge is a difference from the present one: 0, 1, 0, 1 turns rows 0 to 23 into rows 1 to
    // 24.
    w = SMALL_RECT{SHORT(c.Left + w.Left), SHORT(c.Top + w.Top), SHORT(c.Right + w.Right),
                   SHORT(c.Bottom + w.Bottom)};
  }
  if (w.Left < 0 || w.Top < 0 || w.Left > w.Right || w.Top > w.Bottom ||
      w.Right >= console.width || w.Bottom >= console.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  console.window = w;
  return TRUE;
}

// Recolours no existing cell. The value is reported by GetConsoleScreenBufferInfo and colours the
// cells that a larger buffer adds.
BOOL WINAPI SetConsoleTextAttribute(HANDLE output, WORD attribute) {
  if (!Screen(output)) return FALSE;
  console.attribute = attribute;
  return TRUE;
}

BOOL WINAPI FillConsoleOutputCharacterA(HANDLE output, CHAR c, DWORD length, COORD at,
                                        LPDWORD written) {
  return ForCells(output, length, at, written, [&](size_t cell, size_t) {
    console.chars[cell] = Encode(static_cast<unsigned char>(c), console.outputCP);
  });
}

BOOL WINAPI FillConsoleOutputAttribute(HANDLE output, WORD attribute, DWORD length, COORD at,
                                       LPDWORD written) {
  return ForCells(output, length, at, written,
                  [&](size_t cell, size_t) { console.attrs[cell] = attribute; });
}

// Stores just the cells read and adds no NUL; the caller goes by the count.
BOOL WINAPI ReadConsoleOutputCharacterA(HANDLE output, LPSTR chars, DWORD length, COORD at,
                                        LPDWORD read) {
  return ForCells(output, length, at, read, [&](size_t cell, size_t i) {
    chars[i] = Decode(console.chars[cell], console.outputCP);
  });
}

BOOL WINAPI ReadConsoleOutputAttribute(HANDLE output, WORD* attributes, DWORD length,
                                       COORD at, LPDWORD read) {
  return ForCells(output, length, at, read,
                  [&](size_t cell, size_t i) { attributes[i] = console.attrs[cell]; });
}

}  // extern "C"
