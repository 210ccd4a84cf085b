// A process that does nothing: the floor under every start, and the
// interpreter that the start-up benchmark names in COMSPEC.
#include <windows.h>

extern "C" void mainCRTStartup() { ExitProcess(0); }
