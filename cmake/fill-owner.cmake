# Writes the repository that publishes a release into the papers of its
# package, so that every line a user pastes from them is ready: run by the
# package's install step with STAGED (the staged package), REPO
# (<owner>/<name>) and FILES (the papers, relative to STAGED).
#
#   in the papers                          in the package, for ann/tool
#   https://github.com/<owner>/runwait     https://github.com/ann/tool
#   <owner>/runwait                        ann/tool
#   <owner>.runwait                        ann.runwait (winget's identifier)
#   [releases page](../../releases)        [releases page](https://github.com/ann/tool/releases)
string(REGEX REPLACE "/.*" "" owner "${REPO}")
foreach(paper ${FILES})
  if(NOT paper MATCHES "\\.md$")
    continue()
  endif()
  file(READ "${STAGED}/${paper}" text)
  string(REPLACE "https://github.com/<owner>/runwait" "https://github.com/${REPO}" text "${text}")
  string(REPLACE "<owner>/runwait" "${REPO}" text "${text}")
  string(REPLACE "<owner>.runwait" "${owner}.runwait" text "${text}")
  string(REPLACE "](../../releases)" "](https://github.com/${REPO}/releases)" text "${text}")
  file(WRITE "${STAGED}/${paper}" "${text}")
endforeach()
