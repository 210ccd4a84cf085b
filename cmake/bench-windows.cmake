# The start-up benchmark and the programs it measures runwait against.
foreach(name nothing bare_launcher)
  add_executable(${name} bench/${name}.cpp)
  target_compile_options(${name} PRIVATE -Os -fno-exceptions -fno-rtti
                         -fno-asynchronous-unwind-tables -fno-stack-protector
                         ${RUNWAIT_NO_LIBCALL_FLAGS})
  target_link_options(${name} PRIVATE -nostdlib -nostartfiles -s -Wl,-e,${RUNWAIT_ENTRY})
  target_link_libraries(${name} PRIVATE kernel32)
endforeach()
runwait_no_libcall_test()
add_executable(system_launcher bench/system_launcher.cpp)
target_link_options(system_launcher PRIVATE -s ${RUNWAIT_TEST_LINK})
add_executable(startup_bench bench/startup_bench.cpp)
target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(startup_bench PRIVATE ${RUNWAIT_TEST_LINK})
add_dependencies(startup_bench runwait nothing bare_launcher system_launcher)
# A smoke run: every program must end with 0 and every launcher start its
# interpreter; no time is asserted.
add_test(NAME smoke.startup_bench COMMAND startup_bench 2 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# A start that never happens is named with its error, after the retries
# that Wine's own failures get (RUNWAIT_HARNESS_FAULT plants one in every
# start; the smoke run must then fail, naming it).
add_test(NAME smoke.startup_bench_names_a_failed_start COMMAND startup_bench 1
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(smoke.startup_bench_names_a_failed_start PROPERTIES
  ENVIRONMENT RUNWAIT_HARNESS_FAULT=start-1359
  PASS_REGULAR_EXPRESSION "runwait: the start of [^\n]*runwait.exe never happened: error 1359 after 4 attempts")
