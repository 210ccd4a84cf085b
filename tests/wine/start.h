// How the Wine test programs start a program: Wine under load now and then
// fails to create a process at all (ERROR_INTERNAL_ERROR, 1359), which
// Windows has no such cause for, and Wine 10 now and then says that a
// program it has started before is not one (ERROR_BAD_EXE_FORMAT, 193). Such
// a start is made again, a few times at most, and each retry is noted with
// the error it was made for; 193 only for a program that this test program
// has already started. A start that never happened fails the running case,
// in words that say so: it is never taken for a run.
//
// RUNWAIT_HARNESS_FAULT=start-<code> plants a failure: every start then fails
// with that code without being tried, and is noted, so that the guards above
// can be seen to hold (tests/scripts/check-harness-fault).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

BOOL StartRetrying(const std::function<BOOL()>& start, const std::string& what);

// A line in the test report that is no failure, such as a retried start.
void Note(const std::string& text);

// For a fault planted in a program's first run alone: true when the marker
// file does not exist yet, which it then makes; false once it does. An empty
// or missing name is no marker: every run is the first.
bool FirstRun(const char* marker);
