// The child command line from any path and argument text: the path whole
// (in quotes unless it holds one), two spaces, the argument text whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/standin/control.h"
#include "services/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string path = input.substr(0, cut);
  std::string arguments = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  arguments = arguments.substr(0, arguments.find('\0'));
  standin::Reset();
  char* line = ComposeChildCommandLine(Text{path.data(), uint32_t(path.size())},
                                       Text{arguments.data(), uint32_t(arguments.size())});
  if (line == nullptr) std::abort();
  std::string quoted = path.find('"') == std::string::npos ? "\"" + path + "\"" : path;
  if (std::string(line) != quoted + "  " + arguments) std::abort();
  HeapFree(GetProcessHeap(), 0, line);
  if (standin::OpenHeapBlocks() != 0) std::abort();
  return 0;
}
