// Measures ext80 against the machine's x87 long double, operation by
// operation: N operands per operation (default 10^8) drawn as in
// tests/ext80_cases.h, every result compared bit for bit (not-a-numbers
// included).  Prints the count of differences per operation and the first
// few differing operands; exits 1 when any differ.
//
// Then the power beside the C library's powl, which is not correctly
// rounded, on POWN draws (default N / 100) of a distance r and an exponent
// of the power-law model: how often the two differ in the extended format,
// and how often the difference survives the rounding of a field component
// r^y * s (s a random double) to double.  These are counted, not failed.
//
//   ext80_diff [N] [SEED] [POWN]
#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "extended/ext80.h"
#include "ext80_cases.h"
#include "x87_reference.h"

#if !POLE_X87_LONG_DOUBLE
int main() {
  std::puts("ext80_diff: long double is not the x87 format here; nothing to compare");
  return 0;
}
#else
namespace {

using ext80_cases::Op;
using ext80_cases::soft;

bool same(ext80 a, ext80 b) { return a.se == b.se && a.sig == b.sig; }

void show(const char* what, ext80 a, ext80 b, ext80 got, ext80 want) {
  std::printf("  %s %04x:%016" PRIx64 " %04x:%016" PRIx64 " -> %04x:%016" PRIx64
              ", x87 %04x:%016" PRIx64 "\n",
              what, a.se, a.sig, b.se, b.sig, got.se, got.sig, want.se, want.sig);
}

}  // namespace

int main(int argc, char** argv) {
  const long long n = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  long long total = 0;
  for (Op op : {Op::kAdd, Op::kSub, Op::kMul, Op::kDiv, Op::kSqrt, Op::kFromDouble,
                Op::kToDouble}) {
    ext80_cases::Generator g(seed * 1000 + static_cast<int>(op));
    long long diff = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (long long i = 0; i < n; ++i) {
      if (op == Op::kFromDouble) {
        const double d = g.any_double();
        const ext80 got(d), want = x87_reference::from_double(d);
        if (!same(got, want) && diff++ < 5) show(name(op), got, got, got, want);
        continue;
      }
      if (op == Op::kToDouble) {
        const ext80 a = g.for_double();
        const double got = static_cast<double>(a), want = x87_reference::to_double(a);
        if (std::memcmp(&got, &want, sizeof got) != 0 && diff++ < 5) {
          std::uint64_t gb, wb;
          std::memcpy(&gb, &got, 8);
          std::memcpy(&wb, &want, 8);
          std::printf("  to_double %04x:%016" PRIx64 " -> %016" PRIx64 ", x87 %016" PRIx64 "\n",
                      a.se, a.sig, gb, wb);
        }
        continue;
      }
      ext80 a = g.any(), b;
      if (op == Op::kMul && g.below(8) == 0) g.tie_product(a, b);
      else b = g.partner(op, a);
      if (op == Op::kSqrt && g.below(2)) a = b;  // more subnormal and tiny roots
      const ext80 got = soft(op, a, b), want = x87_reference::apply(op, a, b);
      if (!same(got, want) && diff++ < 5) show(name(op), a, b, got, want);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-12s %lld operands, %lld differ (%.1f s)\n", name(op), n, diff, s);
    total += diff;
  }

  const long long pn = argc > 3 ? std::atoll(argv[3]) : n / 100;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lr(-12.0, 12.0), frac(-6.0, 6.0), scale(-50.0, 50.0);
  for (int kind = 0; kind < 2; ++kind) {
    long long differ = 0, field = 0;
    for (long long i = 0; i < pn; ++i) {
      const double r = std::exp(lr(rng));
      // Fractional exponents, or integers of magnitude 4 to 8.
      double y = frac(rng);
      if (kind == 1) y = static_cast<double>((4 + static_cast<int>(rng() % 5)) * (rng() % 2 ? 1 : -1));
      const ext80 got = pow(ext80(r), ext80(y));
      const long double want = powl(static_cast<long double>(r), static_cast<long double>(y));
      const ext80 w = x87_reference::from_native(want);
      if (got.se == w.se && got.sig == w.sig) continue;
      ++differ;
      const double sc = scale(rng);
      const double a = static_cast<double>(got * sc), b = static_cast<double>(want * sc);
      if (a != b) ++field;
    }
    std::printf("pow, %s: %lld draws, %lld differ from powl (%.3f%%), %lld survive in the field (%.4f%%)\n",
                kind == 0 ? "fractional exponents" : "integer exponents 4..8", pn, differ,
                100.0 * differ / pn, field, 100.0 * field / pn);
  }
  return total == 0 ? 0 : 1;
}
#endif
