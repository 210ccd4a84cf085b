// The entry point of the Wine test programs. Under the pseudo-terminal the
// console is drawn into a terminal and the test programs change the console
// themselves, so the runner asks for the report in the file named by
// RUNWAIT_TEST_LOG: the list of cases, for discovery, and the results.
// With no terminal (RUNWAIT_CONSOLE_HOST=window, as ctest runs a program on
// Windows), a run of cases starts the program again in a console of its
// own, CREATE_NEW_CONSOLE, as a program gets one on Windows, copies its
// report to standard output and ends with its exit code; the listing needs
// no console.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/verdict.h"
#include "tests/wine/console_host.h"
#include "tests/wine/start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  void OnTestIterationStart(const testing::UnitTest& u, int) override {
    std::fprintf(log_, "[==========] %d cases selected\n", u.test_to_run_count());
    std::fflush(log_);
  }
  void OnTestStart(const testing::TestInfo& t) override {
    std::fprintf(log_, "[ RUN      ] %s.%s\n", t.test_suite_name(), t.name());
    std::fflush(log_);
  }
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (r.type() == testing::TestPartResult::kSuccess) return;
    std::fprintf(log_, "%s:%d: %s\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                 r.type() == testing::TestPartResult::kSkip ? "Skipped" : "Failure", r.message());
    // At once: a case that is killed later, at its time limit, has still
    // told what went wrong before.
    std::fflush(log_);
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

bool Flagged(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

// Whether a report ended with its closing line ("N passed, N failed, N
// skipped", or the word that no case was selected): a test program that
// ends before it tested less than it was asked to, whatever its exit code.
bool ReportClosed(const std::string& report) {
  return report.find(" failed, ") != std::string::npos ||
         report.find("no case selected") != std::string::npos;
}

// What the file has gained since it was last read, onto standard output.
void CopyNewText(HANDLE file, std::string* copied) {
  char chunk[4096];
  DWORD got = 0;
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, chunk, sizeof chunk, &got, nullptr) &&
         got > 0) {
    std::fwrite(chunk, 1, got, stdout);
    copied->append(chunk, got);
  }
  std::fflush(stdout);
}

// A new file for the report of a program in a console of its own, named in
// RUNWAIT_TEST_LOG for it; empty where the caller asked for a report file
// already (tools/lib/wine-in-pty shows that one itself).
std::string ReportFileForChild() {
  if (GetEnvironmentVariableA("RUNWAIT_TEST_LOG", nullptr, 0) > 0) return std::string();
  char folder[MAX_PATH], name[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, "rwt", 0, name) == 0)
    return std::string();
  SetEnvironmentVariableA("RUNWAIT_TEST_LOG", name);
  return name;
}

// This program again, with its own command line, in a new console; its exit
// code, or 125 when Wine never created it. Nothing it prints leaves that
// console, so it writes its report to a file that is copied to standard
// output as it grows (ctest on Windows reads only that); what was copied
// comes back in *copied, and *relayed says whether it was (not where the
// caller named a report file itself).
int RunInConsoleOfItsOwn(std::string* copied, bool* relayed) {
  SetEnvironmentVariableA("RUNWAIT_CONSOLE_OF_ITS_OWN", "1");
  const std::string report = ReportFileForChild();
  *relayed = !report.empty();
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::wstring line = GetCommandLineW();
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 4 && !started; ++attempt) {
    if (attempt > 0) Sleep(200);
    started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                             nullptr, nullptr, &si, &pi);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) {
    std::fprintf(stderr, "the test program in a console of its own never started: error %lu\n",
                 GetLastError());
    if (!report.empty()) {
      SetEnvironmentVariableA("RUNWAIT_TEST_LOG", nullptr);
      DeleteFileA(report.c_str());
    }
    return 125;
  }
  HANDLE file = report.empty() ? INVALID_HANDLE_VALUE
                               : CreateFileA(report.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr);
  while (WaitForSingleObject(pi.hProcess, 200) == WAIT_TIMEOUT) CopyNewText(file, copied);
  CopyNewText(file, copied);
  DWORD code = 125;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!report.empty()) {
    // The next run gets a report file of its own.
    SetEnvironmentVariableA("RUNWAIT_TEST_LOG", nullptr);
    DeleteFileA(report.c_str());
  }
  return static_cast<int>(code);
}

// A line of the relay's own: on standard output, and in the report file
// where the caller named one (tools/lib/wine-in-pty shows only that).
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_TEST_LOG", path, sizeof path);
  FILE* log = n > 0 && n < sizeof path ? std::fopen(path, "a") : nullptr;
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

// The exit code of a program in a console of its own that found none: under
// load Wine's windowed host now and then gives a program started with
// CREATE_NEW_CONSOLE no console at all (no standard handles), before any
// case has run.
const DWORD kNoConsole = 124;

// RUNWAIT_HARNESS_FAULT=no-console plants that failure: the program takes
// itself for one without a console; with RUNWAIT_HARNESS_ONCE naming a file
// that does not exist yet, only its first run does (the file is made then).
bool PlantedNoConsole() {
  return Flagged("RUNWAIT_HARNESS_FAULT", "no-console") &&
         FirstRun(std::getenv("RUNWAIT_HARNESS_ONCE"));
}

// Whether this program has a console behind its standard output.
bool HasConsole() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return !PlantedNoConsole() &&
         GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != FALSE;
}

// The run in a console of its own, made again where Wine gave it none (3
// more attempts at most), and once more when its report never reached its
// closing line: that program was cut short (killed, or it crashed), as a
// test program under Wine now and then is on a crowded machine, and
// whatever it tested is tested again. Every run's words stay on standard
// output.
//
//   what a run gives                 next
//   its closing line                 its exit code
//   a pseudo console (exit code 123) its exit code, at once: the setting
//                                    is named in its report
//   no console (exit code 124)       started again, said; after 4 runs, fails
//   cut short, the first time        run once more, said
//   cut short again                  fails, non-zero
int InConsoleOfItsOwn() {
  int consoleless = 0;
  for (int cut = 0;;) {
    std::string copied;
    bool relayed = false;
    const DWORD code = static_cast<DWORD>(RunInConsoleOfItsOwn(&copied, &relayed));
    if (code == 125 && copied.empty()) return 125;
    if (code == static_cast<DWORD>(kHandedToATerminal)) return kHandedToATerminal;
    if (code == kNoConsole) {
      if (++consoleless == 4) {
        Say("Wine gave the test program no console of its own in 4 attempts");
        return 1;
      }
      Say("Wine gave the test program no console of its own; starting it again (attempt " +
          std::to_string(consoleless + 1) + ")");
      continue;
    }
    if (!relayed || ReportClosed(copied)) return static_cast<int>(code);
    const std::string early = "the test program ended (exit code " + std::to_string(code) +
                              ") before its report's closing line";
    if (++cut == 2) {
      Say(early + ", again");
      return code != 0 ? static_cast<int>(code) : 1;
    }
    Say(early + "; running it once more");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A crashing child must end, not wait for a debugger or a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  if (Flagged("RUNWAIT_CONSOLE_HOST", "window") && !Flagged("RUNWAIT_CONSOLE_OF_ITS_OWN", "1") &&
      !GTEST_FLAG_GET(list_tests))
    return InConsoleOfItsOwn();
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_TEST_LOG", path, sizeof path);
  FILE* log = n > 0 && n < sizeof path ? std::fopen(path, "a") : nullptr;
  if (log != nullptr) {
    if (GTEST_FLAG_GET(list_tests)) {
      ListTests(log);
      std::fclose(log);
      return 0;
    }
    if (Flagged("RUNWAIT_CONSOLE_OF_ITS_OWN", "1") && !HasConsole()) {
      std::fprintf(log, "[     NOTE ] Wine gave this program no console of its own (error %lu)\n",
                   GetLastError());
      std::fclose(log);
      return static_cast<int>(kNoConsole);
    }
    const std::string handed =
        Flagged("RUNWAIT_CONSOLE_OF_ITS_OWN", "1") ? HandedToATerminal() : std::string();
    if (!handed.empty()) {
      std::fprintf(log, "runwait tests: %s\n", handed.c_str());
      std::fclose(log);
      return kHandedToATerminal;
    }
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new LogPrinter(log));
    report = log;
  }
  verdict::SkipReasons* skips = verdict::Watch();
  int rc = RUN_ALL_TESTS();
  return verdict::ExitCode(rc, *skips, report != nullptr ? report : stdout);
}
