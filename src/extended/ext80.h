// ext80: the x87 80-bit extended format in software.
//
// A value is a sign, a 15-bit biased exponent and a 64-bit significand with
// an explicit integer bit, laid out as the x87 stores it: se holds the sign
// in bit 15 and the exponent in bits 0..14, sig the significand.  Exponent 0
// holds zero and the subnormals (integer bit clear), 0x7FFF the infinities
// (significand 0x8000000000000000) and the not-a-numbers.
//
// Every operation gives what the x87 gives at extended precision with the
// default control word (round to nearest, ties to even, all exceptions
// masked):
//   - + - * / and sqrt are correctly rounded to 64 bits; a result below the
//     smallest normal is rounded once, at its subnormal position; a result
//     beyond the largest finite value is an infinity;
//   - an invalid operation (inf - inf, 0 * inf, 0 / 0, inf / inf, the root
//     of a negative number) gives the x87's default not-a-number, sign set,
//     significand 0xC000000000000000;
//   - a not-a-number operand is passed on made quiet; of two, the one with
//     the larger significand;
//   - the conversion from a double is exact (a signalling nan made quiet);
//     the conversion to a double rounds to nearest even once, overflows to
//     an infinity and rounds a result in the double's subnormal range once,
//     at its subnormal position, as the x87's store does.  Both are
//     explicit: a value never leaves the format unasked;
//   - < <= == != > >= compare the exact values, all 64 bits: +0 == -0, and
//     a not-a-number is unordered with everything, itself included (==
//     false, != true, < <= > >= false), as the x87's fucom finds; so is an
//     encoding that no operation produces and the x87 refuses (an integer
//     bit that contradicts the exponent: an unnormal, a pseudo-infinity).
//
// Mixed operations take a double (or any arithmetic) operand as its exact
// extended value, as the x87's memory operands do, so a formula such as
//     double v = static_cast<double>(ext80(x) * 0.5 * step / m);
// is evaluated in the extended format and rounded once, on the conversion.
//
// Example: static_cast<double>(ext80(27.33) / 0.01 + 1) is exactly 2734.0,
// where double arithmetic gives 2733.9999999999995; ext80(1) < ext80(1) +
// 0x1p-63 is true, where the doubles of the two are equal.
#ifndef POLE_EXTENDED_EXT80_H
#define POLE_EXTENDED_EXT80_H

#include <cstdint>
#include <type_traits>

class ext80 {
 public:
  constexpr ext80() = default;  // +0
  explicit ext80(double v);
  // Converts to the nearest double (see above).
  explicit operator double() const;

  static constexpr ext80 from_bits(std::uint16_t se, std::uint64_t sig) {
    ext80 x;
    x.se = se;
    x.sig = sig;
    return x;
  }

  std::uint64_t sig = 0;
  std::uint16_t se = 0;
};

ext80 operator+(ext80 a, ext80 b);
ext80 operator-(ext80 a, ext80 b);
ext80 operator*(ext80 a, ext80 b);
ext80 operator/(ext80 a, ext80 b);
// The sign flipped, nothing else (also for a not-a-number), as fchs does.
inline ext80 operator-(ext80 a) {
  return ext80::from_bits(static_cast<std::uint16_t>(a.se ^ 0x8000u), a.sig);
}
ext80 sqrt(ext80 a);

// Mixed operations: the arithmetic operand is converted exactly first.
template <class T>
using ext80_arith = std::enable_if_t<std::is_arithmetic<T>::value, ext80>;
template <class T>
ext80_arith<T> operator+(ext80 a, T b) { return a + ext80(static_cast<double>(b)); }
template <class T>
ext80_arith<T> operator+(T a, ext80 b) { return ext80(static_cast<double>(a)) + b; }
template <class T>
ext80_arith<T> operator-(ext80 a, T b) { return a - ext80(static_cast<double>(b)); }
template <class T>
ext80_arith<T> operator-(T a, ext80 b) { return ext80(static_cast<double>(a)) - b; }
template <class T>
ext80_arith<T> operator*(ext80 a, T b) { return a * ext80(static_cast<double>(b)); }
template <class T>
ext80_arith<T> operator*(T a, ext80 b) { return ext80(static_cast<double>(a)) * b; }
template <class T>
ext80_arith<T> operator/(ext80 a, T b) { return a / ext80(static_cast<double>(b)); }
template <class T>
ext80_arith<T> operator/(T a, ext80 b) { return ext80(static_cast<double>(a)) / b; }

// The order of two values, exact: unordered when either is a not-a-number.
enum class ext80_order { less, equal, greater, unordered };
ext80_order compare(ext80 a, ext80 b);

inline bool operator==(ext80 a, ext80 b) { return compare(a, b) == ext80_order::equal; }
inline bool operator!=(ext80 a, ext80 b) { return compare(a, b) != ext80_order::equal; }
inline bool operator<(ext80 a, ext80 b) { return compare(a, b) == ext80_order::less; }
inline bool operator>(ext80 a, ext80 b) { return compare(a, b) == ext80_order::greater; }
inline bool operator<=(ext80 a, ext80 b) {
  const ext80_order o = compare(a, b);
  return o == ext80_order::less || o == ext80_order::equal;
}
inline bool operator>=(ext80 a, ext80 b) {
  const ext80_order o = compare(a, b);
  return o == ext80_order::greater || o == ext80_order::equal;
}

// Mixed comparisons, the arithmetic operand converted exactly first, as
// long double compares with a double.
template <class T>
using ext80_test = std::enable_if_t<std::is_arithmetic<T>::value, bool>;
template <class T>
ext80_test<T> operator==(ext80 a, T b) { return a == ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator==(T a, ext80 b) { return ext80(static_cast<double>(a)) == b; }
template <class T>
ext80_test<T> operator!=(ext80 a, T b) { return a != ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator!=(T a, ext80 b) { return ext80(static_cast<double>(a)) != b; }
template <class T>
ext80_test<T> operator<(ext80 a, T b) { return a < ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator<(T a, ext80 b) { return ext80(static_cast<double>(a)) < b; }
template <class T>
ext80_test<T> operator<=(ext80 a, T b) { return a <= ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator<=(T a, ext80 b) { return ext80(static_cast<double>(a)) <= b; }
template <class T>
ext80_test<T> operator>(ext80 a, T b) { return a > ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator>(T a, ext80 b) { return ext80(static_cast<double>(a)) > b; }
template <class T>
ext80_test<T> operator>=(ext80 a, T b) { return a >= ext80(static_cast<double>(b)); }
template <class T>
ext80_test<T> operator>=(T a, ext80 b) { return ext80(static_cast<double>(a)) >= b; }

#endif
