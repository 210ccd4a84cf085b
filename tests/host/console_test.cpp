#include "console/crt.h"
#include "platform/standin/control.h"
#include "tests/cases/console_cases.h"
#include "tests/support/check.h"

TEST(console, cases_on_the_stand_in) {
  for (size_t i = 0; i < ConsoleCaseCount(); ++i) {
    if (ConsoleCaseStartsRunwait(i)) continue;
    ROW(ConsoleCaseName(i));
    standin::Reset();
    standin::NewConsole(80, 25);
    CHECK_EQ(RunConsoleCase(i), std::string());
  }
}

// The exit flush and any statement that left nothing waiting.
TEST(console, an_empty_flush_makes_no_console_call) {
  standin::Reset();
  standin::NewConsole(80, 25);
  CrtInit();
  size_t before = standin::Calls().size();
  Flush(Output);
  WriteEnd(Output);
  CHECK_EQ(standin::Calls().size(), before);
}
