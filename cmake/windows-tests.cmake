# The Windows build's tests: the test programs, run under Wine (or natively
# through MSYS2), and the checks of the program, its package and the suite's
# own guards. cmake/windows.cmake makes runwait.exe and includes this file
# unless RUNWAIT_TESTS is off; what it defines (RUNWAIT_ARCH, RUNWAIT_MANIFEST,
# runwait_program, RUNWAIT_PACKAGE) is used here.

# arm64 has no C++ runtime here, so no GoogleTest: its tests are the image
# checks on the file and its behaviour under arm64 Wine in an emulated root.
# (MSYS2's CLANGARM64 has one, and runs the suite natively.)
if(RUNWAIT_ARCH STREQUAL arm64 AND CMAKE_CROSSCOMPILING)
  include(cmake/arm64-tests.cmake)
  return()
endif()

# The tests run the Windows programs, so they need GoogleTest's sources and,
# in a cross build, an emulator (Wine); a build without them makes the
# program alone, the same bytes all the same.
set(RUNWAIT_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
if(RUNWAIT_MSYS2)
  find_package(GTest QUIET)
endif()
if(NOT GTest_FOUND AND NOT EXISTS ${RUNWAIT_GTEST_SOURCE}/CMakeLists.txt)
  # On a Windows runner a job with no tests would pass empty.
  if(RUNWAIT_MSYS2)
    message(FATAL_ERROR "runwait: no GoogleTest for ${RUNWAIT_MSYS2} (pacman: the gtest package of "
                        "this environment); a test run would test nothing")
  endif()
  runwait_left_out("every test of this build"
                   "no GoogleTest sources in ${RUNWAIT_GTEST_SOURCE} (tools/setup installs them)")
  return()
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  runwait_left_out("every test of this build" "no emulator to run Windows programs on")
  return()
endif()

# The Windows jobs' way, rehearsed under Wine: the test programs linked to
# GoogleTest's DLL and the shared C++ runtime, as MSYS2 links them, with
# those DLLs in a folder of their own that only the tests' PATH names
# (runtime-bin, through WINEPATH), as MSYS2's bin folder is; and the same
# selection of tests as there, the Linux-only checks being the win32 and
# win64 legs' own.
option(RUNWAIT_SHARED_RUNTIME "Link the test programs as MSYS2 does, its DLLs in runtime-bin" OFF)
set(RUNWAIT_RUNTIME_DIR ${CMAKE_BINARY_DIR}/runtime-bin)
if(RUNWAIT_SHARED_RUNTIME)
  include(cmake/shared-runtime.cmake)
endif()

# Natively on Windows (the MSYS2 presets) ctest runs the test programs
# directly; the checks that need Linux are left out there.
if(RUNWAIT_SHARED_RUNTIME)
  set(RUNWAIT_LINUX_CHECKS OFF)
  message(STATUS "runwait: the Windows jobs' selection of tests; the Linux-only checks are the "
                 "win32 and win64 builds'")
elseif(RUNWAIT_MSYS2)
  set(RUNWAIT_LINUX_CHECKS OFF)
  runwait_left_out("the Linux-only checks (reproducible bytes against Debian's toolchain, the "
                   "plain build, the package and its signing, tools/run, the suite's guards, code "
                   "page 932, the 64-bit program from the 32-bit tests)"
                   "MSYS2 ${RUNWAIT_MSYS2} builds on Windows itself")
else()
  set(RUNWAIT_LINUX_CHECKS ON)
endif()
if(RUNWAIT_LINUX_CHECKS)
  # Where the release's program is built: held to its row of the one table
  # (tools/test fails the leg where this test did not run).
  add_test(NAME image.size_budget
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-size-budget
                   ${CMAKE_SOURCE_DIR}/cmake/size-budgets.txt ${RUNWAIT_ARCH}
                   ${CMAKE_BINARY_DIR}/size-budget.txt $<TARGET_FILE:runwait>)
  add_test(NAME image.reproducible
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-reproducible ${RUNWAIT_ARCH}
                   $<TARGET_FILE:runwait>)
  add_test(NAME image.plain_build
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-plain-build ${RUNWAIT_ARCH}
                   $<TARGET_FILE:runwait>)
endif()

# The test programs see the product's sources through a library built the
# ordinary way.
add_library(runwait_core STATIC ${RUNWAIT_CORE_SOURCES})
target_include_directories(runwait_core PUBLIC ${CMAKE_SOURCE_DIR})
include(cmake/gtest.cmake)
# One C++ runtime in each test program. Built here, GoogleTest is linked in
# statically, and so is the runtime, so that Wine needs no DLL of the
# toolchain's. MSYS2's GoogleTest package resolves GTest::gtest to its DLL,
# which uses the environment's shared runtime (libstdc++-6.dll, or libc++.dll
# in CLANGARM64): there the test programs take that same DLL rather than a
# static copy of their own, so that no string or exception crosses between
# two runtimes. runwait.exe itself uses no C++ runtime at all.
# The helpers that the cases start (the probe interpreter, screen.exe,
# with_comspec) use no GoogleTest, and link their runtime statically
# everywhere: a case may start them with an environment block of its own,
# with no PATH to find a DLL through.
set(RUNWAIT_HELPER_LINK -static -static-libgcc -static-libstdc++)
if(RUNWAIT_MSYS2 OR RUNWAIT_SHARED_RUNTIME)
  set(RUNWAIT_TEST_LINK "")
else()
  set(RUNWAIT_TEST_LINK ${RUNWAIT_HELPER_LINK})
endif()

# For the tests only: the same program with a manifest that asks for no
# UTF-8 code page, as Windows before 10 1903 runs runwait.exe, so that the
# single-byte calls convert with the ANSI code page.
set(ansi ${CMAKE_BINARY_DIR}/ansi)
add_custom_command(OUTPUT ${ansi}/runwait.manifest ${ansi}/runwait_ansi.rc
  COMMAND ${CMAKE_COMMAND} -DIN=${RUNWAIT_MANIFEST} -DOUT=${ansi}
          -P ${CMAKE_SOURCE_DIR}/cmake/ansi-manifest.cmake
  DEPENDS ${RUNWAIT_MANIFEST} ${CMAKE_SOURCE_DIR}/cmake/ansi-manifest.cmake
          ${CMAKE_SOURCE_DIR}/platform/win32/version.rc
  VERBATIM)
runwait_program(runwait_ansi ${ansi}/runwait_ansi.rc)
target_include_directories(runwait_ansi PRIVATE ${ansi} ${CMAKE_SOURCE_DIR}/platform/win32)

# tools/run's way of giving runwait a COMSPEC of the caller's choosing.
add_executable(with_comspec tools/win/with_comspec.cpp)
target_link_options(with_comspec PRIVATE ${RUNWAIT_HELPER_LINK})

add_executable(probe tests/helper/probe.cpp)
target_link_options(probe PRIVATE ${RUNWAIT_HELPER_LINK})

add_executable(wine_tests
  tests/wine/main.cpp
  tests/wine/console_host.cpp
  tests/wine/start.cpp
  tests/wine/launch.cpp
  tests/wine/process_test.cpp
  tests/wine/channels_test.cpp
  tests/wine/image_test.cpp
  tests/wine/property_test.cpp
  tests/wine/faults_test.cpp
  tests/wine/ctrl_test.cpp
  tests/wine/unicode_test.cpp
  tests/wine/services_test.cpp
  tests/wine/trace_test.cpp
  tests/wine/codepage_test.cpp)
target_link_libraries(wine_tests PRIVATE runwait_core gtest version shell32 user32)
target_compile_definitions(wine_tests PRIVATE RUNWAIT_VERSION="${PROJECT_VERSION}")
target_link_options(wine_tests PRIVATE ${RUNWAIT_TEST_LINK})
if(RUNWAIT_LINUX_CHECKS)
  target_compile_definitions(wine_tests PRIVATE RUNWAIT_SIZE_BUDGET=${RUNWAIT_SIZE_BUDGET})
endif()
add_dependencies(wine_tests runwait runwait_ansi probe bare_launcher)

# Not a test of its own: the guards' checks below feed it to the harness.
add_executable(cut_short_tests tests/wine/main.cpp tests/wine/console_host.cpp tests/wine/start.cpp
  tests/wine/cut_short_test.cpp)
target_link_libraries(cut_short_tests PRIVATE runwait_core gtest user32)
target_link_options(cut_short_tests PRIVATE ${RUNWAIT_TEST_LINK})

add_executable(console_tests tests/wine/main.cpp tests/wine/console_host.cpp tests/wine/start.cpp
  tests/wine/console_main.cpp tests/cases/console_cases.cpp)
target_link_libraries(console_tests PRIVATE runwait_core gtest user32)
target_link_options(console_tests PRIVATE ${RUNWAIT_TEST_LINK})

# The pseudo-console cases: this program is the terminal, and screen.exe
# fills and reads the screen from inside.
add_executable(screen tests/helper/screen.cpp)
target_include_directories(screen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(screen PRIVATE ${RUNWAIT_HELPER_LINK})
add_executable(pseudo_console_tests tests/wine/main.cpp tests/wine/console_host.cpp
  tests/wine/start.cpp tests/wine/launch.cpp
  tests/wine/pseudo_console.cpp tests/wine/pseudo_console_test.cpp tests/wine/differences_test.cpp
  tests/wine/standard_handles_test.cpp tests/wine/handed_console_test.cpp
  tests/support/vt_screen.cpp)
target_link_libraries(pseudo_console_tests PRIVATE runwait_core gtest user32)
target_link_options(pseudo_console_tests PRIVATE ${RUNWAIT_TEST_LINK})
add_dependencies(pseudo_console_tests runwait probe screen console_tests)

# Each case runs in a test program of its own under Wine, so in a console of
# its own; the list of cases is read at test time, through Wine as well.
# Wine takes the ANSI code page from the locale: 1252, whatever the caller's.
# A skip is told apart from a pass (tests/support/verdict.h).
foreach(program wine_tests console_tests pseudo_console_tests)
  gtest_discover_tests(${program} TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                                  ENVIRONMENT "LC_ALL=C.UTF-8;RUNWAIT_EXPECT_ACP=1252")
endforeach()
if(NOT RUNWAIT_LINUX_CHECKS)
  include(cmake/bench-windows.cmake OPTIONAL)
  return()
endif()
# The recipes of docs/recipes.md, run as their places run them, each read
# from the document (tests/recipes/recipe-blocks.py, python-lines.py): an
# installer built by NSIS's makensis around the NSIS recipe's lines, the
# WiX recipe's MSI built by wixl and installed by msiexec, a shortcut
# started by the shell, the schtasks line through cmd, the lines Python's
# own subprocess.list2cmdline makes, and the README's join table (each Wine
# leg of the 32-bit and 64-bit builds; tools/setup installs nsis and wixl
# for them).
find_program(RUNWAIT_MAKENSIS makensis)
find_program(RUNWAIT_WIXL wixl)
if(RUNWAIT_MAKENSIS AND RUNWAIT_WIXL)
  set(recipes ${CMAKE_BINARY_DIR}/recipes)
  file(MAKE_DIRECTORY ${recipes})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/python-lines.txt
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/recipes/python-lines.py
            ${CMAKE_SOURCE_DIR}/docs/recipes.md ${CMAKE_BINARY_DIR}/python-lines.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/recipes/python-lines.py ${CMAKE_SOURCE_DIR}/docs/recipes.md
    VERBATIM)
  set(blocks ${recipes}/recipe.nsh ${recipes}/recipe.wxs ${recipes}/recipe-schtasks.txt
             ${recipes}/recipe-shortcut.txt ${recipes}/join-lines.txt)
  add_custom_command(OUTPUT ${blocks}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/recipes/recipe-blocks.py
            ${CMAKE_SOURCE_DIR}/docs/recipes.md ${CMAKE_SOURCE_DIR}/README.md ${recipes}
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/recipes/recipe-blocks.py ${CMAKE_SOURCE_DIR}/docs/recipes.md
            ${CMAKE_SOURCE_DIR}/README.md
    VERBATIM)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/recipe-nsis.exe
    COMMAND ${RUNWAIT_MAKENSIS} -V2 -DOUT=${CMAKE_BINARY_DIR}/recipe-nsis.exe
            -DRUNWAIT=$<TARGET_FILE:runwait> -DRECIPE=${recipes}/recipe.nsh
            ${CMAKE_SOURCE_DIR}/tests/recipes/order.nsi
    DEPENDS runwait ${CMAKE_SOURCE_DIR}/tests/recipes/order.nsi ${recipes}/recipe.nsh VERBATIM)
  # wixl takes the file's source beside the .wxs it builds from.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/recipe-msi.msi
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:runwait> ${recipes}
    COMMAND ${RUNWAIT_WIXL} -o ${CMAKE_BINARY_DIR}/recipe-msi.msi recipe.wxs
    WORKING_DIRECTORY ${recipes}
    DEPENDS runwait ${recipes}/recipe.wxs VERBATIM)
  add_custom_target(recipe_files DEPENDS ${CMAKE_BINARY_DIR}/python-lines.txt
                    ${CMAKE_BINARY_DIR}/recipe-nsis.exe ${CMAKE_BINARY_DIR}/recipe-msi.msi ${blocks})
  add_executable(recipes_tests tests/wine/main.cpp tests/wine/console_host.cpp tests/wine/start.cpp
    tests/wine/launch.cpp tests/wine/recipes_test.cpp)
  target_link_libraries(recipes_tests PRIVATE runwait_core gtest user32 shell32 ole32 uuid)
  target_link_options(recipes_tests PRIVATE ${RUNWAIT_TEST_LINK})
  add_dependencies(recipes_tests runwait probe recipe_files)
  gtest_discover_tests(recipes_tests TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT "LC_ALL=C.UTF-8")
else()
  runwait_left_out("wine.recipes.*"
                   "no makensis or wixl to build the recipes' installers with (tools/setup installs nsis and wixl)")
endif()

# The same code-page cases on a Japanese system, ANSI code page 932, where
# the machine has the locale that Wine takes it from (tools/setup makes it).
execute_process(COMMAND locale -a OUTPUT_VARIABLE RUNWAIT_LOCALES ERROR_QUIET)
if(RUNWAIT_LOCALES MATCHES "ja_JP\\.utf8")
  add_test(NAME wine.codepage_932 COMMAND wine_tests --gtest_filter=codepage.*
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(wine.codepage_932 PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "LC_ALL=ja_JP.UTF-8;RUNWAIT_EXPECT_ACP=932" TIMEOUT 600)
else()
  runwait_left_out(wine.codepage_932 "no ja_JP.UTF-8 locale, which Wine takes code page 932 from "
                   "(tools/setup makes it)")
endif()

# tools/run as a newcomer uses it; it builds the 64-bit program for one row.
if(RUNWAIT_ARCH STREQUAL win32)
  add_test(NAME tools.run COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-run)
  set_tests_properties(tools.run PROPERTIES TIMEOUT 1800)
endif()

add_test(NAME package.contents
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-package ${CMAKE_BINARY_DIR} ${RUNWAIT_PACKAGE}
                 $<TARGET_FILE:runwait>)
# A package signed as a releaser with a certificate would, with a throwaway
# one; both checks make the one package file, so never at once.
add_test(NAME package.signed
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-signing ${CMAKE_BINARY_DIR} ${RUNWAIT_PACKAGE}
                 $<TARGET_FILE:runwait>)
# Each check script above, fed the wrong input it is there to catch.
if(RUNWAIT_ARCH STREQUAL win32)
  add_test(NAME checks.each_refuses_its_fault
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-the-checks ${CMAKE_BINARY_DIR}
                   ${RUNWAIT_ARCH} ${RUNWAIT_PACKAGE} $<TARGET_FILE:runwait>)
  # Its builds would load the machine under the Wine cases: it runs alone.
  set_tests_properties(checks.each_refuses_its_fault PROPERTIES TIMEOUT 900 RUN_SERIAL ON)
  set(package_users checks.each_refuses_its_fault)
endif()
set_tests_properties(package.contents package.signed ${package_users} PROPERTIES
                     RESOURCE_LOCK package)

# The Windows jobs' step that pins the classic console host before their
# tests, run by Wine's cmd as the job runs it, and fed a .reg file that
# names another host.
if(RUNWAIT_ARCH STREQUAL win64)
  add_test(NAME workflow.console_host_pinned
           COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-console-host-pin)
endif()

# A test program started as ctest starts it on Windows, in a console of its
# own: its report reaches standard output. Only the windowed legs run it.
add_test(NAME window.report_reaches_standard_output
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-window-report $<TARGET_FILE:wine_tests>
                 $<TARGET_FILE:cut_short_tests>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# The suite's own guards: a start that never happened fails its case in
# words, and only Wine's own failure is tried again; tools/lib/wine-in-pty never
# passes a program that Wine did not create.
add_test(NAME harness.planted_start_failures
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-harness-fault ${CMAKE_BINARY_DIR})
set_tests_properties(harness.planted_start_failures PROPERTIES TIMEOUT 900)
if(RUNWAIT_ARCH STREQUAL win32)
  add_test(NAME tools.wine_in_pty COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-wine-in-pty
                                          $<TARGET_FILE:cut_short_tests>)
endif()

# The 32-bit test programs start the 64-bit runwait too, as a 32-bit caller
# on 64-bit Windows would, with a 32-bit interpreter behind it. The 64-bit
# program is built here from the same sources, in a folder of its own.
if(RUNWAIT_ARCH STREQUAL win32)
  find_program(RUNWAIT_X64_CXX x86_64-w64-mingw32-g++-posix)
  if(RUNWAIT_X64_CXX)
    set(x64 ${CMAKE_BINARY_DIR}/x64)
    add_custom_target(runwait64 ALL
      COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${x64} -G ${CMAKE_GENERATOR}
              -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86-64.cmake
              -DCMAKE_BUILD_TYPE=MinSizeRel > ${CMAKE_BINARY_DIR}/x64-configure.log
      COMMAND ${CMAKE_COMMAND} --build ${x64} --target runwait
      BYPRODUCTS ${x64}/runwait.exe
      VERBATIM)
    string(REPLACE "/" "\\" x64exe "Z:${x64}/runwait.exe")
    # Delivering an event takes a thread in runwait, which a 32-bit program
    # cannot start in a 64-bit one; the code-page cases use a copy of their own.
    add_test(NAME wine.from_32_bit.runwait64
             COMMAND wine_tests --gtest_filter=process.*:channels.*:unicode.*:ctrl.ctrl_c*:faults.*
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(wine.from_32_bit.runwait64 PROPERTIES SKIP_RETURN_CODE 77
                         ENVIRONMENT "RUNWAIT_EXE=${x64exe};LC_ALL=C.UTF-8" TIMEOUT 600)
  else()
    runwait_left_out(wine.from_32_bit.runwait64
                     "no x86_64-w64-mingw32-g++-posix to build the 64-bit program with")
  endif()
endif()

include(cmake/bench-windows.cmake OPTIONAL)
