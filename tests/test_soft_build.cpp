// The program built on the software extended type against the program
// built on the x87's long double: generated dialogues of all three field
// models, console output and "Zapis.txt" compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "dialogues.h"
#include "proc.h"

namespace {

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
