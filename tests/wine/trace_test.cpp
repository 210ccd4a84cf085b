// What the real runwait.exe asks of kernel32 itself, read from Wine's relay
// trace of its process: what no outcome shows in a run of seconds, such as a
// wait with a time-out longer than the command took.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

namespace {

struct Call {
  std::string name;       // the function, without its module
  std::string arguments;  // as the trace prints them, in hex
};

// SizeOfImage from the program's own headers: the range that its code, and
// so the return address of each of its own calls, lies in.
unsigned long long ImageSize(const std::string& path) {
  std::string image = ReadFileText(path);
  if (image.size() < 0x40) return 0;
  size_t pe = static_cast<unsigned char>(image[0x3c]) | static_cast<unsigned char>(image[0x3d]) << 8;
  size_t field = pe + 24 + 56;  // the signature, the file header, then the optional header's
  if (image.size() < field + 4) return 0;
  unsigned long long size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<unsigned char>(image[field + size_t(i)]);
  return size;
}

unsigned long long Hex(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 16); }

// The calls that the process pid made from its own image, in their order, in
// a trace with process ids (+pid), relayed calls (+relay) and where each
// module was loaded (+loaddll):
//   PPPP:TTTT:trace:loaddll:build_module Loaded L"...\runwait.exe" at 00400000: native
//   PPPP:TTTT:Call KERNEL32.Sleep(00000001) ret=00402208
// A call whose return address lies outside the image is a system DLL's on
// the program's behalf, and is left out.
std::vector<Call> OwnCalls(const std::string& trace, DWORD pid, unsigned long long size) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(pid));
  std::vector<Call> calls;
  unsigned long long base = 0;
  bool loaded = false;
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    std::string line = trace.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 5, prefix) != 0) continue;
    size_t loadedAt = line.find("runwait.exe\" at ");
    if (!loaded && line.find("Loaded L") != std::string::npos && loadedAt != std::string::npos) {
      base = Hex(line.substr(loadedAt + 16));
      loaded = true;
      continue;
    }
    size_t call = line.find(":Call ");
    size_t open = line.find('(', call);
    size_t ret = line.rfind(") ret=");
    if (!loaded || call == std::string::npos || open == std::string::npos || ret == std::string::npos ||
        ret < open)
      continue;
    unsigned long long from = Hex(line.substr(ret + 6));
    if (from < base || from >= base + size) continue;
    std::string function = line.substr(call + 6, open - call - 6);
    calls.push_back({function.substr(function.rfind('.') + 1), line.substr(open + 1, ret - open - 1)});
  }
  return calls;
}

// Wine relays only these functions while this is in place (its RelayInclude
// setting, read as each process starts), so that the trace of runwait and
// its interpreter stays a few lines long; taken away after the run.
struct RelayOnly {
  HKEY key = nullptr;
  explicit RelayOnly(const char* functions) {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Debug", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      key = nullptr;
    else
      RegSetValueExA(key, "RelayInclude", 0, REG_SZ, reinterpret_cast<const BYTE*>(functions),
                     static_cast<DWORD>(std::strlen(functions) + 1));
  }
  ~RelayOnly() {
    if (key == nullptr) return;
    RegDeleteValueA(key, "RelayInclude");
    RegCloseKey(key);
  }
};

std::string Shown(const std::vector<Call>& calls) {
  std::string out;
  for (const Call& c : calls) out += c.name + "(" + c.arguments + ") ";
  return out;
}

}  // namespace

// runwait waits for its interpreter with no time-out, and then pauses 1 ms,
// each once, in that order; what its own code calls, not what Wine calls on
// its behalf:
//   call                  wanted
//   WaitForSingleObject   once, time-out ffffffff (INFINITE)
//   Sleep                 once, 00000001 (1 ms), after the wait
//
// Only Wine traces a program so: on Windows itself the case skips (a
// declared skip of the Windows jobs); under Wine, a run without Wine's
// standard error (RUNWAIT_WINE_STDERR, from tools/lib/wine-in-pty) has no
// trace to read, and fails.
TEST(trace, runwait_waits_without_a_time_out_then_pauses_1_ms) {
  RUNWAIT_NEEDS_WINES_WORDS("only Wine's relay trace shows a program's own calls");
  unsigned long long size = ImageSize(RunwaitPath());
  ASSERT_GT(size, 0u) << RunwaitPath() << ": no image size in its headers";
  const size_t before = WineSaid().size();
  // Both modules: a Wine that forwards kernel32's export relays it under
  // kernelbase (Wine 8 and 10 relay these two under KERNEL32).
  RelayOnly relay("KERNEL32.WaitForSingleObject;KERNEL32.Sleep;KERNELBASE.WaitForSingleObject;"
                  "KERNELBASE.Sleep");
  Launch l = ProbeLaunch("x");
  l.env["WINEDEBUG"] = "-all,+pid,+relay,+loaddll";
  Outcome o = RunRunwait(l);
  ASSERT_TRUE(o.ProbeRan()) << o.ChildCommandLine();
  EXPECT_EQ(o.exitCode, 0u);
  std::string said = WineSaid();
  std::vector<Call> calls = OwnCalls(said.substr(before < said.size() ? before : said.size()), o.pid, size);
  ASSERT_FALSE(calls.empty()) << "no call of runwait's own (pid " << o.pid << ") in Wine's trace";
  std::vector<std::string> waits, sleeps;
  size_t waitAt = calls.size(), sleepAt = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    if (c.name == "WaitForSingleObject") {
      waits.push_back(c.arguments.substr(c.arguments.find(',') + 1));
      waitAt = i;
    }
    if (c.name == "Sleep") {
      sleeps.push_back(c.arguments);
      sleepAt = i;
    }
  }
  SCOPED_TRACE(Shown(calls));
  EXPECT_EQ(waits, std::vector<std::string>{"ffffffff"});
  EXPECT_EQ(sleeps, std::vector<std::string>{"00000001"});
  EXPECT_LT(waitAt, sleepAt);
}
