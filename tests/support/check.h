// A small test harness that builds alike for Linux and for Windows under
// Wine: TEST registers a case, CHECK and CHECK_EQ report and go on, and the
// run ends with the line "N passed, M failed".
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace check {

typedef void (*TestFn)();
struct Registrar {
  Registrar(const char* group, const char* name, TestFn fn);
};

void Fail(const char* file, int line, const std::string& what);
std::string Show(const std::string& s);
inline std::string Show(const char* s) { return Show(std::string(s)); }
template <typename T>
std::string Show(const T& v) {
  std::ostringstream out;
  out << +v;
  return out.str();
}

// Group names to run; all when none is given. Returns the exit code.
int RunAll(int argc, char** argv);

}  // namespace check

#define TEST(group, name)                                              \
  static void group##_##name();                                        \
  static check::Registrar group##_##name##_registrar(#group, #name,    \
                                                     group##_##name);  \
  static void group##_##name()

#define CHECK(cond) \
  do {              \
    if (!(cond)) check::Fail(__FILE__, __LINE__, "CHECK(" #cond ")"); \
  } while (0)

#define CHECK_EQ(actual, expected)                                             \
  do {                                                                         \
    const auto& a_ = (actual);                                                 \
    const auto& e_ = (expected);                                               \
    if (!(a_ == e_))                                                           \
      check::Fail(__FILE__, __LINE__,                                          \
                  #actual " is " + check::Show(a_) + ", expected " + check::Show(e_)); \
  } while (0)

// Names the row of a table that the checks below it belong to.
#define ROW(text) check::Row row_scope_(text)

namespace check {
struct Row {
  explicit Row(const std::string& text);
  ~Row();
};
}  // namespace check
