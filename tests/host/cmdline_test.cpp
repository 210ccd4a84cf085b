#include <gtest/gtest.h>
#include <string>

#include "tests/host/fixture.h"
#include "tests/support/show.h"
#include "tests/support/quotes.h"

namespace {

struct SplitRow {
  std::string line;     // the whole command line; Q for 0x22
  int count;
  std::string arguments;  // joined with ';'
};

void Split(const std::string& line) {
  standin::Reset();
  BuildArgumentTable(Txt("C:\\bin\\runwait.exe"), line.c_str());
}

}  // namespace

TEST(cmdline, splits_as_the_rules_say) {
  const SplitRow rows[] = {
      {"p a b   c", 3, "a;b;c"},
      {"p a\tb", 2, "a;b"},
      {"p Qa bQ c", 2, "a b;c"},
      {"p aQb cQd", 1, "ab cd"},
      {"p QQ", 1, ""},
      {"p QQ QQ", 2, ";"},
      {"p aQQb", 1, "ab"},
      {"p QaQQbQ", 1, "ab"},
      {"p QQQ", 1, ""},
      {"p Qa b  c", 1, "a b  c"},
      {"p", 0, ""},
      {"", 0, ""},
      {"   \t ", 0, ""},
      {"  p a", 1, "a"},
      {"Qc:\\my dir\\prog.exeQ a", 1, "a"},
      {"p a\\ Qb cQ", 2, "a\\;b c"},
      {"p a\x01" "b\x1f" "c\x20" "d\r\ne", 5, "a;b;c;d;e"},
      {"p a\x7f" "b !\x80\xff", 2, "a\x7f" "b;!\x80\xff"},
      {"pQ a", 0, ""},
      {"p Qa\tQ\tb", 2, "a\t;b"},
      // The densest lines, a token in every other byte: the table is sized
      // for the most a line can hold, and must hold these.
      {"p a b c d e f g", 7, "a;b;c;d;e;f;g"},
      {"p QQ QQ QQ QQ", 4, ";;;"},
      {"a", 0, ""},
      {"a ", 0, ""},
  };
  for (const SplitRow& row : rows) {
    SCOPED_TRACE(Shown(Quotes(row.line)));
    Split(Quotes(row.line));
    EXPECT_EQ(ParamCount(), row.count);
    EXPECT_EQ(Joined(Arguments()), row.arguments);
    EXPECT_EQ(Str(ParamStr(0)), std::string("C:\\bin\\runwait.exe"));
  }
}

TEST(cmdline, keeps_long_arguments_whole) {
  std::string big(300, 'x');
  big[0] = 'a';
  big[299] = 'z';
  Split("p " + big + " \"" + big + "\"");
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(Str(ParamStr(1)), big);
  EXPECT_EQ(Str(ParamStr(2)), big);
}

TEST(cmdline, paramstr_out_of_range_is_empty) {
  Split("p a b");
  for (int32_t index : {-1, -100, 3, 4, 1000}) {
    SCOPED_TRACE(std::to_string(index));
    EXPECT_EQ(Str(ParamStr(index)), std::string());
  }
}

TEST(cmdline, failed_module_path_gives_an_empty_entry_0) {
  standin::Reset();
  standin::FailModulePath();
  standin::SetCommandLine("p one two");
  Setup_Arguments();
  EXPECT_EQ(Str(ParamStr(0)), std::string());
  EXPECT_EQ(Joined(Arguments()), std::string("one;two"));
  ReleaseArguments();
}

TEST(cmdline, module_path_comes_from_the_module_not_the_typed_name) {
  standin::Reset();
  standin::SetModulePath("C:\\tools\\runwait.exe");
  standin::SetCommandLine("rw x");
  Setup_Arguments();
  EXPECT_EQ(Str(ParamStr(0)), std::string("C:\\tools\\runwait.exe"));
  ReleaseArguments();
  EXPECT_EQ(standin::OpenHeapBlocks(), 0);
}

// A path that fills the whole 260-byte buffer still ends in a NUL of ours.
TEST(cmdline, module_path_filling_the_buffer_is_terminated) {
  standin::Reset();
  standin::SetModulePath(std::string(300, 'm'));
  Setup_Arguments();
  EXPECT_EQ(Str(ParamStr(0)), std::string(260, 'm'));
  ReleaseArguments();
}

// A refused heap, and a process whose single-byte command line is missing.
TEST(cmdline, refused_heap_or_no_line_loses_the_table) {
  struct Row {
    const char* name;
    bool refuseHeap;
    const char* line;
  };
  const Row rows[] = {{"refused heap", true, "p a b"}, {"no command line", false, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    standin::Reset();
    if (row.refuseHeap) standin::FailHeapAfter(0);
    BuildArgumentTable(Txt("m"), row.line);
    EXPECT_TRUE(ArgumentsLost());
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(Str(ParamStr(0)), "");
    ReleaseArguments();
    EXPECT_TRUE(!ArgumentsLost());
    EXPECT_EQ(standin::OpenHeapBlocks(), 0);
  }
}
