# Sourced by every script that starts Wine: the project's own prefix, Wine's
# own messages off unless the caller asks for them, no Mono or Gecko prompt,
# and a runtime folder where the caller has none: Wine 10's Wayland driver
# says on every start that XDG_RUNTIME_DIR is invalid otherwise, and that
# line would stand in what a run prints.
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR=$here/build/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
