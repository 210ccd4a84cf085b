// runwait in a pseudo console, as Windows Terminal, VS Code's terminal and
// Windows' OpenSSH server run it: this program is the terminal. Each case
// fills an 80x25 screen (the pattern, or blanks), starts runwait in it, types
// and closes as the case says, then reads back every cell, colour and the
// cursor from inside, and wants the terminal to show the same characters,
// drawn from the VT text it received.
//
//   case                      interpreter      done                screen afterwards
//   command output            cmd, echo hello  waits               hello at the cursor
//   report on the next line   none such        waits               report at 0, next line
//   report on the last row    none such        waits               all up one, report last
//   characters beyond ANSI    cmd, echo ...    waits               the text exactly
//   typed input               cmd, no words    types a sum, exit   its answer on a line
//   Ctrl+C                    probe, swallows  types 0x03          unchanged; probe saw it
//   Ctrl+C of the console     probe, swallows  sent from inside    the same
//   closed while it runs      probe, sleeps    closes the console  unchanged until then
//   resized, then the report  none such        resizes to 60x20    report at 0, next line
//
// Under Wine two cases cannot be tried (tests/declared-skips): they skip
// there, only when Wine shows why.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tests/support/screen_pattern.h"
#include "tests/wine/launch.h"
#include "tests/wine/pseudo_console.h"

namespace {

const COORD kSize = {80, 25};
const std::wstring kReport = L"Error 2: File not found.";

enum class Interpreter { kMissing, kCmd, kProbe };
enum class Act { kWait, kTypeASum, kCtrlC, kCtrlCFromInside, kClose, kResize };

struct Row {
  const char* name;
  bool blank;  // blanks rather than the pattern
  COORD cursor;
  Interpreter interpreter;
  const char* words;  // runwait's, after its name: UTF-8
  std::map<std::string, std::string> env;
  Act act;
  // The screen that runwait leaves, from the one it found; null where a
  // case checks the screen its own way (CheckTypedSum).
  std::function<void(Screen&)> expect;
};

// The report on the line after the cursor's, from column 0; on the
// window's last line, the window scrolls up by one first. The cursor ends
// right after the full stop.
void ExpectReport(Screen& s) {
  int y = s.cursor.Y + 1;
  if (y > s.window.Bottom) {
    s.Scroll(kWriteAttr);
    y = s.window.Bottom;
  }
  s.Put(0, y, kReport, kWriteAttr);
  s.cursor = COORD{SHORT(kReport.size()), SHORT(y)};
}

// An interpreter's line of output at the cursor, which then goes to the
// next line.
std::function<void(Screen&)> ExpectLine(const std::wstring& text) {
  return [text](Screen& s) {
    s.Put(s.cursor.X, s.cursor.Y, text, kWriteAttr);
    s.cursor = COORD{0, SHORT(s.cursor.Y + 1)};
  };
}

void Unchanged(Screen&) {}

const std::wstring kBeyondAnsi = L"echo \u00c4\u00e9 \u0416\u0436 \u65e5\u672c \u2713";

const Row kRows[] = {
    {"command_output", false, {0, 5}, Interpreter::kCmd, "\"echo hello\"", {}, Act::kWait,
     ExpectLine(L"hello")},
    {"report_on_the_next_line", false, {17, 5}, Interpreter::kMissing, "x", {}, Act::kWait,
     ExpectReport},
    {"report_on_the_last_row_scrolls", false, {17, 24}, Interpreter::kMissing, "x", {}, Act::kWait,
     ExpectReport},
    {"characters_beyond_the_ansi_code_page", true, {0, 5}, Interpreter::kCmd, nullptr, {},
     Act::kWait, ExpectLine(kBeyondAnsi.substr(5))},
    {"typed_input_reaches_the_interpreter", true, {0, 0}, Interpreter::kCmd, "", {},
     Act::kTypeASum, nullptr},
    {"typed_ctrl_c_reaches_the_interpreter", false, {0, 5}, Interpreter::kProbe, "x",
     {{"PROBE_CTRL_C", "swallow"}, {"PROBE_SLEEP_MS", "3000"}}, Act::kCtrlC, Unchanged},
    {"ctrl_c_of_the_whole_console_reaches_the_interpreter", false, {0, 5}, Interpreter::kProbe,
     "x", {{"PROBE_CTRL_C", "swallow"}, {"PROBE_SLEEP_MS", "3000"}}, Act::kCtrlCFromInside,
     Unchanged},
    {"closing_it_ends_runwait", false, {0, 5}, Interpreter::kProbe, "x",
     {{"PROBE_SLEEP_MS", "60000"}}, Act::kClose, Unchanged},
    {"resized_then_the_report", false, {17, 5}, Interpreter::kMissing, "x", {}, Act::kResize,
     ExpectReport},
};

std::string Comspec(Interpreter i, const std::string& dir) {
  wchar_t system[MAX_PATH];
  switch (i) {
    case Interpreter::kCmd:
      GetSystemDirectoryW(system, MAX_PATH);
      return Utf8(system) + "\\cmd.exe";
    case Interpreter::kProbe:
      return ProbePath();
    case Interpreter::kMissing:
      break;
  }
  return dir + "\\missing.exe";
}

std::wstring Words(const Row& row) {
  if (row.words == nullptr) return L"\"" + kBeyondAnsi + L"\"";
  return FromUtf8(row.words);
}

// With no words, the interactive interpreter: a sum typed at its prompt is
// answered on a line of its own, and the typed exit ends it.
std::string CheckTypedSum(const Screen& after) {
  bool asked = false, answered = false;
  for (int y = 0; y < after.size.Y; ++y) {
    asked = asked || after.Text(y).find(L"set /a 6*7") != std::wstring::npos;
    answered = answered || after.Text(y) == L"42";
  }
  if (asked && answered) return std::string();
  std::string screen;
  for (int y = 0; y < after.size.Y; ++y) screen += "  [" + Utf8(after.Text(y)) + "]\n";
  return std::string(asked ? "" : "the typed line is not shown; ") +
         (answered ? "" : "no line says 42; ") + "the screen:\n" + screen;
}

// What a run found; `report` is the first report runwait drew, if any.
struct Result {
  std::string failure;  // empty when the case held
  std::string skip;     // why it could not be tried here, if so
  std::wstring report;
};

std::wstring ReportShown(const Screen& s) {
  for (int y = 0; y < s.size.Y; ++y) {
    std::wstring text = s.Text(y);
    size_t at = text.find(L"Error ");
    if (at != std::wstring::npos) return text.substr(at);
  }
  return std::wstring();
}

// Whether the terminal shows the characters of the screen read from inside,
// row by row, within 10 s: the console host sends what changed in its own
// time. Empty, or the rows that differ and the sequences it did not know.
std::string TerminalDifferences(PseudoConsole& pc, const Screen& inside) {
  std::string out;
  for (int waited = 0; waited <= 10000; waited += 100) {
    VtScreen shown = pc.Shown();
    out.clear();
    for (int y = 0; y < inside.size.Y || y < shown.Height(); ++y) {
      std::string want = y < inside.size.Y ? Utf8(inside.Text(y)) : "";
      std::string got = y < shown.Height() ? shown.Line(y) : "";
      if (want != got) out += "row " + std::to_string(y) + ": the console holds [" + want +
                              "], the terminal shows [" + got + "]\n";
    }
    for (const std::string& unknown : shown.Unknown())
      out += "a sequence the terminal did not know: " + Escaped(unknown) + "\n";
    if (out.empty()) return out;
    Sleep(100);
  }
  return out;
}

bool ShowsLine(PseudoConsole& pc, const std::string& line, DWORD ms) {
  for (DWORD waited = 0; waited <= ms; waited += 100) {
    VtScreen shown = pc.Shown();
    for (int y = 0; y < shown.Height(); ++y)
      if (shown.Line(y) == line) return true;
    Sleep(100);
  }
  return false;
}

// Wine's console host (8 and 10) ends when it reads a typed Ctrl+C, and
// everything in its console with it: there the case cannot be tried, and
// says so. Windows' host turns it into the Ctrl+C event.
const char kWineQuitsOnCtrlC[] =
    "Wine's console host ended at the typed Ctrl+C, taking the console with it";

std::string Interact(const Row& row, PseudoConsole& pc, const std::string& dir,
                     const std::string& record, Screen* before, std::string* skip) {
  switch (row.act) {
    case Act::kTypeASum:
      if (!pc.Type("set /a 6*7\r")) return "typing failed";
      if (!ShowsLine(pc, "42", 30000)) return "the terminal never showed the sum's answer";
      return pc.Type("exit\r") ? "" : "typing failed";
    case Act::kCtrlC:
      if (!WaitForProbe(record)) return "the probe never got ready";
      if (!pc.Type("\x03")) return "typing failed";
      if (UnderWine() && pc.HostEnded(2000)) *skip = kWineQuitsOnCtrlC;
      return std::string();
    case Act::kCtrlCFromInside:
      if (!WaitForProbe(record)) return "the probe never got ready";
      return CtrlCFromInside(pc);
    case Act::kClose: {
      if (!WaitForProbe(record)) return "the probe never got ready";
      Screen running;
      std::string why = ReadScreen(pc, dir, &running);
      if (!why.empty()) return why;
      std::string differences = Differences(*before, running) + TerminalDifferences(pc, running);
      pc.Close();
      return differences.empty() ? "" : "while the probe ran:\n" + differences;
    }
    case Act::kWait:
    case Act::kResize:
      break;
  }
  return std::string();
}

// Opens the pseudo console, fills its screen, resizes it where the case
// does, and reads the screen that runwait will find; empty, or why not.
std::string Prepare(const Row& row, PseudoConsole& pc, const std::string& dir, Screen* before,
                    std::string* skip) {
  std::string why = pc.Open(kSize);
  if (why.empty()) why = FillScreen(pc, row.cursor.X, row.cursor.Y, row.blank);
  if (!why.empty()) return why;
  if (row.act != Act::kResize) return ReadScreen(pc, dir, before);
  HRESULT resized = pc.Resize(COORD{60, 20});
  char answer[16];
  std::snprintf(answer, sizeof answer, "0x%08lx", static_cast<unsigned long>(resized));
  // Wine (8 and 10) has the function but does not carry it out. The words
  // carry the answer seen, so that a skip for any other is no declared one.
  if (UnderWine() && resized == E_NOTIMPL) {
    *skip = std::string("Wine's ResizePseudoConsole answered ") + answer + ": not implemented";
    return why;
  }
  if (FAILED(resized)) return std::string("ResizePseudoConsole failed: ") + answer;
  // A resize reaches the console host in its own time.
  for (int i = 0; i < 100; ++i) {
    why = ReadScreen(pc, dir, before);
    if (!why.empty() || before->size.X == 60) return why;
    Sleep(50);
  }
  return "the resize never reached the console: " + std::to_string(before->size.X) + " columns";
}

// Waits for runwait's end: closed, it has 5 s; otherwise its interpreter's
// time. Empty, or what went wrong: no end, or an exit code other than 0.
std::string AwaitRunwait(const Row& row, PROCESS_INFORMATION& pi) {
  std::string why = AwaitEnd(pi, row.act == Act::kClose ? 5000 : 60000);
  return why.empty() ? why : "; runwait: " + why;
}

// The screen runwait left, read from inside and as the terminal shows it,
// against what the case expects of the one it found.
std::string CheckScreen(const Row& row, PseudoConsole& pc, const std::string& dir,
                        const Screen& before, Result* result) {
  Screen after;
  std::string why = ReadScreen(pc, dir, &after);
  if (!why.empty()) return "; " + why;
  result->report = ReportShown(after);
  std::string differences;
  if (row.expect) {
    Screen expected = before;
    row.expect(expected);
    differences = Differences(expected, after);
  } else {
    differences = CheckTypedSum(after);
  }
  differences += TerminalDifferences(pc, after);
  return differences.empty() ? "" : "; the screen:\n" + differences;
}

Result RunCase(const Row& row) {
  Result result;
  std::string& failure = result.failure;
  const std::string dir = CaseDir();
  const std::string record = dir + "\\record.txt";
  PseudoConsole pc;
  Screen before;
  failure = Prepare(row, pc, dir, &before, &result.skip);
  if (!failure.empty() || !result.skip.empty()) return result;

  // An "ignore Ctrl+C" inherited from whatever started this program (a CI
  // runner's chain of processes may pass one down) would reach runwait and
  // its interpreter too, and no case could see the event. Every row starts
  // with one set, as such a runner would give it, so that a Ctrl+C row that
  // does not clear it fails here too.
  const bool ctrlC = row.act == Act::kCtrlC || row.act == Act::kCtrlCFromInside;
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (ctrlC) SetConsoleCtrlHandler(nullptr, FALSE);
  ScopedEnv env;
  env.Set("COMSPEC", Comspec(row.interpreter, dir).c_str());
  env.Set("PROBE_RECORD", record.c_str());
  for (const auto& kv : row.env) env.Set(kv.first, kv.second.c_str());
  PROCESS_INFORMATION pi;
  std::wstring line = L"\"" + FromUtf8(RunwaitPath()) + L"\"";
  if (!Words(row).empty()) line += L" " + Words(row);
  failure = pc.Start(line, FromUtf8(BuildDir()), &pi);
  if (!failure.empty()) return result;
  failure = Interact(row, pc, dir, record, &before, &result.skip);
  failure += AwaitRunwait(row, pi);
  std::map<std::string, std::string> probe = ParseRecord(ReadFileText(record));
  if (!EndProbeLeftBehind(probe, 5000)) failure += "; the probe was still running";
  if (result.skip.empty() && ctrlC && (probe["event"] != "0" || probe.count("done") == 0))
    failure += "; the probe did not see Ctrl+C and go on to its end (event=" + probe["event"] +
               ", done=" + probe["done"] + ")";
  if (result.skip.empty() && !pc.Closed()) failure += CheckScreen(row, pc, dir, before, &result);
  pc.Close();
  Note("what the terminal received: " + Escaped(pc.Drawn()));
  if (failure.compare(0, 2, "; ") == 0) failure.erase(0, 2);
  return result;
}

// Where Wine failed to create the interpreter (runwait drew its 1359, or
// Wine 10's passing 193), the case is run again, a few times at most.
bool WineFailed(const Row& row, const Result& r) {
  if (row.interpreter == Interpreter::kMissing || r.report.empty()) return false;
  Outcome o;
  o.started = true;
  o.err = "\r\n" + Utf8(r.report);
  Launch l;
  l.comspec = Comspec(row.interpreter, std::string());
  return WineFailedToCreateInterpreter(o, l);
}

class PseudoConsoleCases : public testing::TestWithParam<size_t> {};

TEST_P(PseudoConsoleCases, runwait_in_a_pseudo_console) {
  const Row& row = kRows[GetParam()];
  Result r = RunCase(row);
  for (int attempt = 2; attempt <= 3 && WineFailed(row, r); ++attempt) {
    Note("runwait drew that Wine failed to create its interpreter (" + Utf8(r.report) +
         "); case run again, attempt " + std::to_string(attempt));
    r = RunCase(row);
  }
  // What failed before the case found it could not go on still fails it.
  if (!r.skip.empty() && r.failure.empty()) GTEST_SKIP() << r.skip;
  EXPECT_EQ(r.failure, std::string()) << r.skip;
}

INSTANTIATE_TEST_SUITE_P(Table, PseudoConsoleCases,
                         testing::Range(size_t(0), sizeof kRows / sizeof kRows[0]),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(kRows[info.param].name);
                         });

}  // namespace
