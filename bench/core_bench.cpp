// Linux cost of the pure core at the sizes the platform allows: splitting a
// command line, searching an environment block, composing the child's
// command line. Each should grow linearly with its input.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/standin/control.h"
#include "services/cmdline.h"
#include "services/environment.h"
#include "services/process.h"

namespace {

// Words of five characters, a quoted one now and then.
std::string CommandLine(size_t length) {
  std::string line = "runwait.exe";
  while (line.size() + 8 < length) line += (line.size() % 48 == 0) ? " \"a b c\"" : " word";
  return line;
}

// Entries of about 40 bytes; the one looked for comes last.
std::string Environment(size_t bytes) {
  std::string block;
  for (int i = 0; block.size() + 64 < bytes; ++i)
    block += "VARIABLE_" + std::to_string(i) + "=some value of a plain kind" + '\0';
  block += std::string("COMSPEC=C:\\Windows\\system32\\cmd.exe") + '\0' + '\0';
  return block;
}

void Split(benchmark::State& state) {
  standin::Reset();
  std::string line = CommandLine(size_t(state.range(0)));
  for (auto _ : state) {
    BuildArgumentTable(Text{"C:\\runwait.exe", 14}, line.c_str());
    benchmark::DoNotOptimize(ParamCount());
  }
  ReleaseArguments();
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SearchEnvironment(benchmark::State& state) {
  std::string block = Environment(size_t(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(FindEnvironmentValue(block.data(), Text{"ComSpec", 7}));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Compose(benchmark::State& state) {
  standin::Reset();
  std::string arguments = "/C " + std::string(size_t(state.range(0)) - 40, 'x');
  Text path{"C:\\Windows\\system32\\cmd.exe", 27};
  for (auto _ : state) {
    char* line = ComposeChildCommandLine(path, Text{arguments.data(), uint32_t(arguments.size())});
    benchmark::DoNotOptimize(line);
    HeapFree(GetProcessHeap(), 0, line);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(Split)->RangeMultiplier(2)->Range(1024, 32767)->Complexity(benchmark::oN);
BENCHMARK(SearchEnvironment)->RangeMultiplier(2)->Range(1024, 32768)->Complexity(benchmark::oN);
BENCHMARK(Compose)->RangeMultiplier(2)->Range(1024, 32767)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
