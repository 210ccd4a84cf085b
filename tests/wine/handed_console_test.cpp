// A test program in a console of its own that Windows handed to a terminal
// stops at once, in one line that names the setting, rather than failing
// every console case for a reason none of them could name. A console that
// Windows Terminal took is a pseudo console: the console test program, told
// that its console is one of its own, is started inside one of Wine's here.
#include <gtest/gtest.h>

#include <string>

#include "tests/wine/console_host.h"
#include "tests/wine/launch.h"
#include "tests/wine/pseudo_console.h"

TEST(HandedConsole, a_console_of_its_own_in_a_pseudo_console_stops_at_once) {
  ErrorOnTheConsole();  // as every pseudo-console case has it
  PseudoConsole console;
  ASSERT_EQ(console.Open(COORD{80, 25}), std::string());
  const std::string log = CaseDir() + "\\report.txt";
  ScopedEnv env;
  env.Set("RUNWAIT_CONSOLE_OF_ITS_OWN", "1");
  env.Set("RUNWAIT_TEST_LOG", log.c_str());
  PROCESS_INFORMATION pi;
  std::string why =
      console.Start(L"\"" + FromUtf8(BuildDir()) + L"\\console_tests.exe\"", FromUtf8(BuildDir()), &pi);
  ASSERT_EQ(why, std::string());
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0) << "still running after 60 s";
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  const std::string said = ReadFileText(log);
  EXPECT_EQ(code, DWORD(kHandedToATerminal)) << said;
  EXPECT_NE(said.find("is a pseudo console"), std::string::npos) << said;
  EXPECT_NE(said.find("HKCU\\Console\\%%Startup"), std::string::npos) << said;
  EXPECT_NE(said.find("{B23D10C0-E52E-411E-9D5B-C09FDF709C7D}"), std::string::npos) << said;
  // What decided it: the window's class, whether it is visible and its
  // style (or that there is none), the session and the window station.
  const bool windowed = said.find("(window none;") == std::string::npos;
  EXPECT_TRUE(!windowed || (said.find(", visible ") != std::string::npos &&
                            said.find(", style 0x") != std::string::npos))
      << said;
  EXPECT_NE(said.find("; session "), std::string::npos) << said;
  EXPECT_NE(said.find("; window station visible "), std::string::npos) << said;
  EXPECT_EQ(said.find("[ RUN"), std::string::npos) << "a case ran:\n" << said;
}
