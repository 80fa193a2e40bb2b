// r^y correctly rounded to the x87 extended format: see pow.h for the
// contract.  The steps:
//   1. special values and the sign (C's rules);
//   2. log2 r in 128-bit fixed point, by three table reductions and a
//      series, within 4 units of 2^-116;
//   3. t = y log2 r in fixed point with 112 fraction bits, and its error;
//      results far out of range decided here;
//   4. 2^t = 2^n 2^f: 2^f by three tables and a series, with the error
//      bound of steps 2 to 4 in units of 2^-126;
//   5. the rounding test and the rounding, shared by every path;
//   6. exact results;
//   7. the multi-word evaluation, wider and wider until step 5 decides.
// Every truncation and every table value is counted in the bounds below;
// "unit" is the value of the last bit of the fixed-point number in
// question.
#include "extended/pow.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "extended/platform.h"
#include "extended/pow_tables.h"
#include "extended/u128.h"

// The 128-bit helpers of the fast path are small and called in chains:
// inlined, they cost what their multiplications cost.
#if defined(__GNUC__) || defined(__clang__)
#define POLE_POW_INLINE inline __attribute__((always_inline))
#else
#define POLE_POW_INLINE inline
#endif

namespace extended {

namespace {

using u64 = std::uint64_t;
using pow_tables::U128Words;

// The formats' fields, shared with the software type (format80.h).
using namespace format80;
constexpr u64 kTop = kIntegerBit;
constexpr Bits80 kOne = make_bits(false, kBias, kIntegerBit);

// ---------------------------------------------------------------------
// 128-bit words, {hi, lo}: those of the software extended type
// (u128.h), unsigned or two's complement as each use says.
using ext80_internal::add;
using ext80_internal::clz64;
using ext80_internal::div128;
using ext80_internal::div_small;
using ext80_internal::mul64;
using ext80_internal::sub;
using ext80_internal::U128;

constexpr U128 from(U128Words w) { return {w.hi, w.lo}; }

int ctz64(u64 x) {  // x != 0
#if POLE_HAVE_GCC_BUILTINS
  return __builtin_ctzll(x);
#else
  int n = 0;
  while (!(x & 1)) {
    x >>= 1;
    ++n;
  }
  return n;
#endif
}

POLE_POW_INLINE U128 negate(U128 a) { return sub({0, 0}, a); }

POLE_POW_INLINE bool negative(U128 a) { return (a.hi & kTop) != 0; }

// (a b) / 2^126 truncated, for a b < 2^254, without the product of the low
// words (below 2^128, 4 units): between 5 units low and exact.
POLE_POW_INLINE U128 mulq(U128 a, U128 b) {
#if POLE_HAVE_INT128
  // The same sums in the compiler's 128-bit integers, which carry with
  // add-with-carry instead of comparisons.
  using u128 = unsigned __int128;
  const u128 lh = static_cast<u128>(a.lo) * b.hi, hl = static_cast<u128>(a.hi) * b.lo;
  const u128 hh = static_cast<u128>(a.hi) * b.hi;
  const u128 w1 = static_cast<u128>(static_cast<u64>(lh)) + static_cast<u64>(hl);
  const u128 w23 = hh + (lh >> 64) + (hl >> 64) + (w1 >> 64);
  const u128 q = (w23 << 2) | (static_cast<u64>(w1) >> 62);
  return {static_cast<u64>(q >> 64), static_cast<u64>(q)};
#else
  const U128 lh = mul64(a.lo, b.hi), hl = mul64(a.hi, b.lo), hh = mul64(a.hi, b.hi);
  // Words 1, 2, 3 of the 256-bit product, less a.lo b.lo.
  const U128 w1 = add({0, lh.lo}, {0, hl.lo});
  U128 w23 = add(hh, {0, lh.hi});
  w23 = add(w23, {0, hl.hi});
  w23 = add(w23, {0, w1.hi});
  return {(w23.hi << 2) | (w23.lo >> 62), (w23.lo << 2) | (w1.lo >> 62)};
#endif
}

// The same product from the high words alone, one multiplication: with
// a = a_h 2^-62 + a_l, a_l < 2^-62 (a_h = a.hi), and b alike, a b - a_h
// b_h < (a + b) 2^-62, and the truncation to a multiple of 2^-62 below one
// more: the result is between (a + b + 1) 2^-62 low and exact, its low
// word zero.  For the series' innermost terms, whose errors are scaled by
// the third or a higher power of a variable below 2^-20.6.
POLE_POW_INLINE U128 mulq_high(U128 a, U128 b) {
  const U128 p = mul64(a.hi, b.hi);  // a b < 4: p / 2^62 < 2^64
  return {(p.hi << 2) | (p.lo >> 62), 0};
}

// The same product without a.hi b.lo either, two multiplications: that
// product over 2^126 is below a 2^64 units, so the result is between
// a 2^64 + 5 units low and exact.  For a series' term whose error is
// scaled by the square of a variable a below 2^-20.6.
POLE_POW_INLINE U128 mulq_part(U128 a, U128 b) {
  const U128 lh = mul64(a.lo, b.hi), hh = mul64(a.hi, b.hi);
  const U128 w23 = add(hh, {0, lh.hi});
  return {(w23.hi << 2) | (w23.lo >> 62), (w23.lo << 2) | (lh.lo >> 62)};
}

// floor(a b / 2^126) exactly, a b < 2^254, in 32-bit digits (each digit
// product plus a digit and a carry stays below 2^64): the coefficients
// of the exponential's series.
constexpr U128 product_exact(U128 a, U128 b) {
  const u64 x[4] = {a.lo & 0xFFFFFFFFu, a.lo >> 32, a.hi & 0xFFFFFFFFu, a.hi >> 32};
  const u64 y[4] = {b.lo & 0xFFFFFFFFu, b.lo >> 32, b.hi & 0xFFFFFFFFu, b.hi >> 32};
  u64 w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    u64 carry = 0;
    for (int j = 0; j < 4; ++j) {
      const u64 t = x[i] * y[j] + w[i + j] + carry;
      w[i + j] = t & 0xFFFFFFFFu;
      carry = t >> 32;
    }
    w[i + 4] = carry;
  }
  const u64 w1 = w[2] | (w[3] << 32), w2 = w[4] | (w[5] << 32), w3 = w[6] | (w[7] << 32);
  return {(w3 << 2) | (w2 >> 62), (w2 << 2) | (w1 >> 62)};
}

constexpr U128 kQOne = {1ull << 62, 0};  // 1 in Q1.126

// The logarithm's series in base 2: c_k = 1 / (k ln 2) in Q1.126, as
// floor(kInvLn2 / k), within 1.5 units (kInvLn2 within half a unit).
constexpr U128 inv_ln2_over(u64 k) { return div_small(from(pow_tables::kInvLn2), k); }
constexpr U128 kC1 = from(pow_tables::kInvLn2), kC2 = inv_ln2_over(2), kC3 = inv_ln2_over(3),
               kC4 = inv_ln2_over(4), kC5 = inv_ln2_over(5), kC6 = inv_ln2_over(6);

// The exponential's series in base 2: d_k = (ln 2)^k / k! in Q1.126, the
// powers of kLn2 by exact products truncated, within 1, 1.7, 2.5, 3 and 3.5
// units for k = 1 to 5 (each power's error is the previous one's times
// ln 2, plus half a unit times the previous power, plus the truncation),
// the quotients within 3.
constexpr U128 kLn2Pow2 = product_exact(from(pow_tables::kLn2), from(pow_tables::kLn2));
constexpr U128 kLn2Pow3 = product_exact(kLn2Pow2, from(pow_tables::kLn2));
constexpr U128 kLn2Pow4 = product_exact(kLn2Pow3, from(pow_tables::kLn2));
constexpr U128 kLn2Pow5 = product_exact(kLn2Pow4, from(pow_tables::kLn2));
constexpr U128 kD1 = from(pow_tables::kLn2), kD2 = div_small(kLn2Pow2, 2), kD3 = div_small(kLn2Pow3, 6),
               kD4 = div_small(kLn2Pow4, 24), kD5 = div_small(kLn2Pow5, 120);

// The operands taken apart (format80.h): r = M 2^(e - 52) with M in
// [2^52, 2^53), subnormals normalised, the same for |y|.
using Parts = DoubleParts;
Parts parts(double v) { return split_double(v); }  // finite, nonzero

// ---------------------------------------------------------------------
// Step 5: rounding.  The value is 2^n * A / 2^fb for the nonzero integer
// A in words w[0..nw) (low word first), known within err units of A's last
// bit.  Rounded to 64 bits, or fewer at a subnormal position: if every
// value within err of A rounds the same way, that result is stored in *out
// and true returned.  With `exact` the value is A itself and a tie goes to
// the even neighbour.

bool bit_at(const u64* w, int nw, long pos) {
  if (pos < 0 || pos >= 64L * nw) return false;
  return ((w[pos / 64] >> (pos % 64)) & 1) != 0;
}

// The bits [0, len) of A, complemented if asked, as a number D: D >= bound?
bool field_at_least(const u64* w, int nw, long len, bool complement, u64 bound) {
  if (len <= 0) return bound == 0;
  for (long i = 1; 64 * i < len; ++i) {
    u64 word = i < nw ? w[i] : 0;
    if (complement) word = ~word;
    if (len - 64 * i < 64) word &= (1ull << (len - 64 * i)) - 1;
    if (word != 0) return true;  // D >= 2^64 > bound
  }
  u64 low = nw > 0 ? w[0] : 0;
  if (complement) low = ~low;
  if (len < 64) low &= (1ull << len) - 1;
  return low >= bound;
}

// Bits [s, s + 64) of A, s >= 0.
u64 bits_from(const u64* w, int nw, long s) {
  const long i = s / 64;
  const int b = static_cast<int>(s % 64);
  const u64 lo = i < nw ? w[i] : 0;
  const u64 hi = i + 1 < nw ? w[i + 1] : 0;
  return b == 0 ? lo : (lo >> b) | (hi << (64 - b));
}

// The end of the rounding: the kept bits sig of exponent be, one added
// if up (2^64 being the next binade's 2^63), an infinity at or beyond the
// top and a subnormal's exponent below the normal range.
POLE_POW_INLINE Bits80 finish_rounding(bool neg, long be, u64 sig, bool up) {
  if (up) {
    ++sig;
    if (sig == 0) {  // 2^64: the next binade
      sig = kTop;
      ++be;
    }
  }
  if (be >= kExpMax) return inf_bits(neg);
  if (be < 1) be = (sig & kTop) ? 1 : 0;  // a subnormal, or rounded up to the smallest normal
  return make_bits(neg, static_cast<int>(be), sig);
}

bool round_to_format(bool neg, long n, const u64* w, int nw, long fb, u64 err, bool exact,
                     Bits80* out) {
  int top = nw - 1;
  while (top > 0 && w[top] == 0) --top;
  const long p = 64L * top + 63 - clz64(w[top]);  // the leading bit of A
  // The value lies in [2^ev, 2^(ev + 1)).
  const long ev = n + p - fb;
  long be = ev + kBias;
  // s bits of A go: 64 are kept, fewer below the normal range.
  long s = p - 63;
  if (be < 1) s += 1 - be;
  u64 sig;
  bool up = false;
  if (s <= 0) {
    sig = (s > -64 ? w[0] << -s : 0);  // A < 2^64 here: nothing to round
  } else {
    // R = A mod 2^s against the midpoint 2^(s - 1).  The bound must stay
    // below half the distance to the midpoints of a neighbouring binade,
    // where the value may lie when it is next to a power of two.
    if (!exact && (s < 3 || err >= (s - 3 >= 62 ? (1ull << 62) : (1ull << (s - 3))))) return false;
    const bool above = bit_at(w, nw, s - 1);
    if (exact) {
      const bool beyond = above && field_at_least(w, nw, s - 1, false, 1);
      const bool tie = above && !beyond;
      sig = bits_from(w, nw, s);
      up = beyond || (tie && (sig & 1));
    } else {
      // Decided when |R - 2^(s-1)| > err: above, R - 2^(s-1) is the field
      // below bit s - 1; below, 2^(s-1) - R is its complement plus one.
      if (above ? !field_at_least(w, nw, s - 1, false, err + 1)
                : !field_at_least(w, nw, s - 1, true, err))
        return false;
      sig = bits_from(w, nw, s);
      up = above;
    }
  }
  *out = finish_rounding(neg, be, sig, up);
  return true;
}

// Step 5 for the fast evaluation's A = {hi, lo} with fb = 126: the same
// decision and the same result as round_to_format(neg, n, {lo, hi}, 2, 126,
// err, false, out), the fields read from the two words directly.  With
// A.hi != 0 the leading bit is p = 127 - clz(A.hi), s = p - 63 lies in
// [1, 64], so the midpoint's bit s - 1 and the field below it, s - 1 < 64
// bits, are in the low word; a subnormal position (be < 1) or A.hi = 0
// goes to round_to_format.
POLE_POW_INLINE bool round_fast(bool neg, long n, U128 A, u64 err, Bits80* out) {
  const long be = A.hi != 0 ? n + 1 - clz64(A.hi) + kBias : 0;
  if (be < 1) {
    const u64 words[2] = {A.lo, A.hi};
    return round_to_format(neg, n, words, 2, 126, err, false, out);
  }
  const int s = 64 - clz64(A.hi);
  if (s < 3 || err >= (1ull << (s - 3))) return false;
  const bool above = ((A.lo >> (s - 1)) & 1) != 0;
  const u64 mask = (1ull << (s - 1)) - 1;
  if (above ? (A.lo & mask) < err + 1 : (~A.lo & mask) < err) return false;
  const u64 sig = s == 64 ? A.hi : (A.lo >> s) | (A.hi << (64 - s));
  *out = finish_rounding(neg, be, sig, above);
  return true;
}

// ---------------------------------------------------------------------
// Steps 2 to 4: the fast evaluation of |r|^y for finite |r| != 1, y != 0,
// |y| < 2^40.  False if step 5 cannot decide.

bool pow_fast(Parts r, bool y_neg, Parts y, double ay, bool neg, Bits80* out) {
  using namespace pow_tables;
  // 2. log2 r = e + log2 m with m = M / 2^52 in [1, 2).  Three factors
  // c1, c2, c3 from the tables bring m to 1 + z, z in [0, 2^-20.6),
  // exactly: the products are integers (M c1 < 2^62, then < 2^79, then
  // < 2^103).
  const int i1 = static_cast<int>((r.M >> 45) & 127);
  const u64 P1 = r.M * kLog1_c[i1];  // m c1 / 2^9 = P1 / 2^61
  // d = m c1 / 2^9 - 1 lies in [-2^-7, 2^-7): bucket (d + 2^-7) / 2^-14.
  const int i2 = static_cast<int>((P1 - (1ull << 61) + (1ull << 54)) >> 47);
  const U128 P2 = mul64(P1, kLog2_c[i2]);  // scale 2^77
  // d in [-2^-14, 2^-14): bucket (d + 2^-14) / 2^-21.
  const U128 q = add(sub(P2, {1ull << 13, 0}), {0, 1ull << 63});
  const int i3 = static_cast<int>((q.hi << 8) | (q.lo >> 56));
  U128 P3 = mul64(P2.lo, kLog3_c[i3]);  // scale 2^100
  P3.hi += P2.hi * kLog3_c[i3];
  // z in Q1.126, exactly: P3 - 2^100 < 2^79.4.
  const U128 d3 = sub(P3, {1ull << 36, 0});
  const U128 Z = {(d3.hi << 26) | (d3.lo >> 38), d3.lo << 26};
  // log2(1 + z) = z (c1 - z (c2 - z (c3 - z (c4 - z (c5 - z c6))))) with
  // c_k = 1 / (k ln 2), each partial value positive; the alternating
  // series' next term z^7 / (7 ln 2) is below 2^-144.  An error in the
  // value that multiplies z^k in the parenthesis reaches the result scaled
  // by z^(k+1).  The three innermost products take the high words alone:
  // by mulq_high's bound, with h below c4 < 0.361, each is within 1.37
  // 2^-62, and with the coefficients' errors and those carried inward
  // (scaled by z) the value multiplying z^2 is within 1.37 2^-62, which
  // z^3 < 2^-61.8 brings to 6.3 units of 2^-126.  The next one leaves out
  // the high word of z times the low word of h: by mulq_part's bound
  // within z 2^64 + 5 units, which z^2 < 2^-41.2 brings below 4.6.  The
  // other products and coefficients (5 and 1.5 units) are scaled by z or
  // z^2, below 0.001 units; the last product adds 5: below 16 units of
  // 2^-126.
  U128 h = kC6;
  h = sub(kC5, mulq_high(Z, h));
  h = sub(kC4, mulq_high(Z, h));
  h = sub(kC3, mulq_high(Z, h));
  h = sub(kC2, mulq_part(Z, h));
  h = sub(kC1, mulq(Z, h));
  const U128 log2_1z = mulq(Z, h);
  // log2 r = e - log2(c1/2^9) - log2(c2/2^16) - log2(c3/2^23) + log2(1 + z),
  // Q11.116 signed: the three table values within half a unit each, the
  // series within 16/1024 of a unit and the shift by 10 within one: the
  // error is below 3 units of 2^-116; 4 is used below.
  U128 LG = {static_cast<u64>(static_cast<std::int64_t>(r.e)) << 52, 0};
  LG = add(LG, from(kLog1_log[i1]));
  LG = add(LG, from(kLog2_log[i2]));
  LG = add(LG, from(kLog3_log[i3]));
  LG = add(LG, {log2_1z.hi >> 10, (log2_1z.lo >> 10) | (log2_1z.hi << 54)});

  // 3. t = y log2 r = (Y LG) 2^(ey - 52 - 116) with 112 fraction bits:
  // T = Y |LG| / 2^(56 - ey), a 192-bit product shifted.  Its error:
  // |y| 4 / 2^116 in t, |y| / 4 units of 2^-112, and one more for the
  // shift.
  const bool lg_neg = negative(LG);
  const U128 L = lg_neg ? negate(LG) : LG;
  const U128 lo = mul64(y.M, L.lo), hi = mul64(y.M, L.hi);
  u64 w[3];
  w[0] = lo.lo;
  const U128 mid = add({0, lo.hi}, {0, hi.lo});
  w[1] = mid.lo;
  w[2] = hi.hi + mid.hi;
  // |y| < 2^40 makes the shift s = 56 - ey at least 17.
  const int s = 56 - y.e;
  U128 T = {0, 0};
  bool out_of_range = false;
  if (s >= 128) {
    T = {0, s >= 192 ? 0 : w[2] >> (s - 128)};
  } else if (s >= 64) {
    const int b = s - 64;
    T = b == 0 ? U128{w[2], w[1]} : U128{w[2] >> b, (w[1] >> b) | (w[2] << (64 - b))};
  } else {
    T = {(w[2] << (64 - s)) | (w[1] >> s), (w[1] << (64 - s)) | (w[0] >> s)};
    out_of_range = (w[2] >> s) != 0;
  }
  // |t| >= 2^15 (T's top bit set) is beyond any finite nonzero result:
  // 2^16384 overflows, 2^-16446 is half the smallest subnormal and rounds
  // to zero; the error of t is far below the margin.
  const bool t_neg = lg_neg != y_neg;
  if (out_of_range || negative(T)) {
    *out = t_neg ? zero_bits(neg) : inf_bits(neg);
    return true;
  }
  const u64 err_t = static_cast<u64>(ay / 4) + 2;  // units of 2^-112
  if (t_neg) T = negate(T);

  // 4. 2^t = 2^n 2^f with n = floor(t), f = F / 2^112 in [0, 1), and
  // 2^f = 2^(j1/2^7) 2^(j2/2^14) 2^(j3/2^21) 2^g, g < 2^-21.
  const long n = static_cast<long>(static_cast<std::int64_t>(T.hi) >> 48);
  const u64 Fhi = T.hi & ((1ull << 48) - 1);
  const int j1 = static_cast<int>(Fhi >> 41);
  const int j2 = static_cast<int>((Fhi >> 34) & 127);
  const int j3 = static_cast<int>((Fhi >> 27) & 127);
  const U128 g = {Fhi & ((1ull << 27) - 1), T.lo};
  const U128 G = {(g.hi << 14) | (g.lo >> 50), g.lo << 14};  // Q1.126
  // 2^g = e^(g ln 2) = 1 + g (d1 + g (d2 + g (d3 + g (d4 + g d5)))) with
  // d_k = (ln 2)^k / k! leaves out (g ln 2)^6 / 720 < 2^-138.  An error in
  // the value that multiplies g^k reaches the sum scaled by g^k.  The two
  // innermost products take the high words alone: by mulq_high's bound,
  // with the values below d4 < 0.01, each is within 1.01 2^-62, and the
  // value multiplying g^3 within 1.02 2^-62 with the coefficients' errors
  // and those carried inward, which g^3 < 2^-63 brings below 2.1 units of
  // 2^-126.  The next one leaves out the high word of g times the low word
  // of e: by mulq_part's bound within g 2^64 + 5 units, which g^2 < 2^-42
  // brings below 2.1.  The other products and coefficients (5 and 3 units)
  // are scaled by g or g^2, below 0.001 units; the last product adds 5.
  U128 e = kD5;
  e = add(kD4, mulq_high(G, e));
  e = add(kD3, mulq_high(G, e));
  e = add(kD2, mulq_part(G, e));
  e = add(kD1, mulq(G, e));
  e = add(kQOne, mulq(G, e));
  // The product of four factors below 2 whose product is below 2: each
  // table value's half unit moves it by at most one unit; the series is
  // within 10 units, which moves it by 20; each of the three products adds
  // 5: 38 units of 2^-126, 64 used.  An error of t moves 2^f by at most
  // 2 ln 2 = 1.39 < 2^14.5 / 2^14 units of 2^-126 per unit of 2^-112.
  U128 A = mulq(from(kExp1[j1]), from(kExp2[j2]));
  A = mulq(A, from(kExp3[j3]));
  A = mulq(A, e);
  const u64 err = 64 + err_t * 23171;
  return round_fast(neg, n, A, err, out);
}

// ---------------------------------------------------------------------
// Step 6: exact results.  With r = s0 2^q (s0 odd) and y = p / 2^k (p odd),
// r^y is a rational only if r is a 2^k-th power (k > 0) or y an integer,
// and a dyadic one, as every value of the format and every midpoint is,
// only if moreover s0 = 1 or y > 0; then it is S^Y 2^(q' Y) with S the
// 2^k-th root of s0, an odd integer.  S^Y with 66 bits or more (more than
// a midpoint's 65) is neither a value of the format nor a midpoint, and
// step 7 decides it.  False when r^y is none of these.

bool isqrt_exact(u64 v, u64* root) {
  u64 s = static_cast<u64>(std::sqrt(static_cast<double>(v)));
  while (s * s > v) --s;
  while ((s + 1) * (s + 1) <= v) ++s;
  *root = s;
  return s * s == v;
}

bool pow_exact(Parts r, bool y_neg, Parts y, bool neg, Bits80* out) {
  const int tz = ctz64(r.M);
  u64 S = r.M >> tz;
  long q = r.e - 52 + tz;
  const int tzy = ctz64(y.M);
  const u64 p = y.M >> tzy;
  const long k = 52 - y.e - tzy;  // |y| = p / 2^k, p odd
  if (k > 0) {
    // r = S 2^q a 2^k-th power: q a multiple of 2^k (|q| < 2^11), S of an
    // odd integer (S < 2^53 < 3^64 limits k to 5 unless S = 1).
    if (k > 11 || q % (1L << k) != 0) return false;
    for (long i = 0; i < k; ++i) {
      if (!isqrt_exact(S, &S)) return false;
    }
    q /= 1L << k;
  }
  // Now r^y = (S 2^q)^Y with the integer Y = +-p 2^max(0, -k).
  if (S == 1) {
    // 2^(qY), q != 0; |qY| beyond 40000 is out of range either way.
    const double qy = static_cast<double>(q) * std::ldexp(static_cast<double>(p), k > 0 ? 0 : static_cast<int>(-k));
    const long n = qy > 40000 ? 40000 : qy < -40000 ? -40000 : static_cast<long>(qy);
    const u64 one = 1;
    return round_to_format(neg, y_neg ? -n : n, &one, 1, 0, 0, true, out);
  }
  // 1 / S^Y is not dyadic; S^Y for Y > 41 has more than 65 bits
  // (3^41 < 2^65 < 3^42).
  if (y_neg || k < -5 || p > 41 || (p << (k > 0 ? 0 : -k)) > 41) return false;
  const long Y = static_cast<long>(p << (k > 0 ? 0 : -k));
  U128 P = {0, 1};  // S^Y, given up past 2^65
  for (long i = 0; i < Y; ++i) {
    const U128 lo = mul64(P.lo, S);
    P = {P.hi * S + lo.hi, lo.lo};
    if (P.hi >= 2) return false;
  }
  const u64 words[2] = {P.lo, P.hi};
  return round_to_format(neg, q * Y, words, 2, 0, 0, true, out);
}

// ---------------------------------------------------------------------
// Step 7: the multi-word evaluation.  Unsigned fixed point with N words of
// fraction and one of integer part, low word first: value = sum w[i]
// 2^(64 (i - N)).  The same steps in natural logarithms: ln r = e ln 2 +
// 2 atanh(u), u = (m - 1)/(m + 1); x = y ln r; x = n ln 2 + g; e^g by its
// series.  Errors are counted in units of 2^-64N as doubles, rounded up
// generously.

class Wide {
 public:
  explicit Wide(int words) : n_(words), store_(words <= kLocal ? 0 : kSlots * (words + 1)) {
    base_ = words <= kLocal ? local_ : store_.data();
  }
  int n() const { return n_; }
  // Numbered scratch numbers of N + 1 words (0 to 9), and the product's
  // 2N + 2 words in the last two.  Up to 16 words on the stack, beyond
  // that (never seen) on the heap.
  u64* num(int i) { return base_ + i * (n_ + 1); }
  u64* product() { return base_ + (kSlots - 2) * (n_ + 1); }

  void set(u64* a, u64 integer) const {
    for (int i = 0; i < n_; ++i) a[i] = 0;
    a[n_] = integer;
  }
  void copy(u64* a, const u64* b) const {
    for (int i = 0; i <= n_; ++i) a[i] = b[i];
  }
  bool is_zero(const u64* a) const {
    for (int i = 0; i <= n_; ++i)
      if (a[i] != 0) return false;
    return true;
  }
  int compare(const u64* a, const u64* b) const {
    for (int i = n_; i >= 0; --i)
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
  }
  void plus(u64* a, const u64* b) const {  // a += b
    u64 carry = 0;
    for (int i = 0; i <= n_; ++i) {
      const u64 s = a[i] + carry;
      carry = s < carry ? 1 : 0;
      a[i] = s + b[i];
      carry += a[i] < s ? 1 : 0;
    }
  }
  void minus(u64* a, const u64* b) const {  // a -= b, a >= b
    u64 borrow = 0;
    for (int i = 0; i <= n_; ++i) {
      const u64 d = a[i] - b[i];
      const u64 b1 = a[i] < b[i] ? 1 : 0;
      a[i] = d - borrow;
      borrow = b1 + (d < borrow ? 1 : 0);
    }
  }
  // out = a k exactly; false if it does not fit.  out may be a.
  bool mul_small(u64* out, const u64* a, u64 k) const {
    u64 carry = 0;
    for (int i = 0; i <= n_; ++i) {
      const U128 p = add(mul64(a[i], k), {0, carry});
      out[i] = p.lo;
      carry = p.hi;
    }
    return carry == 0;
  }
  // a = floor(a / k), k < 2^63; an error below one unit.
  void div_small(u64* a, u64 k) const {
    u64 rem = 0;
    for (int i = n_; i >= 0; --i) a[i] = div128(rem, a[i], k, &rem);
  }
  // out = a b truncated (below one unit), the product's integer part
  // below 2^64.  out may be a or b.
  void mul(u64* out, const u64* a, const u64* b) {
    u64* p = product();
    for (int i = 0; i < 2 * n_ + 2; ++i) p[i] = 0;
    for (int i = 0; i <= n_; ++i) {
      u64 carry = 0;
      for (int j = 0; j <= n_; ++j) {
        const U128 t = add(add(mul64(a[i], b[j]), {0, p[i + j]}), {0, carry});
        p[i + j] = t.lo;
        carry = t.hi;
      }
      p[i + n_ + 1] = carry;
    }
    for (int i = 0; i <= n_; ++i) out[i] = p[i + n_];
  }
  // a = a / 2^b truncated, or a 2^b (false if bits leave the top).
  void shift_right(u64* a, long b) const {
    const long words = b / 64;
    const int bits = static_cast<int>(b % 64);
    for (int i = 0; i <= n_; ++i) {
      const long j = i + words;
      const u64 lo = j <= n_ ? a[j] : 0, hi = j + 1 <= n_ ? a[j + 1] : 0;
      a[i] = bits == 0 ? lo : (lo >> bits) | (hi << (64 - bits));
    }
  }
  bool shift_left(u64* a, long b) const {
    if (b == 0) return true;
    const long words = b / 64;
    const int bits = static_cast<int>(b % 64);
    if (words > n_) return is_zero(a);
    for (int i = n_ - static_cast<int>(words) + 1; i <= n_; ++i)
      if (a[i] != 0) return false;
    if (bits != 0 && (a[n_ - words] >> (64 - bits)) != 0) return false;
    for (int i = n_; i >= 0; --i) {
      const long j = i - words;
      const u64 hi = j >= 0 ? a[j] : 0, lo = j - 1 >= 0 ? a[j - 1] : 0;
      a[i] = bits == 0 ? hi : (hi << bits) | (lo >> (64 - bits));
    }
    return true;
  }
  double approx(const u64* a) const {
    return static_cast<double>(a[n_]) + std::ldexp(static_cast<double>(a[n_ - 1]), -64);
  }

  static constexpr int kSlots = 12;

 private:
  static constexpr int kLocal = 16;
  int n_;
  std::vector<u64> store_;
  u64 local_[kSlots * (kLocal + 1)];
  u64* base_;
};

// a - b for signed values given as magnitudes: the sign of the result and
// its magnitude in a.
bool signed_sub(Wide& W, bool a_neg, u64* a, bool b_neg, const u64* b) {
  if (a_neg != b_neg) {
    W.plus(a, b);
    return a_neg;
  }
  if (W.compare(a, b) >= 0) {
    W.minus(a, b);
    return a_neg;
  }
  // |a| < |b|: the result is b - a with the other sign.
  u64* t = W.num(9);
  W.copy(t, b);
  W.minus(t, a);
  W.copy(a, t);
  return !a_neg;
}

}  // namespace

namespace pow_detail {

bool pow_slow(double r, double y, int words, Bits80* out) {
  const bool neg = false;  // |r|^y: the caller applies the sign
  const Parts R = parts(std::fabs(r)), Y = parts(std::fabs(y));
  const bool y_neg = y < 0;
  Wide W(words);
  const double unit = std::ldexp(1, -64 * words);
  u64* ln2 = W.num(0);
  u64* u = W.num(1);
  u64* u2 = W.num(2);
  u64* term = W.num(3);
  u64* sum = W.num(4);
  u64* t = W.num(5);
  u64* x = W.num(6);

  // ln 2 = 2 atanh(1/3) = 2 sum 3^-(2j+1) / (2j+1): each power within
  // 1.125 units, each term within 2.2, the tail once the power is zero
  // below a unit.
  W.set(term, 1);
  W.div_small(term, 3);
  W.copy(sum, term);
  long J = 0;
  for (u64 j = 1;; ++j) {
    W.div_small(term, 9);
    if (W.is_zero(term)) break;
    W.copy(t, term);
    W.div_small(t, 2 * j + 1);
    W.plus(sum, t);
    ++J;
  }
  W.copy(ln2, sum);
  W.plus(ln2, sum);
  const double err_ln2 = 5.0 * (J + 2);

  // ln m = 2 atanh(u) with u = (M - 2^52) / (M + 2^52) in [0, 1/3): u
  // within a unit, u^2 within 3, each power within 3, each term within 4.
  W.set(u, R.M - (1ull << 52));
  W.div_small(u, R.M + (1ull << 52));
  W.mul(u2, u, u);
  W.copy(sum, u);
  W.copy(term, u);
  long K = 0;
  for (u64 j = 1;; ++j) {
    W.mul(term, term, u2);
    if (W.is_zero(term)) break;
    W.copy(t, term);
    W.div_small(t, 2 * j + 1);
    W.plus(sum, t);
    ++K;
  }
  // ln r = e ln 2 + ln m, negative exactly when e < 0 (r != 1).
  const bool log_neg = R.e < 0;
  const u64 ae = static_cast<u64>(R.e < 0 ? -static_cast<long>(R.e) : R.e);
  W.mul_small(x, ln2, ae);  // < 1075 ln 2
  W.plus(sum, sum);          // ln m
  if (log_neg) {
    W.minus(x, sum);
  } else {
    W.plus(x, sum);
  }
  const double err_lnr = static_cast<double>(ae) * err_ln2 + 8.0 * (K + 2);

  // x = y ln r: times Y exactly (below 745 * 2^53 < 2^64), then 2^(ey - 52).
  const double ay = std::ldexp(static_cast<double>(Y.M), Y.e - 52);
  const double err_x = ay * err_lnr * (1 + 1e-9) + 1;
  const bool x_neg = log_neg != y_neg;
  bool in_range = W.mul_small(x, x, Y.M);
  const long sh = Y.e - 52;
  if (sh > 0) {
    in_range = in_range && W.shift_left(x, sh);
  } else if (sh < 0) {
    W.shift_right(x, -sh);
  }
  if (err_x * unit > 1) return false;
  // |x| >= 2^14 > 16446 ln 2, within 1: out of range.
  if (!in_range || x[words] >= (1u << 14)) {
    *out = x_neg ? zero_bits(neg) : inf_bits(neg);
    return true;
  }

  // x = n ln 2 + g with g in [0, ln 2), n from a double estimate and
  // corrected.
  long n = static_cast<long>(std::floor((x_neg ? -W.approx(x) : W.approx(x)) / 0.6931471805599453));
  u64* nl = W.num(7);
  W.mul_small(nl, ln2, static_cast<u64>(n < 0 ? -n : n));
  bool g_neg = signed_sub(W, x_neg, x, n < 0, nl);  // x is now g
  for (;;) {
    if (g_neg && !W.is_zero(x)) {
      --n;
      g_neg = signed_sub(W, g_neg, x, true, ln2);  // g + ln 2
    } else if (!g_neg && W.compare(x, ln2) >= 0) {
      ++n;
      g_neg = signed_sub(W, false, x, false, ln2);
    } else {
      break;
    }
  }
  const double err_g = err_x + static_cast<double>(n < 0 ? -n : n) * err_ln2;

  // e^g = sum g^k / k!: each term within 3.5 units, the tail after the
  // first zero term below a unit; the error of g moves e^g < 2 by at most
  // 2 err_g.
  W.set(sum, 1);
  W.set(term, 1);
  long terms = 0;
  for (u64 k = 1;; ++k) {
    W.mul(term, term, x);
    W.div_small(term, k);
    if (W.is_zero(term)) break;
    W.plus(sum, term);
    ++terms;
  }
  const double err = 4.0 * (terms + 2) + 2.01 * err_g;
  if (err >= 0x1p62) return false;
  return round_to_format(neg, n, sum, words + 1, 64L * words, static_cast<u64>(err) + 1, false, out);
}

namespace {

// Steps 2 to 7 for finite r > 0, r != 1, y != 0, |y| < 2^69: |r|^y, negative
// if asked.
Bits80 pow_finite(double ar, double y, bool neg, Path* path) {
  const double ay = std::fabs(y);
  const Parts R = parts(ar), Y = parts(ay);
  const bool y_neg = y < 0;
  Bits80 out;
  *path = Path::kFast;
  if (ay < 0x1p40 && pow_fast(R, y_neg, Y, ay, neg, &out)) return out;
  *path = Path::kExact;
  if (pow_exact(R, y_neg, Y, neg, &out)) return out;
  *path = Path::kSlow;
  for (int words = 4;; words *= 2) {
    if (pow_slow(ar, y, words, &out)) {
      out.se = static_cast<std::uint16_t>(out.se | (neg ? kSignBit : 0u));
      return out;
    }
  }
}

}  // namespace

Bits80 pow_rounded(double r, double y, Path* path) {
  const u64 rb = double_bits(r), yb = double_bits(y);
  // The usual call first: r positive, normal and not 1 (its sign and
  // exponent field from 1 to 0x7FE), y normal with |y| < 2^40 (its
  // exponent field from 1 to 1023 + 39): none of the special values
  // below, no sign, the fast path's range.
  if ((rb >> 52) - 1 < 0x7FE && rb != double_bits(1.0) && ((yb >> 52) & 0x7FF) - 1 < 1062)
    return pow_finite(r, y, false, path);
  *path = Path::kSpecial;
  // 1. Special values, in the order of C's rules.
  if (y == 0 || r == 1) return kOne;
  const bool r_nan = std::isnan(r), y_nan = std::isnan(y);
  if (r_nan || y_nan) {
    // As the x87 extended values the doubles convert to, made quiet: of
    // two, the larger significand, the positive on a tie.
    const auto nan_of = [](u64 b) {
      return make_bits((b & kDoubleSignBit) != 0, kExpMax,
                       kIntegerBit | kQuietBit | ((b & kDoubleFracMask) << kDoubleDropped));
    };
    if (!y_nan) return nan_of(rb);
    if (!r_nan) return nan_of(yb);
    const Bits80 a = nan_of(rb), b = nan_of(yb);
    if (b.sig > a.sig || (b.sig == a.sig && (a.se & kSignBit))) return b;
    return a;
  }
  const double ar = std::fabs(r), ay = std::fabs(y);
  if (std::isinf(y)) {
    if (ar == 1) return kOne;
    return (ar < 1) == (y < 0) ? inf_bits(false) : zero_bits(false);
  }
  // y an integer: no bits of its significand below the units; odd: the
  // units bit set.
  const int y_exp = static_cast<int>((yb >> 52) & 0x7FF) - 1023;
  const u64 y_sig = (yb & ((1ull << 52) - 1)) | (1ull << 52);  // y != 0 here
  const bool y_int = y_exp >= 52 || (y_exp >= 0 && (y_sig << (12 + y_exp)) == 0);
  const bool y_odd = y_int && y_exp <= 52 && ((y_sig >> (52 - y_exp)) & 1) != 0;
  const bool r_neg = (rb >> 63) != 0;
  if (r == 0) return y < 0 ? inf_bits(r_neg && y_odd) : zero_bits(r_neg && y_odd);
  if (std::isinf(r)) return y < 0 ? zero_bits(r_neg && y_odd) : inf_bits(r_neg && y_odd);
  if (r_neg && !y_int) return kIndefinite;
  const bool neg = r_neg && y_odd;
  if (ar == 1) return make_bits(neg, kBias, kIntegerBit);
  // |log2 r| >= log2(1 + 2^-52) > 2^-53 for r != 1: |y| >= 2^69 makes
  // |t| >= 2^16, far out of range.
  if (ay >= 0x1p69) return (ar > 1) == (y < 0) ? zero_bits(neg) : inf_bits(neg);
  return pow_finite(ar, y, neg, path);
}

}  // namespace pow_detail

Bits80 pow_rounded(double r, double y) {
  pow_detail::Path path;
  return pow_detail::pow_rounded(r, y, &path);
}

}  // namespace extended
