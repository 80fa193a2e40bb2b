// The software extended type against worked values, against the machine's
// x87 unit where there is one and against Boost.Multiprecision's binary
// floating point, and the power function against the library's pow.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "extended/ext80.h"
#include "ext80_cases.h"
#include "extended/extended.h"
#include "x87_reference.h"

#ifdef POLE_HAVE_BOOST
#include <boost/multiprecision/cpp_bin_float.hpp>
#endif

namespace {

using ext80_cases::Op;
using ext80_cases::soft;

std::string hex(ext80 x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04x:%016" PRIx64, x.se, x.sig);
  return buf;
}

std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

const double kInf = std::numeric_limits<double>::infinity();

TEST(Ext80, WorkedValues) {
  // The step counts of the program: one rounding on the store.
  EXPECT_EQ(static_cast<double>(ext80(27.33) / 0.01 + 1), 2734.0);
  EXPECT_EQ(static_cast<double>(ext80(0.3) / 0.1 + 1), 3.9999999999999996);
  // Exact bit patterns, worked by hand: 1/3 is 0xAAAA...AB * 2^-65, 2/3
  // rounds its last ...AA up; sqrt(2) is 0xB504F333F9DE6484 * 2^-63.
  struct Case {
    ext80 got;
    const char* want;
  };
  const Case cases[] = {
      {ext80(1.0) / 3.0, "3ffd:aaaaaaaaaaaaaaab"},
      {ext80(2.0) / 3.0, "3ffe:aaaaaaaaaaaaaaab"},
      {sqrt(ext80(2.0)), "3fff:b504f333f9de6484"},
      {ext80(1.0) + ext80::from_bits(0x3FFF - 64, 1ull << 63), "3fff:8000000000000000"},  // tie to even
      {ext80(1.0) + ext80::from_bits(0x3FFF - 63, 3ull << 62), "3fff:8000000000000002"},  // tie, up
      {ext80(kInf) - kInf, "ffff:c000000000000000"},  // the x87's default nan
      {ext80(0.0) * kInf, "ffff:c000000000000000"},
      {sqrt(ext80(-1.0)), "ffff:c000000000000000"},
      {sqrt(ext80(-0.0)), "8000:0000000000000000"},
      {ext80(1.0) / -0.0, "ffff:8000000000000000"},
      {ext80(2.0) - 2.0, "0000:0000000000000000"},  // x - x is +0
      {ext80(-0.0) + -0.0, "8000:0000000000000000"},
      {ext80(4.9406564584124654e-324), "3bcd:8000000000000000"},  // 2^-1074
      {ext80::from_bits(0x7FFE, ~0ull) * 2.0, "7fff:8000000000000000"},
      {ext80::from_bits(0x0001, 1ull << 63) / 4.0, "0000:2000000000000000"},  // subnormal
  };
  for (const Case& c : cases) EXPECT_EQ(hex(c.got), c.want);

  // To double: overflow, and single rounding in the subnormal range.
  const double tiny = 4.9406564584124654e-324;
  EXPECT_EQ(static_cast<double>(ext80::from_bits(0x3FFF + 1024, 1ull << 63)), kInf);
  EXPECT_EQ(static_cast<double>(ext80(tiny) / 2.0), 0.0);               // tie to even: 0
  EXPECT_EQ(static_cast<double>(ext80(tiny) * 1.5), 2 * tiny);          // tie to even: 2
  EXPECT_EQ(static_cast<double>(ext80(tiny) / 2.0 + ext80(tiny) / 1e10), tiny);
  // 0x1.fffffffffffff8p1023 rounds up to infinity, one unit less does not.
  EXPECT_EQ(static_cast<double>(ext80::from_bits(0x3FFF + 1023, ~0ull << 10)), kInf);
  EXPECT_EQ(static_cast<double>(ext80::from_bits(0x3FFF + 1023, (~0ull << 11) | 0x3FF)),
            std::numeric_limits<double>::max());
}

// The six comparisons of a with b, the true ones named in a fixed order:
// "< <= !=", "<= == >=", "!= > >=", or "!=" alone for an unordered pair.
template <class A, class B>
std::string relations(A a, B b) {
  std::string s;
  if (a < b) s += " <";
  if (a <= b) s += " <=";
  if (a == b) s += " ==";
  if (a != b) s += " !=";
  if (a > b) s += " >";
  if (a >= b) s += " >=";
  return s.empty() ? s : s.substr(1);
}

// The same six on the machine's x87, where there is one: volatile keeps
// the compiler from deciding them at build time.
std::string x87_relations([[maybe_unused]] ext80 a, [[maybe_unused]] ext80 b) {
#if POLE_X87_LONG_DOUBLE
  volatile long double x = x87_reference::to_native(a), y = x87_reference::to_native(b);
  return relations<long double, long double>(x, y);
#else
  return "";
#endif
}

// Exact comparisons on all 64 bits, as the x87 makes them: close pairs
// that a double cannot tell apart, both zeros, subnormals against zero and
// the smallest normal, infinities, not-a-numbers, and the encodings the
// x87 refuses as operands.
TEST(Ext80, ComparesAsTheX87) {
  const char* const kLess = "< <= !=";
  const char* const kEqual = "<= == >=";
  const char* const kGreater = "!= > >=";
  const char* const kUnordered = "!=";
  const std::uint64_t top = 1ull << 63;
  const ext80 one(1.0), zero(0.0), minus_zero(-0.0);
  const ext80 one_up = ext80::from_bits(0x3FFF, top | 1);     // 1 + 2^-63
  const ext80 one_down = ext80::from_bits(0x3FFE, ~0ull);     // 1 - 2^-64
  const ext80 tiny = ext80::from_bits(0x0000, 1);             // 2^-16445, the smallest
  const ext80 big_sub = ext80::from_bits(0x0000, top - 1);    // the largest subnormal
  const ext80 small_normal = ext80::from_bits(0x0001, top);   // 2^-16382
  const ext80 pseudo_denormal = ext80::from_bits(0x0000, top);  // 2^-16382 too
  const ext80 largest = ext80::from_bits(0x7FFE, ~0ull);
  const ext80 inf = ext80::from_bits(0x7FFF, top);
  const ext80 qnan = ext80::from_bits(0x7FFF, top | (1ull << 62));
  const ext80 snan = ext80::from_bits(0x7FFF, top | 1);
  const ext80 unnormal = ext80::from_bits(0x3FFF, top >> 1);  // integer bit clear
  const ext80 pseudo_inf = ext80::from_bits(0x7FFF, 0);
  struct Case {
    ext80 a, b;
    const char* want;
  };
  const Case cases[] = {
      {one, one_up, kLess},
      {one_up, one, kGreater},
      {one, ext80(1.0) + 0x1p-60, kLess},  // equal once both are doubles
      {one_down, one, kLess},
      {-one_up, -one, kLess},
      {-one, -one_down, kLess},
      {one, one, kEqual},
      {ext80(0.1), ext80(0.1), kEqual},
      {-one, one, kLess},
      {zero, minus_zero, kEqual},
      {minus_zero, zero, kEqual},
      {minus_zero, minus_zero, kEqual},
      {zero, tiny, kLess},
      {-tiny, zero, kLess},
      {minus_zero, -tiny, kGreater},
      {-tiny, tiny, kLess},
      {big_sub, small_normal, kLess},
      {-big_sub, -small_normal, kGreater},
      {pseudo_denormal, small_normal, kEqual},
      {tiny, big_sub, kLess},
      {largest, inf, kLess},
      {-inf, -largest, kLess},
      {inf, inf, kEqual},
      {-inf, -inf, kEqual},
      {-inf, inf, kLess},
      {inf, zero, kGreater},
      {qnan, qnan, kUnordered},
      {qnan, one, kUnordered},
      {one, qnan, kUnordered},
      {-qnan, -inf, kUnordered},
      {inf, qnan, kUnordered},
      {snan, zero, kUnordered},
      {zero, snan, kUnordered},
      {ext80(0.0) / 0.0, ext80(0.0) / 0.0, kUnordered},  // the default nan
      {unnormal, one, kUnordered},
      {zero, unnormal, kUnordered},
      {pseudo_inf, inf, kUnordered},
  };
  for (const Case& c : cases) {
    const std::string what = hex(c.a) + " against " + hex(c.b);
    EXPECT_EQ(relations(c.a, c.b), c.want) << what;
#if POLE_X87_LONG_DOUBLE
    EXPECT_EQ(x87_relations(c.a, c.b), c.want) << what << " on the x87";
#endif
    // Against a double, on either side, where b is one exactly.
    const double d = static_cast<double>(c.b);
    if (hex(ext80(d)) == hex(c.b)) {
      EXPECT_EQ(relations(c.a, d), c.want) << hex(c.a) << " against the double " << d;
      EXPECT_EQ(relations(d, c.a), relations(c.b, c.a)) << "the double " << d << " against " << hex(c.a);
    }
  }
}

#if POLE_X87_LONG_DOUBLE
// Comparisons against the x87 on random pairs, most of them close: equal,
// a unit apart in the last place, of opposite signs, or any two values,
// any encoding included.  10^6 pairs.
TEST(Ext80, ComparisonsMatchX87) {
  ext80_cases::Generator g(2718);
  int diff = 0;
  for (int i = 0; i < 1000000 && diff < 5; ++i) {
    const ext80 a = g.below(8) == 0 ? ext80::from_bits(static_cast<std::uint16_t>(g.bits()), g.bits())
                                    : g.any();
    ext80 b = a;
    switch (g.below(5)) {
      case 0: break;
      case 1: b.sig += 1; break;
      case 2: b.sig -= 1; break;
      case 3: b.se ^= 0x8000; break;
      default: b = g.any(); break;
    }
    const bool flip = g.below(2) != 0;
    const ext80 x = flip ? b : a, y = flip ? a : b;
    const std::string got = relations(x, y), want = x87_relations(x, y);
    if (got != want) {
      ++diff;
      ADD_FAILURE() << hex(x) << " against " << hex(y) << ": " << got << ", x87 " << want;
    }
  }
}
#endif

#if POLE_X87_LONG_DOUBLE
// Every operation bit for bit against the machine's x87 unit, 10^6 operands
// each (bench/ext80_diff runs 10^8).
TEST(Ext80, MatchesX87) {
  for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt}) {
    ext80_cases::Generator g(77 + static_cast<int>(op));
    int diff = 0;
    for (int i = 0; i < 1000000 && diff < 5; ++i) {
      ext80 a = g.any(), b;
      if (op == Op::kMul && g.below(8) == 0) g.tie_product(a, b);
      else b = g.partner(op, a);
      const ext80 got = soft(op, a, b), want = x87_reference::apply(op, a, b);
      if (got.se != want.se || got.sig != want.sig) {
        ++diff;
        ADD_FAILURE() << name(op) << " " << hex(a) << " " << hex(b) << ": " << hex(got)
                      << ", x87 " << hex(want);
      }
    }
  }
  ext80_cases::Generator g(99);
  for (int i = 0; i < 1000000; ++i) {
    const double d = g.any_double();
    const ext80 got(d), want = x87_reference::from_double(d);
    ASSERT_EQ(hex(got), hex(want)) << "from double " << bits_of(d);
    const ext80 a = g.for_double();
    ASSERT_EQ(bits_of(static_cast<double>(a)), bits_of(x87_reference::to_double(a)))
        << "to double " << hex(a);
  }
}

// The bits of either kind of extended value.
[[maybe_unused]] ext80 bits80(ext80 x) { return x; }
[[maybe_unused]] ext80 bits80(long double x) { return x87_reference::from_native(x); }

// The short path for integer exponents against the library's powl, over
// random r of every size a distance can take and the special values.
TEST(Ext80, SmallPowersMatchPowl) {
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> m(1.0, 2.0);
  std::uniform_int_distribution<int> e(-1074, 1023);
  const double specials[] = {0.0, -0.0, 1.0, kInf, std::nan(""), 4.9406564584124654e-324,
                             1.7976931348623157e308, 0.5, 3.0};
  for (int k = -3; k <= 3; ++k) {
    for (int i = 0; i < 200000 + 9; ++i) {
      const double r = i < 9 ? specials[i] : std::ldexp(m(rng), i % 2 ? e(rng) : e(rng) / 16);
      const long double want = std::pow(static_cast<long double>(r), static_cast<long double>(k));
      const auto got = extended::small_power(extended::L(r), k);
      ASSERT_EQ(hex(bits80(got)), hex(x87_reference::from_native(want)))
          << "r = " << r << ", k = " << k;
    }
  }
}
#endif

// Exact where the C library's pow is exact (special values, zeros,
// infinities, small integer powers), else within 1e-15.
void expect_pow(double got, double want, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what;
  } else if (std::isinf(want) || want == 0 || std::fabs(want) == 1) {
    EXPECT_EQ(bits_of(got), bits_of(want)) << what << " = " << got;
  } else {
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-15) << what;
  }
}

// The general power and the formulas' power (short path included): the
// special values as the C library's pow gives them.
TEST(Ext80, PowSpecialValues) {
  const double v[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, -8.0, 1.0 / 3,
                      kInf, -kInf, std::nan(""), 1e300, 1e-300};
  for (double x : v) {
    for (double y : v) {
      const std::string what = "pow(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      expect_pow(extended::to_double(extended::power(x, y)), std::pow(x, y),
                 "formula " + what);
    }
  }
  EXPECT_EQ(extended::to_double(extended::power(std::nan(""), 0)), 1.0);
}

#ifdef POLE_HAVE_BOOST
using boost_ext = boost::multiprecision::cpp_bin_float_double_extended;
using boost_wide = boost::multiprecision::cpp_bin_float_50;

// A finite normal ext80 as a Boost number, and back.
template <class B>
B to_boost(ext80 x) {
  B v = static_cast<B>(x.sig);
  v = ldexp(v, (x.se & 0x7FFF) - 16383 - 63);
  return (x.se & 0x8000) ? B(-v) : v;
}

// Boost's value of a finite normal result as an ext80 bit pattern.
ext80 from_boost(const boost_ext& v) {
  int e = 0;
  boost_ext f = frexp(abs(v), &e);  // f in [0.5, 1)
  const std::uint64_t sig = static_cast<std::uint64_t>(ldexp(f, 64));
  return ext80::from_bits(static_cast<std::uint16_t>((v < 0 ? 0x8000 : 0) | (e - 1 + 16383)), sig);
}

bool normal(ext80 x) {
  const unsigned be = x.se & 0x7FFF;
  return be != 0 && be != 0x7FFF;
}

// Against Boost's 64-bit binary floating point on typical operands (and
// exact ties of products), results in the normal range: Boost has no
// subnormals and no nan payloads.  Its difference of two operands 64 or
// more binary places apart comes out one unit low (measured against the
// x87, which agrees with ext80), so those pairs are left out.  10^6 per
// operation.
TEST(Ext80, MatchesBoostExtended) {
#if POLE_X87_LONG_DOUBLE
  const int n = 100000;  // a second reference beside the x87 test
#else
  const int n = 1000000;  // the reference
#endif
  for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt}) {
    ext80_cases::Generator g(500 + static_cast<int>(op));
    int diff = 0, compared = 0;
    for (int i = 0; i < n && diff < 5; ++i) {
      ext80 a = g.typical(), b = g.typical();
      if (op == Op::kMul && g.below(8) == 0) g.tie_product(a, b);
      if (op == Op::kSqrt) a.se &= 0x7FFF;
      if (!normal(a) || !normal(b)) continue;
      const bool differ = ((a.se ^ b.se) & 0x8000) != 0 ? op == Op::kAdd : op == Op::kSub;
      const int gap = std::abs((a.se & 0x7FFF) - (b.se & 0x7FFF));
      if (differ && gap >= 64) continue;
      const ext80 got = soft(op, a, b);
      if (!normal(got)) continue;
      const boost_ext x = to_boost<boost_ext>(a), y = to_boost<boost_ext>(b);
      boost_ext r;
      switch (op) {
        case Op::kAdd: r = x + y; break;
        case Op::kSub: r = x - y; break;
        case Op::kMul: r = x * y; break;
        case Op::kDiv: r = x / y; break;
        default: r = sqrt(x); break;
      }
      if (r == 0) continue;
      ++compared;
      const ext80 want = from_boost(r);
      if (got.se != want.se || got.sig != want.sig) {
        ++diff;
        ADD_FAILURE() << name(op) << " " << hex(a) << " " << hex(b) << ": " << hex(got)
                      << ", Boost " << hex(want);
      }
    }
    EXPECT_GT(compared, n * 7 / 10) << name(op);
  }
}

#endif

}  // namespace
