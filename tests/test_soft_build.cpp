// The program built on the software extended type against the program
// built on the x87's long double: generated dialogues of all three field
// models, console output and "Zapis.txt" compared byte for byte.
#include <gtest/gtest.h>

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

 private:
  std::mt19937 rng_;
};

TEST(SoftBuild, SameBytesAsTheX87Build) {
  Dialogues gen(1312);
  int steps_lines = 0;
  for (int model = 1; model <= 3; ++model) {
    for (int i = 0; i < 40; ++i) {
      const std::string dialogue = gen.make(model);
      TempDir a, b;
      const RunResult x87 = run_program(pole_binary(), a.path(), dialogue);
      const RunResult soft = run_program(POLE_SOFT_BINARY, b.path(), dialogue);
      ASSERT_EQ(x87.status, 0) << dialogue;
      ASSERT_EQ(soft.status, 0) << dialogue;
      ASSERT_EQ(soft.out, x87.out) << dialogue;
      const std::string za = read_file(a.file("Zapis.txt")), zb = read_file(b.file("Zapis.txt"));
      ASSERT_TRUE(za == zb) << "model " << model << ", dialogue:\n" << dialogue;
      for (char c : za) steps_lines += c == '\n';
    }
  }
  // The comparison covered real trajectories, not empty files.
  EXPECT_GT(steps_lines, 50000);
}

}  // namespace
