#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "extended/platform.h"

// Without unsigned __int128 (POLE_HAVE_INT128 0, also when POLE_NO_INT128
// asks for it) the exact integer path is left out.

namespace {

// Exact and slow: std::to_chars with a precision is specified as
// printf("%.*g") in the "C" locale (round-half-even on the binary value,
// locale-free), with at least two exponent digits.
char* exact_general(double v, char* out) {
#ifdef __EMSCRIPTEN__
  // Emscripten's libc++ has no floating-point to_chars; its C library's
  // printf is exact in the same sense (musl converts the binary value with
  // big-number arithmetic, rounding half to even).
  const int n = std::snprintf(out, kNumberMax, "%.6g", v);
  return out + (n > 0 ? n : 0);
#else
  return std::to_chars(out, out + kNumberMax, v, std::chars_format::general, 6)
      .ptr;
#endif
}

// The compiler's long double, whatever it is: the x87 extended format with
// g++ and clang on x86, binary128 on AArch64 Linux, only a double with MSVC
// and on Apple's arm64.  Every one of them serves, the narrowest with the
// larger margin below.  POLE_LONG_DOUBLE_IS_DOUBLE makes it a double here
// too, so that the narrowest case is tested.
#ifdef POLE_LONG_DOUBLE_IS_DOUBLE
using long_double = double;
#else
using long_double = long double;
#endif

// 10^n for n = 0..27: every one of them is exact in the 64-bit significand of
// the extended format (5^27 < 2^64); in a double, up to 10^22.
const long_double kPow10[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// a * 10^n with a single rounding to 64 bits, for |n| <= 27.
long_double scale10(double a, int n) {
  return n >= 0 ? static_cast<long_double>(a) * kPow10[n] : static_cast<long_double>(a) / kPow10[-n];
}

// The six significant digits of a finite a > 0 in [1e-20, 1e30], rounded
// to nearest: digits is in [100000, 999999] and a ~ digits * 10^(k - 5).
// Returns false when the exact value lies too near a rounding tie for the
// extended product to decide; the caller then takes the exact path.
//
// a * 10^(5 - k) is formed in the extended format with one rounding, a
// relative error below 2^-64, so below 6e-14 in absolute terms for a value
// under 10^6.  Where long double is only a double, 10^n from 10^23 on is rounded
// too: two roundings of at most 2^-53 each, below 2.3e-10 for a value under
// 10^6.  Any fraction farther than 1e-9 from one half rounds the same way as
// the exact value would.
bool six_digits(double a, std::uint32_t& digits, int& k) {
  // The binary exponent straight from the bits (a is a normal double here):
  // a in [2^(e2-1), 2^e2).
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int e2 = static_cast<int>(bits >> 52) - 1022;
  // floor((e2 - 1) * log10(2)), off by one at most; corrected below.
  k = ((e2 - 1) * 78913) >> 18;
  long_double w = scale10(a, 5 - k);
  if (w < 100000) {
    --k;
    w = scale10(a, 5 - k);
  } else if (w >= 1000000) {
    ++k;
    w = scale10(a, 5 - k);
  }
  // The rest in double, whose conversion to an integer is cheap: rounding
  // w below 10^6 to double adds an error under 2^-33, still far inside the
  // margin.
  const double wd = static_cast<double>(w);
  const std::uint32_t whole = static_cast<std::uint32_t>(wd);
  const double frac = wd - whole;  // exact
  if (std::fabs(frac - 0.5) < 1e-9) return false;
  digits = whole + (frac > 0.5 ? 1 : 0);
  if (digits == 1000000) {  // 999999.7 rounds up to the next decade
    digits = 100000;
    ++k;
  }
  return true;
}

#if POLE_HAVE_INT128
// 10^n for n = 0..19, the powers that fit in 64 bits.
constexpr std::uint64_t kPow10u[20] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull,
                                       100000000000000000ull,
                                       1000000000000000000ull,
                                       10000000000000000000ull};

// The same six digits in exact integer arithmetic, for a in [1e-14, 1e6),
// where the positions of a trajectory almost always lie.  a = mant * 2^e
// exactly, so a * 10^n = mant * 10^n / 2^s with s = -e: the quotient is
// the integer part, the remainder against 2^(s-1) decides the rounding,
// and an exact tie goes to the even digit.  mant * 10^n < 2^117 and s lies
// in [33, 99] for such an a, so everything fits in 128 bits.
bool six_digits_exact(double a, std::uint32_t& digits, int& k) {
  using u128 = unsigned __int128;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mant = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int s = 1075 - biased;  // a = mant / 2^s
  if (s < 33 || s > 120) return false;
  k = ((biased - 1023) * 78913) >> 18;  // floor(log10(a)), or one less
  for (int pass = 0; pass < 2; ++pass) {
    const int n = 5 - k;
    if (n < 0 || n > 19) return false;
    const u128 p = static_cast<u128>(mant) * kPow10u[n];
    const u128 whole = p >> s;
    if (whole < 100000) {
      --k;
      continue;
    }
    if (whole >= 1000000) {
      ++k;
      continue;
    }
    const u128 rem = p & ((static_cast<u128>(1) << s) - 1);
    const u128 half = static_cast<u128>(1) << (s - 1);
    std::uint32_t w = static_cast<std::uint32_t>(whole);
    if (rem > half || (rem == half && (w & 1) != 0)) ++w;
    if (w == 1000000) {
      w = 100000;
      ++k;
    }
    digits = w;
    return true;
  }
  return false;
}
#endif

// "00" to "99", two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Lays out the digits as %g does: fixed notation for -4 <= k < 6, else
// scientific; trailing zeros and a trailing point dropped.
char* layout(std::uint32_t digits, int k, char* p, int exp_digits) {
  char d[6];
  std::memcpy(d, kPairs + 2 * (digits / 10000), 2);
  std::memcpy(d + 2, kPairs + 2 * (digits / 100 % 100), 2);
  std::memcpy(d + 4, kPairs + 2 * (digits % 100), 2);
  int kept = 6;  // digits kept once the trailing zeros are dropped
  while (kept > 1 && d[kept - 1] == '0') --kept;

  if (k >= -4 && k < 6) {
    if (k < 0) {
      // 0.000ddd: the point, then -k - 1 zeros before the digits.
      std::memcpy(p, "0.0000", static_cast<std::size_t>(1 - k));
      p += 1 - k;
      std::memcpy(p, d, kept);
      return p + kept;
    }
    const int whole = k + 1;  // digits before the point
    std::memcpy(p, d, whole);
    p += whole;
    if (kept > whole) {
      *p++ = '.';
      std::memcpy(p, d + whole, kept - whole);
      p += kept - whole;
    }
    return p;
  }
  *p++ = d[0];
  if (kept > 1) {
    *p++ = '.';
    std::memcpy(p, d + 1, kept - 1);
    p += kept - 1;
  }
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  const int e = k < 0 ? -k : k;  // below 100 on this path
  if (exp_digits >= 3) *p++ = '0';
  std::memcpy(p, kPairs + 2 * e, 2);
  return p + 2;
}

}  // namespace

std::size_t format_number(double v, char* out, int exp_digits) {
  // printf would write "-nan" for a not-a-number with its sign bit set;
  // the sign of a nan carries no meaning, so every nan is written alike.
  if (std::isnan(v)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }

  // Fast paths for the values a trajectory is made of.
  const double a = std::fabs(v);
  std::uint32_t digits;
  int k;
  bool have = false;
#if POLE_HAVE_INT128
  if (a >= 1e-14 && a < 1e6) have = six_digits_exact(a, digits, k);
#endif
  if (!have && a >= 1e-20 && a <= 1e30) have = six_digits(a, digits, k);
  if (have) {
    char* p = out;
    if (v < 0) *p++ = '-';
    return static_cast<std::size_t>(layout(digits, k, p, exp_digits) - out);
  }

  // Zero, infinities, tiny and huge values, and near-ties: the exact path.
  char* end = exact_general(v, out);

  // Widen the exponent to exp_digits by inserting zeros after its sign.
  char* e = static_cast<char*>(std::memchr(out, 'e', end - out));
  if (e != nullptr) {
    char* exponent = e + 2;  // skip 'e' and the sign, which to_chars always writes
    const int written = static_cast<int>(end - exponent);
    const int missing = exp_digits - written;
    if (missing > 0) {
      std::memmove(exponent + missing, exponent, written);
      std::memset(exponent, '0', missing);
      end += missing;
    }
  }
  return static_cast<std::size_t>(end - out);
}

namespace {

// Right-aligns the number in a field of 20 columns; a longer number (never,
// in this format) would widen the field.
char* put_field(char* p, double v, int exp_digits) {
  constexpr std::size_t kWidth = 20;
  char num[kNumberMax];
  std::size_t n = format_number(v, num, exp_digits);
  if (n < kWidth) {
    std::memset(p, ' ', kWidth - n);
    p += kWidth - n;
  }
  std::memcpy(p, num, n);
  return p + n;
}

}  // namespace

std::size_t format_line(double x, double y, double z, char* out,
                        int exp_digits) {
  char* p = out + format_number(x, out, exp_digits);
  p = put_field(p, y, exp_digits);
  p = put_field(p, z, exp_digits);
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

int exponent_digits_from(const char* value) {
  if (value != nullptr && (value[0] == '0' || value[0] == '1' || value[0] == '2'))
    return 2;
  return 3;
}

int exponent_digits() {
  static const int digits =
      exponent_digits_from(std::getenv("PRINTF_EXPONENT_DIGITS"));
  return digits;
}
