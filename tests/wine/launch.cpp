/*
 * Runs a program as a Launch describes and gathers an Outcome from its exit code, its redirected
 * output and the record file that the probe writes. RunRunwait calls RunOnce, which makes a
 * folder, sets the variables the child inherits, calls Start, waits, and reads the files back. The
 * folder is how the two sides meet: PROBE_RECORD tells the probe where to write, and WaitForProbe
 * polls that same file before an event is sent. DirectStartError makes the same start without
 * runwait, and its answer decides both whether a run is repeated and which report CheckFailedStart
 * expects. Variables are set in this program's own environment while a run lasts, so runs within
 * one process must follow one another.
 */
#include "tests/wine/launch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/report.h"
#include "services/process.h"

namespace {

// A path without a backslash comes back whole, since find_last_of then gives npos and substr takes
// everything.
std::string Dir(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// CREATE_ALWAYS empties a file that is already there. The sharing flags let ReadFileText open the
// file while another process still holds it. An inheritable handle reaches a child only if the
// start also asks for inheritance.
HANDLE NewFile(const std::string& path, bool inheritable) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, inheritable};
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Splits each line at its first "=", so "a=b=c" gives key "a" and value "b=c". Lines without "="
// are dropped, a repeated key keeps its last value, and a last line without a newline still
// counts.
std::map<std::string, std::string> ParseRecord(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return out;
}

std::string BuildDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return Dir(path);
}

// RUNWAIT_EXE names another build to start, such as the 64-bit one from a
// 32-bit test program.
std::string RunwaitPath() {
  // The call returns the length without the terminator when the value fits, and the size needed
  // when it does not. A result of sizeof path or more therefore means the buffer holds no usable
  // path, and the default is taken as if the variable were unset.
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_EXE", path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : BuildDir() + "\\runwait.exe";
}
std::string ProbePath() { return BuildDir() + "\\probe.exe"; }

// Turns each char into one wchar_t without decoding, which is right for ASCII alone; FromUtf8 is
// for other text.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Units(const std::wstring& s) {
  std::string out;
  // Four digits, a space and the terminator take 6 of the 8 bytes, as a wchar_t is 16 bits on
  // Windows: "A" becomes "0041 ".
  char unit[8];
  for (wchar_t c : s) {
    std::snprintf(unit, sizeof unit, "%04x ", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

std::string Utf8(const std::wstring& wide) {
  // Four bytes a unit is more than enough, since a UTF-16 unit needs at most three in UTF-8. For
  // empty input the call returns 0, and so the result is empty.
  std::string text(wide.size() * 4, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &text[0],
                              int(text.size()), nullptr, nullptr);
  text.resize(size_t(n > 0 ? n : 0));
  return text;
}

std::wstring FromUtf8(const std::string& text) {
  // No UTF-8 sequence gives more UTF-16 units than it has bytes, so the byte count is room enough;
  // the resize then cuts the string to what was written.
  std::wstring wide(text.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], int(wide.size()));
  wide.resize(size_t(n > 0 ? n : 0));
  return wide;
}

// wine-runs\<suite>.<case>.<process>.<n>: a folder that did not exist
// before, whatever ran here earlier or runs beside.
std::string CaseDir() {
  static unsigned next = 0;
  std::string base = BuildDir() + "\\wine-runs";
  CreateDirectoryA(base.c_str(), nullptr);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
  // The names of parameterized tests contain "/", which Windows would take for a folder separator.
  for (char& c : name)
    if (c == '/') c = '-';
  for (;;) {
    std::string dir = base + "\\" + name + "." + std::to_string(GetCurrentProcessId()) + "." +
                      std::to_string(next++);
    // The creation itself is the test for a free name, so two programs cannot both be given one
    // folder. A name left by an earlier process with the same id only moves the counter on.
    if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return dir;  // the run then shows why
  }
}

// The fallback texts are in angle brackets, so a failed comparison shows which stage was not
// reached: the start of runwait, or the probe's run.
std::string Outcome::ChildCommandLine() const {
  auto it = record.find("cmdline");
  if (it != record.end()) return Unhex(it->second);
  if (!started) return "<runwait did not start: error " + std::to_string(startError) + ">";
  return "<probe did not run; runwait exited with " + std::to_string(exitCode) +
         (err.empty() ? "" : " and reported [" + err + "]") + ">";
}

std::wstring Outcome::WideChildCommandLine() const {
  auto it = record.find("wcmdline");
  if (it == record.end()) return Widen(ChildCommandLine());
  std::wstring out;
  // Four hex digits make one unit, so "00410042" gives "AB"; an incomplete group at the end is
  // ignored.
  for (size_t i = 0; i + 3 < it->second.size(); i += 4)
    out += static_cast<wchar_t>(std::stoi(it->second.substr(i, 4), nullptr, 16));
  return out;
}

Launch ProbeLaunch(const std::string& tail) {
  Launch l;
  l.commandLine = "runwait.exe" + (tail.empty() ? "" : " " + tail);
  l.comspec = ProbePath();
  return l;
}

// However slowly a busy machine starts it: once it is ready, its console
// handling is in place.
bool WaitForProbe(const std::string& recordPath) {
  // 1200 polls 50 ms apart make about a minute. A record that does not exist yet reads as empty
  // text, so it just counts as not ready.
  for (int i = 0; i < 1200; ++i) {
    if (ParseRecord(ReadFileText(recordPath)).count("ready") != 0) return true;
    Sleep(50);
  }
  return false;
}

// The id may already be another process's by the time a probe is ended:
// only a probe is. A probe that wrote "done" is ending on its own.
bool EndProbeLeftBehind(const std::map<std::string, std::string>& record, DWORD graceMs) {
  // With no pid the probe recorded nothing that could be used to find it, so there is nothing to
  // end.
  auto pid = record.find("pid");
  if (pid == record.end() || record.count("done") != 0) return true;
  HANDLE probe = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                             FALSE, DWORD(std::strtoul(pid->second.c_str(), nullptr, 10)));
  if (probe == nullptr) return true;
  bool ended = WaitForSingleObject(probe, graceMs) == WAIT_OBJECT_0;
  char image[MAX_PATH];
  DWORD size = sizeof image;
  // The name is asked for only if the process outlived the grace time. If the query fails the name
  // stays empty, and the process is left alone like any other that is not a probe.
  std::string name = !ended && QueryFullProcessImageNameA(probe, 0, image, &size) ? image : "";
  if (name.size() >= 9 && name.compare(name.size() - 9, 9, "probe.exe") == 0) {
    TerminateProcess(probe, 99);
    WaitForSingleObject(probe, 10000);
  } else {
    // Reached when the process ended in time or is not a probe; either way no probe had to be
    // ended. False is thus returned only after TerminateProcess was called.
    ended = true;
  }
  CloseHandle(probe);
  return ended;
}

namespace {

// The system's own control routine, started in the process as a thread:
// the event arrives as Windows delivers it, one that no program can send
// included. Both programs must be of one kind, 32-bit or 64-bit.
bool DeliverEvent(HANDLE process, DWORD event) {
  // The address is looked up in this process but used in the other one. That works because Windows
  // maps a system DLL such as kernelbase.dll at the same address in processes of one kind.
  FARPROC routine = GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
  if (routine == nullptr) return false;
  HANDLE thread = CreateRemoteThread(process, nullptr, 0,
                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(routine),
                                     reinterpret_cast<LPVOID>(static_cast<uintptr_t>(event)), 0,
                                     nullptr);
  if (thread == nullptr) return false;
  // Closing the handle does not stop the thread. True means only that the thread was created, not
  // that a handler has already run.
  CloseHandle(thread);
  return true;
}

struct Run {
  Outcome outcome;
  PROCESS_INFORMATION pi = {};
};

}  // namespace

namespace {

// The launch's first entries, then this program's own environment as it
// stands (with the run's variables set); null, the system's own block,
// where the launch puts nothing first.
std::vector<char> EnvironmentBlock(const Launch& launch) {
  std::vector<char> block;
  if (launch.firstEntries.empty()) return block;
  for (const std::string& entry : launch.firstEntries) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(0);
  }
  char* own = GetEnvironmentStringsA();
  // The system's block is a row of null-terminated strings ended by an empty one, where the loop
  // stops; the single null pushed below ends the new block the same way.
  for (const char* entry = own; *entry != 0; entry += std::strlen(entry) + 1)
    block.insert(block.end(), entry, entry + std::strlen(entry) + 1);
  FreeEnvironmentStringsA(own);
  block.push_back(0);
  return block;
}

bool Start(const Launch& launch, STARTUPINFOA& si, Run& run) {
  std::string exe = launch.exe.empty() ? RunwaitPath() : launch.exe;
  std::vector<char> block = EnvironmentBlock(launch);
  void* environment = block.empty() ? nullptr : block.data();
  BOOL started;
  if (launch.wideCommandLine.empty()) {
    // CreateProcess takes a writable command line, and the wide call may change it in place, so
    // each form gets its own null-terminated copy.
    std::vector<char> line(launch.commandLine.begin(), launch.commandLine.end());
    line.push_back(0);
    started = StartRetrying(
        [&] {
          // Handles are inherited only with launch.redirect, without which the files opened for
          // output would not reach the child.
          return CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, launch.redirect,
                                launch.creationFlags, environment, nullptr, &si, &run.pi);
        },
        exe);
  } else {
    std::vector<wchar_t> wide(launch.wideCommandLine.begin(), launch.wideCommandLine.end());
    wide.push_back(0);
    // Only the flags and the three standard handles are carried over from si; a further
    // STARTUPINFOA field that a caller sets must be copied here too.
    STARTUPINFOW siw = {};
    siw.cb = sizeof siw;
    siw.dwFlags = si.dwFlags;
    siw.hStdInput = si.hStdInput;
    siw.hStdOutput = si.hStdOutput;
    siw.hStdError = si.hStdError;
    std::wstring wexe = FromUtf8(exe);
    started = StartRetrying(
        [&] {
          return CreateProcessW(wexe.c_str(), wide.data(), nullptr, nullptr, launch.redirect,
                                launch.creationFlags, environment, nullptr, &siw, &run.pi);
        },
        exe);
  }
  run.outcome.started = started != FALSE;
  run.outcome.startError = started ? 0 : GetLastError();
  run.outcome.pid = started ? run.pi.dwProcessId : 0;
  return run.outcome.started;
}

Outcome RunOnce(const Launch& launch) {
  std::string dir = CaseDir();
  std::string recordPath = dir + "\\record.txt";
  ScopedEnv env;
  // A null value removes COMSPEC, while an empty string sets it to nothing; comspecSet tells the
  // two apart.
  env.Set("COMSPEC", launch.comspecSet ? launch.comspec.c_str() : nullptr);
  // Must follow the Set above, which it overrides. That Set also noted the name, so ScopedEnv
  // removes the wide value as well when the run is over.
  if (!launch.wideComspec.empty()) SetEnvironmentVariableW(L"COMSPEC", launch.wideComspec.c_str());
  env.Set("PROBE_RECORD", recordPath.c_str());
  for (const auto& kv : launch.env) env.Set(kv.first, kv.second.c_str());

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  HANDLE out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
  // These two take precedence over redirect, which is on by default: no output files are made, and
  // out and err in the outcome stay empty.
  if (launch.nullHandles || launch.invalidHandles) {
    HANDLE h = launch.nullHandles ? nullptr : reinterpret_cast<HANDLE>(0x5678);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = h;
  } else if (launch.redirect) {
    out = NewFile(dir + "\\out.txt", true);
    err = NewFile(dir + "\\err.txt", true);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
  }
  Run run;
  Outcome& o = run.outcome;
  if (Start(launch, si, run)) {
    if (launch.ctrlCAfterMs != 0 && WaitForProbe(recordPath)) {
      Sleep(launch.ctrlCAfterMs);
      // Group 0 means every process on this console, this program included.
      o.ctrlCSent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    }
    if (launch.deliverEvent && WaitForProbe(recordPath))
      o.eventDelivered = DeliverEvent(run.pi.hProcess, launch.event);
    // A run still going after a minute is ended with code 99 and has finished false, so a test can
    // tell it from a program that itself returned 99.
    o.finished = WaitForSingleObject(run.pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!o.finished) TerminateProcess(run.pi.hProcess, 99);
    GetExitCodeProcess(run.pi.hProcess, &o.exitCode);
    CloseHandle(run.pi.hProcess);
    CloseHandle(run.pi.hThread);
  }
  if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
    CloseHandle(err);
    o.out = ReadFileText(dir + "\\out.txt");
    o.err = ReadFileText(dir + "\\err.txt");
  }
  // The record is read before the probe is ended, because the probe's pid comes from it. The grace
  // time of 0 means a probe that outlived runwait is ended at once.
  o.record = ParseRecord(ReadFileText(recordPath));
  EndProbeLeftBehind(o.record, 0);
  return o;
}

}  // namespace

// This program's own start of runwait is retried where it is made; when
// runwait reports that Wine failed to create its interpreter, the run is
// made again.
Outcome RunRunwait(const Launch& launch) {
  // At most four runs are made, each in a new folder, and only the last outcome is returned.
  Outcome o = RunOnce(launch);
  for (int attempt = 2; attempt <= 4 && WineFailedToCreateInterpreter(o, launch); ++attempt) {
    // substr(2) drops the leading line break; the check above is true only for reports that begin
    // with one.
    Note("runwait reported that Wine failed to create its interpreter (" + o.err.substr(2) +
         "); run made again, attempt " + std::to_string(attempt));
    Sleep(200);
    o = RunOnce(launch);
  }
  return o;
}

// Wine's ntdll exports this function and that of Windows does not.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

namespace {

// What the platform answers a start, suspended and ended at once, of the
// child command line that runwait composes for this COMSPEC: 0 where it
// starts. The wide form takes the path as it stands, in quotes.
DWORD DirectStartError(const std::string& path, const std::wstring& widePath = L"") {
  PROCESS_INFORMATION pi;
  BOOL started;
  // The composed line is a process heap block that this function must free. The error is saved
  // around HeapFree, which could otherwise replace the value read further down.
  if (widePath.empty()) {
    char* line = ComposeChildCommandLine(Text{path.c_str(), static_cast<uint32_t>(path.size())},
                                         Text{"/C x", 4});
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &si, &pi);
    DWORD error = GetLastError();
    HeapFree(GetProcessHeap(), 0, line);
    SetLastError(error);
  } else {
    std::wstring line = L"\"" + widePath + L"\"  /C x";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &si, &pi);
  }
  // The process was created suspended, so it is ended before any of its own code has run.
  if (!started) return GetLastError();
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return 0;
}

}  // namespace

// Matches the whole of standard error, so a launch that does not redirect it is never repeated.
bool WineFailedToCreateInterpreter(const Outcome& o, const Launch& launch) {
  DWORD reported = o.err == "\r\nError 1359: ."  ? ERROR_INTERNAL_ERROR
                   : o.err == "\r\nError 193: ." ? ERROR_BAD_EXE_FORMAT
                                                  : 0;
  if (!o.started || o.ProbeRan() || reported == 0) return false;
  if (!launch.comspecSet && launch.wideComspec.empty()) return false;
  DWORD direct = DirectStartError(launch.comspec, launch.wideComspec);
  // After a report of 193, a direct start that succeeds gives true. One that fails with 1359 gives
  // false and a note, and one that fails with 193 too gives false without a note, as the two
  // agree.
  if (direct == 0 || (direct == ERROR_INTERNAL_ERROR && reported == ERROR_INTERNAL_ERROR))
    return true;
  if (direct != reported)
    Note("runwait reported " + std::to_string(reported) +
         " for a start that the platform answers with error " + std::to_string(direct) +
         ": not made again");
  return false;
}

namespace {

// The report that runwait owes for a start of this path, from what the
// platform itself answers a direct start of the same child command line;
// Windows and Wine differ in places (3 or 2 for a missing folder).
std::string ReportForDirectStart(const std::string& path) {
  // A path that does start yields a text no report can equal, so a wrongly chosen COMSPEC fails
  // the comparison in CheckFailedStart. A code without a message leaves the place empty, as in
  // "Error 193: .".
  DWORD error = DirectStartError(path);
  if (error == 0) return "<it starts>";
  int16_t code = Last2DosError(error);
  const ShortString* message = DosErrorMessage(code);
  return "\r\nError " + std::to_string(code) + ": " +
         (message ? std::string(message->chars, message->length) : "") + ".";
}

}  // namespace

void CheckFailedStart(const std::string& comspec, const std::string& underWine) {
  Launch l = ProbeLaunch("x");
  l.comspec = comspec;
  l.redirect = true;
  Outcome o = RunRunwait(l);
  EXPECT_TRUE(o.finished);
  // Also shows that runwait itself started, since an outcome without a start keeps kNotStarted.
  EXPECT_EQ(o.exitCode, 0u);
  EXPECT_TRUE(!o.ProbeRan());
  EXPECT_EQ(o.out, std::string());
  EXPECT_EQ(o.err, ReportForDirectStart(comspec));
  // The direct start adapts to the platform, so under Wine the report is also held to a fixed
  // text.
  if (UnderWine()) EXPECT_EQ(o.err, underWine);
}

// Two hex digits make one byte, so "4142" gives "AB"; an odd last digit is ignored.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ReadFileText(const std::string& path) {
  // Sharing for writing lets a record be read while the probe has it open. A file that cannot be
  // opened gives the same empty text as an empty one.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char buf[65536];
  DWORD n;
  while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  CloseHandle(f);
  return text;
}

// Empty also when the path is too long for the buffer, by the same length check as in RunwaitPath.
std::string WineSaid() {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_WINE_STDERR", path, sizeof path);
  return n > 0 && n < sizeof path ? ReadFileText(std::string(path, n)) : std::string();
}

// Replaces what the file held. The handle is not inheritable, so a child started meanwhile cannot
// keep the file open.
void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE f = NewFile(path, false);
  DWORD n;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(f);
}
