#include "launcher/run.h"

#include "console/crt.h"
#include "console/textrec.h"
#include "launcher/report.h"
#include "platform/kernel32.h"
#include "services/cmdline.h"
#include "services/codepage.h"
#include "services/environment.h"
#include "services/process.h"

Text CMD;  // set by JoinArguments
int16_t I;

// No separator goes between two arguments: dir and /w give dir/w. A command
// line holds at most 32,767 characters and every argument takes two of them,
// so the 16-bit index suffices; the count is bounded all the same.
void JoinArguments() {
  if (ArgumentsLost()) {
    CMD = LostText();
    return;
  }
  int32_t n = ParamCount();
  if (n > 32766) n = 32766;
  uint32_t length = 0;
  for (I = 1; I <= n; ++I) length += ParamStr(I).length;
  if (length == 0) {
    CMD = EmptyText();
    return;
  }
  char* joined = AllocText(length);
  if (joined == nullptr) {
    CMD = LostText();
    return;
  }
  char* p = joined;
  for (I = 1; I <= n; ++I) {
    Text argument = ParamStr(I);
    CopyBytes(p, argument.chars, argument.length);
    p += argument.length;
  }
  *p = 0;
  CMD = Text{joined, length};
}

//   parameter string   argument text
//   (empty)            (empty)          no "/C" for an empty one
//   echohello          /C echohello
Text CommandArguments(Text parameters) {
  if (IsLost(parameters) || parameters.length == 0) return parameters;
  char* text = AllocText(parameters.length + 3);
  if (text == nullptr) return LostText();
  text[0] = '/';
  text[1] = 'C';
  text[2] = ' ';
  CopyBytes(text + 3, parameters.chars, parameters.length);
  text[parameters.length + 3] = 0;
  return Text{text, parameters.length + 3};
}

// The interpreter's own exit code is not looked at; only a start that failed
// is told, through DosError and the report. A command that the process code
// page cannot carry is a start that failed: it would run as another one.
void EXE(Text COMMAND) {
  Text arguments = CommandArguments(COMMAND);
  Text path = GetEnv(Text{"COMSPEC", 7});
  DWORD refusal = CodePageRefusal(path);
  if (refusal != 0)
    SetDosError(Last2DosError(refusal));
  else
    Exec(path, arguments);
  FreeText(path);
  if (arguments.chars != COMMAND.chars) FreeText(arguments);
  ReportLaunchFailure();
}

void Delay(uint16_t ms) { Sleep(ms); }

// The interpreter gets Ctrl+C and Ctrl+Break itself and decides; runwait
// waits on until it has ended. Logoff and shutdown are the system's to
// decide, as for a program with no handler: a console program started by a
// service receives CTRL_LOGOFF_EVENT at every user's logoff, and ending there
// would leave its interpreter running while the caller takes the command as
// done.
//   event                          answer
//   CTRL_C_EVENT, CTRL_BREAK_EVENT TRUE: handled, runwait waits on
//   CTRL_CLOSE_EVENT               ExitProcess(0): the console is going away,
//                                  and the code stays the one of every path
//   CTRL_LOGOFF, CTRL_SHUTDOWN     FALSE: the system's default handling
//   anything else                  FALSE: the next handler decides
BOOL WINAPI PassControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
      ExitProcess(0);
    default:
      return FALSE;
  }
}

namespace {

// The channels stay open: the process ends with them.
[[noreturn]] void ExitSequence() {
  Flush(Output);
  Flush(ErrOutput);
  Flush(StdOut);
  Flush(StdErr);
  FreeText(CMD);
  CMD = EmptyText();
  ReleaseArguments();
  ExitProcess(0);
}

}  // namespace

// The exit code is 0 on every path: neither DosError nor the interpreter's
// own code reaches it, nor a Ctrl+C at any moment of the run, which is why
// the control handler comes first rather than around the wait. It is a
// routine, never the null "ignore Ctrl+C" flag: that flag is inherited, and
// the interpreter and all it starts would no longer stop on Ctrl+C.
void RunSequence() {
  SetConsoleCtrlHandler(PassControlEvent, TRUE);
  SysInitStdIO();
  Setup_Arguments();
  CrtInit();
  JoinArguments();
  EXE(CMD);
  Delay(1);
  ExitSequence();
}
