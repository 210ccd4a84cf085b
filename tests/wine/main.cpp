// The entry point of the Wine test programs. Under the pseudo-terminal the
// console is drawn into a terminal and the test programs change the console
// themselves, so the runner asks for the report in the file named by
// RUNWAIT_TEST_LOG: the list of cases, for discovery, and the results.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/wine/start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

FILE* report;  // the log, or null: standard output

}  // namespace

void Note(const std::string& text) {
  FILE* to = report != nullptr ? report : stdout;
  std::fprintf(to, "[     NOTE ] %s\n", text.c_str());
  std::fflush(to);
}

namespace {

void ListTests(FILE* log) {
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *all.GetTestSuite(i);
    std::fprintf(log, "%s.\n", suite.name());
    for (int j = 0; j < suite.total_test_count(); ++j)
      std::fprintf(log, "  %s\n", suite.GetTestInfo(j)->name());
  }
}

// What the default printer says, into the log.
class LogPrinter : public testing::EmptyTestEventListener {
 public:
  explicit LogPrinter(FILE* log) : log_(log) {}
  void OnTestStart(const testing::TestInfo& t) override {
    std::fprintf(log_, "[ RUN      ] %s.%s\n", t.test_suite_name(), t.name());
    std::fflush(log_);
  }
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (r.type() == testing::TestPartResult::kSuccess) return;
    std::fprintf(log_, "%s:%d: %s\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                 r.type() == testing::TestPartResult::kSkip ? "Skipped" : "Failure", r.message());
  }
  void OnTestEnd(const testing::TestInfo& t) override {
    const char* verdict = t.result()->Skipped() ? "[  SKIPPED ]"
                          : t.result()->Passed() ? "[       OK ]"
                                                 : "[  FAILED  ]";
    std::fprintf(log_, "%s %s.%s (%lld ms)\n", verdict, t.test_suite_name(), t.name(),
                 static_cast<long long>(t.result()->elapsed_time()));
    std::fflush(log_);
  }
  void OnTestProgramEnd(const testing::UnitTest& u) override {
    std::fprintf(log_, "%d passed, %d failed, %d skipped\n", u.successful_test_count(),
                 u.failed_test_count(), u.skipped_test_count());
    std::fflush(log_);
  }

 private:
  FILE* log_;
};

}  // namespace

int main(int argc, char** argv) {
  // A crashing child must end, not wait for a debugger or a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  const char* path = std::getenv("RUNWAIT_TEST_LOG");
  FILE* log = path != nullptr && *path != 0 ? std::fopen(path, "a") : nullptr;
  if (log != nullptr) {
    if (GTEST_FLAG_GET(list_tests)) {
      ListTests(log);
      std::fclose(log);
      return 0;
    }
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new LogPrinter(log));
    report = log;
  }
  return RUN_ALL_TESTS();
}
