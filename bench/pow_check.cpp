// pow_rounded against MPFR at length: the long run beside the unit tests'
// shorter one, and the generator of pow's tables.
//
//   pow_check [N] [SEED]   N typical calls (r from 10^-3 to 10^3, y from -4
//                          to 2), N over the whole range, N/10 next to
//                          exact cases and N/1000 near midpoints (default
//                          N = 10^7); prints the differences from MPFR and
//                          which path decided, exits 1 on a difference;
//   pow_check tables       prints the tables of src/extended/pow_tables.h.
#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extended/pow.h"
#include "pow_reference.h"

namespace {

using extended::Bits80;
using extended::pow_detail::Path;

struct Tally {
  long calls = 0, diff = 0, path[4] = {0, 0, 0, 0}, wider = 0;
};

template <class Draw>
Tally run(const char* kind, long n, Draw draw) {
  Tally t;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    double r, y;
    draw(&r, &y);
    Path path;
    const Bits80 got = extended::pow_detail::pow_rounded(r, y, &path);
    ++t.path[static_cast<int>(path)];
    Bits80 b;
    if (path == Path::kSlow && !extended::pow_detail::pow_slow(std::fabs(r), y, 4, &b)) ++t.wider;
    ++t.calls;
    const Bits80 want = pow_reference::power(r, y);
    if (got != want && ++t.diff <= 10) {
      std::printf("  DIFFERENCE %s pow(%a, %a) = {0x%04X, 0x%016" PRIX64 "}, MPFR {0x%04X, 0x%016" PRIX64 "}\n",
                  kind, r, y, got.se, got.sig, want.se, want.sig);
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-14s %9ld calls %4ld differences   special %ld, fast %ld, exact %ld, multi-word %ld (wider than 256 bits: %ld)   (%.0f s)\n",
              kind, t.calls, t.diff, t.path[0], t.path[1], t.path[2], t.path[3], t.wider, s);
  std::fflush(stdout);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "tables") == 0) {
    const std::string s = pow_reference::tables_source();
    if (s.empty()) {
      std::fputs("pow_check: a reduction bound of the tables does not hold\n", stderr);
      return 1;
    }
    std::fputs(s.c_str(), stdout);
    return 0;
  }
  const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
  pow_reference::Cases cases(seed);
  long diff = 0;
  diff += run("typical", n, [&](double* r, double* y) { cases.typical(r, y); }).diff;
  diff += run("whole range", n, [&](double* r, double* y) { cases.whole_range(r, y); }).diff;
  diff += run("next to exact", n / 10, [&](double* r, double* y) { cases.next_to_exact(r, y); }).diff;
  diff += run("near a tie", n / 1000, [&](double* r, double* y) { cases.near_tie(r, y); }).diff;
  std::printf("%ld differences from MPFR\n", diff);
  return diff == 0 ? 0 : 1;
}
