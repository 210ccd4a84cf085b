/*
 * Drives a pseudo console from the terminal's side and compares the screens read back from inside
 * it. Open makes two pipes, hands the inner ends to the console host and starts a thread that
 * appends what the host sends to drawn_, under lock_. Start and Run put programs inside; the
 * screen.exe helper, run that way, writes the buffer to a text file, which is parsed into a Screen
 * for Differences. Shown replays the same stream through a VtScreen, which gives the terminal's
 * view. Open must succeed before a program can be started, and Close ends the host before it waits
 * for the reader.
 */
#include "tests/wine/pseudo_console.h"

#include <cstdio>
#include <cstdlib>

#include "tests/wine/launch.h"

namespace {

typedef HRESULT(WINAPI* CreateFn)(COORD, HANDLE, HANDLE, DWORD, void**);
typedef HRESULT(WINAPI* ResizeFn)(void*, COORD);
typedef void(WINAPI* CloseFn)(void*);

// PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, which older headers lack.
const DWORD_PTR kPseudoConsoleAttribute = 0x00020016;

// Null where the system lacks the function. Open and Resize test for that; Close needs no test,
// since console_ is set only after CreatePseudoConsole was found.
FARPROC Kernel32(const char* name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

// The code is written in decimal, an HRESULT too: 0x80070057 reads 2147942487.
std::string Error(const std::string& what, DWORD code) {
  return what + " failed with error " + std::to_string(code);
}

}  // namespace

// Close comes first because the reader thread uses lock_ and output_ until it ends. Only then may
// the lock be deleted.
PseudoConsole::~PseudoConsole() {
  Close();
  if (input_ != nullptr) CloseHandle(input_);
  if (lockMade_) DeleteCriticalSection(&lock_);
}

// In a pseudo-terminal, tools/lib/wine-in-pty keeps Wine's own words apart
// in a file, which Wine hands this program as its standard error too, while
// input and output are the console's. As on Windows, where this program
// runs in a console of its own, standard error is then the console's
// output: a file there would be the child's in place of the pseudo
// console's (see RedirectedStandardHandle).
void ErrorOnTheConsole() {
  DWORD mode;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  // GetConsoleMode succeeds only on console handles, so it serves as the test for one. Only a disk
  // file is replaced: a pipe on standard error stays, and RedirectedStandardHandle then refuses
  // the start.
  if (GetConsoleMode(out, &mode) && err != nullptr && err != INVALID_HANDLE_VALUE &&
      !GetConsoleMode(err, &mode) && GetFileType(err) == FILE_TYPE_DISK)
    SetStdHandle(STD_ERROR_HANDLE, out);
}

std::string PseudoConsole::Open(COORD size) {
  ErrorOnTheConsole();
  CreateFn create = reinterpret_cast<CreateFn>(Kernel32("CreatePseudoConsole"));
  if (create == nullptr) return "this system has no CreatePseudoConsole";
  InitializeCriticalSection(&lock_);
  lockMade_ = true;
  HANDLE consoleIn = nullptr, consoleOut = nullptr;
  // The host reads from consoleIn what Type writes to input_; the second pipe runs the other way,
  // from consoleOut to output_.
  if (!CreatePipe(&consoleIn, &input_, nullptr, 0)) return Error("CreatePipe", GetLastError());
  if (!CreatePipe(&output_, &consoleOut, nullptr, 0)) {
    CloseHandle(consoleIn);
    return Error("CreatePipe", GetLastError());
  }
  size_ = size;
  HRESULT made = create(size, consoleIn, consoleOut, 0, &console_);
  // The console host holds its own copies: the terminal keeps only its ends,
  // so that the stream ends when the host does.
  CloseHandle(consoleIn);
  CloseHandle(consoleOut);
  if (FAILED(made)) {
    // Null is what Start, Resize, Close and Closed take as "no console", so a failed creation must
    // not leave another value here.
    console_ = nullptr;
    return Error("CreatePseudoConsole", DWORD(made));
  }
  // The thread keeps a pointer to this object, which therefore must stay where it is until Close
  // has waited for the thread.
  reader_ = CreateThread(nullptr, 0, ReadStream, this, 0, nullptr);
  return reader_ != nullptr ? std::string() : Error("CreateThread", GetLastError());
}

DWORD WINAPI PseudoConsole::ReadStream(void* self) {
  PseudoConsole& pc = *static_cast<PseudoConsole*>(self);
  char chunk[4096];
  DWORD got = 0;
  // The read blocks outside the lock, which is held only for the append, so Drawn and Resize never
  // wait for the host to send something. The loop ends when the pipe's writing end is closed or
  // the read is cancelled.
  while (ReadFile(pc.output_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    EnterCriticalSection(&pc.lock_);
    pc.drawn_.append(chunk, got);
    LeaveCriticalSection(&pc.lock_);
  }
  return 0;
}

// The pseudo console's handles reach the child only where this program's
// own standard handles are console handles, or none: a file or a pipe
// there (ctest's, on a run with no terminal) the child takes instead, as
// Wine and Windows give it, and then reads or writes past the pseudo
// console. Null handles given in the startup record instead leave it
// writing nowhere under Wine. Each of the three is checked.
//
//   standard input, output, error            start
//   console handles, or none                 started
//   a file or a pipe in any one of them      refused, naming it
std::string RedirectedStandardHandle() {
  const struct {
    DWORD which;
    const char* name;
  } handles[] = {{STD_INPUT_HANDLE, "input"}, {STD_OUTPUT_HANDLE, "output"},
                 {STD_ERROR_HANDLE, "error"}};
  for (const auto& h : handles) {
    DWORD mode;
    HANDLE own = GetStdHandle(h.which);
    // A null or invalid handle counts as none and passes. The first handle that is neither none
    // nor a console ends the search.
    if (own != nullptr && own != INVALID_HANDLE_VALUE && !GetConsoleMode(own, &mode))
      return std::string("this program's standard ") + h.name +
             " is no console, and a program started in the pseudo console would take it for "
             "its own";
  }
  return std::string();
}

std::string PseudoConsole::Start(const std::wstring& commandLine, const std::wstring& folder,
                                 PROCESS_INFORMATION* pi) {
  if (console_ == nullptr) return "no pseudo console";
  std::string redirected = RedirectedStandardHandle();
  if (!redirected.empty()) return redirected;
  SIZE_T size = 0;
  // This first call is meant to fail: it only reports the bytes needed for a list of one
  // attribute.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return Error("InitializeProcThreadAttributeList", GetLastError());
  std::string why;
  // The attribute's value is the console handle itself, not the address of console_, though the
  // size given is the handle's.
  if (!UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, console_,
                                 sizeof console_, nullptr, nullptr)) {
    why = Error("UpdateProcThreadAttribute", GetLastError());
  } else {
    STARTUPINFOEXW si = {};
    // The size is that of the extended record; with EXTENDED_STARTUPINFO_PRESENT it makes
    // CreateProcessW read lpAttributeList.
    si.StartupInfo.cb = sizeof si;
    si.lpAttributeList = attributes;
    // CreateProcessW may write into its command line, so it gets a writable copy with its own
    // terminating null.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    std::string what;
    // The name used in messages is the line up to its first space, quotes included, or the whole
    // line where it has none.
    for (wchar_t c : commandLine.substr(0, commandLine.find(L' '))) what += char(c);
    if (!StartRetrying(
            [&] {
              return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                    EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(),
                                    &si.StartupInfo, pi);
            },
            what))
      why = Error("the start of " + what, GetLastError());
  }
  // Reached on success and on failure alike once the list is initialised. The list and its buffer
  // have to last until CreateProcessW has returned.
  DeleteProcThreadAttributeList(attributes);
  return why;
}

std::string PseudoConsole::Run(const std::wstring& commandLine, const std::wstring& folder,
                               DWORD ms) {
  // Filled only when Start succeeds; AwaitEnd then takes over both handles and closes them.
  PROCESS_INFORMATION pi;
  std::string why = Start(commandLine, folder, &pi);
  return why.empty() ? AwaitEnd(pi, ms) : why;
}

std::string AwaitEnd(PROCESS_INFORMATION& pi, DWORD ms) {
  std::string why;
  DWORD code = 0;
  if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 99);
    why = "it did not end within " + std::to_string(ms / 1000) + " s";
  } else if (GetExitCodeProcess(pi.hProcess, &code) && code != 0) {
    why = "it ended with exit code " + std::to_string(code);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return why;
}

// A partial write counts as failure, as does typing before Open has made the pipe.
bool PseudoConsole::Type(const std::string& bytes) {
  DWORD n = 0;
  return input_ != nullptr &&
         WriteFile(input_, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
}

HRESULT PseudoConsole::Resize(COORD size) {
  ResizeFn resize = reinterpret_cast<ResizeFn>(Kernel32("ResizePseudoConsole"));
  if (resize == nullptr || console_ == nullptr) return E_HANDLE;
  // What the host sends from here on is drawn for the new size.
  EnterCriticalSection(&lock_);
  // The offset is noted before the host is asked, and under the lock, so that no chunk is appended
  // while it is taken. With 500 bytes received at 80x25 and a resize to 60x20, Shown feeds those
  // 500 at the old size and the rest at the new one.
  resizes_.emplace_back(drawn_.size(), size);
  LeaveCriticalSection(&lock_);
  return resize(console_, size);
}

// The order matters: ending the host ends the stream, which lets the reader finish, and only then
// is output_ closed under it. Each member is set to null once released, so a second call, such as
// the destructor's, does nothing. drawn_ and lock_ remain, so Drawn still works afterwards.
void PseudoConsole::Close() {
  if (console_ != nullptr) {
    // Windows' ClosePseudoConsole may wait for the stream to be read, which
    // the reader thread goes on doing meanwhile.
    reinterpret_cast<CloseFn>(Kernel32("ClosePseudoConsole"))(console_);
    console_ = nullptr;
  }
  if (reader_ != nullptr) {
    if (WaitForSingleObject(reader_, 10000) != WAIT_OBJECT_0) {
      // A reader still blocked after 10 s has its ReadFile cancelled; the call then fails, the
      // loop ends, and the thread gets 2 s more.
      CancelSynchronousIo(reader_);
      WaitForSingleObject(reader_, 2000);
    }
    CloseHandle(reader_);
    reader_ = nullptr;
  }
  if (output_ != nullptr) {
    CloseHandle(output_);
    output_ = nullptr;
  }
}

// Having no reader, before Open or after Close, counts as ended. With ms at 0 this only polls.
bool PseudoConsole::HostEnded(DWORD ms) const {
  return reader_ == nullptr || WaitForSingleObject(reader_, ms) == WAIT_OBJECT_0;
}

std::string PseudoConsole::Drawn() {
  // Before Open there is no lock to enter, and nothing has been received.
  if (!lockMade_) return std::string();
  EnterCriticalSection(&lock_);
  std::string copy = drawn_;
  LeaveCriticalSection(&lock_);
  return copy;
}

// The whole stream is replayed on a fresh screen at each call. Offsets in resizes_ never pass the
// end of the copy, because drawn_ only grows and each was taken before the copy.
VtScreen PseudoConsole::Shown() {
  const std::string drawn = Drawn();
  VtScreen screen(size_.X, size_.Y);
  size_t fed = 0;
  for (const auto& resize : resizes_) {
    screen.Feed(drawn.substr(fed, resize.first - fed));
    fed = resize.first;
    screen.Resize(resize.second.X, resize.second.Y);
  }
  screen.Feed(drawn.substr(fed));
  return screen;
}

std::string Escaped(const std::string& vt) {
  std::string out;
  char hex[8];
  for (char ch : vt) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls; as
    // unsigned, UTF-8 text goes through unchanged.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

// Nothing is clipped or wrapped: row y must exist and hold at least x + text.size() cells.
void Screen::Put(int x, int y, const std::wstring& text, WORD attr) {
  for (size_t i = 0; i < text.size(); ++i) rows[size_t(y)][size_t(x) + i] = Cell{text[i], attr};
}

void Screen::Scroll(WORD attr) {
  // Going from the top down, each line is read before it is overwritten. The window's top line is
  // lost, and cells outside the window keep their contents.
  for (int y = window.Top; y < window.Bottom; ++y)
    for (int x = window.Left; x <= window.Right; ++x)
      rows[size_t(y)][size_t(x)] = rows[size_t(y) + 1][size_t(x)];
  for (int x = window.Left; x <= window.Right; ++x)
    rows[size_t(window.Bottom)][size_t(x)] = Cell{L' ', attr};
}

namespace {

const WORD kLeadingHalf = 0x0100, kTrailingHalf = 0x0200;

// A row as characters: the second half of a wide character left out, the
// halves' flags taken off, and trailing blanks of one colour dropped.
std::vector<Cell> Characters(const std::vector<Cell>& row) {
  std::vector<Cell> out;
  for (const Cell& c : row)
    if ((c.attr & kTrailingHalf) == 0) out.push_back(Cell{c.ch, WORD(c.attr & ~kLeadingHalf)});
  if (!out.empty() && out.back().ch == L' ') {
    // A copy, because the loop pops the cell it came from. Colour counts too: after "ab", three
    // blanks in 07 and five in 1f, only the five are dropped.
    const Cell blank = out.back();
    while (!out.empty() && out.back() == blank) out.pop_back();
  }
  return out;
}

// Characters outside printable ASCII appear as hex codes, and colours as at least two hex digits a
// cell: "a" in 07 followed by U+00E9 in 1f gives "[a<00e9>] colours 071f".
std::string Picture(const std::vector<Cell>& row) {
  std::string text, attrs;
  char hex[8];
  for (const Cell& c : row) {
    if (c.ch >= 0x20 && c.ch < 0x7f) {
      text += char(c.ch);
    } else {
      std::snprintf(hex, sizeof hex, "<%04x>", unsigned(c.ch));
      text += hex;
    }
    std::snprintf(hex, sizeof hex, "%02x", unsigned(c.attr));
    attrs += hex;
  }
  return "[" + text + "] colours " + attrs;
}

std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }

}  // namespace

std::wstring Screen::Text(int y) const {
  std::wstring text;
  for (const Cell& c : Characters(rows[size_t(y)])) text += c.ch;
  // Spaces of every colour are trimmed here, unlike in Characters. On a blank row the search gives
  // npos, and npos + 1 is 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(L' ') + 1);
}

std::string Differences(const Screen& expected, const Screen& got) {
  std::string out;
  if (expected.size.X != got.size.X || expected.size.Y != got.size.Y)
    out += "size: expected " + Pair(expected.size.X, expected.size.Y) + ", got " +
           Pair(got.size.X, got.size.Y) + "\n";
  const SMALL_RECT &ew = expected.window, &gw = got.window;
  if (ew.Left != gw.Left || ew.Top != gw.Top || ew.Right != gw.Right || ew.Bottom != gw.Bottom)
    out += "window: expected " + Pair(ew.Left, ew.Top) + "-" + Pair(ew.Right, ew.Bottom) +
           ", got " + Pair(gw.Left, gw.Top) + "-" + Pair(gw.Right, gw.Bottom) + "\n";
  if (expected.cursor.X != got.cursor.X || expected.cursor.Y != got.cursor.Y)
    out += "cursor: expected " + Pair(expected.cursor.X, expected.cursor.Y) + ", got " +
           Pair(got.cursor.X, got.cursor.Y) + "\n";
  // Runs to the longer of the two row lists; a row that one side lacks is compared as an empty
  // one.
  for (size_t y = 0; y < expected.rows.size() || y < got.rows.size(); ++y) {
    const std::vector<Cell> none;
    std::vector<Cell> e = Characters(y < expected.rows.size() ? expected.rows[y] : none);
    std::vector<Cell> g = Characters(y < got.rows.size() ? got.rows[y] : none);
    if (e != g)
      out += "row " + std::to_string(y) + ":\n  expected " + Picture(e) + "\n  got      " +
             Picture(g) + "\n";
  }
  return out;
}

namespace {

std::wstring HelperLine(const std::string& arguments) {
  return L"\"" + FromUtf8(BuildDir() + "\\screen.exe") + L"\" " + FromUtf8(arguments);
}

bool ParseScreen(const std::string& text, Screen* s) {
  // A missing key reads as an empty string, which makes the scans below fail and the screen be
  // refused. On false, *s may be partly filled.
  std::map<std::string, std::string> record = ParseRecord(text);
  int w = 0, h = 0, l = 0, t = 0, r = 0, b = 0, x = 0, y = 0;
  if (std::sscanf(record["size"].c_str(), "%d %d", &w, &h) != 2 ||
      std::sscanf(record["window"].c_str(), "%d %d %d %d", &l, &t, &r, &b) != 4 ||
      std::sscanf(record["cursor"].c_str(), "%d %d", &x, &y) != 2)
    return false;
  s->size = COORD{SHORT(w), SHORT(h)};
  s->window = SMALL_RECT{SHORT(l), SHORT(t), SHORT(r), SHORT(b)};
  s->cursor = COORD{SHORT(x), SHORT(y)};
  s->rows.assign(size_t(h), std::vector<Cell>(size_t(w)));
  for (int row = 0; row < h; ++row) {
    const std::string& cells = record["row" + std::to_string(row)];
    // Each cell is eight hex digits, four for the character and four for its attributes:
    // "00410007" is "A" in 07. An 80-column row must therefore be exactly 640 digits long.
    if (cells.size() != size_t(w) * 8) return false;
    for (int col = 0; col < w; ++col) {
      Cell& c = s->rows[size_t(row)][size_t(col)];
      c.ch = wchar_t(std::strtoul(cells.substr(size_t(col) * 8, 4).c_str(), nullptr, 16));
      c.attr = WORD(std::strtoul(cells.substr(size_t(col) * 8 + 4, 4).c_str(), nullptr, 16));
    }
  }
  return true;
}

}  // namespace

std::string ReadScreen(PseudoConsole& console, const std::string& folder, Screen* screen) {
  static unsigned next = 0;
  // The counter gives each read in this process its own file, so an earlier screen cannot be taken
  // for the present one.
  std::string file = folder + "\\screen" + std::to_string(next++) + ".txt";
  std::string why = console.Run(HelperLine("read \"" + file + "\""), FromUtf8(folder), 60000);
  if (!why.empty()) return "screen.exe read: " + why;
  if (!ParseScreen(ReadFileText(file), screen)) return "screen.exe read: no screen in " + file;
  return std::string();
}

// The helper gets its mode and the cursor as words: x 17, y 5 without blank makes "fill 17 5".
std::string FillScreen(PseudoConsole& console, int x, int y, bool blank) {
  std::string how = std::string(blank ? "blank " : "fill ") + std::to_string(x) + " " +
                    std::to_string(y);
  std::string why = console.Run(HelperLine(how), FromUtf8(BuildDir()), 60000);
  return why.empty() ? why : "screen.exe fill: " + why;
}

// The helper has to run inside, since a process can raise the event only for the console it
// shares. Run wants exit code 0, so a helper ended by its own Ctrl+C would be reported as a
// failure.
std::string CtrlCFromInside(PseudoConsole& console) {
  std::string why = console.Run(HelperLine("ctrl-c"), FromUtf8(BuildDir()), 60000);
  return why.empty() ? why : "screen.exe ctrl-c: " + why;
}
