# GoogleTest, built with the project from Debian's googletest sources, alike
# for Linux and for mingw; every case becomes a CTest test of its own.
set(RUNWAIT_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
include(GoogleTest)
# MSYS2's own GoogleTest package, where it is installed, under the names
# that the test programs link.
if(GTest_FOUND)
  foreach(name gtest gtest_main)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE GTest::${name})
  endforeach()
  return()
endif()
if(NOT EXISTS ${RUNWAIT_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${RUNWAIT_GTEST_SOURCE}: tools/setup installs them")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# As MSYS2 packages it, where the test programs are linked its way: a DLL,
# in the folder that only the tests' PATH names.
set(BUILD_SHARED_LIBS ${RUNWAIT_SHARED_RUNTIME})
add_subdirectory(${RUNWAIT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
unset(BUILD_SHARED_LIBS)
if(RUNWAIT_SHARED_RUNTIME)
  set_target_properties(gtest gtest_main PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUNWAIT_RUNTIME_DIR})
  target_compile_definitions(gtest INTERFACE GTEST_LINKED_AS_SHARED_LIBRARY=1)
endif()
