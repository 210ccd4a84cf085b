#include "tests/support/check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace check {

namespace {

struct Entry {
  const char* group;
  const char* name;
  TestFn fn;
};

std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

int failures = 0;
FILE* report = stdout;

// Under Wine a program's console output is drawn into a screen and read
// back from a terminal; the runner can ask for the report in a file instead.
void OpenReport() {
  const char* path = std::getenv("CHECK_LOG");
  if (path != nullptr && *path != 0) {
    FILE* f = std::fopen(path, "a");
    if (f != nullptr) report = f;
  }
}
std::vector<std::string> rows;

bool Wanted(const char* group, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], group) == 0) return true;
  return false;
}

}  // namespace

Registrar::Registrar(const char* group, const char* name, TestFn fn) {
  Registry().push_back(Entry{group, name, fn});
}

Row::Row(const std::string& text) { rows.push_back(text); }
Row::~Row() { rows.pop_back(); }

void Fail(const char* file, int line, const std::string& what) {
  ++failures;
  std::fprintf(report, "  %s:%d: %s\n", file, line, what.c_str());
  for (const std::string& row : rows) std::fprintf(report, "    in row: %s\n", row.c_str());
}

// Bytes outside the printable range show as \xHH, so that a wrong blank,
// quote or control byte is seen for what it is.
std::string Show(const std::string& s) {
  std::string out = "\"";
  const size_t shown = s.size() > 120 ? 100 : s.size();
  for (unsigned char c : s.substr(0, shown)) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (shown < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out + "\"";
}

int RunAll(int argc, char** argv) {
  OpenReport();
  int passed = 0, failed = 0;
  for (const Entry& e : Registry()) {
    if (!Wanted(e.group, argc, argv)) continue;
    int before = failures;
    e.fn();
    if (failures == before) {
      ++passed;
    } else {
      ++failed;
      std::fprintf(report, "FAILED %s.%s\n", e.group, e.name);
    }
  }
  std::fprintf(report, "%d passed, %d failed\n", passed, failed);
  std::fflush(report);
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace check
