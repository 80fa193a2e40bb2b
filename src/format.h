// The one number format of the program, for the console and the trajectory
// file alike.
//
// A real number is written in general notation with 6 significant digits,
// as printf("%.6g") does in the "C" locale, with three changes:
//   - the exponent has at least three digits (unless the caller asks for
//     two): 1234567 is written as 1.23457e+006 and 0.0000001 as 1e-007;
//   - every not-a-number is written as nan, whatever its sign bit;
//   - the decimal separator is always a point, whatever the locale.
// Digits are rounded to nearest from the exact binary value of the double,
// an exact tie going to the even digit: 1000.125 is written as 1000.12 and
// 0.0878155872667 as 0.0878156.  Negative zero is -0, infinities are inf and
// -inf.  There is no digit grouping and no forced sign.
//
// Nothing here allocates, reads the locale or touches errno: a trajectory
// line costs three exact conversions and a few copies.
#ifndef POLE_FORMAT_H
#define POLE_FORMAT_H

#include <cstddef>

// Room for any number in this format: "-2.22507e-308" is the longest shape.
constexpr std::size_t kNumberMax = 24;

// Room for one trajectory line: X, two fields of 20 (wider only by numbers
// that never exceed kNumberMax) and the newline.
constexpr std::size_t kLineMax = 3 * kNumberMax + 1;

// Writes v into out (no terminating NUL) and returns the number of chars.
// exp_digits is the least number of exponent digits: 3 normally, 2 when the
// environment asks for it (see exponent_digits()).
std::size_t format_number(double v, char* out, int exp_digits);

// Writes one trajectory line, "X" then "Y" and "Z" each right-aligned in 20
// columns filled with blanks, then '\n'; returns its length.  The position
// (1, 2, 3) gives "1", nineteen blanks, "2", nineteen blanks, "3", "\n".
std::size_t format_line(double x, double y, double z, char* out,
                        int exp_digits);

// Least exponent width asked for by the environment: 2 when the variable
// PRINTF_EXPONENT_DIGITS is set and begins with 0, 1 or 2, otherwise 3.
// Read once, on the first call; the value then stays for the whole run.
int exponent_digits();

// Reads the rule above from a given value of the variable (nullptr: unset).
int exponent_digits_from(const char* value);

#endif
