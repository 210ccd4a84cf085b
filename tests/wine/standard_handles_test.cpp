// The pseudo-console cases start programs only where this program's own
// standard handles leave them the pseudo console's: each of the three
// that is a file is named.
//
//   a file in place of   the start's words
//   nothing              none
//   standard input       "standard input is no console"
//   standard output      "standard output is no console"
//   standard error       "standard error is no console"
#include <gtest/gtest.h>

#include <string>

#include "tests/wine/launch.h"
#include "tests/wine/pseudo_console.h"

TEST(PseudoConsoleStart, refuses_each_redirected_standard_handle) {
  ErrorOnTheConsole();  // as every pseudo-console case has it
  const std::string file = CaseDir() + "\\handle.txt";
  HANDLE f = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  const struct {
    DWORD which;
    const char* words;
  } rows[] = {{0, nullptr},
              {STD_INPUT_HANDLE, "standard input is no console"},
              {STD_OUTPUT_HANDLE, "standard output is no console"},
              {STD_ERROR_HANDLE, "standard error is no console"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.words ? row.words : "nothing");
    HANDLE own = row.which ? GetStdHandle(row.which) : nullptr;
    if (row.which) SetStdHandle(row.which, f);
    const std::string said = RedirectedStandardHandle();
    if (row.which) SetStdHandle(row.which, own);
    if (row.words == nullptr)
      EXPECT_EQ(said, std::string());
    else
      EXPECT_NE(said.find(row.words), std::string::npos) << said;
  }
  CloseHandle(f);
  DeleteFileA(file.c_str());
}
