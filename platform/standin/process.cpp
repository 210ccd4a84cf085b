// Stand-in process, environment, memory and file calls.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/standin/state.h"

namespace standin {

// Closing a handle erases its entry, and a file's contents go with it. A map leaves the pointers
// that Find returned valid while other entries come and go.
std::map<uintptr_t, Object> handles;
std::vector<std::string> calls;

namespace {

uintptr_t nextHandle = 0x100;
DWORD lastError = 0;
std::string modulePath = "C:\\runwait\\runwait.exe";
bool modulePathFails = false;
std::string commandLine = "runwait.exe";
bool commandLineLost = false;
// While a flag is false, the wide form is made from the single-byte one at each call.
bool wideCommandLineSet = false, wideEnvironmentSet = false;
std::u16string wideCommandLine, wideEnvironment;
// The first NUL ends the entry, the second the block.
std::string environment = std::string("COMSPEC=C:\\cmd.exe") + '\0' + '\0';
bool noEnvironment = false;
int openEnvironmentBlocks = 0;
int openHeapBlocks = 0;
// Allocations that may still succeed: 0 refuses every further one, and -1 sets no limit.
int heapAllowance = -1;
int heapRefusal = -1;  // allocations until the one refused alone
int heapAllocations = 0;
std::vector<CreateCall> createCalls;
DWORD createError = 0;
HANDLE stdIn = nullptr, stdOut = nullptr, stdErr = nullptr;
// Each thread has its own values, but the slot numbers are common to all. Reset clears the values
// of the calling thread only.
thread_local void* tlsSlots[64];
DWORD nextTlsSlot = 0;
// Set only while RunToExit is running; when it is null, ExitProcess ends the real process.
std::jmp_buf* exitJump = nullptr;
int exitCode = 0;

// The stand-in's code page: each byte is the unit of the same number.
std::u16string ByteForUnit(const std::string& bytes) {
  std::u16string units;
  // Goes through unsigned char because plain char may be signed: the byte 0xE9 would then become
  // 0xFFE9 instead of 0x00E9.
  for (char c : bytes) units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return units;
}

// An environment block of the caller's, counted until it is released.
template <typename Char>
Char* OpenBlock(const std::basic_string<Char>& block) {
  // A new copy for each call. The string's size takes in its closing NULs, so the copy ends as a
  // block must.
  ++openEnvironmentBlocks;
  Char* copy = static_cast<Char*>(std::malloc(block.size() * sizeof(Char)));
  std::memcpy(copy, block.data(), block.size() * sizeof(Char));
  return copy;
}

BOOL CloseBlock(void* block) {
  --openEnvironmentBlocks;
  std::free(block);
  return TRUE;
}

}  // namespace

// A handle of another kind is as invalid as an unknown one. The pointer holds until the handle is
// closed or everything is reset.
Object* Find(HANDLE handle, Kind kind) {
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end() || it->second.kind != kind) {
    lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return &it->second;
}

HANDLE NewHandle(Kind kind, DWORD fileType) {
  uintptr_t h = nextHandle;
  nextHandle += 4;
  handles[h] = Object{kind, fileType, {}};
  return reinterpret_cast<HANDLE>(h);
}

// The heap, thread slot and last error calls do not come here, so the log shows nothing of them.
void Log(const std::string& call) { calls.push_back(call); }

std::string RoleOf(HANDLE handle) {
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end()) return "invalid";
  switch (it->second.kind) {
    case Kind::Process: return "process";
    case Kind::Thread: return "thread";
    default: return "other";
  }
}

void Reset() {
  handles.clear();
  calls.clear();
  nextHandle = 0x100;
  lastError = 0;
  modulePath = "C:\\runwait\\runwait.exe";
  modulePathFails = false;
  commandLine = "runwait.exe";
  commandLineLost = false;
  environment = std::string("COMSPEC=C:\\cmd.exe") + '\0' + '\0';
  wideCommandLineSet = wideEnvironmentSet = false;
  noEnvironment = false;
  openEnvironmentBlocks = 0;
  openHeapBlocks = 0;
  heapAllowance = -1;
  heapRefusal = -1;
  heapAllocations = 0;
  createCalls.clear();
  createError = 0;
  stdIn = stdOut = stdErr = nullptr;
  for (void*& slot : tlsSlots) slot = nullptr;
  nextTlsSlot = 0;
  ResetConsole();
}

// 64 is the number of slots. Slots already handed out go on working, because reading and setting
// check only the index.
void ExhaustTls() { nextTlsSlot = 64; }

void SetModulePath(const std::string& path) {
  modulePath = path;
  modulePathFails = false;
}
void FailModulePath() { modulePathFails = true; }
void SetCommandLine(const std::string& line) { commandLine = line; }
void LoseCommandLine() { commandLineLost = true; }
void SetWideCommandLine(const std::u16string& line) {
  wideCommandLine = line;
  wideCommandLineSet = true;
}
void SetWideEnvironment(const std::vector<std::u16string>& entries) {
  wideEnvironment.clear();
  for (const std::u16string& e : entries) wideEnvironment += e + u'\0';
  wideEnvironment += u'\0';
  wideEnvironmentSet = true;
}

void SetEnvironment(const std::vector<std::string>& entries) {
  environment.clear();
  for (const std::string& e : entries) environment += e + '\0';
  environment += '\0';
  noEnvironment = false;
}
void SetNoEnvironment() { noEnvironment = true; }
int OpenEnvironmentBlocks() { return openEnvironmentBlocks; }
int OpenHeapBlocks() { return openHeapBlocks; }
// With 2, two allocations succeed and the third and all later ones fail; with 0 the very next one
// fails.
void FailHeapAfter(int n) { heapAllowance = n; }
void FailOneHeapAllocation(int n) { heapRefusal = n; }
int HeapAllocations() { return heapAllocations; }

const std::vector<CreateCall>& CreateCalls() { return createCalls; }
void FailCreateProcess(DWORD error) { createError = error; }
const std::vector<std::string>& Calls() { return calls; }

HANDLE NewFile(DWORD fileType) { return NewHandle(Kind::File, fileType); }

// Takes a handle of any kind, so it also gives the bytes that WriteFile sent to a console. An
// unknown or closed handle gives an empty string and leaves the last error alone.
std::string Contents(HANDLE file) {
  auto it = handles.find(reinterpret_cast<uintptr_t>(file));
  return it == handles.end() ? std::string() : it->second.contents;
}

void SetStdHandle(DWORD which, HANDLE handle) {
  if (which == STD_INPUT_HANDLE) stdIn = handle;
  if (which == STD_OUTPUT_HANDLE) stdOut = handle;
  if (which == STD_ERROR_HANDLE) stdErr = handle;
}

int RunToExit(void (*fn)()) {
  std::jmp_buf jump;
  exitJump = &jump;
  // The first pass gives 0 and runs fn; the jump out of ExitProcess comes back here with 1. The
  // jump runs no destructors, so fn and what it calls must hold no object that needs one when they
  // exit. The exit code travels in a variable because longjmp cannot deliver 0.
  if (setjmp(jump) == 0) {
    fn();
    exitJump = nullptr;
    return -1;
  }
  // The jump buffer dies with this function, so no later ExitProcess may find it.
  exitJump = nullptr;
  return exitCode;
}

}  // namespace standin

using namespace standin;

extern "C" {

DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
  Log("GetModuleFileNameA");
  if (modulePathFails) return 0;
  // Like Windows: a path that does not fit is cut to the buffer, and the
  // result is then the buffer's size.
  DWORD n = static_cast<DWORD>(modulePath.size());
  // Equality is cut too, since the NUL needs room. The preset path has 22 characters: a buffer of
  // 23 takes it whole and the result is 22, while one of 22 is filled without a NUL and the result
  // equals its size.
  if (n >= size) {
    std::memcpy(buffer, modulePath.data(), size);
    return size;
  }
  std::memcpy(buffer, modulePath.c_str(), n + 1);
  return n;
}

LPSTR WINAPI GetCommandLineA(void) {
  Log("GetCommandLineA");
  return commandLineLost ? nullptr : &commandLine[0];
}

LPSTR WINAPI GetEnvironmentStringsA(void) {
  Log("GetEnvironmentStringsA");
  return noEnvironment ? nullptr : OpenBlock(environment);
}

BOOL WINAPI FreeEnvironmentStringsA(LPSTR block) {
  Log("FreeEnvironmentStringsA");
  return CloseBlock(block);
}

LPWSTR WINAPI GetCommandLineW(void) {
  Log("GetCommandLineW");
  // Made anew at each call, so a later SetCommandLine shows here as well.
  if (!wideCommandLineSet) wideCommandLine = ByteForUnit(commandLine);
  return &wideCommandLine[0];
}

LPWSTR WINAPI GetEnvironmentStringsW(void) {
  Log("GetEnvironmentStringsW");
  if (noEnvironment) return nullptr;
  return OpenBlock(wideEnvironmentSet ? wideEnvironment : ByteForUnit(environment));
}

BOOL WINAPI FreeEnvironmentStringsW(LPWSTR block) {
  Log("FreeEnvironmentStringsW");
  return CloseBlock(block);
}

// Like Windows: the number of units stored, 0 with the last error set when
// they do not fit or nothing was given.
int WINAPI MultiByteToWideChar(UINT, DWORD, LPCSTR bytes, int byteCount, LPWSTR units,
                               int unitCount) {
  Log("MultiByteToWideChar");
  // A count of -1, which on Windows means text up to its NUL, is refused here, and so is asking
  // for the size with a unitCount of 0. The caller passes the exact count and one unit of room for
  // each byte; no NUL is added.
  if (byteCount <= 0 || byteCount > unitCount) {
    lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  std::u16string wide = ByteForUnit(std::string(bytes, size_t(byteCount)));
  std::memcpy(units, wide.data(), wide.size() * sizeof(WCHAR));
  return byteCount;
}

// Windows refuses a command line of 32,767 characters or more.
BOOL WINAPI CreateProcessA(LPCSTR application, LPSTR line,
                           LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes,
                           BOOL inheritHandles, DWORD creationFlags,
                           LPVOID environmentBlock, LPCSTR currentDirectory,
                           LPSTARTUPINFOA startup,
                           LPPROCESS_INFORMATION info) {
  Log("CreateProcessA");
  // Recorded before success is decided, so a refused start appears in CreateCalls too. The line is
  // copied, as the caller may free it after the call.
  createCalls.push_back(CreateCall{application == nullptr, line,
                                   processAttributes == nullptr,
                                   threadAttributes == nullptr, inheritHandles,
                                   creationFlags, environmentBlock == nullptr,
                                   currentDirectory == nullptr, *startup});
  DWORD error = createError;
  // 32,766 characters still pass. A code set by FailCreateProcess goes before this check.
  if (error == 0 && std::strlen(line) >= 32767) error = ERROR_INVALID_PARAMETER;
  if (error != 0) {
    lastError = error;
    return FALSE;
  }
  // Two separate handles, so that the log shows whether each was closed. On failure info is left
  // unwritten.
  info->hProcess = NewHandle(Kind::Process, FILE_TYPE_UNKNOWN);
  info->hThread = NewHandle(Kind::Thread, FILE_TYPE_UNKNOWN);
  info->dwProcessId = 1000;
  info->dwThreadId = 1004;
  return TRUE;
}

DWORD WINAPI GetLastError(void) { return lastError; }
void WINAPI SetLastError(DWORD code) { lastError = code; }

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Log("WaitForSingleObject(" + RoleOf(handle) +
      (milliseconds == INFINITE ? ",INFINITE)" : ",finite)"));
  // Returns at once, as if the process had already ended. A handle of any other kind fails.
  return Find(handle, Kind::Process) ? WAIT_OBJECT_0 : WAIT_FAILED;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  // Logged before the entry is erased; afterwards the role would read "invalid".
  Log("CloseHandle(" + RoleOf(handle) + ")");
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end()) {
    lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  handles.erase(it);
  return TRUE;
}

// Only logs, so that a test loses no time.
void WINAPI Sleep(DWORD milliseconds) { Log("Sleep(" + std::to_string(milliseconds) + ")"); }

void WINAPI ExitProcess(UINT code) {
  Log("ExitProcess(" + std::to_string(code) + ")");
  exitCode = static_cast<int>(code);
  // Neither way out returns, as the declaration promises.
  if (exitJump != nullptr) std::longjmp(*exitJump, 1);
  std::exit(static_cast<int>(code));
}

// Only has to be non-null: HeapAlloc and HeapFree ignore it, and it is not in the handle table.
HANDLE WINAPI GetProcessHeap(void) { return reinterpret_cast<HANDLE>(0x48454150); }

LPVOID WINAPI HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
  // Counts refused requests too.
  ++heapAllocations;
  // With heapRefusal at 1, the first call passes and lowers it to 0, the second is refused and
  // lowers it to -1, and the third passes again.
  bool refusedAlone = heapRefusal == 0;
  if (heapRefusal >= 0) --heapRefusal;
  if (heapAllowance == 0 || refusedAlone) {
    lastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  if (heapAllowance > 0) --heapAllowance;
  ++openHeapBlocks;
  // malloc may answer null for 0 bytes, which the caller would take for a refusal.
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (flags & HEAP_ZERO_MEMORY) std::memset(p, 0, bytes);
  return p;
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID memory) {
  // Null was never counted as open, so it must not lower the count.
  if (memory == nullptr) return TRUE;
  --openHeapBlocks;
  std::free(memory);
  return TRUE;
}

DWORD WINAPI TlsAlloc(void) {
  if (nextTlsSlot >= 64) return TLS_OUT_OF_INDEXES;
  return nextTlsSlot++;
}
LPVOID WINAPI TlsGetValue(DWORD index) { return index < 64 ? tlsSlots[index] : nullptr; }
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  if (index >= 64) return FALSE;
  tlsSlots[index] = value;
  return TRUE;
}

HANDLE WINAPI GetStdHandle(DWORD which) {
  Log("GetStdHandle");
  if (which == STD_INPUT_HANDLE) return stdIn;
  if (which == STD_OUTPUT_HANDLE) return stdOut;
  if (which == STD_ERROR_HANDLE) return stdErr;
  return INVALID_HANDLE_VALUE;
}

DWORD WINAPI GetFileType(HANDLE handle) {
  Log("GetFileType");
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end()) {
    lastError = ERROR_INVALID_HANDLE;
    return FILE_TYPE_UNKNOWN;
  }
  // A console counts as a character device whatever type was stored with it.
  if (it->second.kind == Kind::ConsoleOutput || it->second.kind == Kind::ConsoleInput)
    return FILE_TYPE_CHAR;
  return it->second.fileType;
}

// Bytes written to a console handle are kept as they came; the console's
// cells are written only through the cell calls.
BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written,
                      LPOVERLAPPED) {
  Log("WriteFile");
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == handles.end() || it->second.kind == Kind::Process ||
      it->second.kind == Kind::Thread || it->second.kind == Kind::ConsoleInput) {
    lastError = ERROR_INVALID_HANDLE;
    if (written) *written = 0;
    return FALSE;
  }
  // Always appends: SetFilePointer moves only the reading position.
  it->second.contents.append(static_cast<const char*>(buffer), count);
  if (written) *written = count;
  return TRUE;
}

// Files live in memory only; a name is not kept.
HANDLE WINAPI CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  Log("CreateFileA");
  // Every call makes a new, empty file, even for a name used before.
  return NewHandle(Kind::File, FILE_TYPE_DISK);
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD high) {
  if (high) *high = 0;
  Object* f = Find(file, Kind::File);
  return f ? static_cast<DWORD>(f->contents.size()) : 0xFFFFFFFF;
}

BOOL WINAPI DeleteFileA(LPCSTR) { return TRUE; }

BOOL WINAPI SetStdHandle(DWORD which, HANDLE handle) {
  // Qualified because the function in standin has the same name and parameters; a bare call would
  // be ambiguous.
  standin::SetStdHandle(which, handle);
  return TRUE;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED) {
  Log("ReadFile");
  if (read) *read = 0;
  Object* f = Find(handle, Kind::File);
  if (f == nullptr) return FALSE;
  // With 10 bytes held, reading 5 from position 8 gives 2. A position past the end gives 0, where
  // the bare subtraction would wrap to a huge count. The end of the file is thus a success with 0
  // bytes.
  size_t n = f->readAt < f->contents.size() ? std::min<size_t>(count, f->contents.size() - f->readAt) : 0;
  std::memcpy(buffer, f->contents.data() + f->readAt, n);
  f->readAt += n;
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method) {
  if (high) *high = 0;
  Object* f = Find(file, Kind::File);
  // Only distances from the start are served. A position past the end is accepted, and ReadFile
  // then finds nothing there.
  if (f == nullptr || method != FILE_BEGIN || distance < 0) return 0xFFFFFFFF;
  f->readAt = static_cast<size_t>(distance);
  return static_cast<DWORD>(distance);
}

}  // extern "C"
