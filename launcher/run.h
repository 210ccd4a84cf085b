// The whole life of runwait, from start-up to ExitProcess.
#pragma once

#include <stdint.h>

#include "platform/kernel32.h"
#include "services/text.h"

// The parameter string: every argument after the program's name, joined with
// nothing between them. Lost when the heap refused.
extern Text CMD;
extern int16_t I;

// Joins ParamStr(1) .. ParamStr(ParamCount) into CMD.
void JoinArguments();

// The argument text for the interpreter: "/C " and the parameter string, or
// the empty text for an empty one. A heap text unless it is empty or lost.
Text CommandArguments(Text parameters);

// Runs the interpreter on the parameter string and reports a failed start.
void EXE(Text COMMAND);

void Delay(uint16_t ms);

// The console control handler routine that runwait carries for its whole
// run: Ctrl+C and Ctrl+Break are the interpreter's to act on.
BOOL WINAPI PassControlEvent(DWORD event);

// Start-up, join, command, pause, exit; never returns.
[[noreturn]] void RunSequence();
