#include <cstring>
#include <string>
#include <vector>

#include "launcher/run.h"
#include "services/process.h"
#include "tests/host/fixture.h"
#include "tests/support/check.h"
#include "tests/support/quotes.h"

namespace {

// A run of runwait with the given command line and COMSPEC, in a console.
int Run(const std::string& commandLine, const std::vector<std::string>& environment = {
                                            "COMSPEC=C:\\cmd.exe"}) {
  standin::Reset();
  standin::NewConsole(80, 25);
  standin::SetCommandLine(commandLine);
  standin::SetEnvironment(environment);
  return standin::RunToExit(RunSequence);
}

std::string ChildLine() {
  const auto& calls = standin::CreateCalls();
  return calls.size() == 1 ? calls[0].commandLine : "<" + std::to_string(calls.size()) + " starts>";
}

}  // namespace

TEST(run, joins_arguments_and_adds_slash_c) {
  const std::string big(300, 'b');
  const struct {
    std::string line, child;
  } rows[] = {
      {"rw", "Q..Q  "},
      {"rw QQ", "Q..Q  "},
      {"rw QQ QQ", "Q..Q  "},
      {"rw echo hello", "Q..Q  /C echohello"},
      {"rw Qdir /wQ", "Q..Q  /C dir /w"},
      {"rw Qecho Q hello", "Q..Q  /C echo hello"},
      {"rw dir /w", "Q..Q  /C dir/w"},
      {"rw " + big + " " + big, "Q..Q  /C " + big + big},
      {"rw Qa\\Q\\ b", "Q..Q  /C a\\\\b"},
  };
  for (const auto& row : rows) {
    ROW(check::Show(Quotes(row.line)));
    CHECK_EQ(Run(Quotes(row.line)), 0);
    std::string expected = Quotes(row.child);
    expected.replace(expected.find(".."), 2, "C:\\cmd.exe");
    CHECK_EQ(ChildLine(), expected);
  }
}

TEST(run, parameter_string_is_whole) {
  CHECK_EQ(Run("rw " + std::string(5000, 'x')), 0);
  CHECK_EQ(Str(CMD), std::string());  // released before the exit
  CHECK_EQ(ChildLine(), "\"C:\\cmd.exe\"  /C " + std::string(5000, 'x'));
}

TEST(run, starts_up_in_order_and_exits_with_0) {
  CHECK_EQ(Run("rw echo"), 0);
  const std::vector<std::string> expected = {
      "GetModuleFileNameA", "GetCommandLineA", "GetConsoleScreenBufferInfo",
      "GetEnvironmentStringsA", "FreeEnvironmentStringsA", "CreateProcessA",
      "WaitForSingleObject(process,INFINITE)", "CloseHandle(process)", "CloseHandle(thread)",
      "Sleep(1)", "GetConsoleOutputCP", "GetConsoleScreenBufferInfo",
      "SetConsoleCursorPosition", "ExitProcess(0)"};
  CHECK(CallsNamed({"GetModuleFileNameA", "GetCommandLineA", "GetConsoleScreenBufferInfo",
              "GetEnvironmentStringsA", "FreeEnvironmentStringsA", "CreateProcessA",
              "WaitForSingleObject", "CloseHandle", "Sleep", "GetConsoleOutputCP",
              "SetConsoleCursorPosition", "ExitProcess"}) == expected);
  // The standard channels are opened on the three handles before anything else.
  const auto& calls = standin::Calls();
  CHECK(calls.size() > 3 && calls[0] == "GetStdHandle" && calls[1] == "GetStdHandle" &&
        calls[2] == "GetStdHandle");
  CHECK_EQ(standin::OpenHeapBlocks(), 0);
  CHECK_EQ(standin::OpenEnvironmentBlocks(), 0);
}

TEST(run, exit_code_is_0_whatever_happened) {
  const struct {
    const char* name;
    DWORD createError;
    int heapAllowance;
  } rows[] = {{"started", 0, -1}, {"missing", 2, -1}, {"denied", 5, -1},
              {"no memory for the table", 0, 0}, {"no memory for the join", 0, 1}};
  for (const auto& row : rows) {
    ROW(row.name);
    standin::Reset();
    standin::NewConsole(80, 25);
    standin::SetCommandLine("rw echo x");
    standin::FailCreateProcess(row.createError);
    if (row.heapAllowance >= 0) standin::FailHeapAfter(row.heapAllowance);
    CHECK_EQ(standin::RunToExit(RunSequence), 0);
    CHECK_EQ(standin::Calls().back(), std::string("ExitProcess(0)"));
    CHECK_EQ(CallsNamed({"Sleep"}).size(), size_t(1));
  }
}

TEST(run, nothing_runs_when_the_arguments_are_lost) {
  standin::Reset();
  standin::NewConsole(80, 25);
  standin::SetCommandLine("rw del x");
  standin::FailHeapAfter(0);
  CHECK_EQ(standin::RunToExit(RunSequence), 0);
  CHECK(standin::CreateCalls().empty());
  CHECK_EQ(DosError(), 8);
}

TEST(run, comspec_unset_or_empty_still_calls_exec) {
  for (const auto& environment : std::vector<std::vector<std::string>>{{}, {"COMSPEC="}}) {
    ROW(std::to_string(environment.size()));
    standin::Reset();
    standin::NewConsole(80, 25);
    standin::SetCommandLine("rw x");
    standin::SetEnvironment(environment);
    standin::FailCreateProcess(87);
    CHECK_EQ(standin::RunToExit(RunSequence), 0);
    CHECK_EQ(ChildLine(), std::string("\"\"  /C x"));
    CHECK_EQ(DosError(), 13);
  }
}
