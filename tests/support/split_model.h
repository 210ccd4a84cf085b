// A second, independent statement of how runwait splits a command line, for
// differential fuzzing and the Wine property test. It is a two-state machine
// over indices, not a port of the product's scanner.
//
//   outside a word: a blank (0x01-0x20) is skipped; anything else opens a word
//   inside a word:  "" adds nothing; " toggles quoting; a blank ends the word
//                   unless quoted; any other byte is the word's
//
// The first word is the program's name and is dropped.
#pragma once

#include <string>
#include <vector>

namespace model {

inline std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  enum { Between, InWord } state = Between;
  bool quoted = false;
  std::string word;
  size_t i = 0;
  const size_t n = line.find('\0') == std::string::npos ? line.size() : line.find('\0');
  while (i <= n) {
    const int c = i < n ? static_cast<unsigned char>(line[i]) : -1;  // -1: the end
    const bool blank = c >= 1 && c <= 0x20;
    if (state == Between) {
      if (c == -1) break;
      if (blank) {
        ++i;
        continue;
      }
      state = InWord;
      quoted = false;
      word.clear();
      continue;  // the same byte, now inside the word
    }
    if (c == -1 || (blank && !quoted)) {
      words.push_back(word);
      state = Between;
      if (c == -1) break;
      continue;
    }
    if (c == '"') {
      if (i + 1 < n && line[i + 1] == '"') {
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    word += static_cast<char>(c);
    ++i;
  }
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// What the interpreter's command line holds after its quoted path and two
// spaces.
inline std::string ArgumentText(const std::string& line) {
  std::string joined;
  for (const std::string& w : Split(line)) joined += w;
  return joined.empty() ? std::string() : "/C " + joined;
}

}  // namespace model
