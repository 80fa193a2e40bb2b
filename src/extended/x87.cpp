#include "extended/x87.h"

#include "extended/platform.h"

bool x87_extended_ok() {
  // volatile keeps the compiler from folding the sum at build time, where
  // it would be exact whatever the unit is set to.
  volatile long double one = 1.0L;
  volatile long double tiny = 1.0L / 9223372036854775808.0L;  // 2^-63
  const long double sum = one + tiny;
  return sum != one;
}

bool x87_mend() {
#if POLE_X87_LONG_DOUBLE
  if (x87_extended_ok()) return false;
  // The control word itself, read and written with fnstcw/fldcw: on x86-64
  // Windows, Microsoft's _controlfp does not support changing the precision
  // field, so the instructions are the one way that works everywhere.  Bits 8 and 9
  // are the precision control: 00 24 bits, 10 53 bits, 11 64 bits.
  unsigned short cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>(cw | 0x0300u);
  __asm__ __volatile__("fldcw %0" : : "m"(cw));
  return true;
#else
  return false;
#endif
}
