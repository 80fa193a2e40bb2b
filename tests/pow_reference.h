// The correctly rounded power from MPFR, the reference for the extended
// format's pow, and the tables that pow reads, computed anew from MPFR.
#ifndef POLE_TESTS_POW_REFERENCE_H
#define POLE_TESTS_POW_REFERENCE_H

#include <cstdint>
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

}  // namespace pow_reference

#endif
