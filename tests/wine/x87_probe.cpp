// Started with the x87 precision at 53 bits (linked with CRT_fp8.o), shows
// that the setting is found and mended, and what it does to the step count.
// Prints three lines:
//   start: extended 0, 27.33/0.01 gives 2733 steps
//   mended: 1
//   after: extended 1, 27.33/0.01 gives 2734 steps
// when the start was at 53 bits; "extended 1" and "mended: 0" when it was
// at 64 already.
#include <cstdio>

#include "pole.h"
#include "extended/x87.h"

namespace {

// The step count of time 27.33 with step 0.01, computed at run time as the
// record computes it: quotient and sum in long double, one rounding.
int steps() {
  volatile double time = 27.33;
  volatile double step = 0.01;
  const double amountdouble = static_cast<long double>(time) / step + 1;
  return step_count(amountdouble);
}

}  // namespace

int main() {
  std::printf("start: extended %d, 27.33/0.01 gives %d steps\n", x87_extended_ok() ? 1 : 0,
              steps());
  std::printf("mended: %d\n", x87_mend() ? 1 : 0);
  std::printf("after: extended %d, 27.33/0.01 gives %d steps\n", x87_extended_ok() ? 1 : 0,
              steps());
  return 0;
}
