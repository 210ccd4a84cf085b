# Linux: the product's sources against the stand-in kernel32, for unit tests,
# sanitizers, fuzzing and benchmarks.
add_compile_options(-Wall -Wextra)
if(RUNWAIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(standin STATIC
  platform/standin/process.cpp
  platform/standin/console.cpp)
target_include_directories(standin PUBLIC ${CMAKE_SOURCE_DIR})

add_library(runwait_core STATIC ${RUNWAIT_CORE_SOURCES})
target_link_libraries(runwait_core PUBLIC standin)

include(cmake/gtest.cmake)

add_executable(unit_tests
  tests/host/cmdline_test.cpp
  tests/host/codepage_test.cpp
  tests/host/environment_test.cpp
  tests/host/process_test.cpp
  tests/host/run_test.cpp
  tests/host/textrec_test.cpp
  tests/host/report_test.cpp
  tests/host/console_test.cpp
  tests/host/paired_test.cpp
  tests/host/vt_screen_test.cpp
  tests/support/vt_screen.cpp
  tests/cases/console_cases.cpp
  tests/host/main.cpp)
target_link_libraries(unit_tests PRIVATE runwait_core gtest)
# A skip is told apart from a pass (tests/support/verdict.h).
gtest_discover_tests(unit_tests TEST_PREFIX "unit." DISCOVERY_MODE PRE_TEST
                     PROPERTIES SKIP_RETURN_CODE 77)

# A process whose thread-local slots are all taken: a program of its own,
# since the product asks for its slot once per process.
add_executable(tls_tests tests/host/tls_test.cpp tests/host/main.cpp)
target_include_directories(tls_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tls_tests PRIVATE runwait_core gtest)
gtest_discover_tests(tls_tests TEST_PREFIX "unit." DISCOVERY_MODE PRE_TEST
                     PROPERTIES SKIP_RETURN_CODE 77)

# The application manifest is parsed by Windows' loader, which refuses to
# start a program whose manifest is not well-formed XML.
find_program(RUNWAIT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(RUNWAIT_PYTHON)
  add_test(NAME manifest.well_formed
           COMMAND ${RUNWAIT_PYTHON} -c "import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])"
                   ${CMAKE_SOURCE_DIR}/platform/win32/runwait.manifest.in)
else()
  runwait_left_out(manifest.well_formed "no /usr/bin/python3 (tools/setup installs it)")
endif()

# An MSYS2 preset is enabled on Windows alone: here it stops in one line
# and writes no build folder, its build and test presets are disabled as
# well, and a build configured for MSYS2 by hand stops at once.
foreach(msys MINGW32 UCRT64 CLANGARM64)
  string(TOLOWER ${msys} preset)
  add_test(NAME presets.msys2_${preset}_is_for_windows_only
           COMMAND sh -c "out=$(cmake --preset \"$1\" 2>&1); rc=$?; echo \"$out\"
                          [ $rc -ne 0 ] && [ ! -e \"build/$1\" ] && [ $(echo \"$out\" | wc -l) -eq 1 ] &&
                          echo \"$out\" | grep -q \"disabled preset\"" - ${preset}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  # Its build and test presets too, rather than finding no build, or no test.
  add_test(NAME presets.msys2_${preset}_builds_and_tests_on_windows_only
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-msys2-presets ${CMAKE_SOURCE_DIR} ${preset})
  add_test(NAME presets.msys2_${msys}_by_hand_stops_here
           COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${CMAKE_BINARY_DIR}/msys2-${msys}
                   -DRUNWAIT_MSYS2=${msys})
  set_tests_properties(presets.msys2_${msys}_by_hand_stops_here PROPERTIES
                       PASS_REGULAR_EXPRESSION "runwait: ${msys} is an MSYS2 preset, for Windows only")
endforeach()
# That check fed presets that lost a condition, each in a folder of its own.
add_test(NAME checks.msys2_presets_check_refuses_an_enabled_preset
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-msys2-presets-faults ${CMAKE_SOURCE_DIR} ucrt64)

# The GitHub Actions workflow cannot run here: two linters and what is
# known of its actions check it, and a copy with a fault of each kind shows
# that they would fail.
find_program(RUNWAIT_NPM npm)
if(RUNWAIT_NPM)
  add_test(NAME workflow.lint COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-workflow)
  add_test(NAME workflow.lint_refuses_each_fault
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-workflow-faults)
  set_tests_properties(workflow.lint workflow.lint_refuses_each_fault PROPERTIES
                       RESOURCE_LOCK workflow_lint)
else()
  runwait_left_out("workflow.lint, workflow.lint_refuses_each_fault"
                   "no npm, which brings the linters (tools/setup installs it)")
endif()

# No relative link of the README or docs/ points at nothing, and the check
# says so of one that does.
add_test(NAME docs.links COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-links
                                 ${CMAKE_SOURCE_DIR})
# It must also end with exit status 1: ctest reads its words, and the two
# tests above its status alone.
add_test(NAME checks.links_refuse_a_broken_one
         COMMAND sh -c "out=$(/usr/bin/python3 \"$1\" \"$2\" \"$3\" \"$4\"); rc=$?; echo \"$out\"; echo \"exit status $rc\"
                        [ $rc -eq 1 ] && echo \"$out\" | grep -qF \"broken-links.md:4: nothing-here.md points at nothing\" &&
                        echo \"$out\" | grep -qF \"broken-links.md:5: ../../releases points at nothing\" &&
                        echo \"$out\" | grep -qF \"readme/README.md:4: ../../wiki points at nothing\" &&
                        ! echo \"$out\" | grep -qF \"README.md:3: ../../releases\" &&
                        ! echo \"$out\" | grep -qF \"skips.xml points at nothing\""
                 - ${CMAKE_SOURCE_DIR}/tests/scripts/check-links ${CMAKE_SOURCE_DIR}
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/broken-links.md
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/readme/README.md)

# The packaged papers' oracle, fed papers filled by cmake/fill-owner.cmake
# with one fault each.
add_test(NAME checks.filled_papers_refuse_each_fault
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-filled-papers-faults)

# The docs give each program's size budget as the one table has it, and the
# check says so of a table they do not give, and of each build fault.
add_test(NAME docs.size_budgets
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-size-budget --docs
                 ${CMAKE_SOURCE_DIR}/cmake/size-budgets.txt ${CMAKE_SOURCE_DIR}/docs/size-and-speed.md)
add_test(NAME checks.size_budget_refuses_each_fault
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-size-budget-faults)

# Every install line of the README and docs/ installs, and so upgrades to,
# the newest release; the check says so of a page whose lines name one.
add_test(NAME docs.install_lines COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-install-lines
                                         ${CMAKE_SOURCE_DIR})
add_test(NAME checks.install_lines_refuse_a_pinned_one
         COMMAND sh -c "out=$(/usr/bin/python3 \"$1\" \"$2\" \"$3\"); rc=$?; echo \"$out\"; echo \"exit status $rc\"
                        [ $rc -eq 1 ] && [ $(echo \"$out\" | grep -c \"names a version\") -eq 3 ] &&
                        echo \"$out\" | grep -qF \"pinned-install.md:5: scoop install\" &&
                        echo \"$out\" | grep -qF \"pinned-install.md:6: winget install\" &&
                        echo \"$out\" | grep -qF \"pinned-install.md:7: scoop install runwait@1.4.0\""
                 - ${CMAKE_SOURCE_DIR}/tests/scripts/check-install-lines ${CMAKE_SOURCE_DIR}
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/pinned-install.md)

# And of a page whose lines change the user's Path other than as the
# registry holds it, each of the four ways named, the two sound lines not.
add_test(NAME checks.install_lines_refuse_a_retyped_path
         COMMAND sh -c "out=$(/usr/bin/python3 \"$1\" \"$2\" \"$3\"); rc=$?; echo \"$out\"; echo \"exit status $rc\"
                        [ $rc -eq 1 ] && [ $(echo \"$out\" | grep -c FAILED) -eq 4 ] &&
                        echo \"$out\" | grep -qF \"path-lines.md:6: GetValue(\\\"Path\\\" expands\" &&
                        echo \"$out\" | grep -qF \"path-lines.md:7: SetValue(\\\"Path\\\" stores\" &&
                        echo \"$out\" | grep -qF \"path-lines.md:8: GetEnvironmentVariable(\\\"Path\\\" expands\" &&
                        echo \"$out\" | grep -qF \"path-lines.md:9: SetEnvironmentVariable(\\\"Path\\\" stores\""
                 - ${CMAKE_SOURCE_DIR}/tests/scripts/check-install-lines ${CMAKE_SOURCE_DIR}
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/path-lines.md)

# And of the README's own PATH lines with one fault planted in each copy,
# each refused in the words of its rule.
add_test(NAME checks.install_lines_refuse_each_path_fault
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-install-lines-faults)

# And of a README that reads the user's Path as the registry holds it but
# never writes it back: the README must hold both.
add_test(NAME checks.install_lines_want_the_path_written_back
         COMMAND sh -c "out=$(/usr/bin/python3 \"$1\" \"$2\"); rc=$?; echo \"$out\"; echo \"exit status $rc\"
                        [ $rc -eq 1 ] && [ $(echo \"$out\" | grep -c FAILED) -eq 1 ] &&
                        echo \"$out\" | grep -qF \"README.md: no line that reads the user's Path unexpanded and writes it back\""
                 - ${CMAKE_SOURCE_DIR}/tests/scripts/check-install-lines
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/path-read-only)

# tools/release --verify's verdict on what osslsigncode said of a signature,
# fed what Debian 12's 2.5 and 2.9 said of real programs.
add_test(NAME checks.signature_verdicts
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-signature-verdicts)

# The suite's own scripts and verdicts, fed what they are for.
add_test(NAME checks.setup_installs_what_is_asked COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-setup)
add_test(NAME checks.setup_check_refuses_each_fault
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-setup-faults)
add_test(NAME checks.copy_tree COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-copy-tree)
add_test(NAME checks.fixed_zip_orders_dates_and_fixes_attributes
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-fixed-zip)
add_test(NAME checks.release_reproducible_refuses_each_fault
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-release-reproducible-faults)
add_executable(verdict_fixture tests/host/verdict_fixture.cpp tests/host/main.cpp)
target_include_directories(verdict_fixture PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(verdict_fixture PRIVATE gtest)
add_test(NAME checks.verdicts
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-tools-test ${CMAKE_BINARY_DIR})
set_tests_properties(checks.verdicts PROPERTIES TIMEOUT 600)

if(RUNWAIT_FUZZ)
  include(cmake/fuzz.cmake)
endif()
include(cmake/bench-host.cmake OPTIONAL)
