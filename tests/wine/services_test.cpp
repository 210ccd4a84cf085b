// The services against the real kernel32, inside this test program: what
// only shows when the platform, not the stand-in, answers.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "services/cmdline.h"
#include "services/process.h"
#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

Text Txt(const std::string& s) { return Text{s.c_str(), static_cast<uint32_t>(s.size())}; }

}  // namespace

// A start that works after one that failed leaves 0, not the old code; and
// the probe really ran.
TEST(services, exec_sets_doserror_on_every_call) {
  std::string record = CaseDir() + "\\record.txt";
  SetEnvironmentVariableA("PROBE_RECORD", record.c_str());
  Exec(Txt(BuildDir() + "\\no-such-probe.exe"), Txt("/C x"));
  EXPECT_EQ(DosError(), 2);
  Exec(Txt(ProbePath()), Txt("/C x"));
  EXPECT_EQ(DosError(), 0);
  SetEnvironmentVariableA("PROBE_RECORD", nullptr);
  EXPECT_EQ(ParseRecord(ReadFileText(record))["done"], std::string("1"));
}

// The table from this program's own command line, as Windows gave it: as
// many arguments as Windows' own splitter finds in it (its plain words split
// alike), the same words, and entry 0 the module path.
TEST(services, the_table_counts_this_programs_own_arguments) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(words, nullptr);
  Setup_Arguments();
  EXPECT_EQ(ParamCount(), count - 1);
  for (int i = 1; i < count && i <= ParamCount(); ++i) {
    std::wstring wide(words[i]);
    SCOPED_TRACE(std::string(wide.begin(), wide.end()));
    Text word = ParamStr(i);
    EXPECT_EQ(std::string(word.chars, word.length), std::string(wide.begin(), wide.end()));
  }
  LocalFree(words);
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
  Text zero = ParamStr(0);
  EXPECT_EQ(std::string(zero.chars, zero.length), std::string(module, n));
  EXPECT_EQ(ParamStr(ParamCount() + 1).length, 0u);
  ReleaseArguments();
}
