# Sourced by tools/release: the release of a tag, whatever is checked out.

# release_of_tag TAG: the release of the commit that the tag names,
# whatever is checked out, and exits: that commit's tree, exported, so that
# nothing of the work tree reaches it, is released by its own tools/release
# as the commit checked out there, dated at that commit's time (the only
# SOURCE_DATE_EPOCH it takes), for the repository this one publishes
# for, and NOTES.md names the commit.
#
#   the tag                     release
#   names a commit              that commit's, into the folder asked for
#   names none here             refused, naming --this-commit
release_of_tag() {
  local commit src repo given=() inner=()
  if ! commit=$(tree_git rev-parse -q --verify "refs/tags/$1^{commit}"); then
    echo "tools/release: refused: no tag $1 in this repository; to release the commit checked" \
         "out, tools/release --this-commit $1" >&2
    exit 1
  fi
  out=${RUNWAIT_RELEASE_OUT:-build/release}
  take_folder "$out"
  out=$(cd "$out" && pwd)
  src=$(mktemp -d)
  # Expanded now: src is local, and gone by the time the script exits.
  # shellcheck disable=SC2064
  trap "rm -rf '$src'" EXIT
  tree_git archive "$commit" | tar -x -C "$src"
  repo=$(repository)
  [ -z "$repo" ] || given+=("RUNWAIT_RELEASE_REPO=$repo")
  ! grep -q -- --this-commit "$src/tools/release" || inner=(--this-commit)
  env "${given[@]}" RUNWAIT_RELEASE_OUT="$out" RUNWAIT_RELEASE_COMMIT="$commit" \
    SOURCE_DATE_EPOCH="$(tree_git log -1 --format=%ct "$commit")" \
    "$src/tools/release" "${inner[@]}" "$1"
  # A tag whose tools/release names no commit: named here.
  grep -q "^Built from commit" "$out/NOTES.md" || printf '\nBuilt from commit %s.\n' "$commit" >>"$out/NOTES.md"
  list_made "$out"
  exit 0
}
