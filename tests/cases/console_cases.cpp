/*
 * Predicts on paper what a write should leave on a console, performs it on the real one and
 * returns the differences as text. RunConsoleCase drives the order: Prepare lays down the pattern
 * and settings, CrtInit lets the writer take them in, the case's act writes, ReadBack takes a
 * snapshot, and the case's expect edits a fresh copy of the pattern for Compare. The screen must
 * be set before CrtInit, because text is expected in the window and colours of that moment, even
 * if act changes them later. Cases with files instead of a console go through ActOnFile, and those
 * about runwait.exe start it as a child. Failures that are not visible in cells gather in
 * actFailure, which is cleared before each act.
 */
#include "tests/cases/console_cases.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <vector>

#include "console/crt.h"
#include "launcher/report.h"
#include "platform/kernel32.h"
#include "services/process.h"
#include "tests/support/screen_pattern.h"
#ifdef _WIN32
#include "tests/wine/start.h"
#endif

namespace {

const UINT kConsoleCP = 850;  // not the ANSI code page, so a switch shows
const WORD kAttr = 0x1E;

// Cells lie line after line without gaps, so with a width of 30 the cell at 5,4 has index 125.
// ReadBack relies on this when it lets the system fill a whole line from the address of its first
// cell. Neither accessor checks its range.
struct Screen {
  SHORT width = 0, height = 0;
  std::vector<char> chars;
  std::vector<WORD> attrs;
  COORD cursor{};
  SMALL_RECT window{};
  UINT codePage = 0;
  char& Char(int x, int y) { return chars[size_t(y) * width + x]; }
  WORD& Attr(int x, int y) { return attrs[size_t(y) * width + x]; }
};

// What a case expects, built from the pattern by plain steps.
struct Expect {
  Screen s;
  SMALL_RECT captured;  // the window at start-up, where the writer works
  WORD attr;            // the console's colours at start-up, which all text takes
  // Coordinates are those of the buffer, not of the window. Nothing wraps here: text running past
  // the buffer's width would land on the next line, so a case splits its text at the window's edge
  // itself. The cursor is set apart, by Cursor.
  void Put(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      s.Char(x + int(i), y) = text[i];
      s.Attr(x + int(i), y) = attr;
    }
  }
  // The captured window's lines move up by one; its bottom line is blank.
  void Scroll() {
    const SMALL_RECT& w = captured;
    for (int y = w.Top; y < w.Bottom; ++y)
      for (int x = w.Left; x <= w.Right; ++x) {
        s.Char(x, y) = s.Char(x, y + 1);
        s.Attr(x, y) = s.Attr(x, y + 1);
      }
    for (int x = w.Left; x <= w.Right; ++x) {
      s.Char(x, w.Bottom) = ' ';
      s.Attr(x, w.Bottom) = attr;
    }
  }
  void Cursor(int x, int y) { s.cursor = COORD{SHORT(x), SHORT(y)}; }
};

}  // namespace

// The table fills these fields by position, so a new field belongs at the end, and a case that
// sets only its colours must still spell out both flags before them. The act works on the live
// console, while expect touches nothing but the prediction.
struct ConsoleCase {
  const char* name;
  SMALL_RECT window;
  COORD cursor;
  std::function<void()> act;
  std::function<void(Expect&)> expect;
  bool startsRunwait = false;  // needs runwait.exe: Windows only
  bool outputToFile = false;   // standard output a file; and error, unless runwait runs
  WORD attr = kAttr;           // the console's colours when the case starts
};

namespace {

const COORD kSize = {30, 12};
// Both edges are inclusive, as in the console's own rectangles: columns 0 to 19 make 20.
const SMALL_RECT kWindow = {0, 2, 19, 8};  // 20 columns, lines 2 to 8

// One write statement whose items carry the bytes, 255 at most each.
void Statement(const std::string& bytes) {
  // The length of a ShortString is a single byte, hence the limit: 300 bytes go out as items of
  // 255 and 45. Empty text writes no item and only ends the statement.
  for (size_t at = 0; at < bytes.size(); at += 255) {
    std::string part = bytes.substr(at, 255);
    WriteTextShortStr(Output, ShortString{uint8_t(part.size()), part.c_str()}, 0);
  }
  WriteEnd(Output);
}

// ReportLaunchFailure takes no argument; the code reaches it through the stored DOS error, so that
// must be set first.
void Report(int16_t code) {
  SetDosError(code);
  ReportLaunchFailure();
}

// Asked anew each time, because ActOnFile exchanges the standard handles while a case runs.
HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// A file name of this process's own, so that cases running at once, or two
// runs of the suite, never share a file.
std::string TempName(const char* stem) {
#ifdef _WIN32
  // The same stem gives the same name throughout the process, which lets the callers delete a file
  // by asking for its name again.
  return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + ".tmp";
#else
  return std::string(stem) + ".tmp";
#endif
}

// What runwait's exit does with the channels.
void ExitFlushes() {
  Flush(Output);
  Flush(ErrOutput);
  Flush(StdOut);
  Flush(StdErr);
}

// The alphabet repeats after 26 letters, which is no window's width here, so neighbouring lines of
// wrapped text differ and a misplaced line shows.
std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('A' + i % 26);
  return s;
}

// What went wrong in a case's act beyond the cells, such as a wrong exit code.
std::string actFailure;

// runwait.exe itself, beside this program, in this console, with a COMSPEC
// that cannot start ("." is this folder) or the probe interpreter, which
// writes nothing; the report is all runwait writes, and it exits with 0.
void RunwaitWithComspec(const char* comspec, bool outputToFile = false) {
#ifdef _WIN32
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string exe(path);
  exe = exe.substr(0, exe.find_last_of('\\')) + "\\runwait.exe";
  std::string dir = exe.substr(0, exe.find_last_of('\\'));
  std::string probe = dir + "\\probe.exe";
  // The child inherits this process's environment, so the variable has to be set before the start.
  SetEnvironmentVariableA("COMSPEC", std::string(comspec) == "."       ? dir.c_str()
                                     : std::string(comspec) == "probe" ? probe.c_str()
                                                                       : comspec);
  // An array and not a literal, since CreateProcessA takes a writable command line.
  char line[] = "runwait.exe echo never";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  // runwait x >file, with standard error left on the console.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE file = INVALID_HANDLE_VALUE, console = INVALID_HANDLE_VALUE;
  if (outputToFile) {
    file = CreateFileA(TempName("console-case-runwait-out").c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A child can use only handles it inherits, so the console's handle is duplicated with
    // inheritance on, whatever the original allows.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                    &console, 0, TRUE, DUPLICATE_SAME_ACCESS);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = file;
    si.hStdError = console;
  }
  PROCESS_INFORMATION pi;
  BOOL started = StartRetrying(
      [&] {
        // Handles are inherited only when output is redirected; otherwise the child simply shares
        // this console.
        return CreateProcessA(exe.c_str(), line, nullptr, nullptr, outputToFile, 0, nullptr,
                              nullptr, &si, &pi);
      },
      "runwait.exe");
  if (started) {
    // Starts as a value other than 0, so that a failed query of the exit code cannot pass for
    // success. A child still running after the 60 seconds yields 259, the system's mark for a live
    // process, and is reported on both counts.
    DWORD code = 99;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) actFailure += "runwait hung\n";
    GetExitCodeProcess(pi.hProcess, &code);
    if (code != 0) actFailure += "runwait exited with " + std::to_string(code) + "\n";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  } else {
    actFailure += "the start of runwait.exe never happened\n";
  }
  if (outputToFile) {
    // The size is asked while the handle is open, and the file deleted only after it is closed,
    // because it was opened without sharing for deletion.
    if (GetFileSize(file, nullptr) != 0) actFailure += "standard output received text\n";
    CloseHandle(file);
    CloseHandle(console);
    DeleteFileA(TempName("console-case-runwait-out").c_str());
  }
  // A null value removes the variable, so this case's interpreter does not carry over to the next.
  SetEnvironmentVariableA("COMSPEC", nullptr);
#else
  (void)comspec;
  (void)outputToFile;
#endif
}

// The position in this table is the index that the public functions take. Expected texts follow
// from the report's form: a CR LF first, then the message with no line end after it.
const std::vector<ConsoleCase> cases = {
    {"report in mid-window", {0, 2, 29, 8}, {3, 4}, [] { Report(2); },
     [](Expect& e) {
       // The leading CR LF takes the cursor from 3,4 to 0,5, and the 24 characters leave it in
       // column 24.
       e.Put(0, 5, "Error 2: File not found.");
       e.Cursor(24, 5);
     }},
    // The commonest console, grey on black, and its inverse: with them, no
    // bit is set in every start-up colour, so a report that adds one (a
    // brighter text, say) shows, as one that drops a bit does.
    {"report on a grey console stays grey", {0, 2, 29, 8}, {3, 4}, [] { Report(2); },
     [](Expect& e) {
       e.Put(0, 5, "Error 2: File not found.");
       e.Cursor(24, 5);
     },
     false, false, 0x07},
    // A colour of 0x80 or more (a bright background): a colour held in a
    // signed byte would reach the cells sign-extended, 0x9F as 0xFF9F.
    {"report on a bright background keeps its colour", {0, 2, 29, 8}, {3, 4}, [] { Report(2); },
     [](Expect& e) {
       e.Put(0, 5, "Error 2: File not found.");
       e.Cursor(24, 5);
     },
     false, false, 0x9F},
    {"report wrapping in a narrow window", kWindow, {3, 4}, [] { Report(2); },
     [](Expect& e) {
       e.Put(0, 5, "Error 2: File not fo");
       e.Put(0, 6, "und.");
       e.Cursor(4, 6);
     }},
    {"report without a message", kWindow, {3, 4}, [] { Report(193); },
     [](Expect& e) {
       e.Put(0, 5, "Error 193: .");
       e.Cursor(12, 5);
     }},
    {"report on the bottom line", kWindow, {5, 8}, [] { Report(5); },
     [](Expect& e) {
       e.Scroll();
       e.Put(0, 8, "Error 5: Access deni");
       e.Scroll();
       e.Put(0, 8, "ed.");
       e.Cursor(3, 8);
     }},
    {"empty line on the bottom line", kWindow, {5, 8}, [] { WritelnEnd(Output); },
     [](Expect& e) {
       e.Scroll();
       e.Cursor(0, 8);
     }},
    {"text exactly as wide as the window", kWindow, {0, 4},
     [] { Statement(std::string(20, 'W')); },
     [](Expect& e) {
       e.Put(0, 4, std::string(20, 'W'));
       // Filling the last column moves the cursor on at once instead of waiting for the next
       // character.
       e.Cursor(0, 5);
     }},
    {"full-width line then CR LF leaves an empty line", kWindow, {0, 4},
     [] {
       Statement(std::string(20, 'W'));
       WritelnEnd(Output);
       Statement("X");
     },
     [](Expect& e) {
       e.Put(0, 4, std::string(20, 'W'));
       e.Put(0, 6, "X");
       e.Cursor(1, 6);
     }},
    {"last column of the bottom line scrolls at once", kWindow, {19, 8}, [] { Statement("z"); },
     [](Expect& e) {
       e.Put(19, 8, "z");
       e.Scroll();
       e.Cursor(0, 8);
     }},
    {"BS at the left column stays", kWindow, {0, 4}, [] { Statement("\ba"); },
     [](Expect& e) {
       e.Put(0, 4, "a");
       e.Cursor(1, 4);
     }},
    {"BS elsewhere moves left and erases nothing", kWindow, {5, 4},
     [] { Statement("ab\b\bc"); },
     [](Expect& e) {
       // After "ab" the cursor is in column 7; two steps back bring it to 5, where "c" replaces
       // "a" and "b" survives.
       e.Put(5, 4, "cb");
       e.Cursor(6, 4);
     }},
    {"LF alone keeps the column", kWindow, {5, 4}, [] { Statement("a\nb"); },
     [](Expect& e) {
       e.Put(5, 4, "a");
       e.Put(6, 5, "b");
       e.Cursor(7, 5);
     }},
    {"BEL does nothing", kWindow, {5, 4}, [] { Statement("a\ab\a"); },
     [](Expect& e) {
       e.Put(5, 4, "ab");
       e.Cursor(7, 4);
     }},
    {"CR returns to the left column", kWindow, {5, 4}, [] { Statement("abc\rX"); },
     [](Expect& e) {
       e.Put(5, 4, "abc");
       e.Put(0, 4, "X");
       e.Cursor(1, 4);
     }},
    {"TAB, FF, ESC and other control bytes fill one cell each", kWindow, {5, 4},
     [] { Statement("\t\f\x1b\x01\x7f"); },
     [](Expect& e) {
       e.Put(5, 4, "\t\f\x1b\x01\x7f");
       e.Cursor(10, 4);
     }},
    {"NUL fills one cell", kWindow, {5, 4}, [] { Statement(std::string("a\0b", 3)); },
     [](Expect& e) {
       // The length is given because a string built from the literal alone would end at the NUL.
       e.Put(5, 4, std::string("a\0b", 3));
       e.Cursor(8, 4);
     }},
    {"bytes show in the ANSI code page", kWindow, {5, 4}, [] { Statement("caf\xe9 \xa3"); },
     [](Expect& e) {
       e.Put(5, 4, "caf\xe9 \xa3");
       e.Cursor(11, 4);
     }},
    {"an empty flush leaves cursor and window be", kWindow, {7, 10}, [] { Flush(Output); },
     [](Expect& e) { e.Cursor(7, 10); }},
    {"colours of start-up after the console's changed", kWindow, {5, 4},
     [] {
       // Done after CrtInit has run, so the new colour must not show in the text: Put still
       // expects the colours the case started with.
       SetConsoleTextAttribute(Out(), 0x4F);
       Statement("abc");
     },
     [](Expect& e) {
       e.Put(5, 4, "abc");
       e.Cursor(8, 4);
     }},
    {"a scroll blanks the new line in the colours of start-up", kWindow, {17, 8},
     [] {
       SetConsoleTextAttribute(Out(), 0x4F);
       Statement("abcde");
     },
     [](Expect& e) {
       // Three letters fill columns 17 to 19, the line scrolls up, and "de" begins the new bottom
       // line.
       e.Put(17, 8, "abc");
       e.Scroll();
       e.Put(0, 8, "de");
       e.Cursor(2, 8);
     }},
    {"cursor below the window when a flush starts", kWindow, {3, 6},
     [] {
       SetConsoleCursorPosition(Out(), COORD{3, 10});
       Statement("ab\r\nc");
     },
     [](Expect& e) {
       e.Put(3, 10, "ab");
       e.Scroll();
       e.Scroll();
       e.Scroll();
       e.Put(0, 8, "c");
       e.Cursor(1, 8);
       e.s.window = SMALL_RECT{0, 4, 19, 10};  // where the console's window went
     }},
    {"window that does not start at column 1", {5, 2, 24, 8}, {7, 4},
     [] {
       Statement("\r\n" + Letters(22));
       // The cursor stands in column 7 after "UV". Two of the five steps back reach column 5, the
       // window's left edge, and the other three do nothing.
       Statement("\b\b\b\b\b");
     },
     [](Expect& e) {
       e.Put(5, 5, Letters(20));
       e.Put(5, 6, "UV");
       e.Cursor(5, 6);
     }},
    {"narrow window with many wraps", {10, 2, 13, 8}, {10, 3}, [] { Statement(Letters(30)); },
     [](Expect& e) {
       std::string t = Letters(30);
       // Six lines of four take 24 letters and end on the bottom line, so a scroll follows. The
       // next four fill that line and scroll again, and the last two leave the cursor in column
       // 12.
       for (int line = 0; line < 6; ++line) e.Put(10, 3 + line, t.substr(4 * line, 4));
       e.Scroll();
       e.Put(10, 8, t.substr(24, 4));
       e.Scroll();
       e.Put(10, 8, t.substr(28, 2));
       e.Cursor(12, 8);
     }},
    {"257 ordinary bytes in one statement", {0, 0, 29, 11}, {0, 0},
     [] {
       std::string t = Letters(255);
       // The two characters after the 255 bring the statement to 257 bytes, one more than the
       // channel's buffer holds, so it cannot go out in one piece.
       WriteTextShortStr(Output, ShortString{255, t.c_str()}, 0);
       WriteTextChar(Output, '#', 0);
       WriteTextChar(Output, '$', 0);
       WriteEnd(Output);
     },
     [](Expect& e) {
       std::string t = Letters(255) + "#$";
       for (int line = 0; line * 30 < 257; ++line) e.Put(0, line, t.substr(line * 30, 30));
       e.Cursor(17, 8);
     }},
    {"standard output and error files: the report goes to standard error alone", kWindow, {5, 4},
     [] {
       Report(2);
       // Must reach neither file: ActOnFile wants the output file empty and the error file to hold
       // the report and nothing more.
       Statement("more text\r\n");
       ExitFlushes();
     },
     [](Expect& e) { e.Cursor(5, 4); }, false, true},
    {"runwait reports a missing interpreter at the cursor", {0, 2, 29, 8}, {3, 4},
     [] { RunwaitWithComspec("C:\\no\\such\\interpreter.exe"); },
     [](Expect& e) {
       e.Put(0, 5, "Error 2: File not found.");
       e.Cursor(24, 5);
     },
     true},
    {"runwait wraps and scrolls its report in a small window", {4, 3, 15, 7}, {9, 7},
     [] { RunwaitWithComspec("."); },
     [](Expect& e) {
       // The window is 12 columns wide and the cursor on its bottom line, so the CR LF scrolls and
       // the wrap scrolls again. The last 11 characters leave column 15 free, so no third scroll
       // follows.
       e.Scroll();
       e.Put(4, 7, "Error 5: Acc");
       e.Scroll();
       e.Put(4, 7, "ess denied.");
       e.Cursor(15, 7);
     },
     true},
    {"runwait >file: the report on the console through standard error", {0, 2, 29, 8}, {3, 4},
     [] { RunwaitWithComspec("C:\\no\\such\\interpreter.exe", true); },
     [](Expect& e) {
       e.Put(0, 5, "Error 2: File not found.");
       e.Cursor(24, 5);
     },
     true, true},
    {"runwait's report in black on grey stays so", {0, 2, 29, 8}, {3, 8},
     [] { RunwaitWithComspec("C:\\no\\such\\interpreter.exe"); },
     [](Expect& e) {
       e.Scroll();
       e.Put(0, 8, "Error 2: File not found.");
       e.Cursor(24, 8);
     },
     true, false, 0x70},
    {"runwait whose interpreter started leaves the console untouched", kWindow, {3, 10},
     [] { RunwaitWithComspec("probe"); }, [](Expect& e) { e.Cursor(3, 10); }, true},
};

// Brings the console to the case's starting state, whatever the case before left behind. It must
// run before CrtInit, and its result matches what Pattern builds in memory.
HANDLE Prepare(const ConsoleCase& c) {
  HANDLE out = Out();
  SMALL_RECT tiny = {0, 0, 0, 0};
  // A console buffer cannot be made smaller than its window, so the window shrinks to one cell
  // before the buffer is resized and takes its real size afterwards.
  SetConsoleWindowInfo(out, TRUE, &tiny);
  SetConsoleScreenBufferSize(out, kSize);
  SetConsoleWindowInfo(out, TRUE, &c.window);
  SetConsoleOutputCP(kConsoleCP);
  DWORD n;
  for (SHORT y = 0; y < kSize.Y; ++y) {
    std::string chars;
    std::vector<WORD> attrs;
    for (SHORT x = 0; x < kSize.X; ++x) {
      chars += PatternChar(x, y);
      attrs.push_back(PatternAttr(x, y));
    }
    // These calls write straight into the cells and neither move the cursor nor use the current
    // colours.
    WriteConsoleOutputCharacterA(out, chars.data(), kSize.X, COORD{0, y}, &n);
    WriteConsoleOutputAttribute(out, attrs.data(), kSize.X, COORD{0, y}, &n);
  }
  SetConsoleTextAttribute(out, c.attr);
  SetConsoleCursorPosition(out, c.cursor);
  SetConsoleWindowInfo(out, TRUE, &c.window);  // the cursor may have moved it
  return out;
}

// Cells are read in the ANSI code page, the one they were written in.
Screen ReadBack(HANDLE out) {
  Screen s;
  // Noted before the switch below, so that Compare sees the code page as the case left it; it is
  // put back at the end.
  s.codePage = GetConsoleOutputCP();
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(out, &info);
  s.width = info.dwSize.X;
  s.height = info.dwSize.Y;
  s.cursor = info.dwCursorPosition;
  s.window = info.srWindow;
  // The filling stays where a line cannot be read, so a failed read is likely to show as a
  // difference.
  s.chars.assign(size_t(s.width) * s.height, '?');
  s.attrs.assign(size_t(s.width) * s.height, 0);
  SetConsoleOutputCP(GetACP());
  DWORD n;
  for (SHORT y = 0; y < s.height; ++y) {
    ReadConsoleOutputCharacterA(out, &s.Char(0, y), s.width, COORD{0, y}, &n);
    ReadConsoleOutputAttribute(out, &s.Attr(0, y), s.width, COORD{0, y}, &n);
  }
  SetConsoleOutputCP(s.codePage);
  return s;
}

// The screen as Prepare leaves it, and the base on which expect works. Cells are appended in the
// order that Char and Attr index them, line by line.
Screen Pattern(const ConsoleCase& c) {
  Screen s;
  s.width = kSize.X;
  s.height = kSize.Y;
  for (SHORT y = 0; y < kSize.Y; ++y)
    for (SHORT x = 0; x < kSize.X; ++x) {
      s.chars.push_back(PatternChar(x, y));
      s.attrs.push_back(PatternAttr(x, y));
    }
  s.cursor = c.cursor;
  s.window = c.window;
  s.codePage = kConsoleCP;
  return s;
}

std::string Visible(char c) {
  // Where char is signed, a byte such as 0xE9 would be negative and print with extra leading
  // digits; unsigned, it gives \xE9.
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string(1, c);
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", u);
  return hex;
}

std::string Line(Screen& s, int y) {
  std::string out;
  for (int x = 0; x < s.width; ++x) out += Visible(s.Char(x, y));
  return out;
}

// An empty result means that the screens agree. Different buffer sizes are reported alone, since
// the loops below index both screens by the expected size.
std::string Compare(Screen& got, Screen& want) {
  std::string diff;
  char text[200];
  if (got.width != want.width || got.height != want.height) {
    std::snprintf(text, sizeof text, "buffer %dx%d, expected %dx%d\n", got.width, got.height,
                  want.width, want.height);
    return text;
  }
  for (int y = 0; y < want.height; ++y) {
    if (Line(got, y) != Line(want, y))
      diff += "line " + std::to_string(y) + ": got  [" + Line(got, y) + "]\n         want [" +
              Line(want, y) + "]\n";
    for (int x = 0; x < want.width; ++x)
      if (got.Attr(x, y) != want.Attr(x, y)) {
        // Two digits are the least, not the most: an attribute of 0xFF9F prints in full and cannot
        // be taken for 9F.
        std::snprintf(text, sizeof text, "attribute at %d,%d: got %02X, want %02X\n", x, y,
                      got.Attr(x, y), want.Attr(x, y));
        diff += text;
      }
  }
  if (got.cursor.X != want.cursor.X || got.cursor.Y != want.cursor.Y) {
    std::snprintf(text, sizeof text, "cursor %d,%d, expected %d,%d\n", got.cursor.X, got.cursor.Y,
                  want.cursor.X, want.cursor.Y);
    diff += text;
  }
  const SMALL_RECT& g = got.window;
  const SMALL_RECT& w = want.window;
  if (g.Left != w.Left || g.Top != w.Top || g.Right != w.Right || g.Bottom != w.Bottom) {
    std::snprintf(text, sizeof text, "window %d,%d-%d,%d, expected %d,%d-%d,%d\n", g.Left, g.Top,
                  g.Right, g.Bottom, w.Left, w.Top, w.Right, w.Bottom);
    diff += text;
  }
  if (got.codePage != want.codePage)
    diff += "code page " + std::to_string(got.codePage) + ", expected " +
            std::to_string(want.codePage) + "\n";
  return diff;
}

}  // namespace

size_t ConsoleCaseCount() { return cases.size(); }
// An index past the end throws, here and in the other functions that use at.
const char* ConsoleCaseName(size_t index) { return cases.at(index).name; }

// A run of other characters becomes one underscore, with none at either end: "runwait >file: the
// report" gives runwait_file_the_report. Names that differ only in punctuation would share an
// identifier, so give a new case different words.
std::string ConsoleCaseId(size_t index) {
  std::string id;
  for (const char* p = ConsoleCaseName(index); *p != 0; ++p) {
    bool word = std::isalnum(static_cast<unsigned char>(*p)) != 0;
    if (word) id += *p;
    else if (!id.empty() && id.back() != '_') id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id;
}

bool ConsoleCaseStartsRunwait(size_t index) { return cases.at(index).startsRunwait; }

// With standard output a file, the writer finds no screen buffer: colour 0
// and a one-cell window at 1,1. The channels are set up as runwait sets them
// up, so the report must reach the standard error file, whole, and nothing
// else any file or the console.
std::string ActOnFile(const ConsoleCase& c, HANDLE console) {
  HANDLE out = CreateFileA(TempName("console-case-out").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileA(TempName("console-case-err").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE consoleErr = GetStdHandle(STD_ERROR_HANDLE);
  // The handles are exchanged before the two set-up calls, so that these find the files and not
  // the console.
  SetStdHandle(STD_OUTPUT_HANDLE, out);
  SetStdHandle(STD_ERROR_HANDLE, err);
  SysInitStdIO();
  CrtInit();
  std::string failure;
  if (CrtHasScreen || TextAttr != 0 || WindMinX != 1 || WindMinY != 1 || WindMaxX != 1 ||
      WindMaxY != 1)
    failure += "the writer found a screen behind a file\n";
  c.act();
  // The console's handles return before anything is judged, so that later cases start from them.
  SetStdHandle(STD_OUTPUT_HANDLE, console);
  SetStdHandle(STD_ERROR_HANDLE, consoleErr);
  if (GetFileSize(out, nullptr) != 0) failure += "standard output received text\n";
  // Fixed text, so a case that runs here has to report error 2 and nothing else.
  std::string report = "\r\nError 2: File not found.";
  // Larger than the 26 bytes expected, so that surplus text is read too and spoils the comparison.
  std::string got(64, '\0');
  DWORD n = 0;
  // Writing moved the file's position to its end, and reading through the same handle would find
  // nothing there.
  SetFilePointer(err, 0, nullptr, FILE_BEGIN);
  ReadFile(err, &got[0], DWORD(got.size()), &n, nullptr);
  got.resize(n);
  if (got != report) failure += "standard error received [" + got + "]\n";
  CloseHandle(out);
  CloseHandle(err);
  DeleteFileA(TempName("console-case-out").c_str());
  DeleteFileA(TempName("console-case-err").c_str());
  return failure;
}

// What stood behind standard output when the writer found no screen there.
std::string NoScreen(HANDLE out) {
  // Taken first, before another call can replace it.
  DWORD error = GetLastError();
  char text[160];
  std::snprintf(text, sizeof text,
                "no console behind standard output: error %u, handle %p of file type %u\n",
                unsigned(error), out, unsigned(GetFileType(out)));
  return text;
}

std::string RunConsoleCase(size_t index) {
  const ConsoleCase& c = cases.at(index);
  HANDLE out = Prepare(c);
  actFailure.clear();
  // A runwait case with its output in a file takes the other branch: only the child's output is
  // redirected, and this process keeps its console.
  if (c.outputToFile && !c.startsRunwait) {
    actFailure = ActOnFile(c, out);
  } else {
    CrtInit();
    if (!CrtHasScreen) return NoScreen(out);
    c.act();
  }
  Screen got = ReadBack(out);
  // The captured window and colours come from the case and not from the screen read back, so a
  // window that moved during the act does not alter where text is expected.
  Expect e{Pattern(c), c.window, c.attr};
  c.expect(e);
  return actFailure + Compare(got, e.s);
}
