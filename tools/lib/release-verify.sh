# Sourced by tools/release: the --verify verb.

# --verify FOLDER: a published release, as downloaded into the folder,
# against its tag built again here, unsigned (tools/lib/verify-release
# says how each file is compared); the tag is the one the zips' names give,
# any one of them, so that a zip missing is a verdict of its own, the
# repository the one the scoop manifest names. The rebuild takes nothing
# from the caller's environment that the release job's own would not: no
# SOURCE_DATE_EPOCH, time zone, locale, umask or RUNWAIT_* setting of the
# caller's reaches it. Where the zips' papers name the GitHub Actions run
# whose Windows jobs the release followed, the rebuild is told that run, as
# the release job was, so that its papers can be the same; the run itself
# is GitHub's to show, and is said to be unchecked here.
#
#   the folder holds                        result
#   every file                              one verdict a file
#   not one of the zips                     that zip "missing", the rest judged
#   no runwait-<version>-<arch>.zip         refused, in words
#   zips whose README names run 4242        the rebuild told run 4242, said so
verb_verify() {
  local downloaded version scoop given cleared name run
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
  run=$(named_run "$downloaded")
  if [ -n "$run" ]; then
    given+=("RUNWAIT_RELEASE_RUN=$run" RUNWAIT_RELEASE_WINDOWS=success)
    echo "tools/release: the zips' papers say that the release followed the Windows jobs of GitHub" \
         "Actions run $run, and the rebuild is told so; that run is GitHub's to show, not checked here"
  fi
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

# named_run FOLDER: the run that the first of its zips whose README names
# one names (the others must then name it too, or differ from the rebuild);
# nothing where none does.
named_run() {
  /usr/bin/python3 - "$1" "$WINDOWS_JOBS_PASSED" <<'PY'
import glob, os, re, sys, zipfile
folder, said = sys.argv[1:]
for path in sorted(glob.glob(os.path.join(folder, "runwait-*-*.zip"))):
    try:
        with zipfile.ZipFile(path) as z:
            readme = [n for n in z.namelist() if n.count("/") == 1 and n.endswith("/README.md")]
            text = z.read(readme[0]).decode("utf-8", "replace") if readme else ""
    except (OSError, zipfile.BadZipFile):
        continue
    found = re.search(re.escape(said) + r" ([0-9]+) ", text)
    if found:
        print(found.group(1))
        break
PY
}
