# Sourced: retry MESSAGE COMMAND [ARGUMENT ...] runs the command, and again
# twice more after a pause while it fails, as a fetch from Debian's archive
# now and then does; when the last try fails too, it says MESSAGE and fails.
retry() {
  local message=$1 attempt
  shift
  for attempt in 1 2 3; do
    "$@" && return 0
    [ "$attempt" -eq 3 ] || {
      echo "retry: '$1' failed (try $attempt of 3); trying again" >&2
      sleep $((attempt * ${RUNWAIT_RETRY_PAUSE:-10}))
    }
  done
  echo "$message" >&2
  return 1
}
