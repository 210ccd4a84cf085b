// The test side of the stand-in kernel32: what a test sets up before a run
// and reads back after it.
#pragma once

#include <string>
#include <vector>

#include "platform/standin/kernel32.h"

namespace standin {

// Forgets every handle, call, block and setting: a process not yet started.
void Reset();

void SetModulePath(const std::string& path);
void FailModulePath();
void SetCommandLine(const std::string& line);
// GetCommandLineA answers NULL, as Windows may where the single-byte copy of
// the command line could not be made; the wide line stays as set.
void LoseCommandLine();
// The process's wide command line and environment, as the system holds
// them. Unless set, each is its single-byte form read byte for unit, which
// is also how the stand-in's code page reads bytes: set one to make the
// single-byte form a lossy copy of it.
void SetWideCommandLine(const std::u16string& line);
void SetWideEnvironment(const std::vector<std::u16string>& entries);

// Entries without their NULs; the block ends after the last one.
void SetEnvironment(const std::vector<std::string>& entries);
void SetNoEnvironment();
int OpenEnvironmentBlocks();

int OpenHeapBlocks();
// The allocation after the next n succeeds no more, nor any later one.
void FailHeapAfter(int n);
// Only the allocation after the next n is refused; the heap then serves
// again, so that what the refused caller does next shows.
void FailOneHeapAllocation(int n);
// How many allocations were asked for since the reset.
int HeapAllocations();

struct CreateCall {
  bool applicationNull;
  std::string commandLine;
  bool processAttributesNull, threadAttributesNull;
  BOOL inheritHandles;
  DWORD creationFlags;
  bool environmentNull, currentDirectoryNull;
  STARTUPINFOA startup;
};
const std::vector<CreateCall>& CreateCalls();
// Every later CreateProcessA fails with this code; 0 lets it succeed.
void FailCreateProcess(DWORD error);

// Every thread-local slot taken: TlsAlloc answers TLS_OUT_OF_INDEXES.
void ExhaustTls();

// Names of the platform calls in order, with a handle's role where one was
// passed: "CloseHandle(process)".
const std::vector<std::string>& Calls();

// A console of the given size whose window is the whole buffer, code pages
// 437 and ANSI 1252; it becomes the standard input and output.
void NewConsole(SHORT width, SHORT height);
// A file or pipe; its bytes are readable with Contents.
HANDLE NewFile(DWORD fileType);
std::string Contents(HANDLE file);
void SetStdHandle(DWORD which, HANDLE handle);
HANDLE ConsoleOutput();
// Every cell of the console, line after line, as the console's code page shows it.
std::string ScreenText();

// The console control handler routines in the order they were added, and
// whether Ctrl+C is ignored by the process (and inherited by its children).
const std::vector<PHANDLER_ROUTINE>& CtrlHandlers();
bool CtrlCIgnored();

// Runs fn until it calls ExitProcess; the exit code, or -1 when fn returned.
int RunToExit(void (*fn)());

}  // namespace standin
