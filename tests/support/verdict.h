// The test programs' exit code, which is all that ctest reads of them. A
// run that selected no case (a filter that matches nothing) has tested
// nothing and fails; a run in which a case skipped names each skipped case
// with its reason at its end and ends with kSkipped, which ctest reports
// as a skip (SKIP_RETURN_CODE), not as a pass; the suite then fails on any
// skip that is not declared.
//
//   cases selected   failed   skipped   exit code
//   0                -        -         1, "no case selected"
//   n > 0            0        0         0
//   n > 0            0        k > 0     kSkipped, each skip named
//   n > 0            f > 0    any       1
#ifndef RUNWAIT_TESTS_SUPPORT_VERDICT_H
#define RUNWAIT_TESTS_SUPPORT_VERDICT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace verdict {

const int kSkipped = 77;

// Keeps the reason of every skip, for the summary at the end.
class SkipReasons : public testing::EmptyTestEventListener {
 public:
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (r.type() == testing::TestPartResult::kSkip) reason_ = r.message();
  }
  void OnTestEnd(const testing::TestInfo& t) override {
    if (t.result()->Skipped())
      skipped_.push_back(std::string(t.test_suite_name()) + "." + t.name() + ": " + reason_);
    reason_.clear();
  }
  const std::vector<std::string>& skipped() const { return skipped_; }

 private:
  std::string reason_;
  std::vector<std::string> skipped_;
};

// Registers the listener; the caller keeps the pointer for ExitCode.
inline SkipReasons* Watch() {
  auto* reasons = new SkipReasons;
  testing::UnitTest::GetInstance()->listeners().Append(reasons);
  return reasons;
}

// The exit code of a run that RUN_ALL_TESTS ended with rc, told on to.
inline int ExitCode(int rc, const SkipReasons& reasons, FILE* to) {
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  if (all.test_to_run_count() == 0) {
    std::fprintf(to, "no case selected: %d cases, none of them matched the filter\n",
                 all.total_test_count());
    std::fflush(to);
    return 1;
  }
  for (const std::string& skip : reasons.skipped()) std::fprintf(to, "[  SKIPPED ] %s\n", skip.c_str());
  std::fflush(to);
  if (rc != 0) return rc;
  return reasons.skipped().empty() ? 0 : kSkipped;
}

}  // namespace verdict

#endif
