// What the product needs in place of a C runtime: the process entry point,
// and the two memory routines that the compiler may call on its own for
// zeroing and copying records.
#include <stddef.h>

int main();

extern "C" {

// GCC calls __main at the top of main to run constructors; the product has
// none.
void __main() {}

__attribute__((used)) void* memset(void* to, int value, size_t count) {
  unsigned char* p = static_cast<unsigned char*>(to);
  while (count-- != 0) *p++ = static_cast<unsigned char>(value);
  return to;
}

__attribute__((used)) void* memcpy(void* to, const void* from, size_t count) {
  unsigned char* p = static_cast<unsigned char*>(to);
  const unsigned char* q = static_cast<const unsigned char*>(from);
  while (count-- != 0) *p++ = *q++;
  return to;
}

void mainCRTStartup() { main(); }
}
