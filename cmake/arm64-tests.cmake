# The arm64 build's tests. GoogleTest cannot be built for arm64 here, so the
# image is checked as a file (tests/scripts/check-image), and the behaviour under
# Debian's arm64 Wine in an emulated Debian root (tests/scripts/check-arm64) through
# two freestanding helpers: a probe interpreter that records how it was
# started, and a driver that starts runwait with exact raw command lines in
# its console and reads the console back.
runwait_import_library(kernel32_test_imports ${CMAKE_SOURCE_DIR}/tests/arm64/kernel32.def
                       helper_imports)
# The start-up benchmark's programs too: the bare launcher and the do-nothing
# interpreter are freestanding already.
set(arm64_helpers probe:tests/arm64/probe.cpp driver:tests/arm64/driver.cpp
    bench:bench/arm64_bench.cpp nothing:bench/nothing.cpp bare_launcher:bench/bare_launcher.cpp)
foreach(entry ${arm64_helpers})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 helper)
  list(GET entry 1 source)
  add_executable(arm64_${helper} ${source} $<$<NOT:$<IN_LIST:${helper},nothing;bare_launcher>>:platform/win32/startup.cpp>)
  set_target_properties(arm64_${helper} PROPERTIES OUTPUT_NAME ${helper})
  target_include_directories(arm64_${helper} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(arm64_${helper} PRIVATE -Os -fno-exceptions -fno-rtti -fno-stack-protector
                         ${RUNWAIT_NO_LIBCALL_FLAGS} -Wall -Wextra)
  target_link_options(arm64_${helper} PRIVATE -nostdlib -nostartfiles -s -Wl,-e,mainCRTStartup
                      -Wl,--subsystem,console)
  target_link_libraries(arm64_${helper} PRIVATE ${helper_imports})
  add_dependencies(arm64_${helper} kernel32_test_imports)
endforeach()

runwait_no_libcall_test()
add_test(NAME image.size_budget
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-size-budget
                 ${CMAKE_SOURCE_DIR}/cmake/size-budgets.txt ${RUNWAIT_ARCH}
                 ${CMAKE_BINARY_DIR}/size-budget.txt $<TARGET_FILE:runwait>)
add_test(NAME image.checks
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-image $<TARGET_FILE:runwait>
                 arm64 ${RUNWAIT_SIZE_BUDGET} ${PROJECT_VERSION})
add_test(NAME checks.image_refuses_each_fault
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-image-faults
                 $<TARGET_FILE:runwait> ${RUNWAIT_SIZE_BUDGET} ${PROJECT_VERSION})
add_test(NAME image.machine_from_the_compiler
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-architecture)
add_test(NAME image.reproducible
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-reproducible arm64 $<TARGET_FILE:runwait>)
add_test(NAME package.contents
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-package ${CMAKE_BINARY_DIR} ${RUNWAIT_PACKAGE}
                 $<TARGET_FILE:runwait>)
add_test(NAME package.signed
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-signing ${CMAKE_BINARY_DIR} ${RUNWAIT_PACKAGE}
                 $<TARGET_FILE:runwait> arm64)
set_tests_properties(package.contents package.signed PROPERTIES RESOURCE_LOCK package)
# The release as CI makes it for a tag: the tags and signings it refuses, the
# repository its manifests name, and all three packages, unsigned, with
# their winget and scoop manifests (two releases in full).
add_test(NAME release.packages
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-release $<TARGET_FILE:runwait>)
set_tests_properties(release.packages PROPERTIES TIMEOUT 1800)
# Two releases of one commit, seconds apart and under two umasks, are the
# same bytes, file by file.
add_test(NAME release.reproducible COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-release-reproducible)
set_tests_properties(release.reproducible PROPERTIES TIMEOUT 1800)
# A downloaded release against its tag built again: signed, signed again and
# unsigned ones found to be the tag's, tampered copies refused by file.
add_test(NAME release.verify COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-release-verify)
set_tests_properties(release.verify PROPERTIES TIMEOUT 1800)
add_test(NAME wine_arm64.behaviour
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-arm64 ${CMAKE_BINARY_DIR})
# A smoke run of the start-up benchmark: every start ends with 0; no time is
# asserted (tests/scripts/check-arm64 <build> --bench 200 measures).
add_test(NAME smoke.startup_bench
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/scripts/check-arm64 ${CMAKE_BINARY_DIR} --bench 2)
add_test(NAME checks.arm64_refuses_a_driver_without_results
         COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/check-arm64-faults ${CMAKE_BINARY_DIR})
set_tests_properties(wine_arm64.behaviour smoke.startup_bench checks.arm64_refuses_a_driver_without_results
                     PROPERTIES TIMEOUT 1800 RESOURCE_LOCK arm64_root)
