// Byte loops of the kind the -nostdlib programs hold, written so that an
// idiom pass would make memset and memcpy calls of them: compiled at -O2 with
// the flags those programs take, the object must call neither.
extern "C" void ZeroBytes(char* p, unsigned n) {
  for (unsigned i = 0; i < n; ++i) p[i] = 0;
}

extern "C" void CopyBytesAcross(char* to, const char* from, unsigned n) {
  for (unsigned i = 0; i < n; ++i) to[i] = from[i];
}
