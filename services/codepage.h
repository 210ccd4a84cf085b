// Whether the single-byte texts that runwait works with are what was typed.
#pragma once

#include <stdint.h>

#include "platform/kernel32.h"
#include "services/text.h"

// Whether narrow, read in the process code page, gives exactly the units of
// wide: 0 when it does, ERROR_NO_UNICODE_TRANSLATION when it does not, and
// ERROR_NOT_ENOUGH_MEMORY when the heap refuses the room to tell.
DWORD SameInWide(Text narrow, const WCHAR* wide, uint32_t wideLength);

// 0 when the process code page carries the words after runwait's own name
// and the value of COMSPEC exactly; otherwise the Windows error that stands
// for the start runwait refuses.
DWORD CodePageRefusal(Text comspec);
