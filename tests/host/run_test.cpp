#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/run.h"
#include "services/process.h"
#include "tests/host/fixture.h"
#include "tests/support/show.h"
#include "tests/support/quotes.h"

namespace {

// A run of runwait with the given command line and COMSPEC, in a console.
int RunWith(const std::string& commandLine, const std::vector<std::string>& environment = {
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
    SCOPED_TRACE(Shown(Quotes(row.line)));
    EXPECT_EQ(RunWith(Quotes(row.line)), 0);
    std::string expected = Quotes(row.child);
    expected.replace(expected.find(".."), 2, "C:\\cmd.exe");
    EXPECT_EQ(ChildLine(), expected);
  }
}

TEST(run, parameter_string_is_whole) {
  EXPECT_EQ(RunWith("rw " + std::string(5000, 'x')), 0);
  EXPECT_EQ(Str(CMD), std::string());  // released before the exit
  EXPECT_EQ(ChildLine(), "\"C:\\cmd.exe\"  /C " + std::string(5000, 'x'));
}

// What matters of the order: the control handler before anything else, the
// standard channels next, then the table and the console writer; the check
// that the code page carries the command before its start; the pause
// after the command; ExitProcess(0) last, and no console call after the
// pause, since the exit flush has nothing to write.
TEST(run, starts_up_in_order_and_exits_with_0) {
  EXPECT_EQ(RunWith("rw echo"), 0);
  const std::vector<std::string> startUp = {
      "SetConsoleCtrlHandler(routine,add)", "GetStdHandle", "GetStdHandle", "GetStdHandle"};
  const auto& calls = standin::Calls();
  EXPECT_TRUE(calls.size() > startUp.size() &&
        std::vector<std::string>(calls.begin(), calls.begin() + 4) == startUp);
  EXPECT_TRUE(CallsNamed({"GetModuleFileNameA", "GetCommandLineA", "GetConsoleScreenBufferInfo",
                    "CreateProcessA", "Sleep", "ExitProcess"}) ==
        (std::vector<std::string>{"GetModuleFileNameA", "GetCommandLineA",
                                  "GetConsoleScreenBufferInfo",
                                  "GetCommandLineA",  // the code-page check, before the start
                                  "CreateProcessA", "Sleep(1)", "ExitProcess(0)"}));
  EXPECT_EQ(calls.back(), std::string("ExitProcess(0)"));
  auto pause = std::find(calls.begin(), calls.end(), "Sleep(1)");
  EXPECT_TRUE(pause != calls.end() && calls.end() - pause == 2);
  EXPECT_EQ(standin::OpenHeapBlocks(), 0);
  EXPECT_EQ(standin::OpenEnvironmentBlocks(), 0);
}

// A run whose interpreter started writes nothing, so it reads the console
// once, at start-up, and changes nothing of it.
TEST(run, a_started_command_leaves_the_console_untouched) {
  EXPECT_EQ(RunWith("rw echo"), 0);
  EXPECT_TRUE(CallsNamed({"GetConsoleOutputCP", "SetConsoleOutputCP", "GetACP",
                    "SetConsoleCursorPosition", "WriteConsole", "ScrollConsole"})
            .empty());
  EXPECT_EQ(CallsNamed({"GetConsoleScreenBufferInfo"}).size(), size_t(1));
}

// The handler is a routine of runwait's own, never the inherited "ignore
// Ctrl+C" flag. Each event's answer, or the exit it takes by its own hand.
TEST(run, console_control_events) {
  EXPECT_EQ(RunWith("rw echo"), 0);
  EXPECT_TRUE(standin::CtrlHandlers() == std::vector<PHANDLER_ROUTINE>{PassControlEvent});
  EXPECT_TRUE(!standin::CtrlCIgnored());
  const int kExits = -2;  // ExitProcess(0) rather than an answer
  const struct {
    const char* name;
    DWORD event;
    int outcome;
  } rows[] = {{"Ctrl+C", CTRL_C_EVENT, TRUE},         {"Ctrl+Break", CTRL_BREAK_EVENT, TRUE},
              {"close", CTRL_CLOSE_EVENT, kExits},    {"unknown 3", 3, FALSE},
              {"unknown 4", 4, FALSE},                {"logoff", CTRL_LOGOFF_EVENT, FALSE},
              {"shutdown", CTRL_SHUTDOWN_EVENT, FALSE}};
  static DWORD event;
  static BOOL answer;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    standin::Reset();
    event = row.event;
    answer = -1;
    int exit = standin::RunToExit([] { answer = PassControlEvent(event); });
    if (row.outcome == kExits) {
      EXPECT_EQ(exit, 0);
      EXPECT_EQ(standin::Calls().back(), std::string("ExitProcess(0)"));
    } else {
      EXPECT_EQ(exit, -1);  // returned, no exit of its own
      EXPECT_EQ(answer, row.outcome);
    }
  }
}

TEST(run, exit_code_is_0_whatever_happened) {
  const struct {
    const char* name;
    DWORD createError;
    int heapAllowance;
  } rows[] = {{"started", 0, -1}, {"missing", 2, -1}, {"denied", 5, -1},
              {"no memory for the table", 0, 0}, {"no memory for the join", 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    standin::Reset();
    standin::NewConsole(80, 25);
    standin::SetCommandLine("rw echo x");
    standin::FailCreateProcess(row.createError);
    if (row.heapAllowance >= 0) standin::FailHeapAfter(row.heapAllowance);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_EQ(standin::Calls().back(), std::string("ExitProcess(0)"));
    EXPECT_EQ(CallsNamed({"Sleep"}).size(), size_t(1));
  }
}

TEST(run, nothing_runs_when_the_arguments_are_lost) {
  standin::Reset();
  standin::NewConsole(80, 25);
  standin::SetCommandLine("rw del x");
  standin::FailHeapAfter(0);
  EXPECT_EQ(standin::RunToExit(RunSequence), 0);
  EXPECT_TRUE(standin::CreateCalls().empty());
  EXPECT_EQ(DosError(), 8);
}

// Whichever one allocation of a run the heap refuses (the argument table, the
// join, the argument text, COMSPEC's value, the code-page check's copies of
// the command and of COMSPEC, the child command line), nothing runs and the
// report tells of memory; the heap serves again at once, so a step that
// went on without its memory would show as a start.
TEST(run, any_one_refused_allocation_runs_nothing_and_reports_8) {
  auto prepare = [] {
    standin::Reset();
    standin::NewConsole(80, 25);
    standin::SetCommandLine("rw echo x");
  };
  prepare();
  EXPECT_EQ(standin::RunToExit(RunSequence), 0);
  ASSERT_EQ(standin::CreateCalls().size(), size_t(1));
  const int allocations = standin::HeapAllocations();
  for (int n = 0; n < allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
    prepare();
    standin::FailOneHeapAllocation(n);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_TRUE(standin::CreateCalls().empty());
    EXPECT_EQ(DosError(), 8);
    EXPECT_NE(standin::ScreenText().find("Error 8: Not enough memory."), std::string::npos);
    EXPECT_EQ(standin::OpenHeapBlocks(), 0);
  }
}

TEST(run, comspec_unset_or_empty_still_calls_exec) {
  for (const auto& environment : std::vector<std::vector<std::string>>{{}, {"COMSPEC="}}) {
    SCOPED_TRACE(std::to_string(environment.size()));
    standin::Reset();
    standin::NewConsole(80, 25);
    standin::SetCommandLine("rw x");
    standin::SetEnvironment(environment);
    standin::FailCreateProcess(87);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_EQ(ChildLine(), std::string("\"\"  /C x"));
    EXPECT_EQ(DosError(), 13);
  }
}
