// Compiled, never run, by the ctest cases Ext80Narrowing.* (check.cmake):
// with POLE_TRAP=0 it must compile, in the build's own extended type and in
// the software one; with POLE_TRAP=n the one line marked "trap n" must be
// rejected, because an ext80 becomes a double only when asked.  Everything
// else is the same in every case, so that a rejection can only come from
// the marked line.
#include "extended/ext80.h"
#include "extended/extended.h"

#ifndef POLE_TRAP
#define POLE_TRAP 0
#endif

// What must compile in either build: the explicit narrowings and the
// comparisons, on ext80 and on extended::ext, with ext and double operands.
bool asked(ext80 x, extended::ext y) {
  const double a = static_cast<double>(x);
  const double b = extended::to_double(y * 2.0);
  const double c = extended::to_double(extended::L(a) / b + 1);
  return (x < ext80(a)) || (x <= 1.0) || (2 == x) || (x != x) || (y > b) || (0.5 >= y) ||
         (y == extended::L(c));
}

// Each of these would narrow silently: none of them may compile.
double silent(ext80 x) {
  double d = 0;
#if POLE_TRAP == 1
  d = x;  // trap 1
#elif POLE_TRAP == 2
  const double e = x * 0.5;  // trap 2
  d = e;
#elif POLE_TRAP == 3
  return x;  // trap 3
#elif POLE_TRAP == 4
  const float f = x;  // trap 4
  d = f;
#elif POLE_TRAP == 5
  if (x) d = 1;  // trap 5
#elif POLE_TRAP == 6
  const long double w = x + 1;  // trap 6
  d = static_cast<double>(w);
#endif
  (void)x;
  return d;
}

int main() {
  return asked(ext80(1.0), extended::L(1.0)) ? 0 : static_cast<int>(silent(ext80(0.0)));
}
