# Writes the repository that publishes a release, and its version, into the
# lines of the papers of its package that a user runs or follows, so that
# each is ready to paste, and what its Windows jobs showed: run by the
# package's install step with STAGED (the staged package), REPO
# (<owner>/<name>), VERSION, FILES (the papers, relative to STAGED) and
# WINDOWS (tools/release's sentence on the run its Windows jobs passed in;
# empty for a release made outside GitHub Actions). Prose that explains a
# placeholder keeps it, and the CHANGELOG, history, is left byte for byte.
#
#   in the papers                                in the package, for ann/tool 1.5.0
#   in a fenced block:
#     https://github.com/<owner>/runwait         https://github.com/ann/tool
#     <owner>/runwait                            ann/tool
#     <owner>.runwait                            ann.runwait (winget's identifier)
#     <version>                                  1.5.0
#   anywhere: [releases page](../../releases)    [releases page](https://github.com/ann/tool/releases)
#   <!-- in a release: WORDS -->TEXT<!-- /in a release -->
#                                                WORDS, <owner>/runwait in them filled,
#                                                and <windows jobs> WINDOWS, or with none
#                                                "This release was made outside GitHub
#                                                Actions: ..."
#   any other text, and CHANGELOG.md             as it is
cmake_policy(VERSION 3.20)
string(REGEX REPLACE "/.*" "" owner "${REPO}")
set(fence "```")
if("${WINDOWS}" STREQUAL "")
  set(WINDOWS "This release was made outside GitHub Actions: its Windows jobs did not run for it, and it has not been tested on Windows itself.")
endif()

# fill_commands(VAR): the substitutions of a fenced block, on VAR.
macro(fill_commands var)
  string(REPLACE "https://github.com/<owner>/runwait" "https://github.com/${REPO}" ${var} "${${var}}")
  string(REPLACE "<owner>/runwait" "${REPO}" ${var} "${${var}}")
  string(REPLACE "<owner>.runwait" "${owner}.runwait" ${var} "${${var}}")
  string(REPLACE "<version>" "${VERSION}" ${var} "${${var}}")
endmacro()

# fill_fenced(VAR): every fenced block of VAR filled, the rest as it is. A
# fence is three backticks; the block runs from the line after one to the
# next.
function(fill_fenced var)
  set(rest "${${var}}")
  set(out "")
  set(inside FALSE)
  while(TRUE)
    string(FIND "${rest}" "${fence}" at)
    if(at EQUAL -1)
      if(inside)
        fill_commands(rest)
      endif()
      string(APPEND out "${rest}")
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} part)
    if(inside)
      fill_commands(part)
    endif()
    string(APPEND out "${part}")
    # The fence's own line, as it is.
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      string(APPEND out "${rest}")
      set(rest "")
      break()
    endif()
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${end} line)
    string(APPEND out "${line}")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(inside)
      set(inside FALSE)
    else()
      set(inside TRUE)
    endif()
  endwhile()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# fill_marked(VAR): each marked passage replaced by the words its marker
# gives for a release.
function(fill_marked var)
  set(text "${${var}}")
  while(TRUE)
    string(FIND "${text}" "<!-- in a release: " open)
    if(open EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${open} before)
    string(SUBSTRING "${text}" ${open} -1 rest)
    string(FIND "${rest}" " -->" words_end)
    string(FIND "${rest}" "<!-- /in a release -->" close)
    if(words_end EQUAL -1 OR close EQUAL -1 OR close LESS words_end)
      message(FATAL_ERROR "fill-owner: a passage marked for a release is not closed")
    endif()
    string(LENGTH "<!-- in a release: " skip)
    math(EXPR count "${words_end} - ${skip}")
    string(SUBSTRING "${rest}" ${skip} ${count} words)
    string(REPLACE "<owner>/runwait" "${REPO}" words "${words}")
    string(REPLACE "<windows jobs>" "${WINDOWS}" words "${words}")
    string(LENGTH "<!-- /in a release -->" close_length)
    math(EXPR after "${close} + ${close_length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    set(text "${before}${words}${rest}")
  endwhile()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

foreach(paper ${FILES})
  if(NOT paper MATCHES "\\.md$" OR paper STREQUAL "CHANGELOG.md")
    continue()
  endif()
  file(READ "${STAGED}/${paper}" text)
  fill_fenced(text)
  fill_marked(text)
  string(REPLACE "](../../releases)" "](https://github.com/${REPO}/releases)" text "${text}")
  file(WRITE "${STAGED}/${paper}" "${text}")
endforeach()
