// Ctrl+C in the console that runwait shares with its interpreter: the
// interpreter decides, and runwait ends only after it, with exit code 0.
// Wine cannot send Ctrl+Break to a whole console (GenerateConsoleCtrlEvent
// with CTRL_BREAK_EVENT and group 0 fails there), so Ctrl+Break is covered
// against the stand-in only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

// This program shares the console and receives the event too, on a thread
// of its own that the system starts after GenerateConsoleCtrlEvent has
// returned: on a crowded machine, seconds later, in a later case. So the
// handler stays for the rest of the program's life; taken away, that late
// Ctrl+C gets the default handling, which under Wine ends this program with
// exit code 0 in the middle of whatever case comes next.
BOOL WINAPI Survive(DWORD event) { return event == CTRL_C_EVENT; }

}  // namespace

// An interpreter that swallows Ctrl+C goes on; had runwait ended on the
// event, the probe would not yet have written "done" when runwait ended.
// One that keeps Windows' default ends on it: had runwait passed on an
// "ignore Ctrl+C" flag, the probe would sleep its 30 s out and write "done".
TEST(ctrl, ctrl_c_is_the_interpreters_and_runwait_waits_for_it) {
  // An "ignore Ctrl+C" inherited from whatever started this program (a CI
  // runner's chain of processes may pass one down) would reach runwait and
  // the probe too: the probe that keeps the default would sleep on.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(Survive, TRUE);
  const struct {
    const char* name;
    const char* ctrlC;
    const char* sleepMs;
    bool probeFinishes;
  } rows[] = {{"interpreter swallows Ctrl+C", "swallow", "2000", true},
              {"interpreter ends on Ctrl+C", "", "30000", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Launch l = ProbeLaunch("x");
    l.env["PROBE_CTRL_C"] = row.ctrlC;
    l.env["PROBE_SLEEP_MS"] = row.sleepMs;
    l.ctrlCAfterMs = 400;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.ctrlCSent);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_TRUE(o.ProbeRan());
    EXPECT_EQ(o.record.count("done") != 0, row.probeFinishes);
  }
}

namespace {

std::string DefaultHandlingLine(DWORD pid, DWORD event) {
  char line[80];
  std::snprintf(line, sizeof line, "Terminating process %lx on event %lx", pid, event);
  return line;
}

}  // namespace

// Each event delivered to runwait alone, as the system delivers it, with the
// probe as its interpreter: which ones runwait waits on, which end it by its
// own hand, and which it leaves to the system's default handling. Wine's
// default handling says so on standard error, when its console fixmes are on.
//
// Only Wine says so: on Windows itself the case skips (a declared skip of
// the Windows jobs); under Wine, a run without Wine's standard error
// (RUNWAIT_WINE_STDERR, from tools/lib/wine-in-pty) cannot tell the default
// handling from runwait's own, and fails.
TEST(ctrl, each_event_delivered_to_runwait) {
  RUNWAIT_NEEDS_WINES_WORDS("the system's default handling is seen only under Wine");
  enum Fate { kWaitsOn, kEndsItself, kDefaultHandling };
  const struct {
    const char* name;
    DWORD event;
    Fate fate;
  } rows[] = {{"Ctrl+C", CTRL_C_EVENT, kWaitsOn},
              {"Ctrl+Break", CTRL_BREAK_EVENT, kWaitsOn},
              {"close", CTRL_CLOSE_EVENT, kEndsItself},
              {"logoff", CTRL_LOGOFF_EVENT, kDefaultHandling},
              {"shutdown", CTRL_SHUTDOWN_EVENT, kDefaultHandling}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Launch l = ProbeLaunch("x");
    l.env["PROBE_SLEEP_MS"] = row.fate == kWaitsOn ? "1500" : "20000";
    l.env["WINEDEBUG"] = "-all,fixme+console";
    l.deliverEvent = true;
    l.event = row.event;
    Outcome o = RunRunwait(l);
    ASSERT_TRUE(o.ProbeRan()) << o.ChildCommandLine();
    EXPECT_TRUE(o.eventDelivered);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0u);
    // Waiting on, runwait ends only after its interpreter; otherwise long before.
    EXPECT_EQ(o.record.count("done") != 0, row.fate == kWaitsOn);
    bool defaultHandled = WineSaid().find(DefaultHandlingLine(o.pid, row.event)) != std::string::npos;
    EXPECT_EQ(defaultHandled, row.fate == kDefaultHandling);
  }
}
