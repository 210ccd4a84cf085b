#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "services/process.h"
#include "tests/host/fixture.h"
#include "tests/support/show.h"

namespace {

std::string Compose(const std::string& path, const std::string& arguments) {
  char* line = ComposeChildCommandLine(Txt(path), Txt(arguments));
  std::string out = line ? line : "<null>";
  HeapFree(GetProcessHeap(), 0, line);
  return out;
}

bool StartupIsBare(const STARTUPINFOA& s) {
  STARTUPINFOA bare;
  std::memset(&bare, 0, sizeof bare);
  bare.cb = sizeof bare;
  bare.wShowWindow = SW_SHOWNORMAL;
  return std::memcmp(&s, &bare, sizeof bare) == 0;
}

}  // namespace

TEST(process, composes_the_child_command_line) {
  standin::Reset();
  const std::string longPath(300, 'p');
  const std::string longArgs = "/C " + std::string(5000, 'a');
  struct Row {
    std::string path, arguments, line;
  } rows[] = {
      {"C:\\Program Files\\sh.exe", "/C dir", "\"C:\\Program Files\\sh.exe\"  /C dir"},
      {"\"C:\\a b\\sh.exe\"", "/C dir", "\"C:\\a b\\sh.exe\"  /C dir"},
      {"C:\\a\"b", "/C x", "C:\\a\"b  /C x"},
      {"C:\\sh.exe\"", "/C x", "C:\\sh.exe\"  /C x"},
      {"\"", "/C x", "\"  /C x"},
      {"", "/C x", "\"\"  /C x"},
      {"C:\\cmd.exe", "", "\"C:\\cmd.exe\"  "},
      {"", "", "\"\"  "},
      {longPath, longArgs, "\"" + longPath + "\"  " + longArgs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.path) + " " + Shown(row.arguments.substr(0, 20)));
    EXPECT_EQ(Compose(row.path, row.arguments), row.line);
  }
  EXPECT_EQ(standin::OpenHeapBlocks(), 0);
}

TEST(process, composing_a_lost_text_gives_nothing) {
  EXPECT_TRUE(ComposeChildCommandLine(LostText(), Txt("/C x")) == nullptr);
  EXPECT_TRUE(ComposeChildCommandLine(Txt("C:\\cmd.exe"), LostText()) == nullptr);
}

TEST(process, translates_windows_errors) {
  const struct {
    uint32_t windows;
    int16_t dos;
  } rows[] = {{87, 13}, {2, 2}, {3, 3}, {5, 5}, {193, 193}, {0, 0},
              {0xFFFF, -1}, {0x8000, -32768}, {0x12345678, 0x5678}, {0x1234ABCD, -21555},
              {0x10057, 87}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.windows));
    EXPECT_EQ(Last2DosError(row.windows), row.dos);
  }
}

TEST(process, exec_starts_waits_and_closes_both_handles) {
  standin::Reset();
  SetDosError(5);
  Exec(Txt("C:\\cmd.exe"), Txt("/C echo"));
  EXPECT_EQ(DosError(), 0);
  EXPECT_EQ(standin::CreateCalls().size(), size_t(1));
  const standin::CreateCall& call = standin::CreateCalls().at(0);
  EXPECT_TRUE(call.applicationNull);
  EXPECT_EQ(call.commandLine, std::string("\"C:\\cmd.exe\"  /C echo"));
  EXPECT_TRUE(call.processAttributesNull);
  EXPECT_TRUE(call.threadAttributesNull);
  EXPECT_EQ(call.inheritHandles, FALSE);
  EXPECT_EQ(call.creationFlags, DWORD(NORMAL_PRIORITY_CLASS));
  EXPECT_TRUE(call.environmentNull);
  EXPECT_TRUE(call.currentDirectoryNull);
  EXPECT_TRUE(StartupIsBare(call.startup));
  const std::vector<std::string> expected = {
      "CreateProcessA", "WaitForSingleObject(process,INFINITE)", "CloseHandle(process)",
      "CloseHandle(thread)"};
  EXPECT_TRUE(CallsNamed({"CreateProcessA", "WaitForSingleObject", "CloseHandle"}) == expected);
  EXPECT_EQ(standin::OpenHeapBlocks(), 0);
}

TEST(process, failed_start_sets_doserror_and_closes_nothing) {
  const struct {
    DWORD windows;
    int16_t dos;
  } rows[] = {{2, 2}, {5, 5}, {87, 13}, {193, 193}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.windows));
    standin::Reset();
    standin::FailCreateProcess(row.windows);
    Exec(Txt("C:\\missing.exe"), Txt("/C x"));
    EXPECT_EQ(DosError(), row.dos);
    EXPECT_TRUE(CallsNamed({"WaitForSingleObject", "CloseHandle"}).empty());
    EXPECT_EQ(standin::OpenHeapBlocks(), 0);
  }
}

// The platform's own limit on a child command line is the only one.
TEST(process, only_the_platform_limits_the_command_line) {
  const struct {
    size_t length;
    int16_t dos;
  } rows[] = {{32766, 0}, {32767, 13}, {40000, 13}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.length));
    standin::Reset();
    std::string path = "C:\\cmd.exe";
    std::string arguments = "/C " + std::string(row.length - path.size() - 4 - 3, 'x');
    Exec(Txt(path), Txt(arguments));
    EXPECT_EQ(standin::CreateCalls().at(0).commandLine.size(), row.length);
    EXPECT_EQ(DosError(), row.dos);
  }
}

TEST(process, exec_without_memory_runs_nothing) {
  standin::Reset();
  standin::FailHeapAfter(0);
  Exec(Txt("C:\\cmd.exe"), Txt("/C x"));
  EXPECT_EQ(DosError(), 8);
  EXPECT_TRUE(standin::CreateCalls().empty());
  standin::Reset();
  Exec(Txt("C:\\cmd.exe"), LostText());
  EXPECT_EQ(DosError(), 8);
  EXPECT_TRUE(standin::CreateCalls().empty());
}
