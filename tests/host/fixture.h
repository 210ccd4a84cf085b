// Small helpers shared by the Linux tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/standin/control.h"
#include "services/cmdline.h"
#include "services/text.h"

inline std::string Str(Text t) { return t.chars ? std::string(t.chars, t.length) : "<lost>"; }
inline Text Txt(const std::string& s) { return Text{s.c_str(), static_cast<uint32_t>(s.size())}; }

// The arguments after the program's name, as the table holds them.
inline std::vector<std::string> Arguments() {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= ParamCount(); ++i) out.push_back(Str(ParamStr(i)));
  return out;
}

inline std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
  return out;
}

// The stand-in's logged calls whose names begin with one of the given ones.
inline std::vector<std::string> CallsNamed(std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const std::string& call : standin::Calls())
    for (const char* name : names)
      if (call.compare(0, std::strlen(name), name) == 0) out.push_back(call);
  return out;
}
