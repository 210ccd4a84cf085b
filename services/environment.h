// Looking a variable up in the process environment.
#pragma once

#include "services/text.h"

// Searches an environment block (NUL-terminated entries, an empty entry ends
// it) for the first entry whose name equals name, folding a-z to A-Z only.
// The value is a view into the block; no match gives the empty text.
Text FindEnvironmentValue(const char* block, Text name);

// The value of a variable of this process, as a heap text of the caller's
// (release it with FreeText). The block is fetched and released within the
// call, so a change to the environment shows in the next one.
Text GetEnv(Text name);
