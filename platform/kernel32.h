// The one door to the platform. The product talks to Windows through the
// kernel32 names below; on Windows they come from the system headers, on
// Linux from the in-memory stand-in that the unit tests drive.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "standin/kernel32.h"
#endif
