// Numbers read from a stream exactly as the program of record reads them:
// the extraction of GNU libstdc++ (std::istream >> double and >> int), on a
// standard library that reads otherwise.  LLVM's libc++, which the
// WebAssembly build has, takes hexadecimal floats ("0x1p3" is 8, where
// libstdc++ reads the 0 and stops at the x), "inf" and "nan", and handles
// a number out of range and a cut-off exponent in its own way; every one of
// those changes which answers a dialogue accepts and what it quotes.
//
// libstdc++'s grammar, after the blanks the stream skips:
//   double: [+-] digits [. digits] [(e|E) [+-] digits], where the digits
//           may be missing on either side of the point, an exponent is
//           taken only after a digit, and the characters are taken as far
//           as they fit the pattern; what was taken is converted with
//           strtod: nothing convertible ("", "-", ".", "1e", "1e+") fails
//           with 0, a value beyond the range of double fails with the
//           largest double of that sign, a tiny one is kept as strtod
//           rounds it (a subnormal or 0).
//   int:    [+-] digits, read as Linux's 64-bit long (digits beyond its
//           range are taken and make it fail with its largest or smallest
//           value), then narrowed: a
//           value beyond int fails with INT_MAX or INT_MIN; no digit fails
//           with 0.
// End of input met while reading sets eofbit.
//
//   std::istringstream s("1.5e+3x");
//   double v; chislo::extract(s, v);   // v == 1500, "x" left, no failbit
//   std::istringstream h("0x1p3");
//   chislo::extract(h, v);             // v == 0, "x1p3" left
#ifndef POLE_CHISLO_H
#define POLE_CHISLO_H

#include <istream>

namespace chislo {

// libstdc++'s reading, on any standard library.
std::istream& gnu_extract(std::istream& in, double& v);
std::istream& gnu_extract(std::istream& in, int& v);

// The program's reading: the standard library's own extraction where it is
// libstdc++'s (Linux, MinGW), the reading above in the WebAssembly build.
template <typename T>
std::istream& extract(std::istream& in, T& v) {
#ifdef __EMSCRIPTEN__
  return gnu_extract(in, v);
#else
  return in >> v;
#endif
}

}  // namespace chislo

#endif
