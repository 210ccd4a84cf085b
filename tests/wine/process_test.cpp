// runwait under Wine, with the probe as its interpreter.
#include <gtest/gtest.h>
#include <string>

#include "tests/support/show.h"
#include "tests/support/quotes.h"
#include "tests/wine/launch.h"

namespace {

std::string Expected(const std::string& comspec, const std::string& arguments) {
  return "\"" + comspec + "\"  " + arguments;
}

}  // namespace

TEST(process, the_child_gets_the_exact_command_line) {
  const std::string big(300, 'x');
  const struct {
    std::string tail, arguments;
  } rows[] = {
      {"", ""},
      {"QQ", ""},
      {"echo hello", "/C echohello"},
      {"Qdir /wQ", "/C dir /w"},
      {"Qecho Q hello", "/C echo hello"},
      {"a   b\tc", "/C abc"},
      {"aQb cQd", "/C ab cd"},
      {"QaQQbQ", "/C ab"},
      {"Qa b  c", "/C a b  c"},
      {"a\\ Qb cQ", "/C a\\b c"},
      // This program and the probe read bytes from 0x80 up in the ANSI code
      // page, runwait in UTF-8: the row checks that they survive the way
      // through runwait unchanged.
      {"\x01" "a\x1f" "b \x7f\x80\xff", "/C ab\x7f\x80\xff"},
      {big + " " + big, "/C " + big + big},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Shown(Quotes(row.tail)));
    Outcome o = RunRunwait(ProbeLaunch(Quotes(row.tail)));
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), Expected(ProbePath(), Quotes(row.arguments)));
  }
}

TEST(process, a_quoted_program_name_with_blanks_is_skipped) {
  Launch l = ProbeLaunch("");
  l.commandLine = "  \"C:\\some dir\\runwait.exe\" a b";
  EXPECT_EQ(RunRunwait(l).ChildCommandLine(), Expected(ProbePath(), "/C ab"));
}

TEST(process, long_commands_reach_the_child_whole) {
  for (size_t length : {300, 5000, 32000}) {
    SCOPED_TRACE(std::to_string(length));
    std::string command(length, 'c');
    command[0] = 'A';
    command[length - 1] = 'Z';
    Outcome o = RunRunwait(ProbeLaunch(command));
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), Expected(ProbePath(), "/C " + command));
  }
}

// Windows refuses a child command line of 32,767 characters or more (87,
// which runwait reports as 13); one character less still runs.
TEST(process, a_command_over_the_platform_limit_runs_nothing) {
  const std::string quoted = "\"" + ProbePath() + "\"  /C ";
  const struct {
    const char* name;
    size_t childLength;
    bool runs;
  } rows[] = {{"32,766 characters", 32766, true}, {"32,767 characters", 32767, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Launch l = ProbeLaunch(std::string(row.childLength - quoted.size(), 'c'));
    l.redirect = true;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ProbeRan(), row.runs);
    EXPECT_EQ(o.out, std::string());
    EXPECT_EQ(o.err, std::string(row.runs ? "" : "\r\nError 13: ."));
  }
}

// However the child ends, by its own exit code or by crashing.
TEST(process, the_childs_end_never_reaches_runwaits_exit_code) {
  const struct {
    const char* setting;
    const char* value;
  } rows[] = {{"PROBE_EXIT", "0"},
              {"PROBE_EXIT", "1"},
              {"PROBE_EXIT", "255"},
              {"PROBE_EXIT", "0xC0000005"},
              {"PROBE_CRASH", "1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.setting) + "=" + row.value);
    Launch l = ProbeLaunch("x");
    l.env[row.setting] = row.value;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.record["done"], std::string("1"));
    EXPECT_EQ(o.exitCode, 0u);
  }
}

TEST(process, runwait_returns_only_after_the_child_ended) {
  Launch l = ProbeLaunch("x");
  l.env["PROBE_SLEEP_MS"] = "1500";
  Outcome o = RunRunwait(l);
  EXPECT_TRUE(o.finished);
  EXPECT_EQ(o.record["done"], std::string("1"));
}

TEST(process, nothing_runs_without_a_startable_comspec) {
  const struct {
    const char* name;
    bool set;
    std::string value;
  } rows[] = {{"unset", false, ""},
              {"empty", true, ""},
              {"missing file", true, BuildDir() + "\\no-such-probe.exe"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Launch l = ProbeLaunch("x");
    l.comspecSet = row.set;
    l.comspec = row.value;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_TRUE(!o.ProbeRan());
  }
}

TEST(process, the_child_starts_plainly_in_our_directory_and_environment) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE inheritable = CreateEventA(&sa, TRUE, FALSE, nullptr);
  Launch l = ProbeLaunch("x");
  l.env["PROBE_MARK"] = "mark-value";
  l.env["PROBE_HANDLE"] = std::to_string(reinterpret_cast<uintptr_t>(inheritable));
  Outcome o = RunRunwait(l);
  CloseHandle(inheritable);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_EQ(o.record["cwd"], std::string(cwd));
  EXPECT_EQ(o.record["priority"], std::string("20"));
  EXPECT_EQ(o.record["startup"], std::string("flags:0 show:1"));
  EXPECT_EQ(o.record["title"], ProbePath());  // the default: no title was given
  EXPECT_EQ(o.record["handle"], std::string("absent"));
  EXPECT_TRUE(Unhex(o.record["env"]).find(std::string("\0PROBE_MARK=mark-value\0", 23)) !=
        std::string::npos);
}

TEST(process, a_comspec_with_blanks_is_quoted) {
  std::string dir = CaseDir() + "\\dir with blanks";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string probe = dir + "\\probe copy.exe";
  CopyFileA(ProbePath().c_str(), probe.c_str(), FALSE);
  Launch l = ProbeLaunch("dir");
  l.comspec = probe;
  EXPECT_EQ(RunRunwait(l).ChildCommandLine(), Expected(probe, "/C dir"));
  l.comspec = "\"" + probe + "\"";
  EXPECT_EQ(RunRunwait(l).ChildCommandLine(), l.comspec + "  /C dir");
}

// runwait takes COMSPEC by its whole name, from a block in the order its
// caller gave it (the system sorts only the blocks it keeps itself), so a
// variable whose name only begins or ends like it comes first here:
//   entry ahead of COMSPEC        runwait starts
//   COMSPECX=<no such file>       the probe: a longer name is another variable
//   COMSPE=<no such file>         the probe: so is a shorter one
TEST(process, comspec_is_found_by_its_whole_name) {
  for (const char* entry : {"COMSPECX=C:\\no-such-dir\\cmd.exe", "COMSPE=C:\\no-such-dir\\cmd.exe"}) {
    SCOPED_TRACE(entry);
    Launch l = ProbeLaunch("x");
    l.firstEntries = {entry};
    Outcome o = RunRunwait(l);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), Expected(ProbePath(), "/C x"));
  }
}

// The start-up benchmark measures runwait's growth on a long command against
// the bare launcher's: a fair floor only while the bare launcher hands its
// command on to its interpreter as runwait does, so that both pay for the
// same two starts. For one word, none, and 32,000 characters, its
// interpreter gets what runwait's gets, its own name given plain or quoted.
TEST(bench, the_bare_launcher_hands_on_its_command_as_runwait_does) {
  const std::string path = BuildDir() + "\\bare_launcher.exe";
  for (const std::string& name : {std::string("bare_launcher.exe"), "\"" + path + "\""})
    for (const std::string& word : {std::string("rem"), std::string(), std::string(32000, 'x')}) {
      SCOPED_TRACE(name + ", " + std::to_string(word.size()) + " characters");
      Outcome runwait = RunRunwait(ProbeLaunch(word));
      Launch bare = ProbeLaunch(word);
      bare.exe = path;
      bare.commandLine = name + (word.empty() ? "" : " " + word);
      Outcome o = RunRunwait(bare);
      ASSERT_TRUE(runwait.ProbeRan()) << runwait.ChildCommandLine();
      EXPECT_EQ(o.ChildCommandLine(), runwait.ChildCommandLine());
    }
}
