#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::size_t format_number(double v, char* out, int exp_digits) {
  // printf would write "-nan" for a not-a-number with its sign bit set;
  // the sign of a nan carries no meaning, so every nan is written alike.
  if (std::isnan(v)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }

  // std::to_chars with a precision is specified as printf("%.*g") in the
  // "C" locale: exact, round-half-even on the binary value, locale-free.
  // It writes at least two exponent digits, like printf.
  std::to_chars_result res =
      std::to_chars(out, out + kNumberMax, v, std::chars_format::general, 6);
  char* end = res.ptr;

  // Widen the exponent to exp_digits by inserting zeros after its sign.
  char* e = static_cast<char*>(std::memchr(out, 'e', end - out));
  if (e != nullptr) {
    char* digits = e + 2;  // skip 'e' and the sign, which to_chars always writes
    int have = static_cast<int>(end - digits);
    int missing = exp_digits - have;
    if (missing > 0) {
      std::memmove(digits + missing, digits, have);
      std::memset(digits, '0', missing);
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
