// Byte loops of the kind the -nostdlib programs hold, written so that an
// idiom pass would make memset and memcpy calls of them: compiled at -O2 with
// the flags those programs take, the object must call neither.
//
// Built with RUNWAIT_PLANT_memset, _memcpy or _memmove defined, the loop of
// that kind calls the library itself and the other stays a loop: the check's
// fault, one call alone, for each name it must refuse.
extern "C" void* memset(void*, int, decltype(sizeof 0));
extern "C" void* memcpy(void*, const void*, decltype(sizeof 0));
extern "C" void* memmove(void*, const void*, decltype(sizeof 0));

extern "C" void ZeroBytes(char* p, unsigned n) {
#if defined(RUNWAIT_PLANT_memset)
  memset(p, 0, n);
#else
  for (unsigned i = 0; i < n; ++i) p[i] = 0;
#endif
}

extern "C" void CopyBytesAcross(char* to, const char* from, unsigned n) {
#if defined(RUNWAIT_PLANT_memcpy)
  memcpy(to, from, n);
#elif defined(RUNWAIT_PLANT_memmove)
  memmove(to, from, n);
#else
  for (unsigned i = 0; i < n; ++i) to[i] = from[i];
#endif
}
