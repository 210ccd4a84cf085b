// Shared state of the stand-in kernel32: its handle table and call log.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/standin/control.h"

namespace standin {

enum class Kind { ConsoleOutput, ConsoleInput, File, Process, Thread };

struct Object {
  Kind kind;
  DWORD fileType;
  std::string contents;
  size_t readAt = 0;  // where the next ReadFile starts
};

struct Console {
  bool exists = false;
  SHORT width = 0, height = 0;
  std::vector<uint32_t> chars;  // code page << 8 | byte, or the byte below 0x80
  std::vector<WORD> attrs;
  SMALL_RECT window{};
  COORD cursor{};
  WORD attribute = 7;
  UINT outputCP = 437;
};

extern std::map<uintptr_t, Object> handles;
extern Console console;
extern std::vector<std::string> calls;

// The object behind a handle, or null (and the last error set to 6).
Object* Find(HANDLE handle, Kind kind);
HANDLE NewHandle(Kind kind, DWORD fileType);
void Log(const std::string& call);
std::string RoleOf(HANDLE handle);
void ResetConsole();

}  // namespace standin
