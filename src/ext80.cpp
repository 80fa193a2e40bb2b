#include "ext80.h"

#include <cmath>
#include <cstring>

// 128-bit integers: the compiler's own where it has them, else two 64-bit
// halves.  POLE_NO_INT128 forces the halves, so that they can be tested on
// a compiler that has both.
#if defined(__SIZEOF_INT128__) && !defined(POLE_NO_INT128)
#define POLE_EXT80_INT128 1
#endif

namespace {

using u64 = std::uint64_t;

struct U128 {
  u64 hi, lo;
};

constexpr u64 kTop = 1ull << 63;
constexpr int kBias = 16383;
constexpr std::uint16_t kMaxExp = 0x7FFF;
constexpr u64 kQuiet = 1ull << 62;  // the quiet bit of a not-a-number

int clz64(u64 x) {  // x != 0
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_clzll(x);
#else
  int n = 0;
  while (!(x & kTop)) {
    x <<= 1;
    ++n;
  }
  return n;
#endif
}

U128 mul64(u64 a, u64 b) {
#ifdef POLE_EXT80_INT128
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

U128 add(U128 a, U128 b) {
  const u64 lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

U128 sub(U128 a, U128 b) {  // a >= b
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

bool less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

U128 shl(U128 a, int n) {  // 0 <= n < 128
  if (n == 0) return a;
  if (n >= 64) return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

// Shift right, the bits shifted out ORed into bit 0 ("sticky"), so that a
// later rounding still sees that the value was not exact.
U128 shr_jam(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {0, (a.hi | a.lo) != 0 ? 1u : 0u};
  if (n >= 64) {
    const u64 lost = (n == 64 ? 0 : a.hi << (128 - n)) | a.lo;
    return {0, (a.hi >> (n - 64)) | (lost != 0 ? 1 : 0)};
  }
  const u64 lost = a.lo << (64 - n);
  return {a.hi >> n, (a.hi << (64 - n)) | (a.lo >> n) | (lost != 0 ? 1 : 0)};
}

int clz128(U128 a) {  // a != 0
  return a.hi != 0 ? clz64(a.hi) : 64 + clz64(a.lo);
}

// (hi:lo) / d for hi < d and d with its top bit set; the remainder in *rem.
u64 div128(u64 hi, u64 lo, u64 d, u64* rem) {
#ifdef POLE_EXT80_INT128
  const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
  const u64 q = static_cast<u64>(n / d);
  *rem = static_cast<u64>(n - static_cast<unsigned __int128>(q) * d);
  return q;
#else
  // Long division in 32-bit digits (Knuth's algorithm D for a normalised
  // two-digit divisor): each quotient digit is estimated from the top
  // digits and corrected at most twice.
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
  *rem = (mid << 32) + n0 - q0 * d;
  return (q1 << 32) | q0;
#endif
}

// An operand taken apart.  For a finite nonzero value v = sig / 2^63 * 2^e
// with the top bit of sig set (subnormals are normalised here).
enum Kind { kZero, kFinite, kInf, kNan };
struct Parts {
  Kind kind;
  bool neg;
  int e;
  u64 sig;
};

Parts unpack(ext80 a) {
  const bool neg = (a.se & 0x8000u) != 0;
  const int be = a.se & kMaxExp;
  if (be == kMaxExp) return {(a.sig << 1) == 0 ? kInf : kNan, neg, 0, a.sig};
  if (a.sig == 0) return {kZero, neg, 0, 0};
  if (be == 0) {  // subnormal: the value is sig * 2^(1 - bias - 63)
    const int z = clz64(a.sig);
    return {kFinite, neg, 1 - kBias - z, a.sig << z};
  }
  return {kFinite, neg, be - kBias, a.sig};
}

ext80 make(bool neg, int be, u64 sig) {
  return ext80::from_bits(static_cast<std::uint16_t>((neg ? 0x8000u : 0u) | static_cast<unsigned>(be)), sig);
}

ext80 inf(bool neg) { return make(neg, kMaxExp, kTop); }
ext80 zero(bool neg) { return make(neg, 0, 0); }
// The x87's answer to an invalid operation.
ext80 indefinite() { return make(true, kMaxExp, kTop | kQuiet); }

// The not-a-number result of an operation with a nan operand.
ext80 propagate(ext80 a, ext80 b) {
  const bool an = unpack(a).kind == kNan, bn = unpack(b).kind == kNan;
  ext80 x = a;
  if (an && bn) {
    // A quiet nan wins over a signalling one; of two of a kind, the larger
    // significand; on equal significands the x87 keeps the operand that is
    // not negative.
    const bool qa = (a.sig & kQuiet) != 0, qb = (b.sig & kQuiet) != 0;
    if (qa != qb) {
      if (qb) x = b;
    } else if (b.sig > a.sig || (b.sig == a.sig && (a.se & 0x8000u))) {
      x = b;
    }
  } else if (bn) {
    x = b;
  }
  x.sig |= kQuiet;
  return x;
}

// Rounds v = m / 2^127 * 2^e (m != 0; bit 0 may be a sticky bit) to the
// extended format: 64 bits, to nearest, ties to even; below the smallest
// normal the value is first shifted to its subnormal position, so that it
// is rounded only once; beyond the largest finite value it is an infinity.
ext80 round_pack(bool neg, int e, U128 m) {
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
  if (lo > kTop || (lo == kTop && (hi & 1))) {
    ++hi;
    if (hi == 0) {  // carried out of the top: 1.111...1 rounded up to 10.0
      hi = kTop;
      ++be;
    } else if (be == 0 && hi == kTop) {  // the largest subnormal rounded up
      be = 1;
    }
  }
  if (be >= kMaxExp) return inf(neg);
  return make(neg, be, hi);
}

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
  u64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool neg = (bits >> 63) != 0;
  const int be = static_cast<int>((bits >> 52) & 0x7FF);
  const u64 frac = bits & ((1ull << 52) - 1);
  if (be == 0x7FF) {
    if (frac == 0) return inf(neg);
    return make(neg, kMaxExp, kTop | kQuiet | (frac << 11));
  }
  if (be == 0) {
    if (frac == 0) return zero(neg);
    const int z = clz64(frac);  // subnormal: frac * 2^-1074
    return make(neg, -1074 + 63 - z + kBias, frac << z);
  }
  return make(neg, be - 1023 + kBias, kTop | (frac << 11));
}

double to_double(ext80 x) {
  const Parts p = unpack(x);
  u64 bits = p.neg ? kTop : 0;
  if (p.kind == kNan) {
    bits |= (0x7FFull << 52) | (((p.sig | kQuiet) >> 11) & ((1ull << 52) - 1));
  } else if (p.kind == kInf) {
    bits |= 0x7FFull << 52;
  } else if (p.kind == kFinite) {
    // Keep 53 bits of the significand (fewer for a subnormal result), round
    // on the bits dropped.
    int drop = 11;
    int e = p.e;
    if (e < -1022) drop += -1022 - e;
    u64 m, rest, half;
    if (drop >= 65) {
      m = 0;
      rest = 1;  // below half of the smallest subnormal: rounds to zero
      half = 2;
    } else if (drop == 64) {
      m = 0;
      rest = p.sig;
      half = kTop;
    } else {
      m = p.sig >> drop;
      rest = p.sig & ((1ull << drop) - 1);
      half = 1ull << (drop - 1);
    }
    if (rest > half || (rest == half && (m & 1))) ++m;
    if (e < -1022) {
      // Subnormal: the biased exponent is 0; a carry into bit 52 gives the
      // smallest normal, which the same bits already encode.
      bits |= m;
    } else {
      if (m >> 53) {  // rounded up to the next power of two
        m >>= 1;
        ++e;
      }
      if (e > 1023) {
        bits |= 0x7FFull << 52;
      } else {
        bits |= (static_cast<u64>(e + 1023) << 52) | (m & ((1ull << 52) - 1));
      }
    }
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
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
  if (s < kTop) s = kTop;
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
      s = kTop;
      ++be;
    }
  }
  return make(false, be, s);
}

namespace {

// a * b as 256 bits: the high and the low 128.
void mul128(U128 a, U128 b, U128* hi, U128* lo) {
  const U128 ll = mul64(a.lo, b.lo), lh = mul64(a.lo, b.hi);
  const U128 hl = mul64(a.hi, b.lo), hh = mul64(a.hi, b.hi);
  // Column sums of the middle 64-bit words, with their carries.
  U128 mid = add({0, ll.hi}, {0, lh.lo});
  mid = add(mid, {0, hl.lo});
  *lo = {mid.lo, ll.lo};
  U128 top = add(hh, {0, lh.hi});
  top = add(top, {0, hl.hi});
  *hi = add(top, {0, mid.hi});
}

U128 mulhi128(U128 a, U128 b) {
  U128 hi, lo;
  mul128(a, b, &hi, &lo);
  return hi;
}

// a / k for a small k, in 32-bit digits.
U128 div_small(U128 a, u64 k) {
  const u64 d[4] = {a.hi >> 32, a.hi & 0xFFFFFFFFu, a.lo >> 32, a.lo & 0xFFFFFFFFu};
  u64 q[4], r = 0;
  for (int i = 0; i < 4; ++i) {
    const u64 n = (r << 32) | d[i];
    q[i] = n / k;
    r = n % k;
  }
  return {(q[0] << 32) | q[1], (q[2] << 32) | q[3]};
}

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
    if (hi.hi & kTop) {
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
  const ext80 one = make(false, kBias, kTop);
  // The special values, in the order of the C library's rules.
  if (b.kind == kZero) return one;
  if (a.kind == kFinite && !a.neg && a.e == 0 && a.sig == kTop) return one;
  if (a.kind == kNan || b.kind == kNan) return propagate(x, y);
  const bool abs_one = a.kind == kFinite && a.e == 0 && a.sig == kTop;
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

  // |x|^y = 2^t with t = y log2|x|.  log2|x| = e + frac, as its magnitude
  // I + G / 2^128 and a sign.
  const U128 frac = log2_fraction(a.sig);
  bool log_neg = false;
  u64 I;
  U128 G;
  if (a.e >= 0) {
    I = static_cast<u64>(a.e);
    G = frac;
  } else {
    log_neg = true;
    if (frac.hi == 0 && frac.lo == 0) {
      I = static_cast<u64>(-a.e);
      G = frac;
    } else {
      I = static_cast<u64>(-a.e - 1);
      G = sub({~0ull, ~0ull}, frac);  // 2^128 - frac, less the last unit
      G = add(G, {0, 1});
    }
  }
  // W = sig_y * (I * 2^128 + G) in four 64-bit words, low first; then
  // |t| * 2^128 = W * 2^(e_y - 63).
  u64 w[4];
  {
    const U128 p0 = mul64(b.sig, G.lo), p1 = mul64(b.sig, G.hi), p2 = mul64(b.sig, I);
    w[0] = p0.lo;
    U128 s = add({0, p0.hi}, {0, p1.lo});
    w[1] = s.lo;
    s = add({0, s.hi}, add({0, p1.hi}, {0, p2.lo}));
    w[2] = s.lo;
    w[3] = s.hi + p2.hi;
  }
  int bitlen = 0;
  for (int i = 3; i >= 0; --i) {
    if (w[i] != 0) {
      bitlen = 64 * i + 64 - clz64(w[i]);
      break;
    }
  }
  if (bitlen == 0) return neg ? -one : one;
  const bool t_neg = log_neg != b.neg;
  const int sh = b.e - 63;
  if (bitlen + sh - 128 > 15) return t_neg ? zero(neg) : inf(neg);  // |t| >= 2^15
  // Shift W by sh into n (the integer part of |t|) and F (its fraction).
  u64 n;
  U128 F;
  {
    u64 v[4] = {w[0], w[1], w[2], w[3]};
    if (sh > 0) {  // bitlen + sh <= 143: nothing leaves the top word
      const int words = sh / 64, bits_ = sh % 64;
      u64 r[4] = {0, 0, 0, 0};
      for (int i = 3; i >= words; --i) {
        r[i] = v[i - words] << bits_;
        if (bits_ && i - words - 1 >= 0) r[i] |= v[i - words - 1] >> (64 - bits_);
      }
      for (int i = 0; i < 4; ++i) v[i] = r[i];
    } else if (sh < 0) {
      const int s = -sh;
      const int words = s / 64, bits_ = s % 64;
      u64 r[4] = {0, 0, 0, 0};
      for (int i = 0; i + words < 4; ++i) {
        r[i] = v[i + words] >> bits_;
        if (bits_ && i + words + 1 < 4) r[i] |= v[i + words + 1] << (64 - bits_);
      }
      for (int i = 0; i < 4; ++i) v[i] = r[i];
    }
    n = v[2];
    F = {v[1], v[0]};
  }
  // 2^t = 2^frac * 2^int with frac in [0, 1).
  long long k = static_cast<long long>(n);
  if (t_neg) {
    k = -k;
    if (F.hi != 0 || F.lo != 0) {
      --k;
      F = add(sub({~0ull, ~0ull}, F), {0, 1});
    }
  }
  const U128 m = exp2_fraction(F);  // m / 2^126 = m / 2^127 * 2
  return round_pack(neg, static_cast<int>(k) + 1, m);
}
