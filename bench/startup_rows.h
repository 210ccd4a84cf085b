// The start-up benchmark's table: each row names the programs it divides,
// so that no row can divide by another's times.
//
//   row                                        per round
//   runwait / bare launcher                    runwait / bare launcher
//   runwait / `system()` launcher              runwait / system() launcher
//   runwait, 32,000 characters / one word      runwait, 32,000 characters / runwait
//   bare launcher, 32,000 characters / one word
//                                              bare launcher, 32,000 characters / bare launcher
//   runwait's growth less the bare launcher's  the two rows above, the first less the second
//   do-nothing process, 32,000 characters / none
//                                              do-nothing process, 32,000 characters / do-nothing
//                                              process: what one process pays to be started
//                                              with the long line, which each launcher's
//                                              growth holds twice, its own and its interpreter's
#pragma once

#include <cstring>
#include <vector>

#include "bench/paired.h"

struct StartupRow {
  const char* what;
  Paired value;
};

namespace startup_rows {

// The times of the subject of that name; none (no round) where there is no
// such subject, which leaves its row with no rounds.
template <typename Subject>
const std::vector<double>& Times(const std::vector<Subject>& subjects, const char* name) {
  static const std::vector<double> none;
  for (const Subject& s : subjects)
    if (std::strcmp(s.name, name) == 0) return s.ms;
  return none;
}

}  // namespace startup_rows

// Subject: a name and its times per round, ms (a time below 0: a start that
// never happened).
template <typename Subject>
std::vector<StartupRow> StartupRows(const std::vector<Subject>& subjects) {
  const auto t = [&](const char* name) -> const std::vector<double>& {
    return startup_rows::Times(subjects, name);
  };
  const char *runwait = "runwait", *bare = "bare launcher", *system = "system() launcher",
             *runwaitLong = "runwait, 32,000 characters", *bareLong = "bare launcher, 32,000 chars",
             *nothing = "do-nothing process", *nothingLong = "do-nothing process, 32,000 chars";
  return {
      {"runwait / bare launcher", PerRound(t(runwait), t(bare))},
      {"runwait / `system()` launcher", PerRound(t(runwait), t(system))},
      {"runwait, 32,000 characters / one word", PerRound(t(runwaitLong), t(runwait))},
      {"bare launcher, 32,000 characters / one word", PerRound(t(bareLong), t(bare))},
      {"runwait's growth less the bare launcher's",
       PerRoundDifference(t(runwaitLong), t(runwait), t(bareLong), t(bare))},
      {"do-nothing process, 32,000 characters / none", PerRound(t(nothingLong), t(nothing))},
  };
}
