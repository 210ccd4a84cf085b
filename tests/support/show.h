// Names a case by its bytes, for a trace line: bytes outside the printable
// range show as \xHH, so that a wrong blank, quote or control byte is seen
// for what it is, and a long text shows its start and its length.
#pragma once

#include <cstdio>
#include <string>

inline std::string Shown(const std::string& s) {
  std::string out = "\"";
  const size_t shown = s.size() > 120 ? 100 : s.size();
  for (size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (shown < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out + "\"";
}
