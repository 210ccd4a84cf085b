// The environment search on arbitrary blocks. The input is the name, a NUL,
// then the block's bytes; the block is closed with two NULs so that it ends.
// The result must be the value of the first entry whose name matches, by an
// independent reading of the block.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/environment.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Expected(const std::string& block, const std::string& name) {
  size_t at = 0;
  while (at < block.size() && block[at] != 0) {
    std::string entry = block.substr(at, block.find('\0', at) - at);
    size_t eq = entry.find('=');
    if (eq != std::string::npos && Upper(entry.substr(0, eq)) == Upper(name))
      return entry.substr(eq + 1);
    at += entry.size() + 1;
  }
  return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string name = input.substr(0, cut);
  std::string block = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  block += std::string(2, '\0');
  Text found = FindEnvironmentValue(block.data(), Text{name.data(), uint32_t(name.size())});
  if (found.length != 0 &&
      (found.chars < block.data() || found.chars + found.length > block.data() + block.size()))
    std::abort();
  if (std::string(found.chars, found.length) != Expected(block, name)) std::abort();
  return 0;
}
