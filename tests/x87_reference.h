// The machine's own x87 long double as the reference for ext80, where
// long double is that format (g++ and clang on x86: POLE_X87_LONG_DOUBLE).
#ifndef POLE_TESTS_X87_REFERENCE_H
#define POLE_TESTS_X87_REFERENCE_H

#include <cstring>

#include "ext80_cases.h"
#include "extended/ext80.h"
#include "extended/platform.h"

#if POLE_X87_LONG_DOUBLE

namespace x87_reference {

inline long double to_native(ext80 x) {
  long double v = 0;
  std::memcpy(&v, &x.sig, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.se, 2);
  return v;
}

inline ext80 from_native(long double v) {
  ext80 x;
  std::memcpy(&x.sig, &v, 8);
  std::memcpy(&x.se, reinterpret_cast<const char*>(&v) + 8, 2);
  return x;
}

// One operation in the x87 unit.  volatile keeps the compiler from folding
// or reordering it.
inline ext80 apply(ext80_cases::Op op, ext80 a, ext80 b) {
  using ext80_cases::Op;
  volatile long double x = to_native(a), y = to_native(b), r = 0;
  switch (op) {
    case Op::kAdd: r = x + y; break;
    case Op::kSub: r = x - y; break;
    case Op::kMul: r = x * y; break;
    case Op::kDiv: r = x / y; break;
    case Op::kSqrt: {
      long double v = x;
      __asm__("fsqrt" : "+t"(v));  // the instruction itself, not the library
      r = v;
      break;
    }
    default: break;
  }
  return from_native(r);
}

inline ext80 from_double(double d) {
  volatile double v = d;
  volatile long double r = v;
  return from_native(r);
}

inline double to_double(ext80 a) {
  volatile long double v = to_native(a);
  volatile double r = static_cast<double>(v);
  return r;
}

}  // namespace x87_reference

#endif
#endif
