#include <gtest/gtest.h>

#include "console/crt.h"
#include "platform/standin/control.h"
#include "tests/cases/console_cases.h"

#include <vector>

namespace {

// The cases that start runwait.exe itself need Windows.
std::vector<size_t> StandInCases() {
  std::vector<size_t> cases;
  for (size_t i = 0; i < ConsoleCaseCount(); ++i)
    if (!ConsoleCaseStartsRunwait(i)) cases.push_back(i);
  return cases;
}

}  // namespace

class ConsoleCases : public testing::TestWithParam<size_t> {};

TEST_P(ConsoleCases, on_the_stand_in) {
  standin::Reset();
  standin::NewConsole(80, 25);
  EXPECT_EQ(RunConsoleCase(GetParam()), std::string());
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleCases, testing::ValuesIn(StandInCases()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return ConsoleCaseId(info.param);
                         });

// The exit flush and any statement that left nothing waiting.
TEST(console, an_empty_flush_makes_no_console_call) {
  standin::Reset();
  standin::NewConsole(80, 25);
  CrtInit();
  size_t before = standin::Calls().size();
  Flush(Output);
  WriteEnd(Output);
  EXPECT_EQ(standin::Calls().size(), before);
}
