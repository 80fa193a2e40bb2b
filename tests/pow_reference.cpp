#include "pow_reference.h"

#include <gmp.h>
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace pow_reference {

namespace {

// The extended format in MPFR's terms: a significand in [1/2, 1), so the
// largest finite value is below 2^16384 and the smallest subnormal 2^-16445
// is 0.5 * 2^-16444.
constexpr mpfr_exp_t kEmax = 16384;
constexpr mpfr_exp_t kEmin = -16444;

extended::Bits80 bits_of(const mpfr_t v) {
  const std::uint16_t sign = mpfr_signbit(v) ? 0x8000 : 0;
  if (mpfr_inf_p(v)) return {static_cast<std::uint16_t>(sign | 0x7FFF), 1ull << 63};
  if (mpfr_zero_p(v)) return {sign, 0};
  // v = m * 2^(E - 64) with the 64-bit integer m in [2^63, 2^64).
  mpz_t m;
  mpz_init(m);
  const mpfr_exp_t E = mpfr_get_exp(v);
  mpfr_t a;
  mpfr_init2(a, 64);
  mpfr_abs(a, v, MPFR_RNDN);
  mpfr_mul_2si(a, a, 64 - E, MPFR_RNDN);  // exact: a has 64 bits
  mpfr_get_z(m, a, MPFR_RNDN);
  std::uint64_t sig = 0;
  mpz_export(&sig, nullptr, -1, sizeof sig, 0, 0, m);
  mpz_clear(m);
  mpfr_clear(a);
  long be = E - 1 + 16383;
  if (be <= 0) {  // subnormal: the significand at exponent 1 - bias
    sig >>= 1 - be;
    be = 0;
  }
  return {static_cast<std::uint16_t>(sign | be), sig};
}

}  // namespace

extended::Bits80 power(double r, double y) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(kEmin);
  mpfr_set_emax(kEmax);
  mpfr_t R, Y, V;
  mpfr_inits2(64, R, Y, V, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(R, r, MPFR_RNDN);  // a double fits in 64 bits
  mpfr_set_d(Y, y, MPFR_RNDN);
  const int inex = mpfr_pow(V, R, Y, MPFR_RNDN);
  mpfr_subnormalize(V, mpfr_check_range(V, inex, MPFR_RNDN), MPFR_RNDN);
  const extended::Bits80 b = bits_of(V);
  mpfr_clears(R, Y, V, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return b;
}

namespace {

// round(v * 2^scale) as a two's-complement 128-bit value in hex words.
std::string fixed(const mpfr_t v, int scale) {
  mpfr_t a;
  mpfr_init2(a, 400);
  mpfr_mul_2si(a, v, scale, MPFR_RNDN);
  mpfr_rint(a, a, MPFR_RNDN);
  mpz_t z, mod;
  mpz_inits(z, mod, nullptr);
  mpfr_get_z(z, a, MPFR_RNDN);
  mpz_ui_pow_ui(mod, 2, 128);
  if (mpz_sgn(z) < 0) mpz_add(z, z, mod);
  std::uint64_t w[2] = {0, 0};
  mpz_export(w, nullptr, -1, sizeof w[0], 0, 0, z);
  mpz_clears(z, mod, nullptr);
  mpfr_clear(a);
  char buf[64];
  std::snprintf(buf, sizeof buf, "{0x%016" PRIX64 "u, 0x%016" PRIX64 "u}", w[1], w[0]);
  return buf;
}

// One table of the logarithm's reductions: the factors c (c / 2^shift
// close to 1 / (1 + centre), to nearest, or with `up` at least 1 / (1 + d)
// for every d of the bucket) and -log2(c / 2^shift) * 2^116.  Bucket i
// holds the d (m = 1 + d) in [lo + i w, lo + (i + 1) w); after the
// reduction m c / 2^shift - 1 must lie in [low, high) (checked here).
bool log_table(std::string& out, const char* name, int n, int shift, double lo, double w,
               bool up, double low, double high) {
  std::string cs = "inline constexpr std::uint32_t " + std::string(name) + "_c[" + std::to_string(n) + "] = {";
  std::string ls = "inline constexpr U128Words " + std::string(name) + "_log[" + std::to_string(n) + "] = {\n";
  mpfr_t v;
  mpfr_init2(v, 400);
  for (int i = 0; i < n; ++i) {
    const double centre = lo + (i + 0.5) * w;  // exact in double
    const double c = up ? std::ceil(std::ldexp(1, shift) / (1 + lo + i * w))
                        : std::nearbyint(std::ldexp(1, shift) / (1 + centre));
    // The reduced values at the ends of the bucket are the extremes.
    for (double d : {lo + i * w, lo + (i + 1) * w}) {
      mpfr_set_d(v, d, MPFR_RNDN);
      mpfr_add_ui(v, v, 1, MPFR_RNDN);
      mpfr_mul_d(v, v, c, MPFR_RNDN);
      mpfr_div_2si(v, v, shift, MPFR_RNDN);
      mpfr_sub_ui(v, v, 1, MPFR_RNDN);
      const bool start = d == lo + i * w;
      // The bucket's start is in it, its end is not.
      const bool ok = start ? mpfr_cmp_d(v, low) >= 0 && mpfr_cmp_d(v, high) < 0
                            : mpfr_cmp_d(v, low) > 0 && mpfr_cmp_d(v, high) <= 0;
      if (!ok) {
        mpfr_clear(v);
        return false;
      }
    }
    mpfr_set_d(v, c, MPFR_RNDN);
    mpfr_div_2si(v, v, shift, MPFR_RNDN);
    mpfr_log2(v, v, MPFR_RNDN);
    mpfr_neg(v, v, MPFR_RNDN);
    cs += (i % 8 == 0 ? "\n    " : " ") + std::to_string(static_cast<long>(c)) + "u,";
    ls += "    " + fixed(v, 116) + ",\n";
  }
  mpfr_clear(v);
  out += cs + "\n};\n" + ls + "};\n";
  return true;
}

// 2^(j / 2^bits) for j < 128 in Q1.126.
void exp_table(std::string& out, const char* name, int bits) {
  out += "inline constexpr U128Words " + std::string(name) + "[128] = {\n";
  mpfr_t v;
  mpfr_init2(v, 400);
  for (int j = 0; j < 128; ++j) {
    mpfr_set_ui(v, j, MPFR_RNDN);
    mpfr_div_2si(v, v, bits, MPFR_RNDN);
    mpfr_exp2(v, v, MPFR_RNDN);
    out += "    " + fixed(v, 126) + ",\n";
  }
  mpfr_clear(v);
  out += "};\n";
}

void constant(std::string& out, const char* name, const char* comment, void (*set)(mpfr_t)) {
  mpfr_t v;
  mpfr_init2(v, 400);
  set(v);
  out += "// " + std::string(comment) + "\ninline constexpr U128Words " + name + " = " + fixed(v, 126) + ";\n";
  mpfr_clear(v);
}

}  // namespace

std::string tables_source() {
  std::string s;
  // Level 1 on m in [1, 2): buckets of 2^-7, factors 2^9 / (1 + centre).
  // Level 2 on d in [-2^-7, 2^-7): buckets of 2^-14; level 3 on
  // [-2^-14, 2^-14): buckets of 2^-21, rounded up, so that what is left,
  // z, lies in [0, 2^-20.6).
  const double a = std::ldexp(1, -7), b = std::ldexp(1, -14);
  if (!log_table(s, "kLog1", 128, 9, 0, a, false, -a, a)) return "";
  if (!log_table(s, "kLog2", 256, 16, -a, b, false, -b, b)) return "";
  if (!log_table(s, "kLog3", 256, 23, -b, std::ldexp(1, -21), true, 0, std::exp2(-20.6))) return "";
  exp_table(s, "kExp1", 7);
  exp_table(s, "kExp2", 14);
  exp_table(s, "kExp3", 21);
  constant(s, "kLn2", "ln 2", [](mpfr_t v) { mpfr_const_log2(v, MPFR_RNDN); });
  constant(s, "kInvLn2", "1 / ln 2", [](mpfr_t v) {
    mpfr_const_log2(v, MPFR_RNDN);
    mpfr_ui_div(v, 1, v, MPFR_RNDN);
  });
  return s;
}

}  // namespace pow_reference

namespace pow_reference {

namespace {

double from_bits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

}  // namespace

void Cases::typical(double* r, double* y) {
  *r = std::exp(uniform(std::log(1e-3), std::log(1e3)));
  *y = uniform(-4, 2);
}

void Cases::whole_range(double* r, double* y) {
  do {
    *r = from_bits(rng_() >> 1);  // sign clear
  } while (!std::isfinite(*r) || *r == 0);
  switch (rng_() % 4) {
    case 0:
      do {
        *y = from_bits(rng_());
      } while (!std::isfinite(*y));
      break;
    case 3:
      // A negative r with an integer exponent of either parity.
      *r = -*r;
      *y = std::nearbyint(std::ldexp(uniform(-1, 1), 15) / std::log2(-*r));
      if (!std::isfinite(*y) || *y == 0) *y = 5;
      break;
    default: {
      const double l = std::log2(*r);
      *y = l == 0 ? uniform(-1e20, 1e20) : std::ldexp(uniform(-1, 1), static_cast<int>(rng_() % 16)) / l;
    }
  }
}

void Cases::next_to_exact(double* r, double* y) {
  const int shift = static_cast<int>(rng_() % 41) - 20;
  switch (rng_() % 4) {
    case 0: {  // 2^q to p / 2^k with q a multiple of 2^k
      const int k = static_cast<int>(rng_() % 6);
      const int q = (static_cast<int>(rng_() % 200) - 100) * (1 << k);
      *r = std::ldexp(1, q);
      *y = std::ldexp(static_cast<double>(2 * (rng_() % 200) + 1) - 200, -k);
      break;
    }
    case 1: {  // S^2 to p / 2, S^4 to p / 4
      const bool fourth = rng_() % 2 == 0;
      const std::uint64_t S = 1 + 2 * (rng_() % (fourth ? 4000 : 40000000));
      const double S2 = static_cast<double>(S) * static_cast<double>(S);
      *r = std::ldexp(fourth ? S2 * S2 : S2, fourth ? 4 * (shift / 4) : 2 * shift);
      const int p = 2 * static_cast<int>(rng_() % 12) + 1;
      *y = fourth ? p / 4.0 : p / 2.0;
      break;
    }
    default: {  // an odd S to an integer 4 to 41, below 2^66
      const int n = 4 + static_cast<int>(rng_() % 38);
      const double top = std::floor(std::pow(2.0, 65.5 / n));
      const double S = 2 * std::floor(uniform(1, top / 2)) + 1;
      *r = std::ldexp(S, shift);
      *y = n;
      break;
    }
  }
  switch (rng_() % 5) {
    case 0: *r = std::nextafter(*r, 0.0); break;
    case 1: *r = std::nextafter(*r, 1e308); break;
    case 2: *y = std::nextafter(*y, -1e308); break;
    case 3: *y = std::nextafter(*y, 1e308); break;
    default: break;  // the exact case itself
  }
}

void Cases::near_tie(double* r, double* y) {
  // Above 1 the midpoints are 1 + (2i + 1) 2^-64, below it 1 - (2i + 1)
  // 2^-65.  With ln r = L for L from 1 to 64 and y = ln(midpoint) / L,
  // r^y = exp(y ln r) misses the midpoint by y (ln r - L), r having 53
  // bits: |y| 2^-53, below (2i + 1) 2^-54 / L units in the last place.
  const bool above = rng_() % 2 == 0;
  const double odd = static_cast<double>(2 * (rng_() % 8) + 1);
  const double L = std::exp2(uniform(0, 6));
  const bool y_neg = rng_() % 2 == 0;
  mpfr_t t;
  mpfr_init2(t, 256);
  mpfr_set_d(t, above ? odd : -odd, MPFR_RNDN);
  mpfr_mul_2si(t, t, above ? -64 : -65, MPFR_RNDN);
  mpfr_log1p(t, t, MPFR_RNDN);  // ln(midpoint)
  *y = mpfr_get_d(t, MPFR_RNDN) / L;
  if (y_neg) *y = -*y;
  mpfr_div_d(t, t, *y, MPFR_RNDN);
  mpfr_exp(t, t, MPFR_RNDN);
  *r = mpfr_get_d(t, MPFR_RNDN);
  mpfr_clear(t);
}

double distance_to_midpoint(double r, double y) {
  mpfr_t v, R, Y;
  mpfr_inits2(512, v, R, Y, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(R, r, MPFR_RNDN);
  mpfr_set_d(Y, y, MPFR_RNDN);
  mpfr_pow(v, R, Y, MPFR_RNDN);
  mpfr_abs(v, v, MPFR_RNDN);
  // v / ulp = v 2^(64 - E): its fraction against 1/2.
  mpfr_mul_2si(v, v, 64 - mpfr_get_exp(v), MPFR_RNDN);
  mpfr_frac(v, v, MPFR_RNDN);
  mpfr_sub_d(v, v, 0.5, MPFR_RNDN);
  const double d = std::fabs(mpfr_get_d(v, MPFR_RNDN));
  mpfr_clears(v, R, Y, static_cast<mpfr_ptr>(nullptr));
  return d;
}

}  // namespace pow_reference
