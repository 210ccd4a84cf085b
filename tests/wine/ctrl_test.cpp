// Ctrl+C in the console that runwait shares with its interpreter: the
// interpreter decides, and runwait ends only after it, with exit code 0.
// Wine cannot send Ctrl+Break to a whole console (GenerateConsoleCtrlEvent
// with CTRL_BREAK_EVENT and group 0 fails there), so Ctrl+Break is covered
// against the stand-in only.
#include <string>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

// This program shares the console and receives the event too.
BOOL WINAPI Survive(DWORD event) { return event == CTRL_C_EVENT; }

}  // namespace

// An interpreter that swallows Ctrl+C goes on; had runwait ended on the
// event, the probe would not yet have written "done" when runwait ended.
// One that keeps Windows' default ends on it: had runwait passed on an
// "ignore Ctrl+C" flag, the probe would sleep its 30 s out and write "done".
TEST(ctrl, ctrl_c_is_the_interpreters_and_runwait_waits_for_it) {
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
  SetConsoleCtrlHandler(Survive, FALSE);
}
