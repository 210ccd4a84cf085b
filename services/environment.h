// Looking a variable up in the process environment.
#pragma once

#include "platform/kernel32.h"
#include "services/text.h"

// Searches an environment block (NUL-terminated entries, an empty entry ends
// it) for the first entry whose name equals name, folding a-z to A-Z only.
// The value is a view into the block; no match gives the empty text.
Text FindEnvironmentValue(const char* block, Text name);

// The same search in a block of 16-bit units: the value and its length in
// units, or null when no entry matches.
const WCHAR* FindEnvironmentValue(const WCHAR* block, const WCHAR* name, uint32_t nameLength,
                                  uint32_t& length);

// The value of a variable of this process, as a heap text of the caller's
// (release it with FreeText). The block is fetched and released within the
// call, so a change to the environment shows in the next one.
Text GetEnv(Text name);
