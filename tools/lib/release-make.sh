# Sourced by tools/release: the release of the commit checked out, as
# tools/release --this-commit <tag> asks it (and tools/release <tag> inside
# the tag's exported tree), and --check-tag <tag>, which stops after the
# tag's own checks. The globals version, tag, out, repo, refusal, epoch,
# signed and windows are the release's, set as it goes.

# verb_release [--check-tag | --this-commit] TAG
verb_release() {
  local only_tag=no this_commit=no
  if [ "${1:-}" = --check-tag ]; then
    only_tag=yes
    shift
  elif [ "${1:-}" = --this-commit ]; then
    this_commit=yes
    shift
  fi
  [ $# -eq 1 ] ||
    { echo "usage: tools/release [--check-tag | --this-commit] <tag> | --check-signing | --repository" >&2
      exit 2; }
  tag=$1
  [ "$only_tag" = yes ] || [ "$this_commit" = yes ] || release_of_tag "$tag"
  tag_names_version
  papers_name_version
  if [ "$only_tag" = yes ]; then
    changelog_moved
    echo "tools/release: $tag is the tag of version $version"
    exit 0
  fi
  [ -n "${RUNWAIT_RELEASE_COMMIT:-}" ] || tag_names_checkout
  make_release
}

# tag_names_version: the tag is v<the version in CMakeLists.txt>, or the
# release is refused (the tag table in tools/release).
tag_names_version() {
  version=$(sed -n 's/^project(runwait VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
  [ -n "$version" ] || { echo "tools/release: no version in CMakeLists.txt" >&2; exit 1; }
  if [ "$tag" != "v$version" ]; then
    echo "tools/release: the tag $tag does not name this version: the release of $version is v$version" >&2
    exit 1
  fi
}

# papers_name_version: the papers a release packs (the README and docs/)
# name no release of runwait but this one, since a user pastes their zip
# names and reads their versions: every version of the CHANGELOG's headings
# but this one is stale there, and the release is refused before anything is
# built, naming each line that holds one. (A version of runwait's history
# belongs in the CHANGELOG.)
#
#   a paper's line, releasing 1.6.0 after 1.5.0   result
#   Expand-Archive runwait-1.6.0-win64.zip         taken
#   Expand-Archive runwait-1.5.0-win64.zip         refused: README.md:<line>
#   version="1.5.0.0", manifests/.../1.5.0/        refused
#   Wine 8.0, gh 2.51.0, 11.5.0                    taken: no release of runwait
papers_name_version() {
  local v pattern stale=""
  for v in $(sed -n 's/^## \[\([0-9][0-9.]*\)\].*/\1/p' CHANGELOG.md); do
    [ "$v" != "$version" ] || continue
    pattern="(^|[^0-9.])${v//./\\.}([^0-9]|\$)"
    stale+=$(grep -nE "$pattern" README.md docs/*.md | sed "s/^/  ($v) /")$'\n'
  done
  stale=$(printf '%s' "$stale" | sed '/^$/d')
  [ -n "$stale" ] || return 0
  echo "tools/release: refused: the papers name another release than $version, where a user" \
       "pastes or reads it; make these lines name $version, and commit that before tagging $tag:" >&2
  echo "$stale" >&2
  exit 1
}

# changelog_moved: a tag is put on a commit whose CHANGELOG has moved its
# [Unreleased] entries under the version's own heading: else the release's
# notes would be an older part, and its changes told nowhere.
#
#   under ## [Unreleased]          --check-tag
#   nothing, or headings alone     taken
#   any entry                      refused, saying to move them
changelog_moved() {
  local entries
  entries=$(awk '/^## \[Unreleased\]/ { inside = 1; next } /^## \[/ { inside = 0 }
                 inside && NF && !/^### / { print }' CHANGELOG.md)
  [ -n "$entries" ] || return 0
  echo "tools/release: refused: the CHANGELOG still holds entries under [Unreleased]; move them" \
       "under a heading ## [$version] - <date> and commit that before tagging $tag" >&2
  exit 1
}

# tag_names_checkout: --this-commit labels the commit checked out with the
# tag: where this repository has the tag, it must name that very commit, or
# one commit's release would go out under another's tag. (A tag's release,
# built in an exported tree that has no repository, is the tag's commit
# already.)
#
#   the tag here                  result
#   names the commit checked out  released
#   names another commit          refused, naming both
#   none, or no repository        released
tag_names_checkout() {
  local checked_out tagged
  checked_out=$(tree_git rev-parse -q --verify 'HEAD^{commit}' 2>/dev/null || true)
  tagged=$(tree_git rev-parse -q --verify "refs/tags/$tag^{commit}" 2>/dev/null || true)
  if [ -n "$checked_out" ] && [ -n "$tagged" ] && [ "$checked_out" != "$tagged" ]; then
    echo "tools/release: refused: $tag names commit $tagged, but commit $checked_out is checked" \
         "out; check the tag out, or release it with tools/release $tag" >&2
    exit 1
  fi
}

# make_release: the packages, SHA256SUMS, NOTES.md, the manifests and the
# list of assets, into the release folder.
make_release() {
  signed=$(signing "$(given "${RUNWAIT_SIGN_PFX:-}")" "$(given "${RUNWAIT_SIGN_PASSWORD_FILE:-}")") ||
    exit 1
  # The repository is an input of the packages too: their papers name it;
  # refusal says why winget cannot take its owner, where it cannot.
  repo=$(manifest_repository)
  refusal=""
  [ -z "$repo" ] || refusal=$(no_winget "$repo")
  windows=$(windows_jobs) || exit 1
  out=${RUNWAIT_RELEASE_OUT:-build/release}
  take_folder "$out"
  # A release cut short keeps its list too, so that the next one may replace it.
  trap 'list_made "$out"' EXIT
  tools/setup release
  # Each zip is a function of the commit alone: written again with its
  # entries in name order, dated at the commit's time (in a tag's exported
  # tree, which has no history, the time its caller gave: release_environment),
  # with fixed attributes whatever the umask, so that a release built again
  # from its tag has the same bytes, and the hashes that a merged winget
  # manifest pins still hold.
  epoch=${SOURCE_DATE_EPOCH:-}
  if [ -z "$epoch" ] && ! epoch=$(tree_git log -1 --format=%ct 2>/dev/null); then
    echo "tools/release: refused: no commit to date the release by: $here is no repository" >&2
    exit 1
  fi
  make_packages
  write_notes
  if [ -n "$repo" ]; then
    /usr/bin/python3 tools/lib/release-manifests "$out" "$version" "$repo" \
      "Runs one command through the Windows command interpreter and waits until it has finished." \
      "$epoch" ${refusal:+no-}winget
  fi
  (cd "$out" && ls runwait-*.zip SHA256SUMS && { ls winget/* scoop/* 2>/dev/null || true; }) >"$out/assets"
  echo "tools/release: $tag in $out, NOTES.md and these, listed in $out/assets:"
  sed 's/^/  /' "$out/assets"
}

# windows_jobs: what the papers of the release say of its Windows jobs,
# where they say <windows jobs> (cmake/fill-owner.cmake). The release job
# tells the run it belongs to and the Windows jobs' result, which it needs;
# the jobs and their runners are the matrix of this commit's workflow.
# Nothing said gives fill-owner's own sentence, for a release made outside
# GitHub Actions.
#
#   RUNWAIT_RELEASE_RUN   RUNWAIT_RELEASE_WINDOWS   the papers say
#   unset                 -                         made outside GitHub Actions, no Windows job run
#   4242, for ann/tool    success                   This release's Windows jobs passed in GitHub
#                                                   Actions run 4242 of ann/tool (its address):
#                                                   MSYS2 MINGW32 on windows-2025, ... and ...
#   4242                  failure, or anything else refused: a release follows their pass
#   not a number, or no repository known            refused
windows_jobs() {
  local run=${RUNWAIT_RELEASE_RUN:-} jobs
  [ -n "$run" ] || return 0
  if ! [[ $run =~ ^[0-9]+$ ]] || [ -z "$repo" ]; then
    echo "tools/release: refused: RUNWAIT_RELEASE_RUN=$run: a run is the number of a GitHub" \
         "Actions run of a known repository" >&2
    return 1
  fi
  if [ "${RUNWAIT_RELEASE_WINDOWS:-}" != success ]; then
    echo "tools/release: refused: the Windows jobs of run $run gave" \
         "'${RUNWAIT_RELEASE_WINDOWS:-}' (RUNWAIT_RELEASE_WINDOWS), and a release follows their pass" >&2
    return 1
  fi
  jobs=$(sed -n '/^  windows:$/,/^  [a-z][a-z0-9_-]*:$/ s/.*{ *msystem: *\([A-Z0-9]*\),.* runner: *\([a-z0-9.-]*\) *}.*/MSYS2 \1 on \2/p' \
         .github/workflows/ci.yml)
  [ -n "$jobs" ] || { echo "tools/release: no Windows jobs in .github/workflows/ci.yml" >&2; return 1; }
  # One a line: "a, b and c".
  jobs=$(sed -e ':a' -e 'N' -e '$!ba' -e 's/\n\([^\n]*\)$/ and \1/' -e 's/\n/, /g' <<<"$jobs")
  echo "$WINDOWS_JOBS_PASSED $run of $repo (https://github.com/$repo/actions/runs/$run): $jobs."
}

# make_packages: the three zips, each written again as a function of the
# commit, and their SHA256SUMS.
make_packages() {
  local preset
  for preset in win32 win64 arm64; do
    cmake --preset "$preset" -B "$out/$preset" -DRUNWAIT_TESTS=OFF >/dev/null
    RUNWAIT_PACKAGE_REPO=$repo RUNWAIT_PACKAGE_WINDOWS=$windows \
      cmake --build "$out/$preset" --target package >/dev/null
    /usr/bin/python3 tools/lib/fixed-zip "$out/$preset/runwait-$version-$preset.zip" "$epoch"
    cp "$out/$preset/runwait-$version-$preset.zip" "$out/"
  done
  (cd "$out" && sha256sum runwait-*.zip >SHA256SUMS)
}

# write_notes: NOTES.md, the release page's text: an unsigned release's and
# a missing winget manifest's word first, then the CHANGELOG's part for this
# version, the install lines where the repository is known, and the commit.
write_notes() {
  local commit changed words
  # The CHANGELOG's part for this version, from its heading to the next one.
  awk -v head="## [$version]" 'index($0, head) == 1 { keep = 1; next }
                              /^## \[/ { keep = 0 } keep' CHANGELOG.md >"$out/NOTES.md"
  [ -s "$out/NOTES.md" ] || { echo "tools/release: the CHANGELOG has no part for $version" >&2; exit 1; }
  [ -z "$repo" ] || install_lines >>"$out/NOTES.md"
  # The commit built: the one a tag's release names, or the one checked out,
  # saying so where the work tree holds changes not committed.
  commit=${RUNWAIT_RELEASE_COMMIT:-$(tree_git rev-parse HEAD 2>/dev/null || true)}
  if [ -n "$commit" ]; then
    changed=""
    [ -n "${RUNWAIT_RELEASE_COMMIT:-}" ] ||
      [ -z "$(tree_git status --porcelain 2>/dev/null)" ] ||
      changed=", with changes not committed"
    printf '\nBuilt from commit %s%s.\n' "$commit" "$changed" >>"$out/NOTES.md"
  fi
  if [ "$signed" = unsigned ] && [ "${CI:-}" = true ]; then
    words="The programs of this release are unsigned: they carry no Authenticode signature."
    { printf '**%s**\n\n' "$words"; cat "$out/NOTES.md"; } >"$out/NOTES.unsigned"
    mv "$out/NOTES.unsigned" "$out/NOTES.md"
    echo "::warning title=Unsigned release::$words"
  fi
  if [ -n "$refusal" ]; then
    echo "tools/release: $refusal" >&2
    printf '%s\n\n' "**No winget manifest in this release:** the owner ${repo%%/*} is not a name that winget takes as a publisher; install it with scoop or from the zips." |
      cat - "$out/NOTES.md" >"$out/NOTES.winget" && mv "$out/NOTES.winget" "$out/NOTES.md"
  fi
}

# install_lines: the lines a user pastes, ready for the repository: the
# release page's text is these notes.
install_lines() {
  printf '\n## Install\n\n'
  printf 'Download the zip for your machine below: `runwait-%s-win64.zip` for 64-bit Windows, `-win32` for 32-bit, `-arm64` for Windows on ARM. Or:\n\n' "$version"
  printf '```\nscoop install https://github.com/%s/releases/latest/download/runwait.json\n' "$repo"
  [ -n "$refusal" ] ||
    printf 'winget install %s.runwait     # once merged into winget'"'"'s repository\n' "${repo%%/*}"
  printf '```\n\nTo check a zip: `Get-FileHash runwait-%s-win64.zip` against `SHA256SUMS`, and\n\n' "$version"
  printf '```\ngh attestation verify runwait-%s-win64.zip --repo %s --signer-workflow %s/.github/workflows/ci.yml\n```\n\n' \
    "$version" "$repo" "$repo"
  printf 'That takes GitHub CLI 2.51.0 or later.\n\n'
  printf 'The README inside each zip says how to install, upgrade and uninstall with each.\n'
}
