// The parts of ext80's operations that they share: the two formats' field
// constants, an operand taken apart (unpack), a result put together
// (make, round_pack) and the special results of the x87 (infinities,
// zeros, its default not-a-number, the propagation of a nan operand).
// For the operations themselves (ext80.cpp), not for their
// users.
//
// Example: unpack(ext80(3.0)) is {kFinite, false, 1, 0xC000000000000000}:
// 3 = 0xC000000000000000 / 2^63 * 2^1; round_pack(false, 1, {0xC000000000000000, 0})
// is 3.0 again, the value m / 2^127 * 2^e.
#ifndef POLE_EXTENDED_EXT80_INTERNALS_H
#define POLE_EXTENDED_EXT80_INTERNALS_H

#include <cstdint>

#include "extended/ext80.h"
#include "extended/format80.h"
#include "extended/u128.h"

namespace ext80_internal {

// The formats' fields, shared with the power (format80.h).
using namespace extended::format80;

// An operand taken apart.  For a finite nonzero value v = sig / 2^63 * 2^e
// with the top bit of sig set (subnormals are normalised here).
enum Kind { kZero, kFinite, kInf, kNan };
struct Parts {
  Kind kind;
  bool neg;
  int e;
  u64 sig;
};

inline Parts unpack(ext80 a) {
  const bool neg = (a.se & kSignBit) != 0;
  const int be = a.se & kExpMax;
  if (be == kExpMax) return {(a.sig << 1) == 0 ? kInf : kNan, neg, 0, a.sig};
  if (a.sig == 0) return {kZero, neg, 0, 0};
  if (be == 0) {  // subnormal: the value is sig * 2^(1 - bias - 63)
    const int z = clz64(a.sig);
    return {kFinite, neg, 1 - kBias - z, a.sig << z};
  }
  return {kFinite, neg, be - kBias, a.sig};
}

inline ext80 from(extended::Bits80 b) { return ext80::from_bits(b.se, b.sig); }
// The value with these fields as they are: be the biased exponent.
inline ext80 make(bool neg, int be, u64 sig) { return from(make_bits(neg, be, sig)); }
inline ext80 inf(bool neg) { return from(inf_bits(neg)); }
inline ext80 zero(bool neg) { return from(zero_bits(neg)); }
// The x87's answer to an invalid operation.
inline ext80 indefinite() { return from(kIndefinite); }

// The not-a-number result of an operation with a nan operand.
inline ext80 propagate(ext80 a, ext80 b) {
  const bool an = unpack(a).kind == kNan, bn = unpack(b).kind == kNan;
  ext80 x = a;
  if (an && bn) {
    // A quiet nan wins over a signalling one; of two of a kind, the larger
    // significand; on equal significands the x87 keeps the operand that is
    // not negative.
    const bool qa = (a.sig & kQuietBit) != 0, qb = (b.sig & kQuietBit) != 0;
    if (qa != qb) {
      if (qb) x = b;
    } else if (b.sig > a.sig || (b.sig == a.sig && (a.se & kSignBit))) {
      x = b;
    }
  } else if (bn) {
    x = b;
  }
  x.sig |= kQuietBit;
  return x;
}

// Rounds v = m / 2^127 * 2^e (m != 0; bit 0 may be a sticky bit) to the
// extended format: 64 bits, to nearest, ties to even; below the smallest
// normal the value is first shifted to its subnormal position, so that it
// is rounded only once; beyond the largest finite value it is an infinity.
inline ext80 round_pack(bool neg, int e, U128 m) {
  const int z = clz128(m);
  m = shl(m, z);
  e -= z;
  int be = e + kBias;
  if (be <= 0) {
    m = shr_jam(m, 1 - be);
    be = 0;
  }
  u64 hi = m.hi;
  const u64 lo = m.lo;
  if (lo > kIntegerBit || (lo == kIntegerBit && (hi & 1))) {  // lo against one half
    ++hi;
    if (hi == 0) {  // carried out of the top: 1.111...1 rounded up to 10.0
      hi = kIntegerBit;
      ++be;
    } else if (be == 0 && hi == kIntegerBit) {  // the largest subnormal rounded up
      be = 1;
    }
  }
  if (be >= kExpMax) return inf(neg);
  return make(neg, be, hi);
}

}  // namespace ext80_internal

#endif
