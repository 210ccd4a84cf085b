// The start-up benchmark's per-round ratios and their interval.
#include <gtest/gtest.h>

#include <vector>

#include "bench/paired.h"
#include "bench/startup_rows.h"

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
      {"and a time of 0 to divide by", {6, 6, 6}, {0, 2, 3}, 3, 2, 3, 2},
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

// The difference of two growths, per round.
TEST(paired, the_difference_of_two_per_round_ratios) {
  const struct {
    const char* name;
    std::vector<double> a, b, c, d;
    double median;
    size_t rounds;
  } rows[] = {
      {"the same growth", {6}, {4}, {3}, {2}, 0, 1},
      {"one grows by one more", {9}, {3}, {2}, {1}, 1, 1},
      // Per round 0, 1 and 2; the medians' growths would give 3 - 1.
      {"a difference of each round", {2, 4, 12}, {2, 2, 4}, {1, 1, 1}, {1, 1, 1}, 1, 3},
      {"a start of the third program that never happened", {9, 9}, {3, 3}, {-1, 2}, {1, 1}, 1, 1},
      {"a time of 0 to divide by, the second's", {9, 9}, {0, 3}, {2, 2}, {1, 1}, 1, 1},
      {"a time of 0 to divide by, the fourth's", {9, 9}, {3, 3}, {2, 2}, {0, 1}, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Paired p = PerRoundDifference(row.a, row.b, row.c, row.d);
    EXPECT_EQ(p.rounds, row.rounds);
    EXPECT_DOUBLE_EQ(p.median, row.median);
  }
}

// A program's time in a round: the median of its starts, none where one of
// them never happened.
TEST(paired, a_round_time_is_the_median_of_its_starts_or_none) {
  const struct {
    const char* name;
    std::vector<double> starts;
    double time;
  } rows[] = {
      {"three starts", {3, 1, 2}, 2},
      {"one that never happened", {3, -1, 2}, -1},
      {"the first of them", {-1, 5, 5}, -1},
      {"none", {}, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(RoundTime(row.starts), row.time);
  }
}

// Each row of the start-up table divides the programs it names: times whose
// every ratio differs, one constant a program and round, give each row's
// own value only where it divides the right ones.
TEST(paired, each_startup_row_divides_the_programs_it_names) {
  struct Subject {
    const char* name;
    std::vector<double> ms;
  };
  const std::vector<Subject> subjects = {
      {"do-nothing process", {1, 1, 1}},
      {"bare launcher", {2, 2, 2}},
      {"runwait", {3, 3, 3}},
      {"system() launcher", {5, 5, 5}},
      {"runwait, 32,000 characters", {7, 7, 7}},
      {"bare launcher, 32,000 chars", {11, 11, 11}},
      {"do-nothing process, 32,000 chars", {13, 13, 13}},
  };
  const struct {
    const char* what;
    double value;
  } want[] = {
      {"runwait / bare launcher", 3.0 / 2},
      {"runwait / `system()` launcher", 3.0 / 5},
      {"runwait, 32,000 characters / one word", 7.0 / 3},
      {"bare launcher, 32,000 characters / one word", 11.0 / 2},
      {"runwait's growth less the bare launcher's", 7.0 / 3 - 11.0 / 2},
      {"do-nothing process, 32,000 characters / none", 13.0 / 1},
  };
  std::vector<StartupRow> rows = StartupRows(subjects);
  ASSERT_EQ(rows.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].what);
    EXPECT_STREQ(rows[i].what, want[i].what);
    EXPECT_DOUBLE_EQ(rows[i].value.median, want[i].value);
    EXPECT_EQ(rows[i].value.rounds, 3u);
  }
}
