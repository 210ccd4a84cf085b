#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "services/environment.h"
#include "tests/host/fixture.h"
#include "tests/support/show.h"

namespace {

std::string Block(const std::vector<std::string>& entries) {
  std::string block;
  for (const std::string& e : entries) block += e + '\0';
  return block + '\0';
}

// Each byte as the 16-bit unit of the same value, for the wide search.
std::u16string Widen(const std::string& bytes) {
  std::u16string units;
  for (unsigned char b : bytes) units += char16_t(b);
  return units;
}

struct FindRow {
  std::vector<std::string> entries;
  std::string name;
  std::string value;
};

}  // namespace

TEST(environment, finds_the_first_matching_name) {
  const std::string longName(300, 'N');
  const std::string longValue(400, 'v');
  const FindRow rows[] = {
      {{"COMSPEC=C:\\cmd.exe"}, "COMSPEC", "C:\\cmd.exe"},
      {{"ComSpec=C:\\x"}, "COMSPEC", "C:\\x"},
      {{"comspec=C:\\x"}, "cOmSpEc", "C:\\x"},
      {{"\xe9=lower"}, "\xc9", ""},
      {{"\xe9=exact"}, "\xe9", "exact"},
      {{"[=a", "{=b"}, "{", "b"},
      {{"X=a=b"}, "X", "a=b"},
      {{"=C:=C:\\dir", "C:=no"}, "C:", "no"},
      {{"=C:=C:\\dir"}, "=C:", ""},
      {{"NOEQUALS", "NOEQUALS=yes"}, "NOEQUALS", "yes"},
      {{"A=1", "a=2"}, "A", "1"},
      {{"AB=1", "A=2"}, "A", "2"},
      {{"A=1"}, "AB", ""},
      {{"COMSPECX=wrong", "COMSPEC=right"}, "COMSPEC", "right"},
      {{"lazy=1"}, "LAZY", "1"},
      {{"EMPTY="}, "EMPTY", ""},
      {{}, "COMSPEC", ""},
      {{longName + "=" + longValue}, longName, longValue},
      {{"P=" + longValue}, "P", longValue},
  };
  // The name asked for is a text of its own length: what follows it in
  // memory (here an X, which could make COMSPEC read as COMSPECX) is no part
  // of it. Each row holds for the single-byte block and the wide one alike.
  for (const FindRow& row : rows) {
    SCOPED_TRACE(Shown(row.name));
    const std::string block = Block(row.entries);
    const std::string asked = row.name + "X";
    const uint32_t nameLength = uint32_t(row.name.size());
    EXPECT_EQ(Str(FindEnvironmentValue(block.data(), Text{asked.data(), nameLength})), row.value);
    const std::u16string wideBlock = Widen(block);
    const std::u16string wideAsked = Widen(asked);
    uint32_t length = 0;
    const WCHAR* value =
        FindEnvironmentValue(wideBlock.data(), wideAsked.data(), nameLength, length);
    EXPECT_EQ(value == nullptr ? std::u16string() : std::u16string(value, length),
              Widen(row.value));
  }
}

TEST(environment, getenv_copies_the_value_and_releases_the_block) {
  standin::Reset();
  standin::SetEnvironment({"=C:=C:\\", "Path=C:\\bin", "ComSpec=C:\\Windows\\cmd.exe"});
  Text value = GetEnv(Txt("COMSPEC"));
  EXPECT_EQ(standin::OpenEnvironmentBlocks(), 0);
  EXPECT_EQ(Str(value), std::string("C:\\Windows\\cmd.exe"));
  FreeText(value);
  EXPECT_EQ(standin::OpenHeapBlocks(), 0);
}

TEST(environment, getenv_releases_the_block_on_every_path) {
  const std::vector<std::vector<std::string>> blocks = {
      {}, {"OTHER=1"}, {"COMSPEC="}, {"COMSPEC=x"}};
  for (const auto& entries : blocks) {
    SCOPED_TRACE(std::to_string(entries.size()) + " entries");
    standin::Reset();
    standin::SetEnvironment(entries);
    FreeText(GetEnv(Txt("COMSPEC")));
    EXPECT_EQ(standin::OpenEnvironmentBlocks(), 0);
    EXPECT_EQ(standin::OpenHeapBlocks(), 0);
  }
}

TEST(environment, getenv_without_a_block_is_empty) {
  standin::Reset();
  standin::SetNoEnvironment();
  EXPECT_EQ(Str(GetEnv(Txt("COMSPEC"))), std::string());
}

TEST(environment, getenv_sees_a_change_in_the_next_call) {
  standin::Reset();
  standin::SetEnvironment({"COMSPEC=first"});
  Text a = GetEnv(Txt("COMSPEC"));
  standin::SetEnvironment({"COMSPEC=second"});
  Text b = GetEnv(Txt("COMSPEC"));
  EXPECT_EQ(Str(a), std::string("first"));
  EXPECT_EQ(Str(b), std::string("second"));
  FreeText(a);
  FreeText(b);
}

TEST(environment, getenv_without_memory_loses_the_value) {
  standin::Reset();
  standin::SetEnvironment({"COMSPEC=x"});
  standin::FailHeapAfter(0);
  EXPECT_TRUE(IsLost(GetEnv(Txt("COMSPEC"))));
  EXPECT_EQ(standin::OpenEnvironmentBlocks(), 0);
}
