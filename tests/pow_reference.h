// The correctly rounded power from MPFR, the reference for the extended
// format's pow, and the tables that pow reads, computed anew from MPFR.
#ifndef POLE_TESTS_POW_REFERENCE_H
#define POLE_TESTS_POW_REFERENCE_H

#include <cstdint>
#include <random>
#include <string>

#include "extended/pow.h"

namespace pow_reference {

// r^y rounded once to the extended format (64 bits, nearest even, its
// exponent range and subnormals), C's special values aside: both operands
// finite, r > 0 or y an integer.
extended::Bits80 power(double r, double y);

// The tables of src/extended/pow_tables.h as C++ source, computed with
// MPFR at 400 bits; also checks the bounds the fast path relies on and
// returns an empty string if one fails.
std::string tables_source();

// Operands for the comparisons, drawn from a seeded generator.
class Cases {
 public:
  explicit Cases(std::uint64_t seed) : rng_(seed) {}

  // r from 10^-3 to 10^3 (uniform in its logarithm), y from -4 to 2: the
  // power-law model's distances and exponents.
  void typical(double* r, double* y);
  // The whole range: r any positive finite double (uniform over its bit
  // patterns), y either any finite double or a value that puts y log2 r
  // anywhere in (-2^15, 2^15), so that results cover the normal and
  // subnormal range, overflow and underflow; now and then r negative with
  // an integer y.
  void whole_range(double* r, double* y);
  // An r^y that is exact: a power of two to a fraction with an exact
  // result, a square or a fourth power to a half or a quarter, an odd
  // integer to an integer power 4 to 41 of up to 66 bits (the midpoints among
  // them), each with a random power of two in r; or one of the neighbours
  // of such an r or y (one double up or down), whose powers lie next to
  // the exact ones.
  void next_to_exact(double* r, double* y);
  // An r^y within about 2^-50 units in the last place of a midpoint:
  // near 1, where r^y = exp(y ln r), with y ln r the logarithm of a
  // midpoint and r the double nearest the exponential that gives it
  // (found with MPFR).
  void near_tie(double* r, double* y);

 private:
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  std::mt19937_64 rng_;
};

// Distance of r^y from the nearest midpoint of the extended format, in
// units in its last place (0 to 0.5; 0 for a tie); normal results only.
double distance_to_midpoint(double r, double y);

}  // namespace pow_reference

#endif
