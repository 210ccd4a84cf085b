// Every character reaches the interpreter: runwait runs in the UTF-8 process
// code page, so the single-byte calls carry the whole Unicode range. This
// program has no such manifest and would lose characters outside its own
// ANSI code page, so it passes them through the wide calls, and the probe
// records what it received through the wide call too.
#include <string>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

Launch WideLaunch(const std::wstring& tail, const std::wstring& comspec) {
  Launch l = ProbeLaunch("");
  l.wideCommandLine = L"runwait.exe " + tail;
  l.wideComspec = comspec;
  return l;
}

}  // namespace

// The join rules hold as they are; only the characters are new. U+FF02 and
// U+FF06 are what a best-fit mapping turns into a real " and &.
TEST(unicode, every_character_reaches_the_interpreter) {
  const struct {
    const char* name;
    std::wstring tail, arguments;
  } rows[] = {
      {"accented Latin, an arrow, joined", L"\"echo \" \u00dcn\u00efc\u00f6d\u00e9 \u2192 x",
       L"/C echo \u00dcn\u00efc\u00f6d\u00e9\u2192x"},
      {"CJK in a quoted word", L"\"type \u65e5\u672c.txt\"", L"/C type \u65e5\u672c.txt"},
      {"outside the Basic Multilingual Plane", L"a\U0001F600b \U00020BB7",
       L"/C a\U0001F600b\U00020BB7"},
      {"full-width quote and ampersand stay themselves", L"\"echo \uff02a b\uff02 \uff06 c\"",
       L"/C echo \uff02a b\uff02 \uff06 c"},
      {"Latin-1 bytes of the ANSI code page", L"caf\u00e9 \u00a3\u00ff",
       L"/C caf\u00e9\u00a3\u00ff"},
  };
  const std::wstring probe = Widen(ProbePath());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome o = RunRunwait(WideLaunch(row.tail, probe));
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(Units(o.WideChildCommandLine()), Units(L"\"" + probe + L"\"  " + row.arguments));
  }
}

TEST(unicode, a_comspec_in_a_folder_with_such_characters_starts) {
  std::wstring dir = Widen(CaseDir());
  dir += L"\\\u65e5\u672c \u00dcn\u00efc\u00f6d\u00e9 \U0001F600";
  CreateDirectoryW(dir.c_str(), nullptr);
  std::wstring probe = dir + L"\\probe \u2192.exe";
  EXPECT_TRUE(CopyFileW(Widen(ProbePath()).c_str(), probe.c_str(), FALSE));
  Outcome o = RunRunwait(WideLaunch(L"dir", probe));
  EXPECT_TRUE(o.finished);
  EXPECT_EQ(o.exitCode, 0u);
  EXPECT_EQ(Units(o.WideChildCommandLine()), Units(L"\"" + probe + L"\"  /C dir"));
}

// What UTF-8 cannot carry either would reach the interpreter as another
// character: such a command runs nothing.
TEST(unicode, an_unpaired_surrogate_runs_nothing) {
  Outcome o = RunRunwait(WideLaunch(L"echo a\xdc00" L"b", Widen(ProbePath())));
  EXPECT_TRUE(o.finished);
  EXPECT_EQ(o.exitCode, 0u);
  EXPECT_FALSE(o.ProbeRan()) << o.ChildCommandLine();
  EXPECT_EQ(o.err, std::string("\r\nError 1113: ."));
}

// The single-byte command line holds at most 65,535 bytes: its length is a
// 16-bit count. Under UTF-8 a CJK character takes three bytes, so 21,000 of
// them (63,000 bytes) run and 22,000 (66,000) do not fit; what the
// single-byte line lost is a command that the code page cannot carry, and
// none runs.
TEST(unicode, the_single_byte_line_holds_65535_bytes) {
  const struct {
    const char* name;
    size_t characters;
    bool runs;
  } rows[] = {{"21,000 CJK characters", 21000, true}, {"22,000 CJK characters", 22000, false}};
  const std::wstring probe = Widen(ProbePath());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome o = RunRunwait(WideLaunch(std::wstring(row.characters, L'\u6f22'), probe));
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ProbeRan(), row.runs) << o.ChildCommandLine();
    if (row.runs)
      EXPECT_EQ(o.WideChildCommandLine(),
                L"\"" + probe + L"\"  /C " + std::wstring(row.characters, L'\u6f22'));
    else
      EXPECT_EQ(o.err, std::string("\r\nError 1113: ."));
  }
}
