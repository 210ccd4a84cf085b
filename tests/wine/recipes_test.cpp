// runwait where it is used: the places of docs/recipes.md, each driven as
// that place drives it, with the recipe's own lines.
//
//   place                          what is checked
//   Python's subprocess, a list    each row of the recipe's table, read from
//                                  docs/recipes.md: the line it gives is the
//                                  one subprocess.list2cmdline makes, and
//                                  reaches the probe as its last cell says
//                                  (tests/recipes/python-lines.py)
//   an NSIS installer, silent      the command wrote, paused and wrote again
//   (ExecWait)                     before the installer's next step wrote,
//                                  and ExecWait saw exit code 0
//   an MSI custom action,          the same, between the deferred custom
//   msiexec /qn                    action and the next one
//   a shortcut started by the      runwait still ran while the command
//   shell (IShellLinkW, then       paused, and had both lines written when
//   ShellExecuteEx)                it ended (the shell gives no process
//                                  handle for a shortcut under Wine: runwait
//                                  is found as the pause's grandparent)
//
// The command pauses in the probe, which sleeps: were runwait not to wait,
// the next step would come before the command's last line.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/launch.h"

namespace {

const char kPauseMs[] = "1500";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Starts a program with a command line of its own and waits for it, within
// two minutes; its exit code, or kNotStarted.
DWORD RunAndWait(const std::string& commandLine) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  if (!StartRetrying([&] { return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                                                 nullptr, nullptr, &si, &pi); },
                     commandLine))
    return kNotStarted;
  DWORD code = kNotStarted;
  if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

// The probe as the command's pause: it sleeps, then ends.
struct Pause {
  ScopedEnv env;
  explicit Pause(const std::string& dir) {
    env.Set("PROBE_SLEEP_MS", kPauseMs);
    env.Set("PROBE_RECORD", (dir + "\\probe.txt").c_str());
  }
};

const std::vector<std::string> kInOrder = {"command, first", "command, last"};

// The process two generations above this one (the probe's interpreter's
// parent: the runwait that started it), where it still runs and its program
// is runwait.exe; null otherwise.
HANDLE GrandparentRunwait(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<PROCESSENTRY32W> all;
  PROCESSENTRY32W e = {};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snapshot, &e); more; more = Process32NextW(snapshot, &e))
    all.push_back(e);
  CloseHandle(snapshot);
  const auto parent = [&](DWORD of) -> const PROCESSENTRY32W* {
    for (const PROCESSENTRY32W& p : all)
      if (p.th32ProcessID == of)
        for (const PROCESSENTRY32W& q : all)
          if (q.th32ProcessID == p.th32ParentProcessID) return &q;
    return nullptr;
  };
  const PROCESSENTRY32W* interpreter = parent(pid);
  const PROCESSENTRY32W* runwait = interpreter ? parent(interpreter->th32ProcessID) : nullptr;
  if (runwait == nullptr || lstrcmpiW(runwait->szExeFile, L"runwait.exe") != 0) return nullptr;
  return OpenProcess(SYNCHRONIZE, FALSE, runwait->th32ProcessID);
}

}  // namespace

TEST(recipes, python_subprocess_argument_lists) {
  const std::string rows = ReadFileText(BuildDir() + "\\python-lines.txt");
  ASSERT_FALSE(rows.empty()) << "no python-lines.txt beside the test program: the build makes it";
  int checked = 0;
  for (const std::string& row : Lines(rows)) {
    std::vector<std::string> cells;
    for (size_t at = 0;;) {
      const size_t tab = row.find('\t', at);
      cells.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    ASSERT_EQ(cells.size(), 4u) << "not the list, the line made, the line said and the text: " << row;
    const std::string &what = cells[0], &line = cells[1], &said = cells[2], &text = cells[3];
    SCOPED_TRACE(what + ": " + line);
    EXPECT_EQ(said, line) << "docs/recipes.md gives another line than list2cmdline makes";
    Launch l = ProbeLaunch("");
    l.commandLine = line;
    Outcome o = RunRunwait(l);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), "\"" + ProbePath() + "\"  /C " + text)
        << "docs/recipes.md says cmd receives /C " << text;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no row of docs/recipes.md's Python table";
}

TEST(recipes, nsis_installer_waits_for_the_command) {
  const std::string dir = CaseDir();
  Pause pause(dir);
  ScopedEnv env;
  env.Set("RUNWAIT_ORDER_DIR", dir.c_str());
  env.Set("RUNWAIT_ORDER_PAUSE", ProbePath().c_str());
  ASSERT_EQ(RunAndWait("\"" + BuildDir() + "\\recipe-nsis.exe\" /S"), 0u);
  std::vector<std::string> want = kInOrder;
  want.push_back("installer, next step: exit code 0");
  EXPECT_EQ(Lines(ReadFileText(dir + "\\order.txt")), want);
}

TEST(recipes, msi_custom_action_waits_for_the_command) {
  const std::string dir = CaseDir(), msi = BuildDir() + "\\recipe-msi.msi";
  Pause pause(dir);
  RunAndWait("msiexec /qn /x \"" + msi + "\"");  // one left behind would skip its actions
  const DWORD installed =
      RunAndWait("msiexec /qn /i \"" + msi + "\" ORDERDIR=" + dir + " PAUSE=" + ProbePath());
  const std::string order = ReadFileText(dir + "\\order.txt");
  EXPECT_EQ(RunAndWait("msiexec /qn /x \"" + msi + "\""), 0u) << "the uninstall";
  ASSERT_EQ(installed, 0u) << order;
  std::vector<std::string> want = kInOrder;
  want.push_back("installer, next step");
  EXPECT_EQ(Lines(order), want);
}

TEST(recipes, shortcut_started_by_the_shell_runs_the_command) {
  const std::string dir = CaseDir();
  Pause pause(dir);
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void**>(&link))));
  // Target: the program, then its arguments; Start in: the case's folder.
  link->SetPath(Widen(RunwaitPath()).c_str());
  link->SetArguments(Widen("\"echo command, first>>order.txt&& " + ProbePath() +
                           "&& echo command, last>>order.txt\"").c_str());
  link->SetWorkingDirectory(Widen(dir).c_str());
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  const std::wstring lnk = Widen(dir + "\\order.lnk");
  ASSERT_TRUE(SUCCEEDED(file->Save(lnk.c_str(), TRUE)));
  file->Release();
  link->Release();
  // As Explorer starts a shortcut: the shell resolves it and starts its target.
  SHELLEXECUTEINFOW run = {};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  run.lpFile = lnk.c_str();
  run.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&run)) << "ShellExecuteEx: error " << GetLastError();
  if (run.hProcess != nullptr) CloseHandle(run.hProcess);
  ASSERT_TRUE(WaitForProbe(dir + "\\probe.txt")) << "the command's pause never began";
  const std::string pid = ParseRecord(ReadFileText(dir + "\\probe.txt"))["pid"];
  HANDLE runwait = GrandparentRunwait(DWORD(std::stoul(pid)));
  ASSERT_NE(runwait, nullptr) << "no runwait.exe ran while its command paused";
  EXPECT_EQ(WaitForSingleObject(runwait, 120000), DWORD(WAIT_OBJECT_0));
  CloseHandle(runwait);
  EXPECT_EQ(Lines(ReadFileText(dir + "\\order.txt")), kInOrder) << "when runwait had ended";
  CoUninitialize();
}
