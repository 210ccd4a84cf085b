// The console case table against Wine's console.
#include <windows.h>

#include "tests/cases/console_cases.h"
#include "tests/support/check.h"

TEST(console, cases_on_the_wine_console) {
  for (size_t i = 0; i < ConsoleCaseCount(); ++i) {
    ROW(ConsoleCaseName(i));
    CHECK_EQ(RunConsoleCase(i), std::string());
  }
}

int main(int argc, char** argv) { return check::RunAll(argc, argv); }
