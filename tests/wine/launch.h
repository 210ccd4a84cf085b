// Starting runwait.exe from a test with an exact raw command line, and
// reading back what the probe interpreter recorded.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// Beside the test program: runwait.exe (unless RUNWAIT_EXE names another)
// and probe.exe.
std::string BuildDir();
std::string RunwaitPath();
std::string ProbePath();

struct Launch {
  std::string commandLine;   // runwait's whole raw command line
  // Set instead, these are passed through the wide calls, as Explorer,
  // PowerShell and cmd start programs, so that no character is lost on
  // this program's own way in.
  std::wstring wideCommandLine;
  std::wstring wideComspec;
  bool comspecSet = true;
  std::string comspec;       // empty with comspecSet: COMSPEC=
  bool redirect = false;     // standard output and error to files
  bool nullHandles = false;  // STARTF_USESTDHANDLES with null handles
  bool invalidHandles = false;
  DWORD creationFlags = 0;
  DWORD ctrlCAfterMs = 0;    // sends Ctrl+C to the whole console so long after
                             // the probe is ready, if set
  std::map<std::string, std::string> env;  // PROBE_* settings for this run
};

struct Outcome {
  bool started = false;
  bool finished = false;  // ended within the time allowed
  bool ctrlCSent = false;
  DWORD exitCode = 0;
  std::string out, err;   // what the redirected handles received
  std::map<std::string, std::string> record;  // the probe's lines, if it ran
  bool ProbeRan() const { return record.count("cmdline") != 0; }
  std::string ChildCommandLine() const;  // the probe's command line, decoded
  std::wstring WideChildCommandLine() const;  // the same through the wide call
};

Outcome RunRunwait(const Launch& launch);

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
