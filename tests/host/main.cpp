// The entry point of the Linux test programs: GoogleTest's own, with the
// suite's verdict on an empty selection and on skips.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/verdict.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  verdict::SkipReasons* skips = verdict::Watch();
  int rc = RUN_ALL_TESTS();
  return verdict::ExitCode(rc, *skips, stdout);
}
