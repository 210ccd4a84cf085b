// Starting the interpreter and waiting for it.
#pragma once

#include <stdint.h>

#include "services/text.h"

// Whether the child receives this process's inheritable handles. Never set.
extern const bool ExecInheritsHandles;

// The outcome of the calling thread's last Exec: 0 when the child was
// started, otherwise the translated Windows code of the failed start.
int16_t DosError();
void SetDosError(int16_t code);

// Windows error code of a failed start to a DOS-style code.
int16_t Last2DosError(uint32_t code);

// The child command line: the path in double quotes (unchanged when it holds
// a quote already), two spaces, the argument text, a NUL. A heap text of the
// caller's; null when the heap refuses or an input was lost.
char* ComposeChildCommandLine(Text path, Text arguments);

// Starts the program named by path with the argument text, waits for its end
// without a time limit and sets DosError.
void Exec(Text path, Text arguments);
