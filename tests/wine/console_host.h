// Which console host a test program's console of its own came from. On
// Windows 11 a new console may be handed to the default terminal (Windows
// Terminal) rather than drawn by the classic host: it is then a pseudo
// console, whose buffer and window follow the terminal, and the console
// cases, which set an exact buffer and window and read every cell back,
// would fail in dozens for a reason none of them could name.
#pragma once

#include <string>

// The exit code of a test program that stopped for that.
const int kHandedToATerminal = 123;

// Empty where this program's console is drawn in a window of its own, as
// the classic host (and Wine's windowed one) draws it; else the one line
// that names the setting and how to pin the classic host.
std::string HandedToATerminal();
