// pow_rounded: worked values and special values as literal bit patterns,
// the special values against the C library's powl on the x87, and, where
// MPFR is found, every path against MPFR's correctly rounded power.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "extended/platform.h"
#include "extended/pow.h"
#include "x87_reference.h"
#ifdef POLE_HAVE_MPFR
#include <fstream>
#include <sstream>

#include "pow_reference.h"
#endif

namespace {

using extended::Bits80;
using extended::pow_detail::Path;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kTop = 1ull << 63;

std::string hex(Bits80 b) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{0x%04X, 0x%016" PRIX64 "}", b.se, b.sig);
  return buf;
}

double nan_with(std::uint64_t payload, bool neg = false) {
  const std::uint64_t b = (neg ? kTop : 0) | 0x7FF8000000000000ull | payload;
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

struct Case {
  double r, y;
  Bits80 want;
};

// Values worked out with MPFR at 64 bits in the extended range (and by
// hand where they are exact).
const Case kWorked[] = {
    {2, 0.5, {0x3FFF, 0xB504F333F9DE6484}},        // sqrt 2, rounded up
    {1.5, 0.5, {0x3FFF, 0x9CC470A0490973E8}},
    {10, -1.5, {0x3FFA, 0x8186E27501D39248}},      // 0.0316227766...
    {100, -0.5, {0x3FFB, 0xCCCCCCCCCCCCCCCD}},     // 0.1 rounded
    {27, 1.0 / 3, {0x4000, 0xBFFFFFFFFFFFFCB4}},   // 1/3 is not a double
    {8, 1.0 / 3, {0x3FFF, 0xFFFFFFFFFFFFFD3A}},
    {7, 22.5, {0x403E, 0x8F8EBDE0553389ED}},
    {5, 27, {0x403D, 0xCECB8F27F4200F3A}},
    // Exact: a square to a half-integer, a power of two to a fraction.
    {4, 0.5, {0x4000, kTop}},
    {9, 1.5, {0x4003, 0xD800000000000000}},        // 27
    {0.25, -2.5, {0x4004, kTop}},                  // 32
    {0x1p-1074, 0.5, {0x3DE6, kTop}},              // 2^-537
    {3, 40, {0x403E, 0xA8B8B452291FE821}},         // 3^40 < 2^64
    // Midpoints: 65-bit odd integers, ties to even.
    {3, 41, {0x403F, 0xFD150E7B3DAFDC32}},         // 3^41, up to even
    {4294967297.0, 2, {0x403F, 0x8000000100000000}},  // (2^32+1)^2, down to even
    {6074001001.0, 2, {0x4040, 0x80000000BDB0B5C4}},  // 66 bits: rounded
    // The range: subnormals, the tie at half the smallest, overflow.
    {0x1p-16, 1027.5, {0x0000, 0x20}},             // 2^-16440
    {0.5, 16445, {0x0000, 0x1}},                   // 2^-16445
    {0.5, 16446, {0x0000, 0x0}},                   // half of it: to even, 0
    {0x1p-1074, 15.3125, {0x0000, 0x1}},           // 2^-16445.6: above half
    {2, 16384, {0x7FFF, kTop}},
    {1e300, 54.6, {0x7FFF, kTop}},
    {1e-300, -54.6, {0x7FFF, kTop}},
    {1e-300, 54.6, {0x0000, 0x0}},
    // |y| beyond the fast path's 2^40: the multi-word evaluation.
    {0x1.0000000000001p0, -1e16, {0x3FFB, 0xDE550F18DDDEF625}},
};

TEST(Pow, WorkedValues) {
  for (const Case& c : kWorked) {
    EXPECT_EQ(hex(extended::pow_rounded(c.r, c.y)), hex(c.want)) << "pow(" << c.r << ", " << c.y << ")";
  }
}

// C's special values (Annex F) and the x87's not-a-numbers.
const Case kSpecial[] = {
    {nan_with(0), 0, {0x3FFF, kTop}},
    {1, nan_with(0), {0x3FFF, kTop}},
    {-1, kInf, {0x3FFF, kTop}},
    {-1, -kInf, {0x3FFF, kTop}},
    {0.5, kInf, {0x0000, 0}},
    {0.5, -kInf, {0x7FFF, kTop}},
    {-2, kInf, {0x7FFF, kTop}},
    {2, -kInf, {0x0000, 0}},
    {-0.5, -kInf, {0x7FFF, kTop}},
    {0.0, -1, {0x7FFF, kTop}},
    {-0.0, -1, {0xFFFF, kTop}},
    {-0.0, -2, {0x7FFF, kTop}},
    {-0.0, -0.5, {0x7FFF, kTop}},
    {-0.0, -kInf, {0x7FFF, kTop}},
    {0.0, 3, {0x0000, 0}},
    {-0.0, 3, {0x8000, 0}},
    {-0.0, 2, {0x0000, 0}},
    {-0.0, 0.5, {0x0000, 0}},
    {-0.0, kInf, {0x0000, 0}},
    {kInf, -0.5, {0x0000, 0}},
    {kInf, 0.5, {0x7FFF, kTop}},
    {-kInf, 3, {0xFFFF, kTop}},
    {-kInf, 2, {0x7FFF, kTop}},
    {-kInf, -3, {0x8000, 0}},
    {-kInf, -2, {0x0000, 0}},
    {-kInf, 0.5, {0x7FFF, kTop}},
    {-kInf, -0.5, {0x0000, 0}},
    {-8, 1.0 / 3, {0xFFFF, 0xC000000000000000}},   // the default nan
    {-2, 0.5, {0xFFFF, 0xC000000000000000}},
    {-2, 5, {0xC004, kTop}},                       // -32
    {-2, 4, {0x4003, kTop}},                       // 16
    {-1, 3, {0xBFFF, kTop}},
    {-1, 1e300, {0x3FFF, kTop}},
    {-3, 41, {0xC03F, 0xFD150E7B3DAFDC32}},
    {nan_with(0), 2.5, {0x7FFF, 0xC000000000000000}},
    {nan_with(0, true), 2.5, {0xFFFF, 0xC000000000000000}},
    {2.5, nan_with(1), {0x7FFF, 0xC000000000000800}},
    {nan_with(1), nan_with(2), {0x7FFF, 0xC000000000001000}},
    {nan_with(2, true), nan_with(1), {0xFFFF, 0xC000000000001000}},
    {nan_with(5, true), nan_with(5), {0x7FFF, 0xC000000000002800}},
};

TEST(Pow, SpecialValues) {
  for (const Case& c : kSpecial) {
    EXPECT_EQ(hex(extended::pow_rounded(c.r, c.y)), hex(c.want)) << "pow(" << c.r << ", " << c.y << ")";
  }
}

#if POLE_X87_LONG_DOUBLE
Bits80 powl_bits(double r, double y) {
  volatile long double a = r, b = y;
  const ext80 v = x87_reference::from_native(powl(a, b));
  return {v.se, v.sig};
}

// The special values are the library's: the table above, and every pair
// of a grid where one operand is a zero, an infinity, a nan or +-1 (or the
// result a nan), bit for bit.
TEST(Pow, SpecialValuesAsPowl) {
  for (const Case& c : kSpecial) {
    EXPECT_EQ(hex(powl_bits(c.r, c.y)), hex(c.want)) << "powl(" << c.r << ", " << c.y << ")";
  }
  const double v[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 3.0, -8.0, 1.0 / 3, 2.5, -2.5,
                      1e300, -1e300, 1e-300, 1e20, kInf, -kInf, nan_with(0), nan_with(0, true),
                      nan_with(3)};
  const auto special = [](double x) { return x == 0 || std::isinf(x) || std::isnan(x) || std::fabs(x) == 1; };
  int compared = 0;
  for (double r : v) {
    for (double y : v) {
      const Bits80 got = extended::pow_rounded(r, y);
      if (!special(r) && !special(y) && (got.se & 0x7FFF) != 0x7FFF) continue;
      if ((got.se & 0x7FFF) == 0x7FFF && got.sig == kTop && !special(r) && !special(y)) continue;
      ++compared;
      EXPECT_EQ(hex(got), hex(powl_bits(r, y))) << "pow(" << r << ", " << y << ")";
    }
  }
  EXPECT_GT(compared, 300);
}
#endif

#ifdef POLE_HAVE_MPFR
// Compares n cases of one kind with MPFR; reports the first differences.
template <class Draw>
void against_mpfr(const char* kind, long n, Draw draw, long* slow = nullptr) {
  long diff = 0;
  for (long i = 0; i < n; ++i) {
    double r, y;
    draw(&r, &y);
    Path path;
    const Bits80 got = extended::pow_detail::pow_rounded(r, y, &path);
    if (slow != nullptr && path == Path::kSlow) ++*slow;
    const Bits80 want = pow_reference::power(r, y);
    if (got != want && ++diff <= 5) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "pow(%a, %a)", r, y);
      ADD_FAILURE() << kind << " " << buf << " = " << hex(got) << ", MPFR " << hex(want);
    }
  }
  EXPECT_EQ(diff, 0) << kind;
}

TEST(PowMpfr, Typical) {
  pow_reference::Cases cases(1);
  against_mpfr("typical", 200000, [&](double* r, double* y) { cases.typical(r, y); });
}

TEST(PowMpfr, WholeRange) {
  pow_reference::Cases cases(2);
  against_mpfr("whole range", 200000, [&](double* r, double* y) { cases.whole_range(r, y); });
}

TEST(PowMpfr, NextToExactCases) {
  pow_reference::Cases cases(3);
  against_mpfr("next to exact", 100000, [&](double* r, double* y) { cases.next_to_exact(r, y); });
}

// Within 2^-50 units of a midpoint the fast path's bound cannot decide:
// these go through the multi-word evaluation.
TEST(PowMpfr, NearTies) {
  pow_reference::Cases cases(4);
  long slow = 0, close = 0;
  against_mpfr("near a tie", 2000, [&](double* r, double* y) {
    cases.near_tie(r, y);
    if (pow_reference::distance_to_midpoint(*r, *y) < 0x1p-45) ++close;
  }, &slow);
  EXPECT_GT(close, 1000);
  EXPECT_GT(slow, 500);
}

// The multi-word evaluation alone, at its first width, the next, and one
// whose numbers no longer fit on the stack, where its test decides.
TEST(PowMpfr, SlowPathAlone) {
  pow_reference::Cases cases(5);
  for (int words : {4, 8, 32}) {
    const int n = words == 32 ? 200 : 20000;
    long decided = 0;
    for (int i = 0; i < n; ++i) {
      double r, y;
      if (i % 2) {
        cases.typical(&r, &y);
      } else {
        cases.whole_range(&r, &y);
      }
      r = std::fabs(r);
      if (r == 1 || y == 0 || std::fabs(y) >= 0x1p69) continue;
      Bits80 got;
      if (!extended::pow_detail::pow_slow(r, y, words, &got)) continue;
      ++decided;
      const Bits80 want = pow_reference::power(r, y);
      ASSERT_EQ(hex(got), hex(want)) << words << " words: pow(" << r << ", " << y << ")";
    }
    EXPECT_GT(decided, n * 3 / 4) << words;
  }
}

// Which path decides: nearly every typical call the fast one.
TEST(PowMpfr, FastPathDecidesTypicalCalls) {
  pow_reference::Cases cases(6);
  long fast = 0;
  for (int i = 0; i < 100000; ++i) {
    double r, y;
    cases.typical(&r, &y);
    Path path;
    extended::pow_detail::pow_rounded(r, y, &path);
    fast += path == Path::kFast || path == Path::kSpecial;
  }
  EXPECT_GE(fast, 99999);
}

// The tables in the source are those MPFR gives now.
TEST(PowMpfr, TablesAsGenerated) {
  const std::string generated = pow_reference::tables_source();
  ASSERT_FALSE(generated.empty()) << "a reduction bound does not hold";
  std::ifstream in(POLE_SOURCE_DIR "/src/extended/pow_tables.h");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(generated), std::string::npos);
}
#endif

}  // namespace
