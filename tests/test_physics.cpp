// The physics of a step stated apart from the program: a symmetry that
// the force and the step obey exactly, and worked values along each axis
// whose numbers come from the formulas of the physics, computed by hand
// or to 40 digits elsewhere, never from a file the program wrote.
//
// Every worked step along z has its twins along x and y, so that a term
// written with the wrong component or the wrong sign in one of the three
// lines of a formula shows here, whichever line it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "pole.h"
#include "proc.h"
#include "record.h"
#include "texts.h"

namespace {

// Cyclic permutation of the axes: (x, y, z) -> (z, x, y), the new x being
// the old z.  Applied to every input vector of a run.
void rotate(double v[3]) {
  const double z = v[2];
  v[2] = v[1];
  v[1] = v[0];
  v[0] = z;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Physics : public testing::Test {
 protected:
  InTempDir cwd_;  // the runs append their lines here
};

TEST_F(Physics, UniformRunIsTheSameInRotatedAxes) {
  // The Lorentz force q (E + V x B) and the step commute with a cyclic
  // permutation of the axes, and so do the roundings: each component of
  // V x B is a difference of two products whose order and sign rotate with
  // the axes, and a - b is exactly -(b - a), (-q) x exactly q (-x).  So a
  // run in rotated axes is the rotated run, bit for bit, at every step.
  Inputs in;
  const double V[3] = {0.3, -1.1, 0.7}, B[3] = {0.2, 0.9, -1.3}, E[3] = {0.05, -0.02, 0.11},
               P[3] = {1.5, -0.25, 2};
  std::memcpy(in.V, V, sizeof V);
  std::memcpy(in.B, B, sizeof B);
  std::memcpy(in.E, E, sizeof E);
  std::memcpy(in.P, P, sizeof P);
  in.step = 0.01;
  Inputs turned = in;
  for (double* v : {turned.V, turned.B, turned.E, turned.P}) rotate(v);
  Built a(in), b(turned);
  for (int step = 1; step <= 300; ++step) {
    a.rec.prodvizhenie();
    b.rec.prodvizhenie();
    const double pa[3] = {a.rec.X, a.rec.Y, a.rec.Z}, pb[3] = {b.rec.X, b.rec.Y, b.rec.Z};
    const double va[3] = {a.rec.V_x, a.rec.V_y, a.rec.V_z}, vb[3] = {b.rec.V_x, b.rec.V_y, b.rec.V_z};
    for (int k = 0; k < 3; ++k) {
      // The rotated run's component k is the plain run's component k - 1.
      const int from = (k + 2) % 3;
      ASSERT_TRUE(same_bits(pb[k], pa[from])) << "step " << step << ", axis " << k;
      ASSERT_TRUE(same_bits(vb[k], va[from])) << "step " << step << ", axis " << k;
    }
  }
  // The run went somewhere: all three coordinates moved.
  EXPECT_NE(a.rec.X, P[0]);
  EXPECT_NE(a.rec.Y, P[1]);
  EXPECT_NE(a.rec.Z, P[2]);
}

TEST_F(Physics, GyrationAboutEachAxis) {
  // A unit speed at right angles to a unit field: the force q V x B has
  // magnitude 1.6 and, q being negative, points along -(V x B).  With V
  // along x and B along z, V x B is -y and the particle turns toward +y;
  // the same turn about x (V along y) and about y (V along z).  The worked
  // numbers: V_perp = 1.6 / 9.11 = 0.175631174533 after one step, the
  // displacement half of it; after the second, the velocity has turned on.
  // Each step appends its position, the components in their own columns;
  // the uniform model's run makes its two steps (time 1, step 1) the same.
  struct Case {
    int v, b, turn;  // the axis of V, of B, and the one the particle turns to
  };
  const Case cases[] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("V along " + std::to_string(c.v) + ", B along " + std::to_string(c.b));
    Inputs in;
    in.V[c.v] = 1;
    in.B[c.b] = 1;
    in.time = 1;
    Built built(in);
    pole& p = built.rec;
    ASSERT_EQ(p.amount, 2);
    const double* pos[3] = {&p.X, &p.Y, &p.Z};
    const double* vel[3] = {&p.V_x, &p.V_y, &p.V_z};
    const double* fb[3] = {&p.Fb_x, &p.Fb_y, &p.Fb_z};
    p.shag();
    EXPECT_EQ(*fb[c.turn], 1.6);
    EXPECT_EQ(*fb[c.v], 0.0);
    EXPECT_EQ(*fb[c.b], 0.0);
    EXPECT_EQ(g12(*vel[c.v]), "1");
    EXPECT_EQ(g12(*vel[c.turn]), "0.175631174533");
    EXPECT_EQ(*vel[c.b], 0.0);
    EXPECT_EQ(g12(*pos[c.v]), "1");
    EXPECT_EQ(g12(*pos[c.turn]), "0.0878155872667");
    EXPECT_EQ(*pos[c.b], 0.0);
    p.shag();
    EXPECT_EQ(g12(*vel[c.v]), "0.969153690532");
    EXPECT_EQ(g12(*vel[c.turn]), "0.351262349067");
    EXPECT_EQ(g12(*pos[c.v]), "1.98457684527");
    EXPECT_EQ(g12(*pos[c.turn]), "0.351262349067");
    EXPECT_EQ(*pos[c.b], 0.0);
    // The two lines in the file's format: 6 significant digits.
    std::string first[3], second[3];
    first[c.v] = "1", first[c.turn] = "0.0878156", first[c.b] = "0";
    second[c.v] = "1.98458", second[c.turn] = "0.351262", second[c.b] = "0";
    const std::string lines = line(first[0], first[1], first[2]) + line(second[0], second[1], second[2]);
    EXPECT_EQ(read_file(kZapis), lines);
    ASSERT_EQ(std::remove(kZapis), 0);
    Built run(in);
    run.rec.odnorodnoe();
    EXPECT_EQ(read_file(kZapis), lines);
    EXPECT_TRUE(same_bits(run.rec.X, p.X) && same_bits(run.rec.Y, p.Y) && same_bits(run.rec.Z, p.Z));
    ASSERT_EQ(std::remove(kZapis), 0);
  }
}

TEST_F(Physics, MagneticForceHasEachComponentsSign) {
  // V x B for the six pairs of unit axes: (x, y) gives +z, (y, x) gives -z,
  // and cyclically.  The force is q times it, q = -1.6.
  struct Case {
    int v, b, axis;
    double force;
  };
  const Case cases[] = {{0, 1, 2, -1.6}, {1, 0, 2, 1.6}, {1, 2, 0, -1.6},
                        {2, 1, 0, 1.6},  {2, 0, 1, -1.6}, {0, 2, 1, 1.6}};
  for (const Case& c : cases) {
    Inputs in;
    in.V[c.v] = 1;
    in.B[c.b] = 1;
    Built built(in);
    built.rec.prodvizhenie();
    const double f[3] = {built.rec.Fb_x, built.rec.Fb_y, built.rec.Fb_z};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(f[k], k == c.axis ? c.force : 0.0) << "V " << c.v << ", B " << c.b << ", component " << k;
  }
}

// A displacement from the source with a whole length, r = 7, and its
// components in the three rotations, so that each field component meets
// each of the values 2, 3 and 6; the source itself has three different
// coordinates, so that a component taken from another coordinate of it
// shows.
const double kSource[3] = {1, -2, 3};
const double kShift[3][3] = {{2, 3, 6}, {6, 2, 3}, {3, 6, 2}};

TEST_F(Physics, PointSourceFieldAlongEachAxis) {
  // E = ke (P - S) / r^2 with ke = 9 and r = 7: 9 * 2 / 49, 9 * 3 / 49,
  // 9 * 6 / 49.
  const std::string value_of[7] = {"", "", "0.367346938776", "0.551020408163", "", "", "1.10204081633"};
  for (const auto& d : kShift) {
    Inputs in;
    for (int k = 0; k < 3; ++k) {
      in.Eo[k] = kSource[k];
      in.P[k] = kSource[k] + d[k];
    }
    Built built(in);
    built.rec.pole_tochki();
    EXPECT_EQ(built.rec.r, 7.0);
    EXPECT_EQ(g12(built.rec.E_x), value_of[static_cast<int>(d[0])]);
    EXPECT_EQ(g12(built.rec.E_y), value_of[static_cast<int>(d[1])]);
    EXPECT_EQ(g12(built.rec.E_z), value_of[static_cast<int>(d[2])]);
  }
}

TEST_F(Physics, PowerLawComponentsEachWithItsOwnPowerAndCoordinate) {
  // E_i = re^(n_i - 1) ke (P_i - S_i) with re = 7 and the displacement
  // (2, 3, 6); B_i = rb^(n_i - 1) kb (P_i - S_i) with rb = 3 and the
  // displacement (1, 2, 2).  Whole exponents give the short path of the
  // power, fractional ones the general one; the values to 12 digits from
  // a 40-digit evaluation of the same formulas (27 / sqrt 7, 30 / sqrt 3).
  struct Case {
    double a, b, c, d, e, f;
    const char* E[3];
    const char* B[3];
  };
  const Case cases[] = {
      {1, 2, -1, 2, 0, 3, {"18", "189", "1.10204081633"}, {"90", "20", "540"}},
      // The inverse square and the field that stays: 18 / 7^3, 27 / 7;
      // 30 / 3^3, 60.
      {-2, 0, 1, -2, 1, 1, {"0.0524781341108", "3.85714285714", "54"}, {"1.11111111111", "60", "60"}},
      {0.5, 1.5, 2.5, -0.5, 0.25, -1.75,
       {"6.80336051417", "71.4352853987", "1000.09399558"},
       {"5.7735026919", "26.321480259", "2.92460891767"}},
      // Two components sharing an exponent that the third does not: the
      // power taken once serves both, and only they.
      {2, 0.5, 2, 0.5, 2, 2, {"126", "10.2050407712", "378"}, {"17.3205080757", "180", "180"}},
  };
  // The magnetic source at P - (1, 2, 2) = (2, -1, 7): three coordinates
  // again, none equal to another's.
  const double e_shift[3] = {2, 3, 6}, b_shift[3] = {1, 2, 2};
  for (const Case& c : cases) {
    Inputs in;
    for (int k = 0; k < 3; ++k) {
      in.Eo[k] = kSource[k];
      in.P[k] = kSource[k] + e_shift[k];
      in.Bo[k] = in.P[k] - b_shift[k];
    }
    in.a = c.a;
    in.b = c.b;
    in.c = c.c;
    in.d = c.d;
    in.e = c.e;
    in.f = c.f;
    Built built(in);
    pole& p = built.rec;
    p.pole_stepennoe();
    EXPECT_EQ(p.re, 7.0);
    EXPECT_EQ(p.rb, 3.0);
    EXPECT_EQ(g12(p.E_x), c.E[0]) << c.a;
    EXPECT_EQ(g12(p.E_y), c.E[1]) << c.b;
    EXPECT_EQ(g12(p.E_z), c.E[2]) << c.c;
    EXPECT_EQ(g12(p.B_x), c.B[0]) << c.d;
    EXPECT_EQ(g12(p.B_y), c.B[1]) << c.e;
    EXPECT_EQ(g12(p.B_z), c.B[2]) << c.f;
  }
}

}  // namespace
