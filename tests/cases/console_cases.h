// One table of console cases, run against the stand-in console on Linux and
// against Wine's console in a pseudo-terminal. Each case sets the buffer,
// window, cursor, colours and code page, fills every cell with a known
// pattern, writes through Output, then reads back every cell, attribute,
// the cursor, the window and the code page.
#pragma once

#include <string>
#include <cstddef>

size_t ConsoleCaseCount();
const char* ConsoleCaseName(size_t index);
// The name as an identifier, for a test runner: letters, digits and _.
std::string ConsoleCaseId(size_t index);
// Whether the case starts runwait.exe itself, which only Windows can.
bool ConsoleCaseStartsRunwait(size_t index);

// Runs one case on the console behind standard output; empty when every
// cell and setting came back as expected, otherwise a picture of the
// difference.
std::string RunConsoleCase(size_t index);
