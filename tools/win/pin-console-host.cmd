@echo off
rem The Windows jobs' step before the tests: new consoles from the classic
rem console host. On Windows 11 22H2 and later "Let Windows decide" (no
rem value, or the all-zero GUID, in DelegationConsole and DelegationTerminal
rem under HKCU\Console\%%Startup) lets the console host hand a new console
rem to the default terminal, in an interactive session with Windows Terminal
rem installed and for a console shown normally, where it is a pseudo console
rem whose buffer and window follow the terminal; the test programs' consoles of their own must be the classic
rem host's. The key's name holds percent signs, which a batch file would
rem read as its own, so the values come from classic-console-host.reg beside
rem this file and are read back from a listing of HKCU\Console. Says what the
rem runner had and what it has now, in the log and, where
rem GITHUB_STEP_SUMMARY names a file, in the job's summary with the Windows
rem build and the ANSI and OEM code pages; fails when a value is not the
rem classic host's afterwards.
rem
rem   call tools\win\pin-console-host.cmd
setlocal
set "classic={B23D10C0-E52E-411E-9D5B-C09FDF709C7D}"
set "summary=%GITHUB_STEP_SUMMARY%"
if "%summary%"=="" set "summary=nul"
call :read
echo The console host for new consoles, before: DelegationConsole %DelegationConsole%, DelegationTerminal %DelegationTerminal%
reg import "%~dp0classic-console-host.reg"
call :read
echo After: DelegationConsole %DelegationConsole%, DelegationTerminal %DelegationTerminal%
if /i not "%DelegationConsole%"=="%classic%" goto :failed
if /i not "%DelegationTerminal%"=="%classic%" goto :failed
set "acp=unknown"
set "oemcp=unknown"
for /f "tokens=1,3" %%a in ('reg query HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage') do (
  if /i "%%a"=="ACP" set "acp=%%b"
  if /i "%%a"=="OEMCP" set "oemcp=%%b"
)
set "build=unknown"
for /f "delims=" %%v in ('ver') do set "build=%%v"
echo Windows: %build%; ANSI code page %acp%, OEM code page %oemcp%
>>"%summary%" echo ### The runner, before any test
>>"%summary%" echo.
>>"%summary%" echo ^| Windows ^| DelegationConsole ^| DelegationTerminal ^| ANSI code page ^| OEM code page ^|
>>"%summary%" echo ^|---^|---^|---^|---^|---^|
>>"%summary%" echo ^| %build% ^| %DelegationConsole% ^| %DelegationTerminal% ^| %acp% ^| %oemcp% ^|
>>"%summary%" echo.
exit /b 0

rem The two values as HKCU\Console's listing shows them, "(not set)" where
rem it has none.
:read
set "DelegationConsole=(not set)"
set "DelegationTerminal=(not set)"
for /f "tokens=1,3" %%a in ('reg query HKCU\Console /s') do (
  if /i "%%a"=="DelegationConsole" set "DelegationConsole=%%b"
  if /i "%%a"=="DelegationTerminal" set "DelegationTerminal=%%b"
)
exit /b 0

:failed
echo pin-console-host: new consoles are not pinned to the classic console host (%classic%)
exit /b 1
