# Sourced by every script that starts Wine: the project's own prefix, Wine's
# own messages off unless the caller asks for them, no Mono or Gecko prompt,
# and a runtime folder where the caller has none: Wine 10's Wayland driver
# says on every start that XDG_RUNTIME_DIR is invalid otherwise, and that
# line would stand in what a run prints.
# Runs in Wine's windowed console host (RUNWAIT_CONSOLE_HOST=window) have a
# prefix of their own: a prefix's desktop is started once, by its first
# program, and one started with no X display (a pseudo-terminal run's) would
# leave every console that a later program opens without a window.
if [ "${RUNWAIT_CONSOLE_HOST:-}" = window ]; then
  export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix-window}
else
  export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR=$here/build/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
