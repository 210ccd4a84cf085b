// A stand-in command interpreter for the Wine tests. It records how it was
// started into the file named by PROBE_RECORD, one "key=value" line each:
//   pid       its process id, so that a probe runwait left behind can be ended
//   cmdline   its exact command line, hex-encoded
//   wcmdline  the same as the system holds it, 16-bit units, 4 hex digits each
//   cwd       its current directory
//   priority  its priority class, hex
//   startup   dwFlags and wShowWindow of its startup record
//   title     the console title it was given
//   env       its environment block, hex-encoded
//   handle    "inherited" or "absent", for the handle named by PROBE_HANDLE
//   ready     written just before it sleeps
//   done      written last, after PROBE_SLEEP_MS milliseconds
// With PROBE_CTRL_C=swallow it handles Ctrl+C and Ctrl+Break itself, notes
// each as "event=<n>" (0 for Ctrl+C), and goes on; otherwise they end it, as
// Windows' default does.
// It then exits with PROBE_EXIT (default 0), or crashes when PROBE_CRASH=1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Hex(const char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string WideHex(const wchar_t* units) {
  std::string out;
  char unit[8];
  for (; *units != 0; ++units) {
    std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(*units));
    out += unit;
  }
  return out;
}

std::string Env(const char* name) {
  char value[1024];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string EnvironmentBlock() {
  char* block = GetEnvironmentStringsA();
  const char* p = block;
  while (*p) p += std::strlen(p) + 1;
  std::string hex = Hex(block, static_cast<size_t>(p - block));
  FreeEnvironmentStringsA(block);
  return hex;
}

HANDLE record = INVALID_HANDLE_VALUE;

void Append(HANDLE file, const std::string& line) {
  DWORD written;
  std::string text = line + "\n";
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

BOOL WINAPI Swallow(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  Append(record, "event=" + std::to_string(event));
  return TRUE;
}

}  // namespace

int main() {
  if (Env("PROBE_CTRL_C") == "swallow") SetConsoleCtrlHandler(Swallow, TRUE);
  std::string recordPath = Env("PROBE_RECORD");
  record = recordPath.empty()
               ? INVALID_HANDLE_VALUE
               : CreateFileA(recordPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Append(record, "pid=" + std::to_string(GetCurrentProcessId()));
  const char* line = GetCommandLineA();
  Append(record, "cmdline=" + Hex(line, std::strlen(line)));
  Append(record, "wcmdline=" + WideHex(GetCommandLineW()));
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  Append(record, std::string("cwd=") + cwd);
  char text[200];
  std::snprintf(text, sizeof text, "priority=%lx", GetPriorityClass(GetCurrentProcess()));
  Append(record, text);
  STARTUPINFOA startup;
  GetStartupInfoA(&startup);
  std::snprintf(text, sizeof text, "startup=flags:%lx show:%u", startup.dwFlags,
                startup.wShowWindow);
  Append(record, text);
  Append(record, std::string("title=") + (startup.lpTitle ? startup.lpTitle : ""));
  Append(record, "env=" + EnvironmentBlock());
  std::string handle = Env("PROBE_HANDLE");
  if (!handle.empty()) {
    DWORD flags;
    HANDLE h = reinterpret_cast<HANDLE>(std::strtoul(handle.c_str(), nullptr, 0));
    Append(record, GetHandleInformation(h, &flags) ? "handle=inherited" : "handle=absent");
  }
  Append(record, "ready=1");  // its Ctrl+C handling is in place from here on
  std::string sleep = Env("PROBE_SLEEP_MS");
  if (!sleep.empty()) Sleep(std::strtoul(sleep.c_str(), nullptr, 0));
  Append(record, "done=1");
  CloseHandle(record);
  if (Env("PROBE_CRASH") == "1") *static_cast<volatile int*>(nullptr) = 1;
  return static_cast<int>(std::strtoul(Env("PROBE_EXIT").c_str(), nullptr, 0));
}
