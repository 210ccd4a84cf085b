// Write statements of any shape on a channel whose hooks collect the bytes:
// every byte arrives once and in order, padding as the widths say, and the
// buffer never holds more than its 256 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/textrec.h"

namespace {

std::string collected;

void Collect(TextRec& t) {
  if (t.BufPos < 0 || t.BufPos > t.BufSize) std::abort();
  collected.append(t.BufPtr, size_t(t.BufPos));
  t.BufPos = 0;
}
void Open(TextRec& t) {
  t.InOutFunc = Collect;
  t.FlushFunc = Collect;
}

std::string Padded(const std::string& s, int32_t width) {
  return (int32_t(s.size()) < width ? std::string(size_t(width) - s.size(), ' ') : "") + s;
}

}  // namespace

// Each operation takes a code byte, a width byte (signed, -128..127) and,
// for a string, a length byte and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextRec channel;
  Assign(channel, Short(""));
  channel.OpenFunc = Open;
  Rewrite(channel);
  collected.clear();
  std::string expected;
  size_t at = 0;
  while (at + 2 <= size) {
    uint8_t op = data[at] % 5;
    int32_t width = static_cast<int8_t>(data[at + 1]);
    at += 2;
    if (op == 0 && at < size) {
      size_t n = std::min<size_t>(data[at], size - at - 1);
      std::string s(reinterpret_cast<const char*>(data + at + 1), n);
      at += n + 1;
      WriteTextShortStr(channel, ShortString{uint8_t(n), s.data()}, width);
      expected += Padded(s, width);
    } else if (op == 1 && at + 4 <= size) {
      int32_t v = int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                          uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24);
      at += 4;
      WriteTextSInt(channel, v, width);
      expected += Padded(std::to_string(v), width);
    } else if (op == 2) {
      WriteTextChar(channel, char(width), width);
      expected += Padded(std::string(1, char(width)), width);
    } else if (op == 3) {
      WriteEnd(channel);
    } else {
      WritelnEnd(channel);
      expected += "\r\n";
    }
    if (channel.BufPos < 0 || channel.BufPos > channel.BufSize) std::abort();
  }
  Flush(channel);
  if (collected != expected) std::abort();
  return 0;
}
