// The start-up benchmark's per-round ratios and their interval.
#include <gtest/gtest.h>

#include <vector>

#include "bench/paired.h"

TEST(paired, the_median_of_per_round_ratios_and_its_interval) {
  std::vector<double> ones(9, 1.0), nine = {9, 1, 8, 2, 7, 3, 6, 4, 5};
  std::vector<double> up300, one300(300, 1.0);
  for (int i = 300; i >= 1; --i) up300.push_back(i);
  const struct {
    const char* name;
    std::vector<double> a, b;
    double median, low, high;
    size_t rounds;
  } rows[] = {
      {"1 to 9, in any order", nine, ones, 5, 2, 8, 9},
      {"300 rounds", up300, one300, 151, 134, 167, 300},
      {"one round", {4}, {1}, 4, 4, 4, 1},
      // Per round 1, 10 and 1; the medians' ratio would be 10 / 1.
      {"a ratio of each round, not of the medians", {1, 10, 100}, {1, 1, 100}, 1, 1, 10, 3},
      {"a start that never happened leaves its round out", {-1, 6, 6}, {1, 2, 3}, 3, 2, 3, 2},
      {"so does one of the other program", {6, 6, 6}, {-1, 2, 3}, 3, 2, 3, 2},
      {"no round started", {-1}, {1}, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Paired p = PerRound(row.a, row.b);
    EXPECT_EQ(p.rounds, row.rounds);
    EXPECT_DOUBLE_EQ(p.median, row.median);
    EXPECT_DOUBLE_EQ(p.low, row.low);
    EXPECT_DOUBLE_EQ(p.high, row.high);
  }
}
