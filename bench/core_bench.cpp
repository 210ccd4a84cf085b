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

// Each benchmark first checks that what it measures gives the right answer,
// so that a smoke run proves more than that the program ran; a wrong answer
// fails the run.
bool sound = true;

void Expect(benchmark::State& state, bool ok, const char* what) {
  if (ok) return;
  sound = false;
  state.SkipWithError(what);
}

// Words of five characters, a quoted one now and then; words counts them.
std::string CommandLine(size_t length, int32_t& words) {
  std::string line = "runwait.exe";
  for (words = 0; line.size() + 8 < length; ++words)
    line += (line.size() % 48 == 0) ? " \"a b c\"" : " word";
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
  int32_t words;
  std::string line = CommandLine(size_t(state.range(0)), words);
  const Text module{"C:\\runwait.exe", 14};
  BuildArgumentTable(module, line.c_str());
  Expect(state, ParamCount() == words, "wrong argument count");
  for (auto _ : state) {
    BuildArgumentTable(module, line.c_str());
    benchmark::DoNotOptimize(ParamCount());
  }
  ReleaseArguments();
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SearchEnvironment(benchmark::State& state) {
  std::string block = Environment(size_t(state.range(0)));
  Text found = FindEnvironmentValue(block.data(), Text{"ComSpec", 7});
  Expect(state, std::string(found.chars, found.length) == "C:\\Windows\\system32\\cmd.exe",
         "wrong value found");
  for (auto _ : state)
    benchmark::DoNotOptimize(FindEnvironmentValue(block.data(), Text{"ComSpec", 7}));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Compose(benchmark::State& state) {
  standin::Reset();
  std::string arguments = "/C " + std::string(size_t(state.range(0)) - 40, 'x');
  Text path{"C:\\Windows\\system32\\cmd.exe", 27};
  Text text{arguments.data(), uint32_t(arguments.size())};
  char* composed = ComposeChildCommandLine(path, text);
  Expect(state, composed != nullptr && std::string(composed) == "\"" + std::string(path.chars) +
                                                                  "\"  " + arguments,
         "wrong child command line");
  HeapFree(GetProcessHeap(), 0, composed);
  for (auto _ : state) {
    char* line = ComposeChildCommandLine(path, text);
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return sound ? 0 : 1;
}
