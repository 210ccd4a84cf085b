# Google Benchmark for the pure core; built where the library is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT RUNWAIT_SANITIZE)
  add_executable(core_bench bench/core_bench.cpp)
  target_compile_options(core_bench PRIVATE -O2)
  target_link_libraries(core_bench PRIVATE runwait_core benchmark::benchmark)
  # A smoke run: each benchmark's answer is checked once; no time is asserted.
  add_test(NAME smoke.core_bench COMMAND core_bench --benchmark_min_time=0.001)
elseif(NOT RUNWAIT_SANITIZE)
  runwait_left_out(smoke.core_bench "no Google Benchmark (libbenchmark-dev; tools/setup installs it)")
endif()
