// The splitter against the independent model, on any command line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/standin/control.h"
#include "services/cmdline.h"
#include "tests/support/split_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\0'));
  standin::Reset();
  BuildArgumentTable(Text{"C:\\runwait.exe", 14}, line.c_str());
  std::vector<std::string> expected = model::Split(line);
  if (ParamCount() != static_cast<int32_t>(expected.size())) std::abort();
  for (int32_t i = 1; i <= ParamCount(); ++i) {
    Text t = ParamStr(i);
    if (std::string(t.chars, t.length) != expected[size_t(i - 1)]) std::abort();
  }
  if (ParamStr(ParamCount() + 1).length != 0 || ParamStr(-1).length != 0) std::abort();
  ReleaseArguments();
  if (standin::OpenHeapBlocks() != 0) std::abort();
  return 0;
}
