// The console case table against Wine's console, each case in a test
// process, and so a console, of its own.
#include <gtest/gtest.h>

#include "tests/cases/console_cases.h"

class ConsoleCases : public testing::TestWithParam<size_t> {};

TEST_P(ConsoleCases, on_the_wine_console) { EXPECT_EQ(RunConsoleCase(GetParam()), std::string()); }

INSTANTIATE_TEST_SUITE_P(Table, ConsoleCases, testing::Range(size_t(0), ConsoleCaseCount()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return ConsoleCaseId(info.param);
                         });
