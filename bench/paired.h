// The per-round ratio of two programs timed side by side: a round's programs
// ran moments apart, so the ratio within a round cancels what the machine did
// meanwhile, where one median divided by another would not.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct Paired {
  double median = 0, low = 0, high = 0;
  size_t rounds = 0;  // those in which both started
};

// The median of a[i] / b[i] over the rounds in which both started (a time
// below 0 is a start that never happened), and a 95% interval for it from
// the order statistics: of n ratios in order, those at indices
// floor(n/2 - 0.98 sqrt(n)) and ceil(n/2 + 0.98 sqrt(n)) - 1, counted from 0
// (the binomial's normal approximation), clamped to the first and the last.
//   ratios in order           median   interval
//   1 2 3 4 5 6 7 8 9         5        2 to 8     (indices 1 and 7)
//   300 rounds                the 151st  the 134th to the 167th
//   4                         4        4 to 4
//   none (no round started)   0        0 to 0, rounds 0
inline Paired Summarise(std::vector<double> r) {
  Paired p;
  p.rounds = r.size();
  if (r.empty()) return p;
  std::sort(r.begin(), r.end());
  const double n = double(r.size()), half = 0.98 * std::sqrt(n);
  const auto at = [&](double index) {
    const double last = n - 1;
    return r[size_t(std::min(std::max(index, 0.0), last))];
  };
  p.median = r[r.size() / 2];
  p.low = at(std::floor(n / 2 - half));
  p.high = at(std::ceil(n / 2 + half) - 1);
  return p;
}

// The per-round ratio a[i] / b[i], summarised so.
inline Paired PerRound(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] >= 0 && b[i] > 0) r.push_back(a[i] / b[i]);
  return Summarise(r);
}

// How much more one program grows than another from one input to a second,
// per round: a[i] / b[i] - c[i] / d[i] (say runwait's 32,000 characters over
// its one word, less the bare launcher's), over the rounds in which all four
// started, with the same median and interval.
//   a b c d, one round     difference
//   6 4 3 2                1.5 - 1.5 = 0
//   9 3 2 1                3 - 2 = 1
//   9 0 2 1, or 9 3 2 0    none: the round is left out
inline Paired PerRoundDifference(const std::vector<double>& a, const std::vector<double>& b,
                                 const std::vector<double>& c, const std::vector<double>& d) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size() && i < c.size() && i < d.size(); ++i)
    if (a[i] >= 0 && b[i] > 0 && c[i] >= 0 && d[i] > 0) r.push_back(a[i] / b[i] - c[i] / d[i]);
  return Summarise(r);
}

// A program's time in a round from its starts there: the median, or -1 (a
// start that never happened) where any of them never happened, so that the
// round is left out rather than timed by the starts that did.
//   starts, ms     time
//   3 1 2          2
//   3 -1 2         -1
//   (none)         -1
inline double RoundTime(std::vector<double> starts) {
  if (starts.empty() || std::find(starts.begin(), starts.end(), -1.0) != starts.end()) return -1;
  std::sort(starts.begin(), starts.end());
  return starts[starts.size() / 2];
}
