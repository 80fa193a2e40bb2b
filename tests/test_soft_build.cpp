// The program built on the software extended type against the program
// built on the x87's long double: generated dialogues of all three field
// models, console output and "Zapis.txt" compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "proc.h"

namespace {

class Dialogues {
 public:
  explicit Dialogues(unsigned seed) : rng_(seed) {}

  // A number of the kind a user types: a few decimals, often a small
  // integer, now and then zero.
  std::string number(double lo, double hi) {
    char buf[32];
    switch (rng_() % 6) {
      case 0: return "0";
      case 1: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::uniform_real_distribution<double>(lo, hi)(rng_))); break;
      default: std::snprintf(buf, sizeof buf, "%.3f", std::uniform_real_distribution<double>(lo, hi)(rng_));
    }
    return buf;
  }
  std::string vec(double lo, double hi) {
    return number(lo, hi) + " " + number(lo, hi) + " " + number(lo, hi) + "\n";
  }

  // A dialogue for model 1, 2 or 3 of at most a few thousand steps.  The
  // power-law exponents are integers from -2 to 4: the fields that fall
  // off or grow as r^-3 to r^3, which both builds compute alike.
  std::string make(int model) {
    std::string d = std::to_string(model) + "\n";
    for (int i = 0; i < 4; ++i) d += vec(-3, 3);
    if (model == 3) {
      for (int i = 0; i < 6; ++i) d += std::to_string(static_cast<int>(rng_() % 7) - 2) + (i < 5 ? " " : "\n");
    }
    char buf[64];
    const double step = std::uniform_real_distribution<double>(0.001, 0.05)(rng_);
    const double time = step * std::uniform_real_distribution<double>(1, 2000)(rng_);
    std::snprintf(buf, sizeof buf, "%.3f\n%.4f\n", time, step);
    return d + buf;
  }

  // A power-law dialogue with fractional exponents, every power off the
  // short path: the same exponent for a field's three components or three
  // of their own.  A long orbit starts next to the electric source (0.05
  // to 0.5 away) and runs 100,000 steps, where r is small and the powers
  // large; a short one starts anywhere and runs up to 2000 steps.
  std::string make_fractional(bool long_orbit) {
    std::string d = "3\n";
    char buf[160];
    const std::string source = vec(-3, 3);
    if (long_orbit) {
      // The particle between the two sources, close to the electric one,
      // moving across: a scattering orbit, chaotic, which a difference of
      // one unit in a field component changes visibly.
      double s[3];
      std::sscanf(source.c_str(), "%lf %lf %lf", &s[0], &s[1], &s[2]);
      const double dist = uniform(0.05, 0.3), angle = uniform(0, 6.283185307179586);
      std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f\n", s[0] + dist * std::cos(angle),
                    s[1] + dist * std::sin(angle), s[2]);
      d += buf + source;
      std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f\n", s[0] + 2 * dist * std::cos(angle + 0.3),
                    s[1] + 2 * dist * std::sin(angle + 0.3), s[2] + uniform(-0.1, 0.1));
      d += buf;
      std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f\n", -uniform(0.5, 3) * std::sin(angle),
                    uniform(0.5, 3) * std::cos(angle), uniform(-0.2, 0.2));
      d += buf;
    } else {
      d += vec(-3, 3) + source + vec(-3, 3) + vec(-3, 3);
    }
    for (int field = 0; field < 2; ++field) {
      const bool same = rng_() % 2 == 0;
      std::string n = exponent();
      for (int i = 0; i < 3; ++i) {
        if (!same && i > 0) n = exponent();
        d += n + (field == 1 && i == 2 ? "\n" : " ");
      }
    }
    if (long_orbit) return d + "100\n0.001\n";
    const double step = uniform(0.001, 0.05);
    std::snprintf(buf, sizeof buf, "%.3f\n%.4f\n", step * uniform(1, 2000), step);
    return d + buf;
  }

 private:
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // A fractional exponent: a half, a quarter or three decimals, -3 to 4.
  std::string exponent() {
    char buf[32];
    switch (rng_() % 3) {
      case 0: std::snprintf(buf, sizeof buf, "%.1f", static_cast<int>(rng_() % 7) - 2.5); break;
      case 1: std::snprintf(buf, sizeof buf, "%.2f", static_cast<int>(rng_() % 7) - 2.75); break;
      default: std::snprintf(buf, sizeof buf, "%.3f", uniform(-3, 4));
    }
    return buf;
  }
  std::mt19937 rng_;
};

// Runs both programs on one dialogue, compares console and file byte for
// byte; the number of lines of the trajectory.
int same_bytes(const std::string& dialogue) {
  TempDir a, b;
  const RunResult x87 = run_program(pole_binary(), a.path(), dialogue);
  const RunResult soft = run_program(POLE_SOFT_BINARY, b.path(), dialogue);
  EXPECT_EQ(x87.status, 0) << dialogue;
  EXPECT_EQ(soft.status, 0) << dialogue;
  EXPECT_EQ(soft.out, x87.out) << dialogue;
  const std::string za = read_file(a.file("Zapis.txt")), zb = read_file(b.file("Zapis.txt"));
  EXPECT_TRUE(za == zb) << "dialogue:\n" << dialogue;
  int lines = 0;
  for (char c : za) lines += c == '\n';
  return lines;
}

TEST(SoftBuild, SameBytesAsTheX87Build) {
  Dialogues gen(1312);
  int steps_lines = 0;
  for (int model = 1; model <= 3; ++model) {
    for (int i = 0; i < 40 && !HasFailure(); ++i) steps_lines += same_bytes(gen.make(model));
  }
  // The comparison covered real trajectories, not empty files.
  EXPECT_GT(steps_lines, 50000);
}

// Fractional exponents: the power off the short path, the same correctly
// rounded value in both builds.  40 short dialogues and 8 long orbits near
// the electric source, and one orbit on which the C library's powl (the
// x87 build's pow before it took the correctly rounded one) and the
// correctly rounded power part after some thousands of steps.
TEST(SoftBuild, FractionalExponentsSameBytes) {
  const int fixture = same_bytes(
      "3\n-0.0044 0.1966 -0.0800\n0 0 -0.080\n-0.1245 0.3731 -0.0769\n-1.456 -0.062 -0.106\n"
      "2.216 0.25 2.5 -1.75 -0.5 -0.75\n100\n0.001\n");
  EXPECT_EQ(fixture, 100002);
  Dialogues gen(2212);
  int steps_lines = 0;
  for (int i = 0; i < 40 && !HasFailure(); ++i) steps_lines += same_bytes(gen.make_fractional(false));
  for (int i = 0; i < 8 && !HasFailure(); ++i) {
    const int lines = same_bytes(gen.make_fractional(true));
    EXPECT_GT(lines, 100000);
    steps_lines += lines;
  }
  EXPECT_GT(steps_lines, 800000);
}

}  // namespace
