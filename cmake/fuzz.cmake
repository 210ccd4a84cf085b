# libFuzzer targets, with AddressSanitizer and UndefinedBehaviorSanitizer.
# Each runs briefly in the test run, after replaying every input that ever
# failed (tests/fuzz/regressions/<target>).
set(RUNWAIT_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
add_library(runwait_core_fuzz STATIC ${RUNWAIT_CORE_SOURCES}
  platform/standin/process.cpp platform/standin/console.cpp)
target_include_directories(runwait_core_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(runwait_core_fuzz PUBLIC -fsanitize=fuzzer-no-link,address,undefined
                       -fno-sanitize-recover=all)
set(RUNWAIT_FUZZ_SECONDS 15 CACHE STRING "How long each fuzz target runs in the test run")
foreach(target split environment compose channels)
  add_executable(${target}_fuzz tests/fuzz/${target}_fuzz.cpp)
  target_compile_options(${target}_fuzz PRIVATE ${RUNWAIT_FUZZ_FLAGS})
  target_link_options(${target}_fuzz PRIVATE ${RUNWAIT_FUZZ_FLAGS})
  target_link_libraries(${target}_fuzz PRIVATE runwait_core_fuzz)
  set(corpus ${CMAKE_BINARY_DIR}/corpus/${target})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz.${target}.regressions
           COMMAND ${target}_fuzz -runs=0 ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${target})
  add_test(NAME fuzz.${target}
           COMMAND ${target}_fuzz -max_total_time=${RUNWAIT_FUZZ_SECONDS} -max_len=4096
                   -timeout=10 -artifact_prefix=${CMAKE_BINARY_DIR}/${target}-
                   ${corpus} ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${target})
endforeach()
