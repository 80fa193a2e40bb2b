// Operands for comparing ext80 with a reference extended arithmetic, shared
// by the unit test and the measuring tool (bench/ext80_diff).
//
// Each draw is one of: a random canonical bit pattern (any exponent, the
// integer bit as the format requires); a typical magnitude (a double of
// modest exponent, or an extended value near 1); a special value (zeros of
// both signs, infinities, quiet and signalling nans, the smallest and the
// largest numbers, subnormals); or, for the second operand, a partner that
// makes the result of the operation a rounding tie, overflow, or land in
// the double's subnormal range.
#ifndef POLE_TESTS_EXT80_CASES_H
#define POLE_TESTS_EXT80_CASES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "extended/ext80.h"

namespace ext80_cases {

enum class Op { kAdd, kSub, kMul, kDiv, kSqrt, kFromDouble, kToDouble };

inline const char* name(Op op) {
  switch (op) {
    case Op::kAdd: return "add";
    case Op::kSub: return "sub";
    case Op::kMul: return "mul";
    case Op::kDiv: return "div";
    case Op::kSqrt: return "sqrt";
    case Op::kFromDouble: return "from_double";
    case Op::kToDouble: return "to_double";
  }
  return "?";
}

// Makes a bit pattern canonical: the integer bit set exactly when the
// exponent is not 0 (unnormals and pseudo-denormals are not produced by
// any arithmetic and the x87 treats them as invalid operands).
inline ext80 canonical(std::uint16_t se, std::uint64_t sig) {
  const unsigned be = se & 0x7FFFu;
  const std::uint64_t top = 1ull << 63;
  sig = be == 0 ? sig & ~top : sig | top;
  return ext80::from_bits(se, sig);
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t bits() { return rng_(); }
  unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  ext80 special() {
    const std::uint64_t top = 1ull << 63;
    const std::uint16_t s = below(2) ? 0x8000 : 0;
    switch (below(9)) {
      case 0: return ext80::from_bits(s, 0);                                   // zero
      case 1: return ext80::from_bits(s | 0x7FFF, top);                        // infinity
      case 2: return ext80::from_bits(s | 0x7FFF, top | (1ull << 62) | (bits() >> 2));  // quiet nan
      case 3: return ext80::from_bits(s | 0x7FFF, top | ((bits() >> 2) | 1));  // signalling nan
      case 4: return ext80::from_bits(s | 0x7FFE, ~0ull);                      // largest
      case 5: return ext80::from_bits(s, 1);                                   // smallest
      case 6: return ext80::from_bits(s, bits() >> (1 + below(63)));           // subnormal
      case 7: return ext80::from_bits(s | 1, top);                             // smallest normal
      default: return ext80::from_bits(s | 0x3FFF, top);                       // one
    }
  }

  ext80 random_pattern() {
    return canonical(static_cast<std::uint16_t>(bits()), bits());
  }

  ext80 typical() {
    if (below(2)) {
      // A double of modest magnitude, as the program's formulas see.
      std::uniform_real_distribution<double> m(-10.0, 10.0);
      return ext80(std::ldexp(m(rng_), static_cast<int>(below(81)) - 40));
    }
    const std::uint16_t s = below(2) ? 0x8000 : 0;
    return ext80::from_bits(static_cast<std::uint16_t>(s | (0x3FFF - 40 + below(81))),
                            bits() | (1ull << 63));
  }

  ext80 any() {
    switch (below(8)) {
      case 0: return special();
      case 1:
      case 2:
      case 3: return random_pattern();
      default: return typical();
    }
  }

  // A second operand for op chosen against a, often one that makes the
  // exact result a tie or push it out of the normal range.
  ext80 partner(Op op, ext80 a) {
    const unsigned be = a.se & 0x7FFFu;
    const std::uint16_t s = below(2) ? 0x8000 : 0;
    if (be == 0 || be == 0x7FFF || below(3) == 0) return any();
    switch (op) {
      case Op::kAdd:
      case Op::kSub: {
        // 64 to 66 binary places below a, a few bits set: a + b is then a
        // tie or falls just beside one.
        const int shift = 64 + static_cast<int>(below(3));
        const unsigned bb = be > static_cast<unsigned>(shift) ? be - shift : 1;
        const std::uint64_t top = 1ull << 63;
        const std::uint64_t sig = below(2) ? top : top | (bits() & 7);
        return ext80::from_bits(static_cast<std::uint16_t>(s | bb), sig);
      }
      case Op::kMul: {
        // An exponent that puts the product near the top or bottom of the
        // range: overflow, subnormal results, and the double's limits.
        const int target = static_cast<int>(below(4));
        int want;
        if (target == 0) want = 0x7FFE + 0x3FFF - static_cast<int>(be) + static_cast<int>(below(3));
        else if (target == 1) want = 0x3FFF - static_cast<int>(be) - static_cast<int>(below(70));
        else if (target == 2) want = 0x3FFF - 1022 - static_cast<int>(below(60)) + 0x3FFF - static_cast<int>(be);
        else want = 0x3FFF + 1023 + 0x3FFF - static_cast<int>(be) + static_cast<int>(below(3)) - 1;
        if (want < 1) want = 1;
        if (want > 0x7FFE) want = 0x7FFE;
        return canonical(static_cast<std::uint16_t>(s | want), bits());
      }
      default:
        return any();
    }
  }

  // Significands whose product is an exact tie: two odd numbers of 33
  // and 32 bits have a product of 64 or 65 bits; a 65-bit one is odd, so
  // rounding it to 64 bits is exactly half way.
  void tie_product(ext80& a, ext80& b) {
    const std::uint64_t x = (bits() >> 31) | (1ull << 32) | 1;  // 33 bits, odd
    const std::uint64_t y = (bits() >> 32) | (1ull << 31) | 1;  // 32 bits, odd
    const std::uint16_t ea = static_cast<std::uint16_t>(0x3FFF - 20 + below(41));
    const std::uint16_t eb = static_cast<std::uint16_t>(0x3FFF - 20 + below(41));
    a = ext80::from_bits(static_cast<std::uint16_t>(ea | (below(2) ? 0x8000 : 0)), x << 31);
    b = ext80::from_bits(eb, y << 32);
  }

  // An extended value for the conversion to double: near the double's
  // overflow, in or near its subnormal range, or exactly half way between
  // two doubles, besides any value.
  ext80 for_double() {
    const std::uint16_t s = below(2) ? 0x8000 : 0;
    std::uint64_t sig = bits() | (1ull << 63);
    switch (below(6)) {
      case 0: return ext80::from_bits(static_cast<std::uint16_t>(s | (0x3FFF + 1022 + below(3))), sig);
      case 1: return ext80::from_bits(static_cast<std::uint16_t>(s | (0x3FFF - 1022 - below(56))), sig);
      case 2: {
        const int k = static_cast<int>(below(70));  // a tie at the subnormal position or normal
        const std::uint16_t e = static_cast<std::uint16_t>(0x3FFF - 1022 - k);
        const int drop = 11 + (k > 0 ? k : 0);
        if (drop < 64) sig = (sig & ~((1ull << drop) - 1)) | (1ull << (drop - 1));
        return ext80::from_bits(static_cast<std::uint16_t>(s | e), sig);
      }
      case 3: {
        sig = (sig & ~0x7FFull) | 0x400;  // a tie between two normal doubles
        return ext80::from_bits(static_cast<std::uint16_t>(s | (0x3FFF - 40 + below(81))), sig);
      }
      default: return any();
    }
  }

  double any_double() {
    std::uint64_t b = bits();
    if (below(4) == 0) {
      double d = static_cast<double>(typical());
      std::memcpy(&b, &d, sizeof b);
    }
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  }

 private:
  std::mt19937_64 rng_;
};

// The operation in the software type; sqrt takes a alone.
inline ext80 soft(Op op, ext80 a, ext80 b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSub: return a - b;
    case Op::kMul: return a * b;
    case Op::kDiv: return a / b;
    case Op::kSqrt: return sqrt(a);
    default: return a;
  }
}

}  // namespace ext80_cases

#endif
