// The arithmetic of ext80: the conversions, + - * /, sqrt and the
// comparisons; the shared parts are in ext80_internals.h.  The power of
// both builds is pow_rounded (pow.h).
#include "extended/ext80.h"

#include <cmath>
#include <cstring>

#include "extended/ext80_internals.h"
#include "extended/u128.h"

using namespace ext80_internal;

namespace {

// |a| + |b| or |a| - |b| of two finite nonzero values, |a| >= |b| for the
// difference.
ext80 add_finite(const Parts& a, const Parts& b, bool subtract, bool neg) {
  // Both significands with 63 spare bits below, a one spare bit above.
  const U128 A = {a.sig >> 1, a.sig << 63};
  const U128 B = shr_jam({b.sig >> 1, b.sig << 63}, a.e - b.e);
  if (!subtract) return round_pack(neg, a.e + 1, add(A, B));
  const U128 d = sub(A, B);
  if (d.hi == 0 && d.lo == 0) return zero(false);  // x - x is +0
  return round_pack(neg, a.e + 1, d);
}

ext80 add_signed(ext80 x, ext80 y, bool flip_y) {
  Parts a = unpack(x), b = unpack(y);
  if (flip_y) b.neg = !b.neg;
  if (a.kind == kNan || b.kind == kNan) return propagate(x, y);
  if (a.kind == kInf || b.kind == kInf) {
    if (a.kind == kInf && b.kind == kInf && a.neg != b.neg) return indefinite();
    return inf(a.kind == kInf ? a.neg : b.neg);
  }
  if (a.kind == kZero && b.kind == kZero) return zero(a.neg && b.neg);
  if (a.kind == kZero) return flip_y ? -y : y;
  if (b.kind == kZero) return x;
  if (a.neg == b.neg) {
    if (a.e < b.e) return add_finite(b, a, false, a.neg);
    return add_finite(a, b, false, a.neg);
  }
  // Opposite signs: the larger magnitude first, its sign is the result's.
  if (a.e < b.e || (a.e == b.e && a.sig < b.sig)) return add_finite(b, a, true, b.neg);
  return add_finite(a, b, true, a.neg);
}

// The exact 64-bit significand and exponent of a double's value.
ext80 from_double(double v) {
  const u64 bits = double_bits(v);
  const bool neg = (bits & kDoubleSignBit) != 0;
  const int be = static_cast<int>((bits >> kDoubleFracBits) & kDoubleExpMax);
  const u64 frac = bits & kDoubleFracMask;
  if (be == kDoubleExpMax) {
    if (frac == 0) return inf(neg);
    return make(neg, kExpMax, kIntegerBit | kQuietBit | (frac << kDoubleDropped));
  }
  if (be == 0 && frac == 0) return zero(neg);
  // A subnormal is normalised by split_double: its top bit stands for
  // 2^e all the same.
  const DoubleParts p = split_double(v);
  return make(neg, p.e + kBias, p.M << kDoubleDropped);
}

double to_double(ext80 x) {
  const Parts p = unpack(x);
  u64 bits = p.neg ? kDoubleSignBit : 0;
  if (p.kind == kNan) {
    bits |= kDoubleExpField | (((p.sig | kQuietBit) >> kDoubleDropped) & kDoubleFracMask);
  } else if (p.kind == kInf) {
    bits |= kDoubleExpField;
  } else if (p.kind == kFinite) {
    // Keep 53 bits of the significand (fewer for a subnormal result), round
    // on the bits dropped.
    int drop = kDoubleDropped;
    int e = p.e;
    if (e < kDoubleMinExp) drop += kDoubleMinExp - e;
    u64 m, rest, half;
    if (drop >= 65) {
      m = 0;
      rest = 1;  // below half of the smallest subnormal: rounds to zero
      half = 2;
    } else if (drop == 64) {
      m = 0;
      rest = p.sig;
      half = kIntegerBit;
    } else {
      m = p.sig >> drop;
      rest = p.sig & ((1ull << drop) - 1);
      half = 1ull << (drop - 1);
    }
    if (rest > half || (rest == half && (m & 1))) ++m;
    if (e < kDoubleMinExp) {
      // Subnormal: the biased exponent is 0; a carry into bit 52 gives the
      // smallest normal, which the same bits already encode.
      bits |= m;
    } else {
      if (m >> (kDoubleFracBits + 1)) {  // rounded up to the next power of two
        m >>= 1;
        ++e;
      }
      if (e > kDoubleMaxExp) {
        bits |= kDoubleExpField;
      } else {
        bits |= (static_cast<u64>(e + kDoubleBias) << kDoubleFracBits) | (m & kDoubleFracMask);
      }
    }
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// For the comparisons: true for a not-a-number and for the encodings the
// x87 refuses as operands (an integer bit that contradicts the exponent:
// unnormals, pseudo-infinities, pseudo-nans); the x87 finds either kind
// unordered with everything.
bool unordered_operand(ext80 a) {
  const int be = a.se & kExpMax;
  if (be == 0) return false;  // zero, subnormal, pseudo-denormal: values
  if ((a.sig & kIntegerBit) == 0) return true;
  return be == kExpMax && (a.sig << 1) != 0;
}

// The magnitude as one ordered key: the biased exponent above the
// significand.  Exponent 0 counts as 1, its scale: a subnormal is then
// below the smallest normal, and a pseudo-denormal (exponent 0, integer
// bit set) equal to the normal of the same value, as on the x87.
U128 magnitude(ext80 a) {
  const int be = a.se & kExpMax;
  return {static_cast<u64>(be == 0 ? 1 : be), a.sig};
}

}  // namespace

ext80::ext80(double v) { *this = from_double(v); }

ext80::operator double() const { return to_double(*this); }

ext80 operator+(ext80 a, ext80 b) { return add_signed(a, b, false); }
ext80 operator-(ext80 a, ext80 b) { return add_signed(a, b, true); }

ext80 operator*(ext80 x, ext80 y) {
  const Parts a = unpack(x), b = unpack(y);
  if (a.kind == kNan || b.kind == kNan) return propagate(x, y);
  const bool neg = a.neg != b.neg;
  if (a.kind == kInf || b.kind == kInf) {
    if (a.kind == kZero || b.kind == kZero) return indefinite();
    return inf(neg);
  }
  if (a.kind == kZero || b.kind == kZero) return zero(neg);
  // sig_a * sig_b / 2^126 in [1, 4): as m / 2^127 the exponent gains one.
  return round_pack(neg, a.e + b.e + 1, mul64(a.sig, b.sig));
}

ext80 operator/(ext80 x, ext80 y) {
  const Parts a = unpack(x), b = unpack(y);
  if (a.kind == kNan || b.kind == kNan) return propagate(x, y);
  const bool neg = a.neg != b.neg;
  if (a.kind == kInf) return b.kind == kInf ? indefinite() : inf(neg);
  if (b.kind == kInf) return zero(neg);
  if (b.kind == kZero) return a.kind == kZero ? indefinite() : inf(neg);
  if (a.kind == kZero) return zero(neg);
  // Two 64-bit digits of the quotient sig_a * 2^63 / sig_b, in (2^62, 2^64)
  // each step, and the last remainder as the sticky bit: the 128-bit
  // quotient is m with sig_a / sig_b = m / 2^127.
  u64 r1, r2;
  const u64 q1 = div128(a.sig >> 1, a.sig << 63, b.sig, &r1);
  const u64 q0 = div128(r1, 0, b.sig, &r2);
  return round_pack(neg, a.e - b.e, {q1, q0 | (r2 != 0 ? 1 : 0)});
}

ext80 sqrt(ext80 x) {
  const Parts a = unpack(x);
  if (a.kind == kNan) return propagate(x, x);
  if (a.kind == kZero) return x;  // sqrt(-0) is -0
  if (a.neg) return indefinite();
  if (a.kind == kInf) return x;
  // v = N / 2^126 * 2^(e - odd) with an even exponent: N in [2^126, 2^128).
  const int odd = a.e & 1;
  const U128 N = shl({0, a.sig}, 63 + odd);
  const int e = (a.e - odd) / 2;
  // s = floor(sqrt(N)): a double's root is within a few thousand of it,
  // one Newton correction brings it within one, the loops settle it.
  double approx = std::sqrt(static_cast<double>(N.hi) * 18446744073709551616.0 +
                            static_cast<double>(N.lo));
  u64 s = approx >= 18446744073709551615.0 ? ~0ull : static_cast<u64>(approx);
  if (s < kIntegerBit) s = kIntegerBit;
  {
    const U128 sq = mul64(s, s);
    const bool over = less(N, sq);
    const U128 diff = over ? sub(sq, N) : sub(N, sq);
    const U128 half = shr_jam(diff, 1);  // the jam bit is far below the digit
    u64 rem;
    const u64 c = div128(half.hi, half.lo, s, &rem);
    s = over ? s - c : s + c;
  }
  while (less(N, mul64(s, s))) --s;
  while (s != ~0ull && !less(N, mul64(s + 1, s + 1))) ++s;
  // Nearest: sqrt(N) >= s + 1/2 exactly when N - s^2 > s (no ties: the root
  // of an integer is never an odd multiple of one half).
  const U128 rest = sub(N, mul64(s, s));
  int be = e + kBias;
  if (rest.hi != 0 || rest.lo > s) {
    ++s;
    if (s == 0) {
      s = kIntegerBit;
      ++be;
    }
  }
  return make(false, be, s);
}

ext80_order compare(ext80 a, ext80 b) {
  if (unordered_operand(a) || unordered_operand(b)) return ext80_order::unordered;
  const bool a_zero = a.sig == 0, b_zero = b.sig == 0;  // exponent 0 here
  if (a_zero && b_zero) return ext80_order::equal;      // +0 == -0
  const bool a_neg = (a.se & kSignBit) != 0, b_neg = (b.se & kSignBit) != 0;
  // A zero takes the other operand's sign, so that only magnitudes decide.
  const bool neg_a = a_zero ? b_neg : a_neg;
  const bool neg_b = b_zero ? a_neg : b_neg;
  if (neg_a != neg_b) return neg_a ? ext80_order::less : ext80_order::greater;
  const U128 ma = magnitude(a), mb = magnitude(b);
  if (ma.hi == mb.hi && ma.lo == mb.lo) return ext80_order::equal;
  // Same sign: the larger magnitude is the greater value when positive.
  return less(ma, mb) != neg_a ? ext80_order::less : ext80_order::greater;
}
