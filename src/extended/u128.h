// Unsigned 128-bit integers for the software extended type: the
// compiler's own where it has them (POLE_HAVE_INT128), else two 64-bit
// halves.  A value is {hi, lo}: hi * 2^64 + lo.  Nothing here is rounded;
// where a shift drops bits it says what becomes of them.
//
// Example: mul64(2^63, 6) is {3, 0}, that is 3 * 2^64; shr_jam({0, 8}, 2)
// is {0, 2}, exact, and shr_jam({0, 9}, 2) is {0, 3}: 9 >> 2 is 2, and the
// 1 shifted out is kept in bit 0.
#ifndef POLE_EXTENDED_U128_H
#define POLE_EXTENDED_U128_H

#include <cstdint>

#include "extended/platform.h"

namespace ext80_internal {

using u64 = std::uint64_t;

struct U128 {
  u64 hi, lo;
};

// The number of leading zero bits of x != 0.
inline int clz64(u64 x) {
#if POLE_HAVE_GCC_BUILTINS
  return __builtin_clzll(x);
#else
  int n = 0;
  while (!(x & (1ull << 63))) {
    x <<= 1;
    ++n;
  }
  return n;
#endif
}

// The full product a * b.
inline U128 mul64(u64 a, u64 b) {
#if POLE_HAVE_INT128
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
  // Four 32 x 32 products.
  const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const u64 b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
#endif
}

// a + b modulo 2^128.
inline U128 add(U128 a, U128 b) {
  const u64 lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

// a - b for a >= b.
inline U128 sub(U128 a, U128 b) {
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

inline bool less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// a << n for 0 <= n < 128, the bits shifted out of the top lost.
inline U128 shl(U128 a, int n) {
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

// Shift right, the bits shifted out ORed into bit 0 ("sticky"), so that a
// later rounding still sees that the value was not exact.
inline U128 shr_jam(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {0, (a.hi | a.lo) != 0 ? 1u : 0u};
  if (n >= 64) {
    const u64 lost = (n == 64 ? 0 : a.hi << (128 - n)) | a.lo;
    return {0, (a.hi >> (n - 64)) | (lost != 0 ? 1 : 0)};
  }
  const u64 lost = a.lo << (64 - n);
  return {a.hi >> n, (a.hi << (64 - n)) | (a.lo >> n) | (lost != 0 ? 1 : 0)};
}

// The number of leading zero bits of a != 0.
inline int clz128(U128 a) {
  return a.hi != 0 ? clz64(a.hi) : 64 + clz64(a.lo);
}

// (hi:lo) / d for d != 0 and hi < d (so that the quotient fits in 64
// bits); the remainder in *rem.
inline u64 div128(u64 hi, u64 lo, u64 d, u64* rem) {
#if POLE_HAVE_INT128
  const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
  const u64 q = static_cast<u64>(n / d);
  *rem = static_cast<u64>(n - static_cast<unsigned __int128>(q) * d);
  return q;
#else
  // Long division in 32-bit digits (Knuth's algorithm D for a two-digit
  // divisor): the divisor is first normalised, its top bit set, the
  // dividend shifted with it (hi < d keeps it below d * 2^64); each
  // quotient digit is estimated from the top digits and corrected at most
  // twice; the remainder is shifted back.
  const int sh = clz64(d);
  if (sh != 0) {
    d <<= sh;
    hi = (hi << sh) | (lo >> (64 - sh));
    lo <<= sh;
  }
  const u64 b = 1ull << 32;
  const u64 d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  const u64 n1 = lo >> 32, n0 = lo & 0xFFFFFFFFu;
  u64 q1 = hi / d1, r = hi - q1 * d1;
  while (q1 >= b || q1 * d0 > ((r << 32) | n1)) {
    --q1;
    r += d1;
    if (r >= b) break;
  }
  const u64 mid = (hi << 32) + n1 - q1 * d;
  u64 q0 = mid / d1;
  r = mid - q0 * d1;
  while (q0 >= b || q0 * d0 > ((r << 32) | n0)) {
    --q0;
    r += d1;
    if (r >= b) break;
  }
  *rem = ((mid << 32) + n0 - q0 * d) >> sh;
  return (q1 << 32) | q0;
#endif
}

// floor(a / k) for 0 < k < 2^32, in 32-bit digits; constexpr, for the
// power's series coefficients made at compile time.
constexpr U128 div_small(U128 a, u64 k) {
  const u64 d[4] = {a.hi >> 32, a.hi & 0xFFFFFFFFu, a.lo >> 32, a.lo & 0xFFFFFFFFu};
  u64 q[4] = {0, 0, 0, 0}, r = 0;
  for (int i = 0; i < 4; ++i) {
    const u64 n = (r << 32) | d[i];
    q[i] = n / k;
    r = n % k;
  }
  return {(q[0] << 32) | q[1], (q[2] << 32) | q[3]};
}

}  // namespace ext80_internal

#endif
