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

TEST(console, a_handle_that_is_no_console_loses_the_text) {
  standin::Reset();
  HANDLE file = standin::NewFile(FILE_TYPE_DISK);
  standin::SetStdHandle(STD_OUTPUT_HANDLE, file);
  CrtInit();
  CHECK(!CrtHasScreen);
  CHECK_EQ(TextAttr, 0);
  CHECK(WindMinX == 1 && WindMinY == 1 && WindMaxX == 1 && WindMaxY == 1);
  WriteTextShortStr(Output, Short("lost text"), 0);
  WritelnEnd(Output);
  CHECK_EQ(standin::Contents(file), std::string());
  CHECK_EQ(Output.BufPos, 0);
}
