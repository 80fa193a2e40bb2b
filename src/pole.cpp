#include "pole.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>

#include "append.h"
#include "extended/extended.h"
#include "format.h"

const double q = -1.6;
const double m = 9.11;
const double ke = 9;
const double kb = 30;

const char* const kZapis = "Zapis.txt";

namespace {

// Every formula below widens its first operand with L(), so that the whole
// expression is evaluated in the extended format; to_double() on the store
// into a double field is the one rounding.  Keep that shape when touching a
// formula: a product formed in double first would change the last bits, and
// the step count.  ext is the x87 long double where the compiler has it,
// else the software type with the same bits (extended/extended.h).
using extended::ext;
using extended::L;
using extended::to_double;

// sqrt of a sum of three squares: the sum is formed in the extended format
// and rounded to double, the root of that double is taken in the extended
// format; the caller's assignment rounds the root.
ext distance(double x, double y, double z, double xo, double yo, double zo) {
  ext dx = L(x) - xo;
  ext dy = L(y) - yo;
  ext dz = L(z) - zo;
  double sum = to_double(dx * dx + dy * dy + dz * dz);
  return extended::root(L(sum));
}

// The power-law factor r^(n-1): the exponent n - 1 is rounded to double
// first, the power is taken in the extended format.
ext power(double r, double n) {
  double n1 = to_double(L(n) - 1);
  return extended::power(r, n1);
}

// The displacement times the field coefficient, rounded to double.
double scaled(double x, double xo, double k) { return to_double((L(x) - xo) * k); }

// r^(n-1) for the three exponents of one field.  Equal exponents give the
// same power bit for bit, so it is taken once: the usual case (a = b = c)
// costs one pow instead of three.
void powers(double r, double nx, double ny, double nz, ext out[3]) {
  out[0] = power(r, nx);
  out[1] = ny == nx ? out[0] : power(r, ny);
  out[2] = nz == nx ? out[0] : nz == ny ? out[1] : power(r, nz);
}

// The end-of-step values become the current ones, velocity first.
void commit(pole& p) {
  p.V_x = p.V_x1;
  p.V_y = p.V_y1;
  p.V_z = p.V_z1;
  p.X = p.X_1;
  p.Y = p.Y_1;
  p.Z = p.Z_1;
}

// The progress hook, before every kProgressEvery-th step: a mask test of the
// counter on every other step, nothing more.
static_assert((pole::kProgressEvery & (pole::kProgressEvery - 1)) == 0,
              "the progress test masks the counter");
inline void report(const pole& p, std::int32_t done) {
  if ((done & (pole::kProgressEvery - 1)) == 0 && p.progress != nullptr)
    p.progress(p.progress_context, done);
}

}  // namespace

std::int32_t step_count(double amountdouble) {
  // The range test comes before the conversion: converting a double outside
  // the int32 range (or a nan) to int is undefined behaviour in C++.
  // Truncation keeps every value in (-2^31 - 1, 2^31).
  if (amountdouble > -2147483649.0 && amountdouble < 2147483648.0)
    return static_cast<std::int32_t>(amountdouble);
  return INT32_MIN;
}

double amount_double(double time, double step) { return to_double(L(time) / step + 1); }

std::int32_t run_steps(double time, double step) { return step_count(amount_double(time, step)); }

long long trajectory_lines(std::int32_t steps) { return (steps > 0 ? static_cast<long long>(steps) : 0) + 1; }

pole::pole(double _E_x, double _E_y, double _E_z, double _V_x, double _V_y,
           double _V_z, double _B_x, double _B_y, double _B_z, double _X,
           double _Y, double _Z, double _step, double _time, double _E_xo,
           double _E_yo, double _E_zo, double _B_xo, double _B_yo,
           double _B_zo, double _a, double _b, double _c, double _d,
           double _e, double _f)
    : d(_d), e(_e), f(_f), a(_a), b(_b), c(_c), time(_time), step(_step),
      E_x(_E_x), E_y(_E_y), E_z(_E_z), E_xo(_E_xo), E_yo(_E_yo),
      E_zo(_E_zo), B_x(_B_x), B_y(_B_y), B_z(_B_z), B_xo(_B_xo),
      B_yo(_B_yo), B_zo(_B_zo),
      // The end-of-step values start as the starting state, so that a drift
      // step taken before any full step keeps the velocity it was given.
      V_x1(_V_x), V_y1(_V_y), V_z1(_V_z), V_x(_V_x), V_y(_V_y), V_z(_V_z),
      X_1(_X), Y_1(_Y), Z_1(_Z), X(_X), Y(_Y), Z(_Z) {
  // The quotient and the sum in the extended format, one rounding on the
  // store: 0.3 / 0.1 + 1 is 3.9999999999999996 and gives 3 steps, while
  // 27.33 / 0.01 + 1 rounds to exactly 2734.
  amountdouble = amount_double(time, step);
  amount = step_count(amountdouble);
  // Flushed before the first step: a run that is stopped or killed keeps
  // the count on the console.
  std::cout << amount << '\n' << std::flush;
}

void pole::zapis(const char* Zapis) {
  char line[kLineMax];
  const std::size_t n = format_line(X, Y, Z, line, exponent_digits());

  // Open, one write, close: the file holds every line written so far even
  // when the program is killed between two steps, and with O_APPEND a line
  // is never split or interleaved with another writer's.
  const int err = append_line(Zapis, line, n);
  if (err != 0 && oshibka == 0) oshibka = err;
}

void pole::shag() {
  prodvizhenie();
  zapis(kZapis);
}

void pole::prodvizhenie() {
  // Lorentz force q (E + V x B), with the field frozen at the start of the
  // step.
  Fe_x = to_double(L(E_x) * q);
  Fe_y = to_double(L(E_y) * q);
  Fe_z = to_double(L(E_z) * q);

  Fb_x = to_double((L(V_y) * B_z - L(V_z) * B_y) * q);
  Fb_y = to_double((-L(q)) * (L(V_x) * B_z - L(V_z) * B_x));
  Fb_z = to_double((L(V_x) * B_y - L(V_y) * B_x) * q);

  Fsumm_x = to_double(L(Fe_x) + Fb_x);
  Fsumm_y = to_double(L(Fe_y) + Fb_y);
  Fsumm_z = to_double(L(Fe_z) + Fb_z);

  // Explicit step: the velocity gains the full step's acceleration, the
  // position moves with the old velocity plus half the acceleration times
  // step squared, evaluated left to right.
  V_x1 = to_double(L(V_x) + L(Fsumm_x) * step / m);
  V_y1 = to_double(L(V_y) + L(Fsumm_y) * step / m);
  V_z1 = to_double(L(V_z) + L(Fsumm_z) * step / m);

  X_1 = to_double((L(X) + L(V_x) * step) + L(Fsumm_x) * 0.5 * step * step / m);
  Y_1 = to_double((L(Y) + L(V_y) * step) + L(Fsumm_y) * 0.5 * step * step / m);
  Z_1 = to_double((L(Z) + L(V_z) * step) + L(Fsumm_z) * 0.5 * step * step / m);

  commit(*this);
}

void pole::dreif() {
  X_1 = to_double(L(X) + L(V_x) * step);
  Y_1 = to_double(L(Y) + L(V_y) * step);
  Z_1 = to_double(L(Z) + L(V_z) * step);

  // The same commit as a full step; V_x1..V_z1 still hold the velocity of
  // the last step, so the velocity does not change.
  commit(*this);

  zapis(kZapis);
}

void pole::pole_tochki() {
  // Field of magnitude ke / r along the displacement from the source: the
  // displacement is divided by r squared.
  r = to_double(distance(X, Y, Z, E_xo, E_yo, E_zo));
  E_x = to_double((L(X) - E_xo) * ke / (L(r) * r));
  E_y = to_double((L(Y) - E_yo) * ke / (L(r) * r));
  E_z = to_double((L(Z) - E_zo) * ke / (L(r) * r));
}

void pole::pole_stepennoe() {
  re = to_double(distance(X, Y, Z, E_xo, E_yo, E_zo));
  rb = to_double(distance(X, Y, Z, B_xo, B_yo, B_zo));
  ext pe[3], pb[3];
  powers(re, a, b, c, pe);
  powers(rb, d, e, f, pb);
  // Each product in the extended format, rounded once on the store.
  E_x = to_double(pe[0] * scaled(X, E_xo, ke));
  E_y = to_double(pe[1] * scaled(Y, E_yo, ke));
  E_z = to_double(pe[2] * scaled(Z, E_zo, ke));
  B_x = to_double(pb[0] * scaled(X, B_xo, kb));
  B_y = to_double(pb[1] * scaled(Y, B_yo, kb));
  B_z = to_double(pb[2] * scaled(Z, B_zo, kb));
}

void pole::odnorodnoe() {
  for (std::int32_t i = 0; i < amount && oshibka == 0; ++i) {
    report(*this, i);
    shag();
  }
}

void pole::standartnoe() {
  for (std::int32_t i = 0; i < amount && oshibka == 0; ++i) {
    report(*this, i);
    // Exact equality: on the source point the field is undefined (0 / 0),
    // so the particle drifts.  A nan coordinate compares unequal.
    if (X == E_xo && Y == E_yo && Z == E_zo) {
      dreif();
    } else {
      pole_tochki();
      shag();
    }
  }
}

void pole::proizvolnoe() {
  for (std::int32_t i = 0; i < amount && oshibka == 0; ++i) {
    report(*this, i);
    if ((X == E_xo && Y == E_yo && Z == E_zo) ||
        (X == B_xo && Y == B_yo && Z == B_zo)) {
      dreif();
    } else {
      pole_stepennoe();
      shag();
    }
  }
}
