// Measures ext80 against the machine's x87 long double, operation by
// operation: N operands per operation (default 10^8) drawn as in
// tests/ext80_cases.h, every result compared bit for bit (not-a-numbers
// included).  Prints the count of differences per operation and the first
// few differing operands; exits 1 when any differ.
//
//   ext80_diff [N] [SEED]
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

  return total == 0 ? 0 : 1;
}
#endif
