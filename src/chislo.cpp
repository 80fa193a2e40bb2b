/*
 * Reads a double or an int from a stream the way libstdc++ does, on any standard library. Each
 * function opens a sentry, which skips leading blanks, then walks the stream buffer through cursor
 * and keeps the characters that fit the number's pattern. It converts them and sets failbit and
 * eofbit as that library does. Characters are taken straight from the buffer, so the first one
 * that does not fit stays in the stream.
 */
#include "chislo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>

namespace chislo {

namespace {

using traits = std::char_traits<char>;

// The stream's characters one at a time, as an istreambuf_iterator walks
// them: sgetc() to look, sbumpc() to take.
class cursor {
 public:
  // Looking at once makes end() and c() valid before the first take().
  explicit cursor(std::streambuf* sb) : sb_(sb) { look(); }
  bool end() const { return end_; }
  char c() const { return c_; }
  void take() {
    sb_->sbumpc();
    look();
  }

 private:
  void look() {
    const traits::int_type i = sb_->sgetc();
    end_ = traits::eq_int_type(i, traits::eof());
    c_ = end_ ? '\0' : traits::to_char_type(i);
  }
  std::streambuf* sb_;
  char c_ = '\0';
  bool end_ = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::istream& gnu_extract(std::istream& in, double& v) {
  const std::istream::sentry ok(in);
  if (!ok) return in;
  std::ios_base::iostate err = std::ios_base::goodbit;
  cursor at(in.rdbuf());
  std::string taken;
  if (!at.end() && (at.c() == '+' || at.c() == '-')) {
    taken += at.c();
    at.take();
  }
  // Leading zeros count as one digit.
  bool mantissa = false, point = false, exponent = false;
  // "007" is kept as "07", which strtod reads as the same value.
  while (!at.end() && at.c() == '0') {
    if (!mantissa) taken += '0';
    mantissa = true;
    at.take();
  }
  while (!at.end()) {
    const char c = at.c();
    if (c == '.' && !point && !exponent) {
      taken += '.';
      point = true;
    } else if (is_digit(c)) {
      taken += c;
      mantissa = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      taken += 'e';
      exponent = true;
      at.take();
      // "1e+" is kept whole; strtod then stops at the e, and the check below fails it with 0.
      if (at.end()) break;
      // A sign right after the e is part of the exponent; anything else is
      // looked at again as the next character.
      if (at.c() != '+' && at.c() != '-') continue;
      taken += at.c();
    } else {
      break;
    }
    at.take();
  }
  char* rest = nullptr;
  const double d = std::strtod(taken.c_str(), &rest);
  // Nothing convertible, or a tail strtod leaves ("-", ".", "1e"), fails with 0.
  if (rest == taken.c_str() || *rest != '\0') {
    v = 0.0;
    err |= std::ios_base::failbit;
  } else if (d == std::numeric_limits<double>::infinity()) {
    v = std::numeric_limits<double>::max();
    err |= std::ios_base::failbit;
  } else if (d == -std::numeric_limits<double>::infinity()) {
    v = -std::numeric_limits<double>::max();
    err |= std::ios_base::failbit;
  } else {
    v = d;
  }
  if (at.end()) err |= std::ios_base::eofbit;
  in.setstate(err);
  return in;
}

std::istream& gnu_extract(std::istream& in, int& v) {
  const std::istream::sentry ok(in);
  if (!ok) return in;
  std::ios_base::iostate err = std::ios_base::goodbit;
  cursor at(in.rdbuf());
  bool negative = false;
  if (!at.end() && (at.c() == '+' || at.c() == '-')) {
    negative = at.c() == '-';
    at.take();
  }
  bool zero = false;
  while (!at.end() && at.c() == '0') {
    zero = true;
    at.take();
  }
  // As Linux's 64-bit long: the magnitude up to its largest value, or one
  // more when negative; the digits past an overflow are taken all the same.
  using ulong = unsigned long long;
  constexpr long long kLongMax = 0x7fffffffffffffffLL;
  constexpr long long kLongMin = -kLongMax - 1;
  // A negative value may reach 2^63, one more than the positive limit.
  const ulong most = negative ? static_cast<ulong>(kLongMax) + 1u : static_cast<ulong>(kLongMax);
  const ulong most_by_10 = most / 10;
  ulong result = 0;
  bool overflow = false;
  int digits = 0;
  while (!at.end() && is_digit(at.c())) {
    const ulong digit = static_cast<ulong>(at.c() - '0');
    // Past most/10, multiplying by 10 would exceed the limit; the digit is still taken. Example:
    // 922337203685477580 then 8 gives ...800, above most - 8, so the value overflows.
    if (result > most_by_10) {
      overflow = true;
    } else {
      result *= 10;
      overflow |= result > most - digit;
      result += digit;
      ++digits;
    }
    at.take();
  }
  long long l;
  // A lone sign fails with 0, while "-0" is a valid 0.
  if (digits == 0 && !zero) {
    l = 0;
    err |= std::ios_base::failbit;
  } else if (overflow) {
    l = negative ? kLongMin : kLongMax;
    err |= std::ios_base::failbit;
  } else {
    // 2^63 cannot be negated as a long long, so it maps directly to kLongMin.
    l = negative ? (result == static_cast<ulong>(kLongMax) + 1u ? kLongMin : -static_cast<long long>(result))
                 : static_cast<long long>(result);
  }
  if (at.end()) err |= std::ios_base::eofbit;
  // "3000000000" fits a long but fails here with INT_MAX.
  if (l < INT_MIN) {
    err |= std::ios_base::failbit;
    v = INT_MIN;
  } else if (l > INT_MAX) {
    err |= std::ios_base::failbit;
    v = INT_MAX;
  } else {
    v = static_cast<int>(l);
  }
  in.setstate(err);
  return in;
}

}  // namespace chislo
