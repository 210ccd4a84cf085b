// Cases for the verdict check alone (tests/scripts/check-tools-test), which
// runs this program with filters and reads its exit code and its words:
// never a test of the suite by itself.
#include <gtest/gtest.h>

TEST(Fixture, passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Fixture, skips) { GTEST_SKIP() << "a reason of its own"; }

TEST(Fixture, fails) { EXPECT_EQ(1 + 1, 3) << "planted"; }
