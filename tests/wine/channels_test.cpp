// Where the report goes when runwait has no console to write it into.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

// A COMSPEC value that cannot be started and the exact report expected for it; name only labels
// the trace.
struct Failure {
  const char* name;
  std::string comspec;
  std::string report;
};

std::vector<Failure> Failures() {
  std::string notProgram = CaseDir() + "\\not-a-program.exe";
  // The file exists, so the start fails on its content, with 193, and not on the lookup, with 2.
  WriteFileText(notProgram, "this is text, not a program\r\n");
  // Only errors 2 and 5 are expected with words; the other codes are followed by a bare full stop.
  return {{"missing file", BuildDir() + "\\missing.exe", "\r\nError 2: File not found."},
          {"directory", BuildDir(), "\r\nError 5: Access denied."},
          {"empty", "", "\r\nError 13: ."},
          {"not a program", notProgram, "\r\nError 193: ."}};
}

}  // namespace

TEST(channels, redirected_output_sends_the_report_to_standard_error) {
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.name);
    CheckFailedStart(f.comspec, f.report);
  }
}

TEST(channels, a_started_child_leaves_both_files_empty) {
  Launch l = ProbeLaunch("x");
  l.redirect = true;
  Outcome o = RunRunwait(l);
  // Shows that the interpreter did run, without which two empty files would prove little.
  EXPECT_TRUE(o.ProbeRan());
  EXPECT_EQ(o.out, std::string());
  EXPECT_EQ(o.err, std::string());
}

TEST(channels, without_a_console_nothing_crashes_or_hangs) {
  const struct {
    const char* name;
    bool redirect;
    std::string comspec;
  } rows[] = {{"detached, failing", false, "C:\\missing.exe"},
              {"detached, redirected, failing", true, "C:\\missing.exe"},
              {"detached, started", false, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Launch l = ProbeLaunch("x");
    // An empty value keeps the COMSPEC that ProbeLaunch set, for the row whose child is to start.
    if (!row.comspec.empty()) l.comspec = row.comspec;
    l.redirect = row.redirect;
    l.creationFlags = DETACHED_PROCESS;
    Outcome o = RunRunwait(l);
    EXPECT_TRUE(o.finished);
    // The exit code is 0 even in the rows whose interpreter cannot be started.
    EXPECT_EQ(o.exitCode, 0u);
    if (row.redirect) EXPECT_EQ(o.err, std::string("\r\nError 2: File not found."));
  }
}

TEST(channels, null_or_invalid_standard_handles_are_survived) {
  // Four runs: null and invalid handles, each with a start that fails and one that succeeds.
  for (bool null : {true, false}) {
    SCOPED_TRACE(null ? "null" : "invalid");
    for (const char* comspec : {"C:\\missing.exe", ""}) {
      Launch l = ProbeLaunch("x");
      l.redirect = false;
      if (*comspec) l.comspec = comspec;
      l.nullHandles = null;
      l.invalidHandles = !null;
      Outcome o = RunRunwait(l);
      EXPECT_TRUE(o.finished);
      EXPECT_EQ(o.exitCode, 0u);
      // The probe has to run exactly when COMSPEC was left alone, so bad handles must not keep a
      // good interpreter from starting.
      EXPECT_EQ(o.ProbeRan(), *comspec == 0);
    }
  }
}
