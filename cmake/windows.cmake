# Windows, 32-bit (i686), 64-bit (x86-64) or arm64 alike: runwait.exe
# itself, with no C or C++ runtime, and the Wine test programs, which may use
# one (for arm64, only freestanding helpers: there is no C++ runtime for it).
enable_language(RC)
# CMake's link rule for GCC writes the image version from a target's
# VERSION, 0.0 without one, after the program's own options; that property
# would also rename the program. Every program of the build carries the
# release's major.minor instead, which the product names itself too.
foreach(part MAJOR MINOR)
  string(REPLACE "<TARGET_VERSION_${part}>" "${PROJECT_VERSION_${part}}"
         CMAKE_CXX_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")
endforeach()
# The two differ only where the ABI does: the 32-bit entry symbol carries an
# underscore, the x86 ABI needs only 4-byte stack alignment (which saves
# bytes), and only a 64-bit image can take high-entropy ASLR. x64 code must
# carry unwind data (.pdata and .xdata) for every function that uses the
# stack or calls another, or no debugger, crash dump, Windows Error
# Reporting or ETW can walk its stack; x86 needs no tables. mingw-w64's GCC
# makes the x64 tables by default, so -fasynchronous-unwind-tables changes
# no byte of today's image: it is there so that the tables stay when a
# compiler's default, or a flag added after it, would drop them (the image
# test of unwind data fails then too). arm64 has no underscore either, and
# clang makes its packed unwind data by default.
# The machine is the compiler's target, asked of the compiler itself: the
# host's CMAKE_SYSTEM_PROCESSOR may name another one (MSYS2 on Windows on
# ARM runs an emulated x86-64 layer that may say AMD64).
include(CheckSymbolExists)
check_symbol_exists(__aarch64__ "" RUNWAIT_TARGET_ARM64)
if(RUNWAIT_TARGET_ARM64)
  set(RUNWAIT_ENTRY mainCRTStartup)
  set(RUNWAIT_ARCH_FLAGS "")
  set(RUNWAIT_ARCH_LINK -Wl,--high-entropy-va)
  set(RUNWAIT_ARCH arm64)
  # No Windows before 10 runs arm64 programs, and Microsoft's linker names
  # 6.2 at the least for them.
  set(RUNWAIT_OS_VERSION 6 2)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(RUNWAIT_ENTRY mainCRTStartup)
  set(RUNWAIT_ARCH_FLAGS -fasynchronous-unwind-tables)
  set(RUNWAIT_ARCH_LINK -Wl,--high-entropy-va)
  set(RUNWAIT_ARCH win64)
  set(RUNWAIT_OS_VERSION 6 0)
else()
  set(RUNWAIT_ENTRY _mainCRTStartup)
  set(RUNWAIT_ARCH_FLAGS -mpreferred-stack-boundary=2 -fno-asynchronous-unwind-tables
      -fno-unwind-tables)
  set(RUNWAIT_ARCH_LINK "")
  set(RUNWAIT_ARCH win32)
  set(RUNWAIT_OS_VERSION 6 0)
endif()
list(GET RUNWAIT_OS_VERSION 0 RUNWAIT_OS_MAJOR)
list(GET RUNWAIT_OS_VERSION 1 RUNWAIT_OS_MINOR)
# Size matters more than anything for a launcher that scripts start over
# and over: link-time optimisation and nothing the program does not call.
# No C runtime is a matter of the link (-nostdlib, -nostartfiles, and the
# entry point, memset and memcpy of platform/win32/startup.cpp), not of the
# compile: the sources include <windows.h>, a hosted header that reaches the
# compiler's intrinsics and through them <stdlib.h>, so they are compiled
# hosted. -ffreestanding would tell the compiler that no hosted library
# exists, and a C++ library that honours that (GCC 14's does) leaves malloc
# out of <stdlib.h> and breaks <windows.h>. What keeps the compiler from
# turning the byte loops of memset and memcpy into calls to themselves is
# -fno-tree-loop-distribute-patterns.
#
# mingw-w64's GCC brings KERNEL32's import library and libgcc (for the x64
# stack probe); clang and lld for arm64 have neither here, so the import
# library is made at build time from platform/win32/kernel32.def, the
# functions runwait calls, and clang's loop-idiom pass, which already leaves
# functions named memset and memcpy alone, needs no flag. lld takes the
# 4 KiB section alignment as its default and warns when it is named; lld 14
# takes the image version only in its own form.
# An arm64 import library of KERNEL32 made from a definition file: its path
# into the variable named by out, made by the target named target.
function(runwait_import_library target def out)
  set(library ${CMAKE_BINARY_DIR}/imports/lib${target}.a)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/imports
    COMMAND ${RUNWAIT_DLLTOOL} -m arm64 -d ${def} -l ${library}
    DEPENDS ${def} VERBATIM)
  add_custom_target(${target} DEPENDS ${library})
  set(${out} ${library} PARENT_SCOPE)
endfunction()
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  set(RUNWAIT_COMPILER_FLAGS -fno-tree-loop-distribute-patterns)
  set(RUNWAIT_COMPILER_LINK -Wl,--section-alignment,4096)
  set(RUNWAIT_IMPORTS kernel32 gcc)
  set(RUNWAIT_PE_CHECKSUM OFF)
elseif(RUNWAIT_MSYS2)
  # MSYS2's clang brings KERNEL32's import library of its own.
  set(RUNWAIT_COMPILER_FLAGS "")
  set(RUNWAIT_COMPILER_LINK -Wl,-Xlink=-version:${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(RUNWAIT_IMPORTS kernel32)
  set(RUNWAIT_PE_CHECKSUM ON)
else()
  set(RUNWAIT_COMPILER_FLAGS "")
  set(RUNWAIT_COMPILER_LINK -Wl,-Xlink=-version:${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  runwait_import_library(kernel32_imports ${CMAKE_SOURCE_DIR}/platform/win32/kernel32.def
                         RUNWAIT_IMPORTS)
  set(RUNWAIT_PE_CHECKSUM ON)
endif()
if(RUNWAIT_PE_CHECKSUM)
  find_program(RUNWAIT_PYTHON NAMES python3 python REQUIRED)
endif()
set(RUNWAIT_PRODUCT_FLAGS
  -Os -flto ${RUNWAIT_ARCH_FLAGS} -fomit-frame-pointer -fno-exceptions -fno-rtti
  -fno-stack-protector ${RUNWAIT_COMPILER_FLAGS} -fno-ident -Wall -Wextra)

# The product's objects, linked into runwait.exe and into the test-only copy
# below; with -flto the code itself is made when each is linked.
add_library(runwait_objects OBJECT
  ${RUNWAIT_CORE_SOURCES}
  launcher/main.cpp
  platform/win32/startup.cpp)
target_include_directories(runwait_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(runwait_objects PRIVATE ${RUNWAIT_PRODUCT_FLAGS})

# Hardened as a careful shop's baseline asks: relocations kept and the image
# marked for ASLR (DYNAMIC_BASE), DEP (NX_COMPAT) and Terminal Server; no SEH
# handlers exist. No time stamp, so that two builds of one commit give the
# same bytes. Control Flow Guard cannot be had from this toolchain. The
# headers name the oldest system runwait is made for, Windows Vista (6.0),
# rather than the toolchain's 4.0; for arm64, which no Windows before 10
# runs, 6.2, the least that Microsoft's linker writes for it. The
# image version is the release's major.minor. The image carries its
# checksum, as a signer writes it: GNU ld writes it, lld 14 does not, so a
# step of the build does; removing a signature then gives back the very
# bytes that were tested.
function(runwait_program target resource)
  add_executable(${target} $<TARGET_OBJECTS:runwait_objects> ${resource})
  target_compile_definitions(${target} PRIVATE
    RUNWAIT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    RUNWAIT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    RUNWAIT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_link_options(${target} PRIVATE
    -Os -flto ${RUNWAIT_ARCH_FLAGS} -nostdlib -nostartfiles -s -Wl,-e,${RUNWAIT_ENTRY}
    -Wl,--gc-sections -Wl,--file-alignment,512 ${RUNWAIT_COMPILER_LINK} -Wl,--no-seh
    -Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware ${RUNWAIT_ARCH_LINK} -Wl,--no-insert-timestamp
    -Wl,--major-image-version,${PROJECT_VERSION_MAJOR}
    -Wl,--minor-image-version,${PROJECT_VERSION_MINOR}
    -Wl,--subsystem,console
    -Wl,--major-os-version,${RUNWAIT_OS_MAJOR} -Wl,--minor-os-version,${RUNWAIT_OS_MINOR}
    -Wl,--major-subsystem-version,${RUNWAIT_OS_MAJOR}
    -Wl,--minor-subsystem-version,${RUNWAIT_OS_MINOR})
  target_link_libraries(${target} PRIVATE ${RUNWAIT_IMPORTS})
  if(TARGET kernel32_imports)
    add_dependencies(${target} kernel32_imports)
  endif()
  if(RUNWAIT_PE_CHECKSUM)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${RUNWAIT_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/pe-checksum.py $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

# The manifest names the program as an assembly: its file version in four
# parts and its processor, both from the build, so that neither is typed
# twice. The resource script pulls it in by name from the folder it is made
# in; windres tells CMake of no such file, so an edit of it must rebuild the
# program all the same.
set(RUNWAIT_FILE_VERSION ${PROJECT_VERSION}.0)
if(RUNWAIT_ARCH STREQUAL arm64)
  set(RUNWAIT_MANIFEST_ARCH arm64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(RUNWAIT_MANIFEST_ARCH amd64)
else()
  set(RUNWAIT_MANIFEST_ARCH x86)
endif()
set(RUNWAIT_MANIFEST ${CMAKE_BINARY_DIR}/manifest/runwait.manifest)
configure_file(platform/win32/runwait.manifest.in ${RUNWAIT_MANIFEST} @ONLY)
set_source_files_properties(platform/win32/version.rc PROPERTIES OBJECT_DEPENDS ${RUNWAIT_MANIFEST})
runwait_program(runwait platform/win32/version.rc)
target_include_directories(runwait PRIVATE ${CMAKE_BINARY_DIR}/manifest)
set_target_properties(runwait PROPERTIES OUTPUT_NAME runwait SUFFIX .exe)

include(cmake/package.cmake)

# A release build (tools/release) makes the program and its package alone.
option(RUNWAIT_TESTS "Build the test programs and declare the tests" ON)
if(NOT RUNWAIT_TESTS)
  return()
endif()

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

# Natively on Windows (the MSYS2 presets) ctest runs the test programs
# directly; the checks that need Linux are left out there.
if(RUNWAIT_MSYS2)
  set(RUNWAIT_LINUX_CHECKS OFF)
  runwait_left_out("the Linux-only checks (reproducible bytes against Debian's toolchain, the "
                   "plain build, the package and its signing, tools/run, the suite's guards, code "
                   "page 932, the 64-bit program from the 32-bit tests)"
                   "MSYS2 ${RUNWAIT_MSYS2} builds on Windows itself")
else()
  set(RUNWAIT_LINUX_CHECKS ON)
endif()
if(RUNWAIT_LINUX_CHECKS)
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
set(RUNWAIT_TEST_LINK -static -static-libgcc -static-libstdc++)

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
target_link_options(with_comspec PRIVATE ${RUNWAIT_TEST_LINK})

add_executable(probe tests/helper/probe.cpp)
target_link_options(probe PRIVATE ${RUNWAIT_TEST_LINK})

add_executable(wine_tests
  tests/wine/main.cpp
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
  tests/wine/codepage_test.cpp)
target_link_libraries(wine_tests PRIVATE runwait_core gtest version shell32)
target_compile_definitions(wine_tests PRIVATE RUNWAIT_VERSION="${PROJECT_VERSION}")
target_link_options(wine_tests PRIVATE ${RUNWAIT_TEST_LINK})
add_dependencies(wine_tests runwait runwait_ansi probe)

add_executable(console_tests tests/wine/main.cpp tests/wine/start.cpp tests/wine/console_main.cpp
  tests/cases/console_cases.cpp)
target_link_libraries(console_tests PRIVATE runwait_core gtest)
target_link_options(console_tests PRIVATE ${RUNWAIT_TEST_LINK})

# Each case runs in a test program of its own under Wine, so in a console of
# its own; the list of cases is read at test time, through Wine as well.
# Wine takes the ANSI code page from the locale: 1252, whatever the caller's.
# A skip is told apart from a pass (tests/support/verdict.h).
foreach(program wine_tests console_tests)
  gtest_discover_tests(${program} TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                                  ENVIRONMENT "LC_ALL=C.UTF-8;RUNWAIT_EXPECT_ACP=1252")
endforeach()
if(NOT RUNWAIT_LINUX_CHECKS)
  include(cmake/bench-windows.cmake OPTIONAL)
  return()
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
  set_tests_properties(tools.run PROPERTIES TIMEOUT 1200)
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

# A test program started as ctest starts it on Windows, in a console of its
# own: its report reaches standard output. Only the windowed legs run it.
add_test(NAME window.report_reaches_standard_output
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-window-report $<TARGET_FILE:wine_tests>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# The suite's own guards: a start that never happened fails its case in
# words, and only Wine's own failure is tried again; tools/lib/wine-in-pty never
# passes a program that Wine did not create.
add_test(NAME harness.planted_start_failures
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-harness-fault ${CMAKE_BINARY_DIR})
set_tests_properties(harness.planted_start_failures PROPERTIES TIMEOUT 900)
if(RUNWAIT_ARCH STREQUAL win32)
  add_test(NAME tools.wine_in_pty COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-wine-in-pty)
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
