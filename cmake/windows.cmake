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
# The size budget holds the program as the release makes it, with Debian
# 12's cross compilers on Linux (docs/size-and-speed.md); other compilers
# print their size beside it (size-budget.txt). Each program's is in one
# table, cmake/size-budgets.txt.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/size-budgets.txt RUNWAIT_SIZE_BUDGETS REGEX "^[a-z0-9]+ +[0-9]+$")
unset(RUNWAIT_SIZE_BUDGET)
foreach(entry ${RUNWAIT_SIZE_BUDGETS})
  if(entry MATCHES "^${RUNWAIT_ARCH} +([0-9]+)$")
    set(RUNWAIT_SIZE_BUDGET ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT RUNWAIT_SIZE_BUDGET)
  message(FATAL_ERROR "runwait: cmake/size-budgets.txt gives no budget for ${RUNWAIT_ARCH}")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/size-budget.txt "${RUNWAIT_SIZE_BUDGET}\n")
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
# A program linked with -nostdlib and without platform/win32/startup.cpp has
# no memset or memcpy at all, so no loop of its may become a call to one,
# whatever a newer compiler's idiom passes find: GCC is held by the flag
# above, clang by -fno-builtin, which takes the library's functions from its
# loop-idiom pass.
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  set(RUNWAIT_NO_LIBCALL_FLAGS -fno-tree-loop-distribute-patterns)
else()
  set(RUNWAIT_NO_LIBCALL_FLAGS -fno-builtin)
endif()
# Held by a test where the tests are built: byte loops compiled at -O2, where
# the idiom passes are at their keenest, with those flags call no library.
# The check reads the objects with the toolchain's own nm (RUNWAIT_NM, from
# the toolchain file): the machine's binutils read no arm64 object. It is fed
# an object that makes each call it refuses, alone, and must name that call.
function(runwait_no_libcall_test)
  set(nm ${RUNWAIT_NM})
  if(NOT nm)
    set(nm ${CMAKE_NM})
  endif()
  add_library(byte_loops OBJECT ${CMAKE_SOURCE_DIR}/tests/support/byte_loops.cpp)
  target_compile_options(byte_loops PRIVATE -O2 ${RUNWAIT_ARCH_FLAGS} ${RUNWAIT_NO_LIBCALL_FLAGS})
  add_test(NAME image.nostdlib_loops_call_no_library
           COMMAND ${CMAKE_COMMAND} -DNM=${nm} "-DOBJECT=$<TARGET_OBJECTS:byte_loops>"
                   -P ${CMAKE_SOURCE_DIR}/cmake/no-libcall-check.cmake)
  foreach(call memset memcpy memmove)
    add_library(byte_loops_${call} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/byte_loops.cpp)
    target_compile_options(byte_loops_${call} PRIVATE -O2 ${RUNWAIT_ARCH_FLAGS}
                           ${RUNWAIT_NO_LIBCALL_FLAGS})
    target_compile_definitions(byte_loops_${call} PRIVATE RUNWAIT_PLANT_${call})
    add_test(NAME checks.no_libcall_check_refuses_${call}
             COMMAND ${CMAKE_COMMAND} -DNM=${nm} "-DOBJECT=$<TARGET_OBJECTS:byte_loops_${call}>"
                     -P ${CMAKE_SOURCE_DIR}/cmake/no-libcall-check.cmake)
    set_tests_properties(checks.no_libcall_check_refuses_${call} PROPERTIES
                         PASS_REGULAR_EXPRESSION "became library calls:[ \tU_]*${call}")
  endforeach()
endfunction()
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

# A release build (tools/release) makes the program and its package alone;
# how the program is tested is in a file of its own.
option(RUNWAIT_TESTS "Build the test programs and declare the tests" ON)
if(RUNWAIT_TESTS)
  include(cmake/windows-tests.cmake)
endif()
