#include "tests/wine/launch.h"

#include <gtest/gtest.h>

#include <vector>

#include "launcher/report.h"
#include "services/process.h"

namespace {

std::string Dir(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

HANDLE NewFile(const std::string& path, bool inheritable) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, inheritable};
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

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

namespace {

// The variables a run sets are taken back afterwards, so runs stay apart.
struct ScopedEnv {
  std::vector<std::string> names;
  void Set(const std::string& name, const char* value) {
    names.push_back(name);
    SetEnvironmentVariableA(name.c_str(), value);
  }
  ~ScopedEnv() {
    for (const std::string& n : names) SetEnvironmentVariableA(n.c_str(), nullptr);
  }
};

}  // namespace

std::string BuildDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return Dir(path);
}

// RUNWAIT_EXE names another build to start, such as the 64-bit one from a
// 32-bit test program.
std::string RunwaitPath() {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("RUNWAIT_EXE", path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : BuildDir() + "\\runwait.exe";
}
std::string ProbePath() { return BuildDir() + "\\probe.exe"; }

std::string Outcome::ChildCommandLine() const {
  auto it = record.find("cmdline");
  return it == record.end() ? "<probe did not run>" : Unhex(it->second);
}

std::wstring Outcome::WideChildCommandLine() const {
  auto it = record.find("wcmdline");
  if (it == record.end()) return L"<probe did not run>";
  std::wstring out;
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

Outcome RunRunwait(const Launch& launch) {
  Outcome o;
  // Each test program has a folder of its own, so that groups run side by side.
  std::string dir = BuildDir() + "\\wine-runs";
  CreateDirectoryA(dir.c_str(), nullptr);
  dir += "\\" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string recordPath = dir + "\\record.txt";
  DeleteFileA(recordPath.c_str());
  ScopedEnv env;
  env.Set("COMSPEC", launch.comspecSet ? launch.comspec.c_str() : nullptr);
  if (!launch.wideComspec.empty()) SetEnvironmentVariableW(L"COMSPEC", launch.wideComspec.c_str());
  env.Set("PROBE_RECORD", recordPath.c_str());
  for (const auto& kv : launch.env) env.Set(kv.first, kv.second.c_str());

  STARTUPINFOA si = {};
  si.cb = sizeof si;
  HANDLE out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
  if (launch.redirect) {
    out = NewFile(dir + "\\out.txt", true);
    err = NewFile(dir + "\\err.txt", true);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
  } else if (launch.nullHandles || launch.invalidHandles) {
    HANDLE h = launch.nullHandles ? nullptr : reinterpret_cast<HANDLE>(0x5678);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = h;
  }
  std::vector<char> line(launch.commandLine.begin(), launch.commandLine.end());
  line.push_back(0);
  PROCESS_INFORMATION pi = {};
  if (launch.wideCommandLine.empty()) {
    o.started = CreateProcessA(RunwaitPath().c_str(), line.data(), nullptr, nullptr,
                               launch.redirect, launch.creationFlags, nullptr, nullptr, &si, &pi);
  } else {
    std::vector<wchar_t> wide(launch.wideCommandLine.begin(), launch.wideCommandLine.end());
    wide.push_back(0);
    STARTUPINFOW siw = {};
    siw.cb = sizeof siw;
    siw.dwFlags = si.dwFlags;
    siw.hStdInput = si.hStdInput;
    siw.hStdOutput = si.hStdOutput;
    siw.hStdError = si.hStdError;
    std::string exe = RunwaitPath();
    std::wstring wexe(exe.begin(), exe.end());
    o.started = CreateProcessW(wexe.c_str(), wide.data(), nullptr, nullptr, launch.redirect,
                               launch.creationFlags, nullptr, nullptr, &siw, &pi);
  }
  if (o.started) {
    if (launch.ctrlCAfterMs != 0) {
      // Sent only once the probe runs and handles Ctrl+C as asked, however
      // slowly a busy machine starts it.
      for (int i = 0; i < 600 && ParseRecord(ReadFileText(recordPath)).count("ready") == 0; ++i)
        Sleep(50);
      Sleep(launch.ctrlCAfterMs);
      o.ctrlCSent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    }
    o.finished = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!o.finished) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &o.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  if (launch.redirect) {
    CloseHandle(out);
    CloseHandle(err);
    o.out = ReadFileText(dir + "\\out.txt");
    o.err = ReadFileText(dir + "\\err.txt");
  }
  o.record = ParseRecord(ReadFileText(recordPath));
  return o;
}

namespace {

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The report that runwait owes for a start of this path, from what the
// platform itself answers a direct start of the same child command line;
// Windows and Wine differ in places (3 or 2 for a missing folder).
std::string ReportForDirectStart(const std::string& path) {
  char* line = ComposeChildCommandLine(Text{path.c_str(), static_cast<uint32_t>(path.size())},
                                       Text{"/C x", 4});
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                nullptr, &si, &pi);
  DWORD error = GetLastError();
  HeapFree(GetProcessHeap(), 0, line);
  if (started) {
    TerminateProcess(pi.hProcess, 0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return "<it starts>";
  }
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
  EXPECT_EQ(o.exitCode, 0u);
  EXPECT_TRUE(!o.ProbeRan());
  EXPECT_EQ(o.out, std::string());
  EXPECT_EQ(o.err, ReportForDirectStart(comspec));
  if (UnderWine()) EXPECT_EQ(o.err, underWine);
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ReadFileText(const std::string& path) {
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

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE f = NewFile(path, false);
  DWORD n;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(f);
}
