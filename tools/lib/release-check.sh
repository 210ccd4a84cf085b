# Sourced by tools/release: the verbs that only ask, before anything is
# built: --repository and --check-signing (the tables in tools/release).

# verb_repository: the repository the manifests would name, and why winget
# cannot take its owner, where it cannot.
verb_repository() {
  local repo
  repo=$(manifest_repository)
  echo "$repo"
  [ -z "$repo" ] || [ -z "$(no_winget "$repo")" ] || no_winget "$repo" >&2
  exit 0
}

# verb_check_signing: whether a release could be made, told only whether
# each secret is set.
verb_check_signing() {
  local pfx pw signed
  [ $# -eq 1 ] || { echo "usage: tools/release --check-signing" >&2; exit 2; }
  pfx=no pw=no
  [ "${RUNWAIT_SIGN_PFX_SET:-}" != true ] || pfx=yes
  [ "${RUNWAIT_SIGN_PASSWORD_SET:-}" != true ] || pw=yes
  if ! signed=$(CI=true signing "$pfx" "$pw"); then
    echo "tools/release: to release, the repository sets the secrets RUNWAIT_SIGN_PFX_BASE64 and" \
         "RUNWAIT_SIGN_PASSWORD and the variable RUNWAIT_SIGN_TIMESTAMP_URL to sign, or the" \
         "variable RUNWAIT_RELEASE_UNSIGNED to 1 for an unsigned release" >&2
    exit 1
  fi
  echo "tools/release: the release can be made, $signed"
  exit 0
}
