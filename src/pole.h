// The simulation record of one run: a charged particle moved by the Lorentz
// force of an electric and a magnetic field, one explicit time step after
// another, its position appended to the trajectory file after every step.
//
// Arithmetic: every formula is evaluated in the x87 80-bit extended format
// from the stored doubles, and rounded to double once, when its result is
// stored into its field.  The step count shows it: time 27.33 with step
// 0.01 gives 2734 steps, where plain double arithmetic would give 2733.
// The format is long double with g++ and clang on x86, and the software
// type ext80 everywhere else (MSVC, AArch64, Apple's arm64), with the same
// bits: the trajectory is the same on every platform.
#ifndef POLE_POLE_H
#define POLE_POLE_H

#include <cstdint>

// Charge and mass of the particle, and the coefficients of the electric and
// magnetic field of a source point, all in the program's own units.
extern const double q;
extern const double m;
extern const double ke;
extern const double kb;

// Name of the trajectory file, in the working directory.
extern const char* const kZapis;

class pole {
 public:
  // Stores the 26 inputs, computes the step count and writes it to
  // standard output.  amount = trunc(time / step + 1); a quotient that is
  // not a number, infinite or outside the 32-bit range gives INT32_MIN and
  // a run of no step.
  pole(double _E_x, double _E_y, double _E_z, double _V_x, double _V_y,
       double _V_z, double _B_x, double _B_y, double _B_z, double _X,
       double _Y, double _Z, double _step, double _time, double _E_xo,
       double _E_yo, double _E_zo, double _B_xo, double _B_yo, double _B_zo,
       double _a, double _b, double _c, double _d, double _e, double _f);

  pole(const pole&) = delete;
  pole& operator=(const pole&) = delete;

  // Appends the current position as one line to the file Zapis: the file
  // is opened for appending (created when missing), written with a single
  // write and closed again, so it is complete after every call.  On failure
  // the system's error number is kept in oshibka and nothing is written.
  void zapis(const char* Zapis);

  // The three runs: amount steps each, one trajectory line per step.  A
  // run stops early once an append has failed (oshibka != 0).
  void odnorodnoe();   // uniform E and B
  void standartnoe();  // E of a source point, uniform B
  void proizvolnoe();  // E and B of two source points, power-law fall-off

  // One explicit step with the field vectors as stored: Lorentz force, new
  // velocity, new position, commit, append.
  void shag();
  // The same step without the append: force, velocity, position, commit.
  void prodvizhenie();
  // The step used on a source point, where the field is undefined: the
  // particle moves by velocity * step, velocity and forces stay.
  void dreif();
  // The field of the point-source model at the current position.
  void pole_tochki();
  // Both fields of the power-law model at the current position.
  void pole_stepennoe();

  std::int32_t amount;
  double d, e, f;  // exponents of B_x, B_y, B_z (power-law model)
  double a, b, c;  // exponents of E_x, E_y, E_z (power-law model)
  double amountdouble;  // time / step + 1 before truncation; amount is made from it
  double time;
  double step;
  double E_x, E_y, E_z;
  double E_xo, E_yo, E_zo;
  double B_x, B_y, B_z;
  double B_xo, B_yo, B_zo;
  double V_x1 = 0, V_y1 = 0, V_z1 = 0;
  double V_x, V_y, V_z;
  double X_1 = 0, Y_1 = 0, Z_1 = 0;
  double X, Y, Z;
  double r = 0;
  double re = 0, rb = 0;
  double Fe_x = 0, Fe_y = 0, Fe_z = 0;
  double Fb_x = 0, Fb_y = 0, Fb_z = 0;
  double Fsumm_x = 0, Fsumm_y = 0, Fsumm_z = 0;

  // errno of the first append that failed; 0 while every append succeeded.
  int oshibka = 0;

  // For a caller that shows how far a run has got: when set, each run calls
  // it with the number of steps done before step 0, 4096, 8192, ... (a
  // multiple of kProgressEvery), so the caller may look at the clock there
  // and nowhere else.  Unset, it costs one test of the step counter.
  static constexpr std::int32_t kProgressEvery = 4096;
  void (*progress)(void* context, std::int32_t done) = nullptr;
  void* progress_context = nullptr;
};

// time / step + 1 as the constructor forms it, before truncation: the
// record keeps it as amountdouble.
double amount_double(double time, double step);

// The step count rule on its own: trunc(amountdouble) when it lies in the
// 32-bit signed range, INT32_MIN otherwise (nan and infinities included).
std::int32_t step_count(double amountdouble);

// The step count of a run of this time and step, as the record will have
// it (its amount): run_steps(1, 1) == 2, run_steps(0.3, 0.1) == 3,
// run_steps(5, 0) == INT32_MIN.
std::int32_t run_steps(double time, double step);

// The lines a run of that many steps leaves in the trajectory file: one a
// step and the final position once more; a run of no step (a count of 0
// or below) leaves the starting position alone.
//   trajectory_lines(2) == 3, trajectory_lines(0) == 1,
//   trajectory_lines(INT32_MIN) == 1
long long trajectory_lines(std::int32_t steps);

#endif
