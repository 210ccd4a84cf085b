// What runwait does when its interpreter cannot be started, or when many run
// at once: the right report, exit code 0, no crash and no hang.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

// A missing file, a directory, an empty value and a non-program are the
// channels group's cases; these are the rest.
TEST(faults, each_unstartable_comspec_is_reported) {
  std::string probe = ProbePath();
  std::string unbalanced = probe.substr(0, probe.size() - 4) + "\"x.exe";
  const struct {
    const char* name;
    std::string comspec;
    std::string report;
  } rows[] = {
      {"a missing directory", "C:\\no-such-dir\\cmd.exe", "\r\nError 2: File not found."},
      {"an unbalanced quote", unbalanced, "\r\nError 2: File not found."},
      {"more than 260 characters", "C:\\" + std::string(300, 'd') + ".exe",
       "\r\nError 2: File not found."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CheckFailedStart(row.comspec, row.report);
  }
}

TEST(faults, a_balanced_quote_is_used_as_it_stands) {
  Launch l = ProbeLaunch("x");
  l.comspec = "\"" + ProbePath() + "\"";
  Outcome o = RunRunwait(l);
  EXPECT_EQ(o.exitCode, 0u);
  EXPECT_EQ(o.ChildCommandLine(), l.comspec + "  /C x");
}

// Twenty at once, each with its own command, its own record and its own
// standard error, where runwait would tell of a start that failed.
TEST(faults, twenty_at_once_each_run_their_own_command) {
  const int n = 20;
  std::string dir = CaseDir();
  std::vector<PROCESS_INFORMATION> runs(n);
  std::vector<HANDLE> errs(n);
  for (int i = 0; i < n; ++i) {
    std::string name = dir + "\\run" + std::to_string(i);
    std::string env = "COMSPEC=" + ProbePath() + '\0' + "PROBE_RECORD=" + name + ".txt" + '\0' +
                      "PROBE_SLEEP_MS=300" + '\0' + '\0';
    std::string line = "runwait.exe command" + std::to_string(i);
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    errs[size_t(i)] = CreateFileA((name + ".err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = errs[size_t(i)];
    EXPECT_TRUE(StartRetrying(
        [&] {
          return CreateProcessA(RunwaitPath().c_str(), text.data(), nullptr, nullptr, TRUE, 0,
                                &env[0], nullptr, &si, &runs[size_t(i)]);
        },
        "runwait.exe"));
  }
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    std::string name = dir + "\\run" + std::to_string(i);
    PROCESS_INFORMATION& pi = runs[size_t(i)];
    Outcome o;
    o.started = pi.hProcess != nullptr;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), DWORD(WAIT_OBJECT_0));
    GetExitCodeProcess(pi.hProcess, &o.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(errs[size_t(i)]);
    o.err = ReadFileText(name + ".err");
    o.record = ParseRecord(ReadFileText(name + ".txt"));
    Launch alone = ProbeLaunch("command" + std::to_string(i));
    if (WineFailedToCreateInterpreter(o, alone)) {
      Note("run " + std::to_string(i) + ": Wine failed to create its interpreter; made alone");
      o = RunRunwait(alone);
    }
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), "\"" + ProbePath() + "\"  /C command" + std::to_string(i));
    EXPECT_EQ(o.record["done"], std::string("1"));
  }
}
