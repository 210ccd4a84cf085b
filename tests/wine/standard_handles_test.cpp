// The pseudo-console cases start programs only where this program's own
// standard handles leave them the pseudo console's: each of the three
// that is a file or a pipe is named.
//
//   in place of          a file, or a pipe: the start's words
//   nothing              none
//   standard input       "standard input is no console"
//   standard output      "standard output is no console"
//   standard error       "standard error is no console"
//
// Standard error alone is put on the console's output where it is a disk
// file beside a console's input and output, as a pseudo-terminal run under
// Wine has it; a pipe there is someone's reader, and is left for the start
// to refuse.
//
//   standard error   after ErrorOnTheConsole
//   a disk file      the console's output
//   a pipe           the pipe
#include <gtest/gtest.h>

#include <string>

#include "tests/wine/launch.h"
#include "tests/wine/pseudo_console.h"

namespace {

struct Stand {
  const char* kind;
  HANDLE handle;
};

// Each stand-in for a standard handle: a disk file, and a pipe's end.
struct Stands {
  Stands() {
    file_ = CaseDir() + "\\handle.txt";
    file = CreateFileA(file_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!CreatePipe(&reader, &writer, nullptr, 0)) reader = writer = nullptr;
  }
  ~Stands() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (reader) CloseHandle(reader);
    if (writer) CloseHandle(writer);
    DeleteFileA(file_.c_str());
  }
  bool Made() const { return file != INVALID_HANDLE_VALUE && writer != nullptr; }
  HANDLE file, reader = nullptr, writer = nullptr;
  std::string file_;
};

}  // namespace

TEST(PseudoConsoleStart, refuses_each_redirected_standard_handle) {
  ErrorOnTheConsole();  // as every pseudo-console case has it
  Stands stands;
  ASSERT_TRUE(stands.Made());
  const struct {
    DWORD which;
    const char* words;
  } rows[] = {{0, nullptr},
              {STD_INPUT_HANDLE, "standard input is no console"},
              {STD_OUTPUT_HANDLE, "standard output is no console"},
              {STD_ERROR_HANDLE, "standard error is no console"}};
  for (const Stand& stand : {Stand{"a file", stands.file}, Stand{"a pipe", stands.writer}}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(stand.kind) + ": " + (row.words ? row.words : "nothing"));
      HANDLE own = row.which ? GetStdHandle(row.which) : nullptr;
      if (row.which) SetStdHandle(row.which, stand.handle);
      const std::string said = RedirectedStandardHandle();
      if (row.which) SetStdHandle(row.which, own);
      if (row.words == nullptr)
        EXPECT_EQ(said, std::string());
      else
        EXPECT_NE(said.find(row.words), std::string::npos) << said;
    }
  }
}

TEST(PseudoConsoleStart, puts_only_a_disk_file_error_on_the_console) {
  ErrorOnTheConsole();
  Stands stands;
  ASSERT_TRUE(stands.Made());
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), own = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  ASSERT_TRUE(GetConsoleMode(out, &mode)) << "this program's standard output is no console";
  const struct {
    const char* kind;
    HANDLE error, after;
  } rows[] = {{"a disk file", stands.file, out}, {"a pipe", stands.writer, stands.writer}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    SetStdHandle(STD_ERROR_HANDLE, row.error);
    ErrorOnTheConsole();
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), row.after);
    SetStdHandle(STD_ERROR_HANDLE, own);
  }
}
