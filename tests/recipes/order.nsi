; An installer that runs the installed runwait.exe as a recipe of
; docs/recipes.md does, silently: ExecWait, then its next step. The command
; writes, pauses (the program in RUNWAIT_ORDER_PAUSE: the probe, sleeping)
; and writes again; the next step writes after it. order.txt, in the folder
; RUNWAIT_ORDER_DIR names, then shows whether the installer waited.
;
;   makensis -DOUT=<installer.exe> -DRUNWAIT=<runwait.exe> order.nsi
Unicode true
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
InstallDir "$TEMP\runwait-nsis"
Section
  SetOutPath $INSTDIR
  File "/oname=runwait.exe" "${RUNWAIT}"
  ReadEnvStr $1 RUNWAIT_ORDER_DIR
  ReadEnvStr $3 RUNWAIT_ORDER_PAUSE
  SetOutPath $1
  ExecWait '"$INSTDIR\runwait.exe" "echo command, first>>order.txt&& $3&& echo command, last>>order.txt"' $0
  FileOpen $2 "$1\order.txt" a
  FileSeek $2 0 END
  FileWrite $2 "installer, next step: exit code $0$\r$\n"
  FileClose $2
SectionEnd
