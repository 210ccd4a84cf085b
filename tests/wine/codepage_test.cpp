// runwait as Windows before 10 1903 runs it: a copy built with a manifest
// that asks for no UTF-8 code page, so that the single-byte calls convert
// with the ANSI code page and its best-fit table. What that code page
// carries runs exactly; what it cannot carry runs nothing, with the report
// of error 1113. The columns are the code pages of a Western and of a
// Japanese system, which Wine takes from the locale.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

// A copy of a program of this build in a new folder of the given name.
std::wstring CopyInto(const std::wstring& folder, const std::string& program,
                      const std::wstring& as) {
  std::wstring dir = Widen(CaseDir()) + L"\\" + folder;
  CreateDirectoryW(dir.c_str(), nullptr);
  std::wstring copy = dir + L"\\" + as;
  EXPECT_TRUE(CopyFileW(Widen(BuildDir() + "\\" + program).c_str(), copy.c_str(), FALSE));
  return copy;
}

enum Where { kHere, kCjkFolder, kLatinFolder, kQuoteFolder };

}  // namespace

// The suite names the code page that each of its runs is for
// (RUNWAIT_EXPECT_ACP, from the locale it sets): a run that got another one
// fails rather than test the other column, in one line that says which code
// page it got and where that comes from: under Wine the run's locale, on
// Windows the system locale (a runner's may not be 1252). Run by hand,
// without it, a code page with no column is skipped.
TEST(codepage, the_ansi_code_page_runs_only_what_it_carries) {
  const UINT acp = GetACP();
  char expected[16];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_EXPECT_ACP", expected, sizeof expected);
  const UINT want = n > 0 && n < sizeof expected ? UINT(std::strtoul(expected, nullptr, 10)) : acp;
  if (acp != want)
    FAIL() << "ANSI code page " << acp << ", not the " << want << " that this run is for: under "
           << "Wine the run's locale sets it, on Windows the system locale (Region, Administrative, "
           << "Language for non-Unicode programs)";
  if (acp != 1252 && acp != 932) GTEST_SKIP() << "ANSI code page " << acp << ": no column for it";
  const struct {
    const char* name;
    std::wstring tail, arguments;
    Where comspec, runwait;
    bool runsUnder1252, runsUnder932;
  } rows[] = {
      {"Latin-1, joined", L"\"echo \" caf\u00e9 \u00a3", L"/C echo caf\u00e9\u00a3", kHere, kHere,
       true, false},
      {"full-width quote and ampersand", L"echo \uff02x\uff06calc", L"/C echo\uff02x\uff06calc",
       kHere, kHere, false, true},
      {"CJK", L"\"echo \u6f22\u5b57\"", L"/C echo \u6f22\u5b57", kHere, kHere, false, true},
      {"outside the Basic Multilingual Plane", L"a\U0001F600b", L"/C a\U0001F600b", kHere, kHere,
       false, false},
      {"an unpaired surrogate", L"a\xd800" L"b", L"/C a\xd800" L"b", kHere, kHere, false, false},
      {"COMSPEC in a CJK folder", L"dir", L"/C dir", kCjkFolder, kHere, false, true},
      {"COMSPEC in a Latin-1 folder", L"dir", L"/C dir", kLatinFolder, kHere, true, false},
      {"runwait in a CJK folder", L"dir", L"/C dir", kHere, kCjkFolder, true, true},
      // Best fit makes the folder's full-width quote a real one, which
      // groups the single-byte line into other words than the ones typed.
      {"runwait in a folder with a full-width quote", L"dir", L"/C dir", kHere, kQuoteFolder,
       false, true},
  };
  const std::wstring cjk = L"\u65e5\u672c", latin = L"caf\u00e9";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::wstring comspec = row.comspec == kHere        ? Widen(ProbePath())
                           : row.comspec == kCjkFolder ? CopyInto(cjk, "probe.exe", L"probe.exe")
                                                       : CopyInto(latin, "probe.exe", L"probe.exe");
    std::wstring runwait =
        row.runwait == kHere ? Widen(BuildDir() + "\\runwait_ansi.exe")
                             : CopyInto(row.runwait == kCjkFolder ? cjk : L"a\uff02b", "runwait_ansi.exe",
                                        L"runwait.exe");
    Launch l = ProbeLaunch("");
    l.exe = Utf8(runwait);
    l.wideCommandLine = L"\"" + runwait + L"\" " + row.tail;
    l.wideComspec = comspec;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    if (acp == 1252 ? row.runsUnder1252 : row.runsUnder932) {
      EXPECT_EQ(Units(o.WideChildCommandLine()), Units(L"\"" + comspec + L"\"  " + row.arguments));
      EXPECT_EQ(o.err, std::string());
    } else {
      EXPECT_FALSE(o.ProbeRan()) << o.ChildCommandLine();
      EXPECT_EQ(o.err, std::string("\r\nError 1113: ."));
    }
  }
}
