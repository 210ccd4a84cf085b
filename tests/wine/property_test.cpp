// Random command lines, started as raw command lines, reach the probe just
// as the independent model of the splitting rules says they should.
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/show.h"
#include "tests/support/split_model.h"
#include "tests/wine/launch.h"
#include "tests/wine/start.h"

namespace {

// Bytes that make splitting interesting, weighted towards quotes and blanks.
std::string RandomTail(std::mt19937& rng) {
  static const std::string pieces[] = {"\"", "\"\"", " ", "\t", "\\", "a", "b", "x y",
                                       "\x01", "\x1f", "\x20", "\x7f", "!", "/"};
  std::uniform_int_distribution<int> kind(0, 9), piece(0, 13), byte(0x80, 0xFF),
      blank(1, 0x20), run(50, 3000), count(0, 40);
  std::string tail = kind(rng) < 8 ? " " : "";
  int n = count(rng);
  for (int i = 0; i < n; ++i) {
    switch (kind(rng)) {
      case 0: tail += static_cast<char>(byte(rng)); break;
      case 1: tail += static_cast<char>(blank(rng)); break;
      case 2: tail += std::string(size_t(run(rng)), "q\"\\ "[i % 4]); break;
      default: tail += pieces[piece(rng)]; break;
    }
  }
  return tail;
}

}  // namespace

TEST(property, random_command_lines_split_as_the_model_says) {
  const char* seedText = std::getenv("PROPERTY_SEED");
  unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 0)) : 20261220u;
  std::mt19937 rng(seed);
  for (int i = 0; i < 300; ++i) {
    // A word now and then: a run that Wine stalls shows where it stopped.
    if (i % 50 == 0) Note("case " + std::to_string(i) + " of 300");
    std::string head = i % 5 == 0 ? "\"run wait.exe\"" : "runwait.exe";
    std::string line = head + RandomTail(rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i) + ": " + Shown(line));
    Launch l = ProbeLaunch("");
    l.commandLine = line;
    Outcome o = RunRunwait(l);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), "\"" + ProbePath() + "\"  " + model::ArgumentText(line));
  }
}
