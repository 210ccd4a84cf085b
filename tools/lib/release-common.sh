# Sourced by tools/release: what its verbs share, the repository a release
# names, the signing the table in tools/release says, git on the tree's own
# history and the release folder's rules. Expects here, the tree's root.
# repository: the one that the table above names, or nothing.
repository() {
  local url
  if [ -n "${RUNWAIT_RELEASE_REPO:-}" ]; then
    echo "$RUNWAIT_RELEASE_REPO"
  elif [ "${CI:-}" = true ] && [ -n "${GITHUB_REPOSITORY:-}" ]; then
    echo "$GITHUB_REPOSITORY"
  elif url=$(git -c safe.directory="$here" -C "$here" remote get-url origin 2>/dev/null); then
    sed -n -E 's#^(https://|ssh://git@|git@)github\.com[:/]([^/]+/[^/]+)$#\2#p' <<<"${url%.git}"
  fi
}
# manifest_repository: the repository, where it is one; nothing, with the
# reason on standard error, where there is none.
manifest_repository() {
  local repo
  repo=$(repository)
  if [ -z "$repo" ]; then
    echo "tools/release: no winget or scoop manifests: which GitHub repository publishes the" \
         "release is not known (RUNWAIT_RELEASE_REPO=<owner>/<name> names it)" >&2
  elif ! [[ $repo =~ ^[A-Za-z0-9_.-]+/[A-Za-z0-9._-]+$ ]]; then
    echo "tools/release: no winget or scoop manifests: $repo is not <owner>/<name>" >&2
  else
    echo "$repo"
  fi
}
# no_winget REPOSITORY: why winget cannot take its owner as a publisher;
# nothing where it can.
no_winget() {
  local owner=${1%%/*} forbidden='[].[:space:][:cntrl:]\/:*?"<>|]'
  [ ${#owner} -lt 1 ] || [ ${#owner} -gt 32 ] || [[ $owner =~ $forbidden ]] || return 0
  echo "no winget manifest: the owner $owner is not 1 to 32 characters without a dot, a blank" \
       "or any of \\ / : * ? \" < > |, as winget's package identifier takes its first part;" \
       "the scoop manifest is made alone"
}
# signing HAS_CERTIFICATE HAS_PASSWORD: signed, unsigned or refused, as the
# table above says.
signing() {
  local pfx=$1 pw=$2
  if [ "$pfx" = yes ] && [ "$pw" = yes ]; then
    if [ "${CI:-}" = true ] && [ -z "${RUNWAIT_SIGN_TIMESTAMP_URL:-}" ]; then
      echo "tools/release: refused: a signature with no time-stamp dies with its certificate;" \
           "set RUNWAIT_SIGN_TIMESTAMP_URL to an RFC 3161 time-stamping service" >&2
      return 1
    fi
    echo signed
  elif [ "${CI:-}" != true ]; then
    echo unsigned
  elif [ "$pfx" = yes ] || [ "$pw" = yes ]; then
    echo "tools/release: refused: RUNWAIT_SIGN_PFX and RUNWAIT_SIGN_PASSWORD_FILE go together," \
         "and only one of them is set" >&2
    return 1
  elif [ "${RUNWAIT_RELEASE_UNSIGNED:-}" = 1 ]; then
    echo unsigned
  else
    echo "tools/release: refused: an unsigned release, as no certificate is set" \
         "(RUNWAIT_SIGN_PFX, RUNWAIT_SIGN_PASSWORD_FILE); RUNWAIT_RELEASE_UNSIGNED=1 makes one" >&2
    return 1
  fi
}
given() { [ -n "$1" ] && echo yes || echo no; }
# How a release's papers begin the sentence that names the run its Windows
# jobs passed in: written by windows_jobs, read back by --verify.
WINDOWS_JOBS_PASSED="This release's Windows jobs passed in GitHub Actions run"
# tree_git ARGUMENT ...: git on this tree's own history, whatever GIT_DIR
# says (which only the repository's lookup above honours).
tree_git() { env -u GIT_DIR -u GIT_WORK_TREE git -c safe.directory="$here" -C "$here" "$@"; }
# take_folder FOLDER: makes it ready for a release, losing nothing that a
# release did not make: a folder that is missing or empty is taken; one
# that holds a release of this script's (its list, .made, names every file
# and folder in it) is emptied, so that no file of the older release
# survives into this one; any other is refused, naming what it holds, before
# anything is built. The list is written before the first file is.
#
#   the folder holds                               result
#   nothing, or is missing                         taken
#   a release's files, each on its .made list      emptied and taken
#   anything else, beside a release or alone       refused, naming the first ten
take_folder() {
  local foreign
  if [ -d "$1" ] && [ -n "$(ls -A "$1")" ]; then
    foreign=$(cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort |
              if [ -f .made ]; then LC_ALL=C comm -23 - <(LC_ALL=C sort .made); else cat; fi)
    if [ -n "$foreign" ]; then
      echo "tools/release: refused: $1 holds files that no release made, which a release there" \
           "would lose; move them, or name another folder in RUNWAIT_RELEASE_OUT:" >&2
      head -n 10 <<<"$foreign" | sed 's/^/  /' >&2
      exit 1
    fi
    rm -rf "$1"
  fi
  mkdir -p "$1"
  echo .made >"$1/.made"
}
# list_made FOLDER: what the release made there, for take_folder.
list_made() {
  (cd "$1" && find . -mindepth 1 ! -name .made.new | sed 's|^\./||' | LC_ALL=C sort >.made.new &&
   mv .made.new .made)
}

# release_environment: a release is a function of its commit alone, so
# nothing of the caller's shell may reach its bytes: the umask, the time
# zone and the locale are fixed, the date is the commit's (a caller's
# SOURCE_DATE_EPOCH is dropped; only the exported tree of a tag's release,
# which has no history, takes the one its caller gave, the tag commit's
# time), and every RUNWAIT_* setting is cleared but those that choose the
# release (its repository, folder and signing, whether unsigned is allowed,
# and the run whose Windows jobs it follows), as tools/release --verify
# clears them for its rebuild.
#
#   the caller's environment          the release's
#   SOURCE_DATE_EPOCH=1700000000      the commit's time
#   TZ=Asia/Tokyo, LC_ALL=ja_JP.UTF-8 UTC, C
#   umask 077                         umask 022
#   RUNWAIT_PRESET=win64              unset
#   RUNWAIT_RELEASE_REPO=ann/runwait  kept
RELEASE_SETTINGS="RUNWAIT_RELEASE_REPO RUNWAIT_RELEASE_OUT RUNWAIT_RELEASE_UNSIGNED RUNWAIT_RELEASE_COMMIT
RUNWAIT_SIGN_PFX RUNWAIT_SIGN_PASSWORD_FILE RUNWAIT_SIGN_TIMESTAMP_URL RUNWAIT_SIGN_PFX_SET
RUNWAIT_SIGN_PASSWORD_SET RUNWAIT_RETRY_PAUSE RUNWAIT_RELEASE_RUN RUNWAIT_RELEASE_WINDOWS"
release_environment() {
  local name
  umask 022
  export TZ=UTC LC_ALL=C
  unset LANG LANGUAGE
  [ -n "${RUNWAIT_RELEASE_COMMIT:-}" ] || unset SOURCE_DATE_EPOCH
  while IFS= read -r name; do
    [[ " $(echo $RELEASE_SETTINGS) " == *" $name "* ]] || unset "$name"
  done < <(compgen -e | grep -E '^(RUNWAIT_|LC_)' | grep -vx LC_ALL)
}
