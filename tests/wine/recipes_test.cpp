// runwait where it is used: the places of docs/recipes.md, each driven as
// that place drives it, with the recipe's own lines read from the document
// (tests/recipes/recipe-blocks.py and python-lines.py write them beside the
// build), only the command, the folder and runwait's path filled.
//
//   place                          what is checked
//   Python's subprocess, a list    each row of the recipe's table: the line
//                                  it gives is the one
//                                  subprocess.list2cmdline makes, and reaches
//                                  the probe as its last cell says
//   the README's join table        each line typed reaches the probe as its
//                                  row says
//   an NSIS installer, silent      the command wrote, paused and wrote again,
//   (the recipe's lines)           in $OUTDIR, before the installer's next
//                                  step wrote, and ExecWait saw exit code 0
//   the recipe's MSI, msiexec /qn  the command wrote, paused and wrote again
//                                  in the install folder before msiexec ended
//   a shortcut started by the      runwait still ran while the command
//   shell (IShellLinkW, then       paused, in Start in, and had both lines
//   ShellExecuteEx)                written when it ended (the shell gives no
//                                  process handle for a shortcut under Wine:
//                                  runwait is found as the pause's
//                                  grandparent)
//   the schtasks line, through     cmd hands the stand-in schtasks the whole
//   cmd to a stand-in schtasks     /tr; started as the task would start it,
//                                  that hands cmd the recipe's command, which
//                                  runs in its folder, its output in the log
//
// The command pauses in the probe, which sleeps: were a caller not to wait,
// its next step would come before the command's last line.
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

// Starts a program with a command line of its own, in FOLDER where one is
// given, and waits for it, within two minutes; its exit code, or
// kNotStarted.
DWORD RunAndWait(const std::string& commandLine, const char* folder = nullptr) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  if (!StartRetrying([&] { return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                                                 nullptr, folder, &si, &pi); },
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

// A document's block, as recipe-blocks.py wrote it beside the build.
std::string Block(const std::string& name) {
  return ReadFileText(BuildDir() + "\\recipes\\" + name);
}

// The text with its one example replaced; a document that no longer holds
// the example fails the case, rather than running something else.
std::string Filled(std::string text, const std::string& example, const std::string& value) {
  const size_t at = text.find(example);
  EXPECT_NE(at, std::string::npos) << "the recipe no longer holds " << example << ": " << text;
  if (at != std::string::npos) text.replace(at, example.size(), value);
  return text;
}

// A folder as the probe's record gives it, to compare: no trailing
// backslash, in capitals.
std::string FolderKey(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  CharUpperBuffA(&path[0], DWORD(path.size()));
  return path;
}

// Where the probe, the command's pause, ran.
std::string PauseFolder(const std::string& dir) {
  return FolderKey(ParseRecord(ReadFileText(dir + "\\probe.txt"))["cwd"]);
}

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

TEST(recipes, readme_join_table) {
  int checked = 0;
  for (const std::string& row : Lines(Block("join-lines.txt"))) {
    const size_t tab = row.find('\t');
    const std::string typed = row.substr(0, tab), text = tab == std::string::npos ? "" : row.substr(tab + 1);
    SCOPED_TRACE(typed);
    Launch l = ProbeLaunch("");
    l.commandLine = typed;
    Outcome o = RunRunwait(l);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.ChildCommandLine(), "\"" + ProbePath() + "\"  " + text)
        << "the README says the interpreter receives " << (text.empty() ? "no /C" : text);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no row of the README's join table";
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
  EXPECT_EQ(Lines(ReadFileText(dir + "\\order.txt")), want) << "in $INSTDIR, the recipe's $OUTDIR";
  EXPECT_EQ(PauseFolder(dir), FolderKey(dir)) << "the command ran elsewhere than $OUTDIR";
}

// The recipe's own MSI installs for the user, into %LOCALAPPDATA%\Example,
// and runs its command there.
TEST(recipes, msi_custom_action_waits_for_the_command) {
  const std::string dir = CaseDir(), msi = BuildDir() + "\\recipe-msi.msi";
  char local[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local)));
  const std::string installed_dir = std::string(local) + "\\Example";
  Pause pause(dir);
  RunAndWait("msiexec /qn /x \"" + msi + "\"");  // one left behind would skip its action
  DeleteFileA((installed_dir + "\\order.txt").c_str());
  const DWORD installed = RunAndWait("msiexec /qn /i \"" + msi + "\" PAUSE=" + ProbePath());
  const std::string order = ReadFileText(installed_dir + "\\order.txt");
  DeleteFileA((installed_dir + "\\order.txt").c_str());
  EXPECT_EQ(RunAndWait("msiexec /qn /x \"" + msi + "\""), 0u) << "the uninstall";
  ASSERT_EQ(installed, 0u) << order;
  EXPECT_EQ(Lines(order), kInOrder) << "in " << installed_dir << ", when msiexec had ended";
  EXPECT_EQ(PauseFolder(dir), FolderKey(installed_dir)) << "the command ran elsewhere than the install folder";
}

TEST(recipes, shortcut_started_by_the_shell_runs_the_command) {
  const std::string dir = CaseDir();
  Pause pause(dir);
  // Target: the program, its first quoted part, then its arguments, the
  // command in one pair of quotes; Start in: the folder.
  const std::vector<std::string> recipe = Lines(Block("recipe-shortcut.txt"));
  ASSERT_EQ(recipe.size(), 2u) << "not the Target and Start in";
  const size_t program_end = recipe[0].find("\" ", 1);
  ASSERT_TRUE(recipe[0][0] == '"' && program_end != std::string::npos) << recipe[0];
  const std::string program = recipe[0].substr(1, program_end - 1), arguments = recipe[0].substr(program_end + 2);
  ASSERT_TRUE(arguments.size() > 2 && arguments.front() == '"' && arguments.back() == '"') << arguments;
  const std::string command = arguments.substr(1, arguments.size() - 2);
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void**>(&link))));
  link->SetPath(Widen(Filled(program, program, RunwaitPath())).c_str());
  link->SetArguments(Widen(Filled(arguments, command, "echo command, first>>order.txt&& " + ProbePath() +
                                                      "&& echo command, last>>order.txt")).c_str());
  link->SetWorkingDirectory(Widen(Filled(recipe[1], recipe[1], dir)).c_str());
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
  EXPECT_EQ(Lines(ReadFileText(dir + "\\order.txt")), kInOrder) << "in Start in, when runwait had ended";
  CoUninitialize();
}

// The recipe's schtasks line, its runwait path, folder and log made the
// case's, run by cmd from a batch file beside a stand-in schtasks (the
// probe, which cmd finds in the current folder first) that records how it
// was started. The task's command is its /tr as schtasks reads it, started
// as the Task Scheduler starts one, from another folder.
TEST(recipes, schtasks_line_hands_the_whole_command_to_the_task) {
  const std::string dir = CaseDir();
  std::string line = Block("recipe-schtasks.txt");
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line = Filled(line, "C:\\Users\\me\\AppData\\Local\\Programs\\runwait\\runwait.exe", RunwaitPath());
  line = Filled(line, "C:\\logs\\backup.log", dir + "\\backup.log");
  line = Filled(line, "C:\\backup", dir);
  WriteFileText(dir + "\\line.cmd", "@" + line + "\r\n");
  WriteFileText(dir + "\\backup.cmd", "@echo backup ran in %CD%\r\n");
  ASSERT_TRUE(CopyFileA(ProbePath().c_str(), (dir + "\\schtasks.exe").c_str(), FALSE));
  {
    ScopedEnv env;
    env.Set("PROBE_RECORD", (dir + "\\schtasks.txt").c_str());
    ASSERT_NE(RunAndWait("cmd /C \"" + dir + "\\line.cmd\"", dir.c_str()), kNotStarted)
        << "cmd did not start, or did not end within two minutes";
  }
  const std::wstring asked = FromUtf8(Unhex(ParseRecord(ReadFileText(dir + "\\schtasks.txt"))["cmdline"]));
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(asked.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  std::string task;
  for (int i = 0; i + 1 < argc; ++i)
    if (lstrcmpiW(argv[i], L"/tr") == 0) task = Utf8(argv[i + 1]);
  LocalFree(argv);
  ASSERT_FALSE(task.empty()) << "schtasks was given no /tr: " << Utf8(asked);
  const std::string command = "cd /d " + dir + "&& backup.cmd > " + dir + "\\backup.log 2>&1";
  EXPECT_EQ(task, "\"" + RunwaitPath() + "\" \"" + command + "\"") << "cmd handed schtasks another /tr";
  {  // what cmd receives, the probe in its place
    ScopedEnv env;
    env.Set("COMSPEC", ProbePath().c_str());
    env.Set("PROBE_RECORD", (dir + "\\interpreter.txt").c_str());
    EXPECT_EQ(RunAndWait(task), 0u);
    EXPECT_EQ(Unhex(ParseRecord(ReadFileText(dir + "\\interpreter.txt"))["cmdline"]),
              "\"" + ProbePath() + "\"  /C " + command);
  }
  EXPECT_EQ(RunAndWait(task), 0u);  // from this program's folder, not the task's
  EXPECT_EQ(Lines(ReadFileText(dir + "\\backup.log")), std::vector<std::string>{"backup ran in " + dir})
      << "the task's command did not run in its folder, or its output missed the log";
}
