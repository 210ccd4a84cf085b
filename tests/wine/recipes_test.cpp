// runwait where it is used: the lines that the places in docs/recipes.md
// hand it, started as those places start it.
//
//   place                          what is checked
//   Python's subprocess, a list    each line that subprocess.list2cmdline
//                                  made reaches the probe as the recipe's
//                                  table says (tests/recipes/python-lines.py)
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/wine/launch.h"

TEST(recipes, python_subprocess_argument_lists) {
  const std::string rows = ReadFileText(BuildDir() + "\\python-lines.txt");
  ASSERT_FALSE(rows.empty()) << "no python-lines.txt beside the test program: the build makes it";
  std::istringstream lines(rows);
  std::string row;
  int checked = 0;
  while (std::getline(lines, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const size_t tab = row.find('\t'), second = row.find('\t', tab + 1);
    ASSERT_NE(second, std::string::npos) << "not name, line and text: " << row;
    const std::string what = row.substr(0, tab), line = row.substr(tab + 1, second - tab - 1),
                      text = row.substr(second + 1);
    SCOPED_TRACE(what + ": " + line);
    Launch l = ProbeLaunch("");
    l.commandLine = line;
    Outcome o = RunRunwait(l);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), "\"" + ProbePath() + "\"  /C " + text);
    ++checked;
  }
  EXPECT_EQ(checked, 5) << "the rows of tests/recipes/python-lines.py";
}
