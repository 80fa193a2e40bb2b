// The extended format the formulas are evaluated in, and the three
// functions they need beyond + - * /.
//
// Where long double is the x87 80-bit format (g++ and clang on x86) it is
// used directly; everywhere else, or with POLE_SOFT_EXTENDED defined, the
// software type ext80, which gives the same bits (platform.h decides,
// POLE_NATIVE_EXTENDED).  Either way:
//   ext          the type; its values compare exactly (< <= == != > >=,
//                nan unordered, +0 == -0);
//   L(v)         a double widened exactly, to start a formula in ext;
//   to_double(v) the one way back, rounded to nearest even: ext80 has no
//                implicit conversion, so every narrowing is written out;
//   root(v)      the correctly rounded square root;
//   power(r, y)  r^y, see below.
// Example: double n = to_double(L(27.33) / 0.01 + 1);  // 2734, in both builds
#ifndef POLE_EXTENDED_EXTENDED_H
#define POLE_EXTENDED_EXTENDED_H

#include <cmath>
#include <cstring>

#include "extended/platform.h"
#include "extended/pow.h"

#if !POLE_NATIVE_EXTENDED
#include "extended/ext80.h"
#endif

namespace extended {

#if POLE_NATIVE_EXTENDED
using ext = long double;
constexpr ext L(double v) { return v; }
constexpr double to_double(ext v) { return static_cast<double>(v); }
inline ext root(ext v) { return std::sqrt(v); }
// The stored bits as the x87 lays them out in memory: the significand,
// then sign and exponent; the padding after them is not part of the value.
inline ext from_bits(Bits80 b) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &b.sig, sizeof b.sig);
  std::memcpy(bytes + sizeof b.sig, &b.se, sizeof b.se);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}
#else
using ext = ext80;
inline ext L(double v) { return ext80(v); }
inline double to_double(ext v) { return static_cast<double>(v); }
inline ext root(ext v) { return sqrt(v); }
inline ext from_bits(Bits80 b) { return ext80::from_bits(b.se, b.sig); }
#endif

// r^k for an integer |k| <= 3 as the C library's powl computes it on the
// x87: the reciprocal first when k < 0, then square and multiply, each
// product rounded to the extended format.  k = 0 gives 1 for every r.
inline ext small_power(ext r, int k) {
  const ext one = L(1);
  const ext base = k < 0 ? one / r : r;
  switch (k < 0 ? -k : k) {
    case 0: return one;
    case 1: return base;
    case 2: return base * base;
    default: return base * base * base;
  }
}

// r^y in the extended format.  An integer exponent from -3 to 3 (a field
// falling off as r^-2 to r^4) takes the short path above, bit for bit what
// the library gives and without its cost; any other exponent
// pow_rounded (extended/pow.h), r^y correctly rounded, the same bits in
// every build.
// Example: power(10, -1.5) is 10^-1.5 = 0.0316227766016837933199889...
// rounded once to 64 bits.
inline ext power(double r, double y) {
  if (y >= -3 && y <= 3 && y == static_cast<double>(static_cast<int>(y)))
    return small_power(L(r), static_cast<int>(y));
  return from_bits(pow_rounded(r, y));
}

}  // namespace extended

#endif
