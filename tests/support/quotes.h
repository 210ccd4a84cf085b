// Test tables write Q for a double quote, so that rows of quoting cases stay
// readable.
#pragma once

#include <string>

inline std::string Quotes(std::string s) {
  for (char& c : s)
    if (c == 'Q') c = '"';
  return s;
}
