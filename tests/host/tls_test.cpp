// A process with no thread-local slot to spare: the product's first call
// that needs DosError finds none, so this runs in a program of its own, in
// which nothing asked for a slot before. A failed start of the interpreter
// must still be reported, not read back as a success.
//
// Only the stand-in shows this. The real runwait.exe asks for its slot in its
// own process, at its first failed start, milliseconds after it began, and
// a process has over a thousand slots (64, and 1,024 more on demand) that
// nothing but its own threads can take: no caller, Wine or Windows, can use
// them up in runwait's process before that moment short of writing into its
// memory, which would test that write rather than runwait.
#include <gtest/gtest.h>

#include <string>

#include "launcher/run.h"
#include "platform/standin/control.h"
#include "services/process.h"

TEST(tls, with_no_free_slot_a_failed_start_is_still_reported) {
  standin::Reset();
  standin::ExhaustTls();
  standin::NewConsole(80, 25);
  standin::SetCommandLine("runwait.exe echo hi");
  standin::SetEnvironment({"COMSPEC=C:\\missing.exe"});
  standin::FailCreateProcess(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(standin::RunToExit(RunSequence), 0);
  EXPECT_EQ(DosError(), 2);
  EXPECT_NE(standin::ScreenText().find("Error 2: File not found."), std::string::npos)
      << standin::ScreenText().substr(0, 160);
}
