// r^y for double r and y, correctly rounded to the x87 extended format.
//
// The result is the value of r^y rounded once to a 64-bit significand, to
// nearest with ties to even, in the extended format's exponent range: a
// result at or beyond (2 - 2^-64) * 2^16383 is an infinity, one below
// 2^-16382 is rounded at its subnormal position (down to 2^-16445, half of
// which rounds to zero).  It is returned as the bits the x87 stores, from
// which each build makes its value (a long double by memcpy where it is the
// x87 format, ext80::from_bits elsewhere), so that every build gets the
// same value from the same operands:
//   se   the sign in bit 15, the biased exponent (bias 16383) in bits 0..14;
//   sig  the significand with its explicit integer bit.
//
// Examples:
//   pow_rounded(2, 0.5)   = {0x3FFF, 0xB504F333F9DE6484}   sqrt(2), rounded up
//   pow_rounded(4, 0.5)   = {0x4000, 0x8000000000000000}   2, exactly
//   pow_rounded(10, -1.5) = {0x3FFA, 0x8186E27501D39248}   0.0316227766...
//   pow_rounded(3, 41)    = {0x403F, 0xFD150E7B3DAFDC32}   3^41 has 65 bits:
//                            a midpoint, rounded to the even neighbour
//   pow_rounded(0.5, 16445) = {0x0000, 0x0000000000000001}  2^-16445, the
//                            smallest subnormal; 0.5^16446 is 0 (a tie)
//   pow_rounded(2, 16384) = {0x7FFF, 0x8000000000000000}   +infinity
//
// The special values are those of C's powl (Annex F) with the x87's
// not-a-numbers: r^0 = 1 and 1^y = 1 for every r and y, a nan among them;
// else a nan operand gives that nan made quiet (of two, the one with the
// larger significand, the positive one on a tie); (-1)^(+-inf) = 1;
// r^+inf is +inf for |r| > 1, +0 for |r| < 1, and r^-inf the other way;
// (+-0)^y for y < 0 is an infinity, for y > 0 a zero, signed as r when y is
// an odd integer and positive otherwise; (-inf)^y likewise, as (-0)^-y; a
// negative finite r with y not an integer gives the x87's default nan
// (sign set, significand 0xC000000000000000); a negative r with an integer
// y gives |r|^y, negative when y is odd.
//
// How (Ziv's method; the steps are numbered in pow.cpp):
//   - a fast evaluation in 128-bit fixed point: log2 r by three table
//     reductions and a short series, t = y log2 r, 2^t by three tables and
//     a short series, with a bound on its error proved step by step (about
//     2^-110 relative for |y| up to 4, 2^-100 for |y| = 10^4; |y| >= 2^40
//     goes straight to the slower evaluation);
//   - a rounding test: if no rounding boundary (the midpoint of two
//     neighbours in the format) lies within the bound of the approximation,
//     every value it could stand for rounds to the same result, which is
//     returned (every one of 10^7 typical calls; a result closer than
//     about 2^-47 units in the last place to a midpoint fails the test);
//   - exact results detected: r^y is a rational with few bits only when y
//     is an integer, or r a power of two, or y = p / 2^k and r a 2^k-th power
//     (4^0.5 is one; 8^(1/3) is not, 1/3 not being a double); such a value is
//     computed exactly and rounded once, which settles the midpoints the
//     test can never decide;
//   - otherwise the same steps again in multi-word fixed point (256 bits,
//     then 512, 1024, ... until the test decides, which it does since the
//     value is not a midpoint); no call has been seen to need more than
//     256.
//
// Cost on the fast path (2026-12-16): about 650 instructions (callgrind),
// 57 ns in bench_micro's hot loop, a fifth of the C library's x87 powl
// (291 ns), with unsigned __int128; about 1320 instructions and 110 ns
// without.
#ifndef POLE_EXTENDED_POW_H
#define POLE_EXTENDED_POW_H

#include <cstdint>

#include "extended/format80.h"  // Bits80

namespace extended {

Bits80 pow_rounded(double r, double y);

// For the tests: which way a call was decided, and the slow evaluation
// alone at a given width.
namespace pow_detail {

// kSpecial: a special value, or |y| >= 2^69 (out of range unless r = 1).
enum class Path { kSpecial, kFast, kExact, kSlow };
Bits80 pow_rounded(double r, double y, Path* path);

// The multi-word evaluation with `words` 64-bit words of fraction (4 or
// more) for finite r > 0, r != 1, y != 0, |y| < 2^69; false if its
// rounding test cannot decide at that width.
bool pow_slow(double r, double y, int words, Bits80* out);

}  // namespace pow_detail

}  // namespace extended

#endif
