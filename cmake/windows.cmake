# Windows, 32-bit (i686) or 64-bit (x86-64) alike: runwait.exe itself, with
# no C or C++ runtime, and the Wine test programs, which may use one.
enable_language(RC)
# The two differ only where the ABI does: the 32-bit entry symbol carries an
# underscore, the x86 ABI needs only 4-byte stack alignment (which saves
# bytes), and only a 64-bit image can take high-entropy ASLR.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(RUNWAIT_ENTRY mainCRTStartup)
  set(RUNWAIT_ARCH_FLAGS "")
  set(RUNWAIT_ARCH_LINK -Wl,--high-entropy-va)
  set(RUNWAIT_ARCH win64)
else()
  set(RUNWAIT_ENTRY _mainCRTStartup)
  set(RUNWAIT_ARCH_FLAGS -mpreferred-stack-boundary=2)
  set(RUNWAIT_ARCH_LINK "")
  set(RUNWAIT_ARCH win32)
endif()
# Size matters more than anything for a launcher that scripts start over
# and over: link-time optimisation and nothing the program does not call.
set(RUNWAIT_PRODUCT_FLAGS
  -Os -flto ${RUNWAIT_ARCH_FLAGS} -fomit-frame-pointer -ffreestanding -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -fno-tree-loop-distribute-patterns -fno-ident -Wall -Wextra)

add_executable(runwait
  ${RUNWAIT_CORE_SOURCES}
  launcher/main.cpp
  platform/win32/startup.cpp
  platform/win32/version.rc)
target_include_directories(runwait PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(runwait PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${RUNWAIT_PRODUCT_FLAGS}>)
target_compile_definitions(runwait PRIVATE
  RUNWAIT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  RUNWAIT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  RUNWAIT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
# Hardened as a careful shop's baseline asks: relocations kept and the image
# marked for ASLR (DYNAMIC_BASE), DEP (NX_COMPAT) and Terminal Server; no SEH
# handlers exist. No time stamp, so that two builds of one commit give the
# same bytes. Control Flow Guard cannot be had from this toolchain.
target_link_options(runwait PRIVATE
  -Os -flto ${RUNWAIT_ARCH_FLAGS} -nostdlib -nostartfiles -s -Wl,-e,${RUNWAIT_ENTRY}
  -Wl,--gc-sections -Wl,--file-alignment,512 -Wl,--section-alignment,4096 -Wl,--no-seh
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware ${RUNWAIT_ARCH_LINK} -Wl,--no-insert-timestamp
  -Wl,--subsystem,console)
target_link_libraries(runwait PRIVATE kernel32 gcc)
set_target_properties(runwait PROPERTIES OUTPUT_NAME runwait SUFFIX .exe)

if(RUNWAIT_ARCH STREQUAL win32)
  include(cmake/package.cmake)
endif()
add_test(NAME image.reproducible
         COMMAND ${CMAKE_SOURCE_DIR}/tools/check-reproducible ${RUNWAIT_ARCH})

# The test programs see the product's sources through a library built the
# ordinary way.
add_library(runwait_core STATIC ${RUNWAIT_CORE_SOURCES})
target_include_directories(runwait_core PUBLIC ${CMAKE_SOURCE_DIR})
include(cmake/gtest.cmake)
set(RUNWAIT_TEST_LINK -static -static-libgcc -static-libstdc++)

# tools/run's way of giving runwait a COMSPEC of the caller's choosing.
add_executable(with_comspec tools/win/with_comspec.cpp)
target_link_options(with_comspec PRIVATE ${RUNWAIT_TEST_LINK})

add_executable(probe tests/helper/probe.cpp)
target_link_options(probe PRIVATE ${RUNWAIT_TEST_LINK})

add_executable(wine_tests
  tests/wine/main.cpp
  tests/wine/launch.cpp
  tests/wine/process_test.cpp
  tests/wine/channels_test.cpp
  tests/wine/image_test.cpp
  tests/wine/property_test.cpp
  tests/wine/faults_test.cpp
  tests/wine/ctrl_test.cpp
  tests/wine/unicode_test.cpp
  tests/wine/services_test.cpp)
target_link_libraries(wine_tests PRIVATE runwait_core gtest version shell32)
target_compile_definitions(wine_tests PRIVATE RUNWAIT_VERSION="${PROJECT_VERSION}")
target_link_options(wine_tests PRIVATE ${RUNWAIT_TEST_LINK})
add_dependencies(wine_tests runwait probe)

add_executable(console_tests tests/wine/main.cpp tests/wine/console_main.cpp
  tests/cases/console_cases.cpp)
target_link_libraries(console_tests PRIVATE runwait_core gtest)
target_link_options(console_tests PRIVATE ${RUNWAIT_TEST_LINK})

# Each case runs in a test program of its own under Wine, so in a console of
# its own; the list of cases is read at test time, through Wine as well.
foreach(program wine_tests console_tests)
  gtest_discover_tests(${program} TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT 600)
endforeach()

include(cmake/bench-windows.cmake OPTIONAL)
