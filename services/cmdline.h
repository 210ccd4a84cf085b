// The argument table: entry 0 is the module path, entries 1 onward are the
// words after the program's name on the process command line.
#pragma once

#include <stdint.h>

#include "platform/kernel32.h"
#include "services/text.h"

// Splits a command line into a fresh table. The texts are kept whole; the
// table lives until ReleaseArguments. A heap refusal, or no command line at
// all (null), leaves the table empty and ArgumentsLost() true, so that no
// command runs that was not asked for.
void BuildArgumentTable(Text modulePath, const char* commandLine);

// Builds the table from this process's module path and command line.
void Setup_Arguments();

void ReleaseArguments();
bool ArgumentsLost();

int32_t ParamCount();
Text ParamStr(int32_t index);

// What counts as a blank: 0x01 to 0x20, as a byte or as a 16-bit unit.
inline bool IsBlank(uint32_t c) { return c >= 0x01 && c <= 0x20; }

// The rest of a command line after its program-name token, blanks and all:
// the text the words come from, by the splitter's own rules.
const char* AfterProgramName(const char* line);
const WCHAR* AfterProgramName(const WCHAR* line);
