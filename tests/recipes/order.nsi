; The installer around docs/recipes.md's NSIS recipe, run silently: it
; installs runwait.exe into the folder that RUNWAIT_ORDER_DIR names, runs
; the recipe's own lines (RECIPE, written by recipe-blocks.py from the
; document, the command the test's: it writes, pauses in the program that
; RUNWAIT_ORDER_PAUSE names, the probe, sleeping, and writes again), then
; its next step writes after them. order.txt, in the folder the recipe's
; command runs in, then shows whether the installer waited.
;
;   makensis -DOUT=<installer.exe> -DRUNWAIT=<runwait.exe> -DRECIPE=<recipe.nsh> order.nsi
Unicode true
OutFile "${OUT}"
RequestExecutionLevel user
SilentInstall silent
Function .onInit
  ReadEnvStr $INSTDIR RUNWAIT_ORDER_DIR
FunctionEnd
Section
  SetOutPath $INSTDIR
  File "/oname=runwait.exe" "${RUNWAIT}"
  ReadEnvStr $3 RUNWAIT_ORDER_PAUSE
  SetOutPath $TEMP
  !include "${RECIPE}"
  FileOpen $2 "$INSTDIR\order.txt" a
  FileSeek $2 0 END
  FileWrite $2 "installer, next step: exit code $0$\r$\n"
  FileClose $2
SectionEnd
