// The two binary formats of the arithmetic, field by field, for the code
// that takes their values apart and puts them together: the software type
// (ext80.cpp, ext80_internals.h) and the power (pow.cpp).  One set of
// constants for both, and the few values made from them alone.
//
//   the x87 extended format, as the x87 stores it and Bits80 holds it:
//     se   the sign in bit 15, the biased exponent (bias 16383) in bits
//          0..14; 0x7FFF for the infinities and not-a-numbers;
//     sig  the 64-bit significand with its explicit integer bit;
//   the IEEE double: the sign in bit 63, an 11-bit biased exponent (bias
//     1023), a 52-bit fraction with an implicit integer bit.
//
// Examples:
//   make_bits(false, kBias, kIntegerBit)  {0x3FFF, 0x8000000000000000}, 1.0
//   inf_bits(true)                        {0xFFFF, 0x8000000000000000}, -inf
//   split_double(3.0)                     {0x18000000000000, 1}:
//                                         3 = 0x18000000000000 / 2^52 * 2^1
//   split_double(0x1p-1074)               {0x10000000000000, -1074}
#ifndef POLE_EXTENDED_FORMAT80_H
#define POLE_EXTENDED_FORMAT80_H

#include <cstdint>
#include <cstring>

#include "extended/u128.h"

namespace extended {

// An x87 extended value as stored: see above.
struct Bits80 {
  std::uint16_t se;
  std::uint64_t sig;
};

inline bool operator==(Bits80 a, Bits80 b) { return a.se == b.se && a.sig == b.sig; }
inline bool operator!=(Bits80 a, Bits80 b) { return !(a == b); }

namespace format80 {

using u64 = std::uint64_t;

// The extended format.
constexpr std::uint16_t kSignBit = 0x8000;
constexpr int kExpMax = 0x7FFF;  // the biased exponent of infinities and nans
constexpr int kBias = 16383;     // the biased exponent of 1
constexpr u64 kIntegerBit = 1ull << 63;
constexpr u64 kQuietBit = 1ull << 62;  // set in a quiet not-a-number

// The double format.
constexpr int kDoubleFracBits = 52;
constexpr u64 kDoubleFracMask = (1ull << kDoubleFracBits) - 1;
constexpr u64 kDoubleSignBit = 1ull << 63;
constexpr int kDoubleExpMax = 0x7FF;  // the biased exponent of infinities and nans
constexpr u64 kDoubleExpField = static_cast<u64>(kDoubleExpMax) << kDoubleFracBits;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleMinExp = 1 - kDoubleBias;                        // -1022, the smallest normal's
constexpr int kDoubleMaxExp = kDoubleBias;                            // 1023, the largest finite's
constexpr int kDoubleSubnormalExp = kDoubleMinExp - kDoubleFracBits;  // -1074, the smallest subnormal's
// The low significand bits of the extended format that a double has no
// room for: 64 - 53.
constexpr int kDoubleDropped = 63 - kDoubleFracBits;

// The value with these fields as they are: be the biased exponent.
constexpr Bits80 make_bits(bool neg, int be, u64 sig) {
  return {static_cast<std::uint16_t>((neg ? kSignBit : 0u) | static_cast<unsigned>(be)), sig};
}
constexpr Bits80 inf_bits(bool neg) { return make_bits(neg, kExpMax, kIntegerBit); }
constexpr Bits80 zero_bits(bool neg) { return make_bits(neg, 0, 0); }
// The x87's answer to an invalid operation: its default not-a-number.
constexpr Bits80 kIndefinite = make_bits(true, kExpMax, kIntegerBit | kQuietBit);

inline u64 double_bits(double v) {
  u64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// |v| of a finite nonzero double taken apart: |v| = M / 2^52 * 2^e with M
// in [2^52, 2^53), a subnormal normalised.
struct DoubleParts {
  u64 M;
  int e;
};

inline DoubleParts split_double(double v) {
  const u64 b = double_bits(v);
  const int be = static_cast<int>((b >> kDoubleFracBits) & kDoubleExpMax);
  const u64 frac = b & kDoubleFracMask;
  if (be == 0) {
    const int sh = ext80_internal::clz64(frac) - (63 - kDoubleFracBits);
    return {frac << sh, kDoubleMinExp - sh};
  }
  return {frac | (1ull << kDoubleFracBits), be - kDoubleBias};
}

}  // namespace format80

}  // namespace extended

#endif
