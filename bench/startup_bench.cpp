// Start-up cost of runwait against the programs it should be measured by,
// timed side by side: each round starts every program three times, in turn,
// so that a busy machine slows them all alike, and keeps the median of each
// one's three. COMSPEC names nothing.exe.
//
//   startup_bench [rounds]
//
// Prints the median wall time of each, and for each ratio that matters the
// median of its per-round ratios with a 95% interval (bench/paired.h). With
// RUNWAIT_BENCH_TABLE naming a file, the ratios go there too, as a Markdown
// table (a CI job's summary).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/startup_rows.h"
#include "tests/support/wine_failure.h"

namespace {

std::string Here() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s(path);
  return s.substr(0, s.find_last_of('\\'));
}

struct Subject {
  const char* name;
  std::string exe;
  std::string commandLine;
  bool launcher;  // starts COMSPEC
  std::vector<double> ms;
  bool started = false;  // once, so known to be a program
};

FILE* Report();

bool StartOnce(const Subject& s, DWORD flags, PROCESS_INFORMATION& pi) {
  if (DWORD planted = PlantedStartError()) {
    SetLastError(planted);
    return false;
  }
  std::vector<char> line(s.commandLine.begin(), s.commandLine.end());
  line.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  return CreateProcessA(s.exe.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &si, &pi) != FALSE;
}

// A start, made again (4 attempts at most, each retry noted) where the
// failure is Wine's own; one that never happened says which program and
// which error. *t0 is the time of the attempt that started it.
bool Start(Subject& s, DWORD flags, PROCESS_INFORMATION& pi, LARGE_INTEGER* t0 = nullptr) {
  for (int attempt = 1;; ++attempt) {
    if (t0 != nullptr) QueryPerformanceCounter(t0);
    if (StartOnce(s, flags, pi)) return s.started = true;
    const DWORD error = GetLastError();
    if (attempt == 4 || !WineFailedToCreate(error, s.started)) {
      std::fprintf(Report(), "%s: the start of %s never happened: error %lu after %d attempt%s\n",
                   s.name, s.exe.c_str(), static_cast<unsigned long>(error), attempt,
                   attempt == 1 ? "" : "s");
      return false;
    }
    std::fprintf(Report(), "%s: Wine failed to create the process (error %lu); attempt %d\n",
                 s.name, static_cast<unsigned long>(error), attempt + 1);
    if (PlantedStartError() == 0) Sleep(200);
  }
}

// The wall time of one start to its end, or -1 when it never happened.
double StartAndWait(Subject& s) {
  PROCESS_INFORMATION pi;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  if (!Start(s, 0, pi, &t0)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  QueryPerformanceCounter(&t1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// Under Wine the console's text is drawn into a terminal and read back from
// it; the test runner can ask for the figures in a file instead.
FILE* Report() {
  static FILE* report = nullptr;
  if (report == nullptr) {
    const char* path = std::getenv("RUNWAIT_TEST_LOG");
    report = path && *path ? std::fopen(path, "a") : nullptr;
    if (report == nullptr) report = stdout;
  }
  return report;
}

// A line now and then, as a full run takes minutes: on standard error, and
// in the report file too when there is one, since under the pseudo-terminal
// only that is shown while the run goes on.
void Progress(int done, int rounds, DWORD elapsedMs) {
  char line[120];
  std::snprintf(line, sizeof line, "round %d of %d, %lu s so far\n", done, rounds,
                static_cast<unsigned long>(elapsedMs / 1000));
  std::fputs(line, stderr);
  if (Report() != stdout) {
    std::fputs(line, Report());
    std::fflush(Report());
  }
}

// One start inside a job, which every process it starts joins too: whether
// the program ended with 0 and how many processes ran in all.
bool CheckOnce(Subject& s) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  PROCESS_INFORMATION pi;
  DWORD code = 1;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
  if (Start(s, CREATE_SUSPENDED, pi)) {
    AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                              nullptr);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(job);
  DWORD expected = s.launcher ? 2 : 1;
  bool ok = code == 0 && info.TotalProcesses >= expected;
  if (!ok)
    std::fprintf(Report(), "%s: exit code %lu, %lu processes, expected 0 and %lu\n", s.name,
                 static_cast<unsigned long>(code), static_cast<unsigned long>(info.TotalProcesses),
                 static_cast<unsigned long>(expected));
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One round: every program started kStartsPerRound times, in turn, and the
// median of each one's starts kept as its time in the round (a start that
// never happened counts as the round's: -1, RoundTime). A Wine start now and then waits
// a few milliseconds on something of its own; the median of three leaves
// that out where one start would carry it whole into a ratio. Between two
// starts a pause lets Wine finish the last process's end, which would
// otherwise be counted in the next one's start.
const int kStartsPerRound = 3;
const DWORD kSettleMs = 10;

void Round(std::vector<Subject>& subjects) {
  std::vector<std::vector<double>> times(subjects.size());
  for (int start = 0; start < kStartsPerRound; ++start)
    for (size_t i = 0; i < subjects.size(); ++i) {
      times[i].push_back(StartAndWait(subjects[i]));
      Sleep(kSettleMs);
    }
  for (size_t i = 0; i < subjects.size(); ++i) subjects[i].ms.push_back(RoundTime(times[i]));
}

void PrintTable(FILE* out, const std::vector<StartupRow>& rows, int rounds) {
  std::fprintf(out, "| per round (%d rounds) | median | 95%% interval |\n|---|---|---|\n", rounds);
  for (const StartupRow& row : rows)
    std::fprintf(out, "| %s | %.4f | %.4f to %.4f |\n", row.what, row.value.median, row.value.low,
                 row.value.high);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  std::string dir = Here();
  std::string nothing = dir + "\\nothing.exe";
  SetEnvironmentVariableA("COMSPEC", nothing.c_str());
  std::string longCommand(32000, 'x');
  std::vector<Subject> subjects = {
      {"do-nothing process", nothing, "nothing.exe", false, {}},
      {"bare launcher", dir + "\\bare_launcher.exe", "bare_launcher.exe rem", true, {}},
      {"runwait", dir + "\\runwait.exe", "runwait.exe rem", true, {}},
      {"system() launcher", dir + "\\system_launcher.exe", "system_launcher.exe rem", true, {}},
      {"runwait, 32,000 characters", dir + "\\runwait.exe", "runwait.exe " + longCommand, true,
       {}},
      {"bare launcher, 32,000 chars", dir + "\\bare_launcher.exe",
       "bare_launcher.exe " + longCommand, true, {}},
      {"do-nothing process, 32,000 chars", nothing, "nothing.exe " + longCommand, false, {}},
  };
  // The first round warms the file cache and proves that every program did
  // what it is measured for: ended with 0 and, for a launcher, started its
  // interpreter. A figure for a launcher that started nothing means nothing.
  bool sound = true;
  for (Subject& s : subjects) sound = CheckOnce(s) && sound;
  DWORD began = GetTickCount();
  for (int r = 0; r < rounds; ++r) {
    Round(subjects);
    if ((r + 1) % 20 == 0 && r + 1 < rounds) Progress(r + 1, rounds, GetTickCount() - began);
  }

  std::fprintf(Report(), "%d rounds, interleaved; median wall time per start\n", rounds);
  for (const Subject& s : subjects) std::fprintf(Report(), "  %-28s %8.3f ms\n", s.name, Median(s.ms));
  const std::vector<StartupRow> rows = StartupRows(subjects);
  for (const StartupRow& row : rows) sound = sound && row.value.rounds > 0;
  PrintTable(Report(), rows, rounds);
  if (const char* table = std::getenv("RUNWAIT_BENCH_TABLE")) {
    if (FILE* out = std::fopen(table, "w")) {
      PrintTable(out, rows, rounds);
      std::fclose(out);
    } else {
      std::fprintf(Report(), "RUNWAIT_BENCH_TABLE: %s cannot be written\n", table);
      sound = false;
    }
  }
  for (const Subject& s : subjects)
    for (double ms : s.ms) sound = sound && ms >= 0;
  return sound ? 0 : 1;
}
