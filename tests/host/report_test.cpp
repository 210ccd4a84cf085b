#include <string>
#include <vector>

#include "console/crt.h"
#include "launcher/report.h"
#include "launcher/run.h"
#include "services/process.h"
#include "tests/host/fixture.h"
#include <gtest/gtest.h>

namespace {

std::vector<std::string> pieces;

void Collect(TextRec& t) {
  pieces.emplace_back(t.BufPtr, t.BufPos);
  // Without this reset the next piece would begin with the bytes of the previous one.
  t.BufPos = 0;
}
void OpenCollector(TextRec& t) {
  t.InOutFunc = Collect;
  // The flush hook is what ends a piece at each statement; the transfer hook alone would run only
  // for a full buffer or an explicit flush.
  t.FlushFunc = Collect;
}

// The pieces that the report's statements carry out, one per statement.
std::vector<std::string> Report(int16_t code) {
  Assign(Output, Short(""));
  // Must come between Assign, which puts FileOpenFunc in this field, and Rewrite, which opens the
  // channel through it.
  Output.OpenFunc = OpenCollector;
  Rewrite(Output);
  CrtHasScreen = true;
  pieces.clear();
  SetDosError(code);
  ReportLaunchFailure();
  return pieces;
}

std::string Concat(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

}  // namespace

TEST(report, text_for_each_code) {
  // A code with no text of its own keeps its number and the full stop, as 193 does; -32768 is the
  // lowest int16_t.
  const struct {
    int16_t code;
    std::string text;
  } rows[] = {
      {2, "Error 2: File not found."},      {3, "Error 3: Path not found."},
      {5, "Error 5: Access denied."},       {6, "Error 6: Invalid handle."},
      {8, "Error 8: Not enough memory."},   {10, "Error 10: Invalid environment."},
      {11, "Error 11: Invalid format."},    {18, "Error 18: No more files."},
      {13, "Error 13: ."},                  {1, "Error 1: ."},
      {4, "Error 4: ."},                    {193, "Error 193: ."},
      {-1, "Error -1: ."},                  {-32768, "Error -32768: ."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.code));
    EXPECT_EQ(Concat(Report(row.code)), "\r\n" + row.text);
  }
  // For code 0 not even the line break is written.
  EXPECT_TRUE(Report(0).empty());
}

TEST(report, one_piece_per_statement) {
  EXPECT_TRUE(Report(2) == (std::vector<std::string>{"\r\n", "Error 2: ", "File not found", "."}));
  // Without a text the third piece is left out, not sent empty: three pieces instead of four.
  EXPECT_TRUE(Report(193) == (std::vector<std::string>{"\r\n", "Error 193: ", "."}));
}

// With standard output redirected the report goes to standard error, and
// standard output receives nothing.
TEST(report, redirected_output_sends_the_report_to_standard_error) {
  const struct {
    const char* name;
    DWORD errType;
    // A character device is flushed after each of the report's four statements, hence 4; a file or
    // pipe gets them together in 1.
    size_t writes;
  } rows[] = {{"stderr a file", FILE_TYPE_DISK, 1}, {"stderr a pipe", FILE_TYPE_PIPE, 1},
              {"stderr a console", FILE_TYPE_CHAR, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    standin::Reset();
    HANDLE out = standin::NewFile(FILE_TYPE_DISK), err = standin::NewFile(row.errType);
    standin::SetStdHandle(STD_OUTPUT_HANDLE, out);
    standin::SetStdHandle(STD_ERROR_HANDLE, err);
    standin::SetCommandLine("rw x");
    standin::FailCreateProcess(2);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_EQ(standin::Contents(out), std::string());
    EXPECT_EQ(standin::Contents(err), std::string("\r\nError 2: File not found."));
    size_t writes = 0;
    for (const std::string& call : standin::Calls()) writes += call == "WriteFile";
    EXPECT_EQ(writes, row.writes);
  }
}

// A console and a file exist, but no standard handle leads to either: the
// report reaches neither, and the run still ends with 0.
TEST(report, lost_without_a_word_when_no_handle_works) {
  for (HANDLE broken : {HANDLE(nullptr), HANDLE(uintptr_t(0x5678))}) {
    SCOPED_TRACE(broken ? "invalid handles" : "null handles");
    standin::Reset();
    standin::NewConsole(40, 10);
    HANDLE file = standin::NewFile(FILE_TYPE_DISK);
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
      standin::SetStdHandle(which, broken);
    standin::SetCommandLine("rw x");
    standin::FailCreateProcess(2);
    EXPECT_EQ(standin::RunToExit(RunSequence), 0);
    EXPECT_EQ(standin::Calls().back(), std::string("ExitProcess(0)"));
    EXPECT_EQ(standin::Contents(file), std::string());
    EXPECT_EQ(standin::Contents(standin::ConsoleOutput()), std::string());
    // An untouched screen of 40 columns by 10 rows is 400 blanks.
    EXPECT_EQ(standin::ScreenText(), std::string(400, ' '));
  }
}
