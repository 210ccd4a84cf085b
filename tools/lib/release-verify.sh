# Sourced by tools/release: the --verify verb.

# --verify FOLDER: a published release, as downloaded into the folder,
# against its tag built again here, unsigned (tools/lib/verify-release
# says how each file is compared); the tag is the one the zips' names give,
# any one of them, so that a zip missing is a verdict of its own, the
# repository the one the scoop manifest names. The rebuild takes nothing
# from the caller's environment that the release job's own would not: no
# SOURCE_DATE_EPOCH, time zone, locale, umask or RUNWAIT_* setting of the
# caller's reaches it.
#
#   the folder holds                        result
#   every file                              one verdict a file
#   not one of the zips                     that zip "missing", the rest judged
#   no runwait-<version>-<arch>.zip         refused, in words
verb_verify() {
  local downloaded version scoop given cleared name
  [ $# -eq 2 ] || { echo "usage: tools/release --verify <folder of a downloaded release>" >&2; exit 2; }
  downloaded=$(cd "$2" && pwd)
  version=$(find "$downloaded" -name 'runwait-*.zip' -printf '%f\n' |
            sed -n 's/^runwait-\([0-9][0-9.]*\)-\(win32\|win64\|arm64\)\.zip$/\1/p' | sort -u)
  [ -n "$version" ] ||
    { echo "tools/release: refused: no runwait-<version>-<win32|win64|arm64>.zip in $downloaded" >&2; exit 1; }
  [ "$(wc -l <<<"$version")" -eq 1 ] ||
    { echo "tools/release: refused: zips of more than one version in $downloaded:" $version >&2; exit 1; }
  scoop=$(find "$downloaded" -name runwait.json | head -n 1)
  given=()
  [ -z "$scoop" ] || given+=("RUNWAIT_RELEASE_REPO=$(/usr/bin/python3 -c 'import json, sys
print(json.load(open(sys.argv[1]))["homepage"].split("github.com/", 1)[1])' "$scoop")")
  again=$(mktemp -d)
  trap 'rm -rf "$again"' EXIT
  echo "tools/release: building v$version again, unsigned, to compare with $downloaded"
  cleared=(-u CI -u SOURCE_DATE_EPOCH -u TZ -u LANG -u LANGUAGE)
  while IFS= read -r name; do cleared+=(-u "$name"); done < <(compgen -e | grep -E '^(RUNWAIT_|LC_)')
  if ! (umask 022 && env "${cleared[@]}" LC_ALL=C "${given[@]}" \
       RUNWAIT_RELEASE_OUT="$again/release" "$here/tools/release" "v$version") >"$again/log" 2>&1; then
    echo "tools/release: v$version could not be built again:" >&2
    tail -n 20 "$again/log" >&2
    exit 1
  fi
  /usr/bin/python3 "$here/tools/lib/verify-release" "$downloaded" "$again/release"
  exit
}
