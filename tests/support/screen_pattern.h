// The pattern that the console cases fill the screen with, shared by the
// programs that fill it and the cases that expect it back: every cell tells
// its own place, so a line that moved shows.
#pragma once

inline char PatternChar(int x, int y) {
  return "abcdefghijklmnopqrstuvwxyz0123456789"[(x + 3 * y) % 36];
}
inline unsigned short PatternAttr(int x, int y) {
  return static_cast<unsigned short>(0x40 | ((x + y) % 8));
}
// The colours the console writes in once filled: what runwait's report and
// an interpreter's output take.
const unsigned short kWriteAttr = 0x1E;
