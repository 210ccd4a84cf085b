# Sourced by the scripts that start Wine programs: when the script is ended
# (the signals it traps with end_run), every process it started ends too,
# runwait's interpreter among them, so that none is left behind.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
end_run() {
  local pids
  pids=$(descendants $$)
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  exit 143
}
