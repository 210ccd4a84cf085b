// A command that the process code page cannot carry runs nothing. The
// stand-in reads bytes unit for unit; a wide form set apart from the
// single-byte one plays what a best-fit conversion made of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/run.h"
#include "services/process.h"
#include "tests/host/fixture.h"

namespace {

struct Row {
  const char* name;
  std::string line;        // the single-byte command line
  std::optional<std::u16string> wide;  // the wide one, when set apart
  std::vector<std::string> environment;
  std::vector<std::u16string> wideEnvironment;  // when it differs
  bool runs;
  bool lineLost = false;  // GetCommandLineA answers NULL
};

const std::vector<std::string> kCmd = {"COMSPEC=C:\\cmd.exe"};

}  // namespace

TEST(codepage, what_the_code_page_cannot_carry_runs_nothing) {
  const Row rows[] = {
      {"plain words", "rw echo x", {}, kCmd, {}, true},
      {"Latin-1, carried", "rw echo caf\xe9", {}, {"COMSPEC=C:\\caf\xe9\\cmd.exe"}, {}, true},
      {"full-width quote and ampersand made real", "rw echo \"x&calc",
       u"rw echo \uff02x\uff06calc", kCmd, {}, false},
      {"CJK made question marks", "rw echo ??", u"rw echo \u6f22\u5b57", kCmd, {}, false},
      {"a character after the last word", "rw echo x ?", u"rw echo x \u6f22", kCmd, {}, false},
      {"the program's own name does not count", "\"C:\\??\\rw.exe\" echo x",
       u"\"C:\\\u65e5\u672c\\rw.exe\" echo x", kCmd, {}, true},
      {"a name whose best fit groups the words anew", "C:\\\"a b\\rw.exe echo",
       u"C:\\\uff02a b\\rw.exe echo", kCmd, {}, false},
      {"COMSPEC in a folder the code page lacks", "rw echo x", {},
       {"COMSPEC=C:\\??\\cmd.exe"}, {u"COMSPEC=C:\\\u65e5\u672c\\cmd.exe"}, false},
      {"COMSPEC found under a name that best fit made", "rw echo x", {},
       {"COMSPEC=C:\\other.exe", "COMSPEC=C:\\cmd.exe"},
       {u"\uff23\uff2f\uff2d\uff33\uff30\uff25\uff23=C:\\other.exe", u"COMSPEC=C:\\cmd.exe"},
       false},
      {"COMSPEC that only best fit made", "rw echo x", {}, {"COMSPEC=C:\\other.exe"},
       {u"\uff23\uff2f\uff2d\uff33\uff30\uff25\uff23=C:\\other.exe"}, false},
      {"COMSPEC unset, as before", "rw echo x", {}, {}, {}, true},
      // The single-byte copy of a line past 65,535 bytes: missing, empty or
      // cut short, it is no command, and none runs.
      {"single-byte line missing", "rw echo x", u"rw echo x", kCmd, {}, false, true},
      {"single-byte line empty", "", u"rw echo x", kCmd, {}, false},
      {"single-byte line empty, no words either", "", u"rw", kCmd, {}, false},
      {"single-byte line cut short", "rw ec", u"rw echo x", kCmd, {}, false},
      {"single-byte line cut in the program's name", "\"C:\\rw", u"\"C:\\rw.exe\" echo", kCmd, {},
       false},
      // An empty wide line is no lost copy: nothing was typed, and the
      // interpreter starts as it would for no words.
      {"both lines empty", "", u"", kCmd, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    standin::Reset();
    standin::NewConsole(40, 5);
    standin::SetCommandLine(row.line);
    if (row.wide) standin::SetWideCommandLine(*row.wide);
    if (row.lineLost) standin::LoseCommandLine();
    standin::SetEnvironment(row.environment);
    if (!row.wideEnvironment.empty()) standin::SetWideEnvironment(row.wideEnvironment);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_EQ(standin::CreateCalls().size(), size_t(row.runs || row.environment.empty()));
    if (!row.runs) {
      EXPECT_EQ(DosError(), 1113);
      EXPECT_NE(standin::ScreenText().find("Error 1113: ."), std::string::npos);
    }
    EXPECT_EQ(standin::OpenHeapBlocks(), 0);
    EXPECT_EQ(standin::OpenEnvironmentBlocks(), 0);
  }
}
