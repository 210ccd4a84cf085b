// Starting runwait.exe from a test with an exact raw command line, and
// reading back what the probe interpreter recorded.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/wine/start.h"

// Beside the test program: runwait.exe (unless RUNWAIT_EXE names another)
// and probe.exe.
std::string BuildDir();
std::string RunwaitPath();
std::string ProbePath();

// A new folder of the running test case's own, made on each call, so that
// any two cases, or two runs of the suite, can run at once.
std::string CaseDir();
std::wstring Widen(const std::string& ascii);
std::wstring FromUtf8(const std::string& text);
std::string Utf8(const std::wstring& wide);
// 16-bit units as hex, four digits each, so that a difference shows.
std::string Units(const std::wstring& s);

struct Launch {
  std::string exe;           // the program to start, in UTF-8; runwait.exe when empty
  std::string commandLine;   // runwait's whole raw command line
  // Set instead, these are passed through the wide calls, as Explorer,
  // PowerShell and cmd start programs, so that no character is lost on
  // this program's own way in.
  std::wstring wideCommandLine;
  std::wstring wideComspec;
  bool comspecSet = true;
  std::string comspec;       // empty with comspecSet: COMSPEC=
  // Standard output and error to files, so that a report runwait gives is
  // seen; off, runwait writes into this program's console.
  bool redirect = true;
  bool nullHandles = false;  // STARTF_USESTDHANDLES with null handles
  bool invalidHandles = false;
  DWORD creationFlags = 0;
  DWORD ctrlCAfterMs = 0;    // sends Ctrl+C to the whole console so long after
                             // the probe is ready, if set
  // Delivers this console event to runwait alone, as the system does, once
  // the probe is ready, if set (CTRL_C_EVENT is 0: hence the flag).
  bool deliverEvent = false;
  DWORD event = 0;
  std::map<std::string, std::string> env;  // PROBE_* settings for this run
  // Entries put at the head of runwait's environment block, in this order,
  // ahead of the rest: where a block the system keeps sorted would never
  // have them, as a caller's own block may. The rest is this program's block
  // through the single-byte call, so a launch with wideComspec puts none.
  std::vector<std::string> firstEntries;
};

// The variables a run sets in this program's environment, for its child to
// inherit, are taken back afterwards, so runs stay apart: each is given back
// the value it had (or none), the last set first, so that a case that runs
// after another in the same program still finds Wine's COMSPEC.
struct ScopedEnv {
  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved;
  void Set(const std::string& name, const char* value) {
    Saved s{name, false, std::string()};
    DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (n > 0) {
      std::vector<char> buffer(n);
      DWORD got = GetEnvironmentVariableA(name.c_str(), buffer.data(), n);
      s.set = got < n;
      if (s.set) s.value.assign(buffer.data(), got);
    }
    saved.push_back(s);
    SetEnvironmentVariableA(name.c_str(), value);
  }
  ~ScopedEnv() {
    for (auto s = saved.rbegin(); s != saved.rend(); ++s)
      SetEnvironmentVariableA(s->name.c_str(), s->set ? s->value.c_str() : nullptr);
  }
};

// No start counts as exit code 0: a run that did not start has
// kNotStarted, and the error it failed with.
const DWORD kNotStarted = 0xDEADDEAD;

struct Outcome {
  bool started = false;
  DWORD startError = 0;   // why this program could not start it
  bool finished = false;  // ended within the time allowed
  bool ctrlCSent = false;
  bool eventDelivered = false;
  DWORD exitCode = kNotStarted;
  DWORD pid = 0;          // runwait's process id
  std::string out, err;   // what the redirected handles received
  std::map<std::string, std::string> record;  // the probe's lines, if it ran
  bool ProbeRan() const { return record.count("cmdline") != 0; }
  // The probe's command line, decoded; when it did not run, why, as far as
  // this program can tell.
  std::string ChildCommandLine() const;
  std::wstring WideChildCommandLine() const;  // the same through the wide call
};

// Starts runwait as the launch says and waits for it. When Wine itself fails
// to create a process (ERROR_INTERNAL_ERROR under load), whether this
// program's start of runwait or runwait's of its interpreter, the run is
// made again, a few times at most, and the report says so.
Outcome RunRunwait(const Launch& launch);

// Whether runwait ran but reported that Wine failed to create its
// interpreter: ERROR_INTERNAL_ERROR, which Windows has no such cause for, or
// Wine 10's passing ERROR_BAD_EXE_FORMAT. Only where this program's own
// start of the same child command line is one that the platform makes, or
// fails with 1359 too after a 1359: where the platform answers another
// code, runwait's report is runwait's fault, and no run may be made again
// to hide it.
bool WineFailedToCreateInterpreter(const Outcome& o, const Launch& launch);

// Whether the probe whose record this is got ready, within a minute.
bool WaitForProbe(const std::string& recordPath);
// Whether the probe whose record this is has ended, within the time given;
// one still running then is ended, so that it cannot disturb a later case,
// as after an event that ends runwait alone.
bool EndProbeLeftBehind(const std::map<std::string, std::string>& record, DWORD graceMs);

// A launch whose COMSPEC is the probe.
Launch ProbeLaunch(const std::string& tail);

// Runs runwait with a COMSPEC that cannot start, standard output and error
// redirected, and checks the outcome: exit code 0, nothing run, standard
// output empty, on standard error the report of the code that a direct
// start of the same path fails with, and under Wine the report given.
void CheckFailedStart(const std::string& comspec, const std::string& underWine);

std::string Unhex(const std::string& hex);
// The probe's record: one "key=value" a line.
std::map<std::string, std::string> ParseRecord(const std::string& text);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

// Whether this program runs under Wine rather than Windows itself.
bool UnderWine();

// For a case that reads what Wine itself says (WineSaid): on Windows it
// skips, saying why; under Wine, a run that names no file for Wine's
// standard error cannot read it, and the case fails in words.
#define RUNWAIT_NEEDS_WINES_WORDS(why)                                                   \
  do {                                                                                   \
    if (!UnderWine()) GTEST_SKIP() << "on Windows: " << (why);                           \
    ASSERT_NE(std::getenv("RUNWAIT_WINE_STDERR"), nullptr)                               \
        << "needs Wine's standard error, named in RUNWAIT_WINE_STDERR as "               \
           "tools/lib/wine-in-pty gives it";                                            \
  } while (0)

// What Wine itself said on its standard error, which runwait and its
// interpreter share with this program: the file that tools/lib/wine-in-pty
// names in RUNWAIT_WINE_STDERR; empty where none is named.
std::string WineSaid();
