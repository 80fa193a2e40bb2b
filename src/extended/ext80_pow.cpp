// ext80's power x^y: 2^(y log2|x|) in 128-bit fixed point, then one
// rounding to the extended format.
#include <cstdint>

#include "extended/ext80.h"
#include "extended/ext80_internals.h"
#include "extended/u128.h"

using namespace ext80_internal;

namespace {

// log2(sig / 2^63) in [0, 1) as a 128-bit binary fraction, by repeated
// squaring: z in [1, 2) squared is in [1, 4); when it reaches 2 the next
// bit of the logarithm is 1 and z is halved.  Each step truncates z to 127
// bits, which moves the result by less than 2^-126 in all.
U128 log2_fraction(u64 sig) {
  U128 z = {sig, 0};  // z / 2^127
  U128 f = {0, 0};
  for (int i = 127; i >= 0; --i) {
    U128 hi, lo;
    mul128(z, z, &hi, &lo);  // z^2 / 2^254
    if (hi.hi & kIntegerBit) {
      z = hi;
      if (i >= 64) f.hi |= 1ull << (i - 64);
      else f.lo |= 1ull << i;
    } else {
      z = {(hi.hi << 1) | (hi.lo >> 63), (hi.lo << 1) | (lo.hi >> 63)};
    }
  }
  return f;
}

// 2^f for a 128-bit binary fraction f, as a / 2^126 in [1, 2): e^(f ln 2)
// by its Taylor series to the 30th power, whose remainder is below 2^-120.
U128 exp2_fraction(U128 f) {
  const U128 kLn2 = {0xb17217f7d1cf79abull, 0xc9e3b39803f2f6afull};  // ln 2 * 2^128
  const U128 x = mulhi128(f, kLn2);  // f ln 2 / 2^128
  const U128 one = {1ull << 62, 0};  // 1 as a / 2^126
  U128 acc = one;
  for (u64 k = 30; k >= 1; --k) acc = add(one, div_small(mulhi128(x, acc), k));
  return acc;
}

// 2^128 - f for a fraction f != 0: the fraction that completes it to 1.
U128 complement(U128 f) { return add(sub({~0ull, ~0ull}, f), {0, 1}); }

bool is_integer(const Parts& y) {
  if (y.kind != kFinite) return y.kind == kZero;
  if (y.e >= 63) return true;
  if (y.e < 0) return false;
  return (y.sig << (y.e + 1)) == 0;
}

bool is_odd_integer(const Parts& y) {
  if (y.kind != kFinite || y.e < 0 || y.e > 63 || !is_integer(y)) return false;
  return ((y.sig >> (63 - y.e)) & 1) != 0;
}

}  // namespace

ext80 pow(ext80 x, ext80 y) {
  const Parts a = unpack(x), b = unpack(y);
  const ext80 one = make(false, kBias, kIntegerBit);

  // Step 1: the special values, in the order of the C library's rules.
  if (b.kind == kZero) return one;
  if (a.kind == kFinite && !a.neg && a.e == 0 && a.sig == kIntegerBit) return one;
  if (a.kind == kNan || b.kind == kNan) return propagate(x, y);
  const bool abs_one = a.kind == kFinite && a.e == 0 && a.sig == kIntegerBit;
  if (b.kind == kInf) {
    if (abs_one) return one;
    const bool below_one = a.kind == kZero || (a.kind == kFinite && a.e < 0);
    return below_one == b.neg ? inf(false) : zero(false);
  }
  const bool odd = is_odd_integer(b);
  if (a.kind == kZero) return b.neg ? inf(a.neg && odd) : zero(a.neg && odd);
  if (a.kind == kInf) return b.neg ? zero(a.neg && odd) : inf(a.neg && odd);
  if (a.neg && !is_integer(b)) return indefinite();
  const bool neg = a.neg && odd;

  // Step 2: |x|^y = 2^t with t = y log2|x|.  log2|x| = e + log2(sig / 2^63)
  // as a sign and a magnitude log_int + log_frac / 2^128: for e < 0 the
  // fraction is taken from the next integer down, -e - 1 + (1 - fraction).
  const U128 sig_log = log2_fraction(a.sig);
  bool log_neg = false;
  u64 log_int;
  U128 log_frac;
  if (a.e >= 0) {
    log_int = static_cast<u64>(a.e);
    log_frac = sig_log;
  } else {
    log_neg = true;
    if (sig_log.hi == 0 && sig_log.lo == 0) {
      log_int = static_cast<u64>(-a.e);
      log_frac = sig_log;
    } else {
      log_int = static_cast<u64>(-a.e - 1);
      log_frac = complement(sig_log);
    }
  }

  // Step 3: the exact product sig_y * (log_int * 2^128 + log_frac) in four
  // 64-bit words, low first; then |t| * 2^128 = product * 2^(e_y - 63).
  u64 product[4];
  {
    const U128 p0 = mul64(b.sig, log_frac.lo), p1 = mul64(b.sig, log_frac.hi);
    const U128 p2 = mul64(b.sig, log_int);
    product[0] = p0.lo;
    U128 s = add({0, p0.hi}, {0, p1.lo});
    product[1] = s.lo;
    s = add({0, s.hi}, add({0, p1.hi}, {0, p2.lo}));
    product[2] = s.lo;
    product[3] = s.hi + p2.hi;
  }

  // Step 4: t = 0 gives 1; |t| >= 2^15 is beyond the format's exponents,
  // an infinity or a zero.
  int bitlen = 0;
  for (int i = 3; i >= 0; --i) {
    if (product[i] != 0) {
      bitlen = 64 * i + 64 - clz64(product[i]);
      break;
    }
  }
  if (bitlen == 0) return neg ? -one : one;
  const bool t_neg = log_neg != b.neg;
  const int shift = b.e - 63;
  if (bitlen + shift - 128 > 15) return t_neg ? zero(neg) : inf(neg);

  // Step 5: the product shifted by e_y - 63 into t_int, the integer part
  // of |t|, and t_frac, its fraction as 128 bits.
  u64 t_int;
  U128 t_frac;
  {
    u64 r[4] = {0, 0, 0, 0};
    if (shift > 0) {  // bitlen + shift <= 143: nothing leaves the top word
      const int words = shift / 64, bits = shift % 64;
      for (int i = 3; i >= words; --i) {
        r[i] = product[i - words] << bits;
        if (bits && i - words - 1 >= 0) r[i] |= product[i - words - 1] >> (64 - bits);
      }
    } else if (shift < 0) {
      const int words = -shift / 64, bits = -shift % 64;
      for (int i = 0; i + words < 4; ++i) {
        r[i] = product[i + words] >> bits;
        if (bits && i + words + 1 < 4) r[i] |= product[i + words + 1] << (64 - bits);
      }
    } else {
      for (int i = 0; i < 4; ++i) r[i] = product[i];
    }
    t_int = r[2];
    t_frac = {r[1], r[0]};
  }

  // Step 6: t = k + f with the integer k = floor(t) and f in [0, 1): for a
  // negative t with a fraction, k = -t_int - 1 and f = 1 - t_frac.
  long long k = static_cast<long long>(t_int);
  if (t_neg) {
    k = -k;
    if (t_frac.hi != 0 || t_frac.lo != 0) {
      --k;
      t_frac = complement(t_frac);
    }
  }

  // Step 7: 2^t = 2^f * 2^k, 2^f in fixed point, one rounding to 64 bits.
  const U128 m = exp2_fraction(t_frac);  // m / 2^126 = m / 2^127 * 2
  return round_pack(neg, static_cast<int>(k) + 1, m);
}
