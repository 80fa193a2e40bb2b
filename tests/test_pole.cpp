// The simulation record: step count, the force-and-advance step, the drift
// step, the fields of both source models and the trajectory writer, against
// the worked numbers of the physics.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "format.h"
#include "pole.h"
#include "proc.h"
#include "record.h"
#include "texts.h"

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(StepCount, ConstructorTable) {
  struct Case {
    double time, step;
    std::int32_t amount;
  };
  const Case cases[] = {
      {1, 1, 2},          {0, 0.5, 1},          {-5, 1, -4},
      {10, 1, 11},        {0.3, 0.1, 3},        {0.7, 0.1, 7},
      {27.33, 0.01, 2734}, {19.15, 0.001, 19151}, {38.3, 0.001, 38301},
      {5, 0, INT32_MIN},  {0, 0, INT32_MIN},    {kNan, 1, INT32_MIN},
      {1, kNan, INT32_MIN}, {kInf, 1, INT32_MIN}, {1e300, 1e-300, INT32_MIN},
      {-1e300, 1e-300, INT32_MIN}, {1, kInf, 1},
  };
  for (const Case& c : cases) {
    Inputs in;
    in.time = c.time;
    in.step = c.step;
    Built b(in);
    EXPECT_EQ(b.rec.amount, c.amount) << "time " << c.time << " step " << c.step;
    EXPECT_EQ(b.printed, std::to_string(c.amount) + "\n");
  }
  // The table above tells the extended evaluation from plain doubles.
  volatile double t = 27.33, s = 0.01;
  EXPECT_EQ(static_cast<int>(t / s + 1), 2733);
}

TEST(StepCount, RangeBeforeConversion) {
  struct Case {
    double amountdouble;
    std::int32_t amount;
  };
  const Case cases[] = {
      {2147483647.9, 2147483647}, {2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN + 0}, {-2147483649.0, INT32_MIN},
      {-0.9, 0},                  {3.9999999999999996, 3},
      {kNan, INT32_MIN},          {kInf, INT32_MIN},
      {-kInf, INT32_MIN},         {1e19, INT32_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(step_count(c.amountdouble), c.amount) << c.amountdouble;
}

class Run : public testing::Test {
 protected:
  std::string zapis() const { return read_file(kZapis); }
  InTempDir cwd_;
};

TEST_F(Run, ElectricFieldAlone) {
  Inputs in;
  in.E[0] = 1;
  in.P[0] = 3;
  Built b(in);
  b.rec.shag();
  EXPECT_EQ(b.rec.Fsumm_x, -1.6);
  EXPECT_EQ(g12(b.rec.V_x), "-0.175631174533");
  EXPECT_EQ(g12(3 - b.rec.X), "0.0878155872667");
  EXPECT_EQ(b.rec.V_y, 0.0);
  EXPECT_EQ(b.rec.Y, 0.0);
}

TEST_F(Run, NoFieldMeansUniformMotion) {
  Inputs in;
  in.V[0] = 0.5;
  in.V[1] = -2;
  in.V[2] = 0.25;
  in.time = 3;
  Built b(in);
  b.rec.odnorodnoe();
  EXPECT_EQ(b.rec.X, 2.0);
  EXPECT_EQ(b.rec.Y, -8.0);
  EXPECT_EQ(b.rec.Z, 1.0);
  EXPECT_EQ(b.rec.V_y, -2.0);
  EXPECT_EQ(zapis(), line("0.5", "-2", "0.25") + line("1", "-4", "0.5") +
                     line("1.5", "-6", "0.75") + line("2", "-8", "1"));
}

TEST_F(Run, NoStepWhenAmountIsNotPositive) {
  for (double time : {-1.0, -5.0}) {
    for (int model = 0; model < 3; ++model) {
      Inputs in;
      in.V[0] = 1;
      in.P[0] = 1;
      in.time = time;
      Built b(in);
      ASSERT_LE(b.rec.amount, 0);
      if (model == 0) b.rec.odnorodnoe();
      if (model == 1) b.rec.standartnoe();
      if (model == 2) b.rec.proizvolnoe();
      EXPECT_EQ(b.rec.X, 1.0);
      EXPECT_EQ(b.rec.V_x, 1.0);
      EXPECT_FALSE(file_exists(kZapis));
    }
  }
}

TEST_F(Run, PointSourceWorkedStep) {
  Inputs in;
  in.P[0] = 1;  // source at the origin
  Built b(in);
  pole& p = b.rec;
  ASSERT_EQ(p.amount, 1);
  p.standartnoe();
  EXPECT_EQ(p.r, 1.0);
  EXPECT_EQ(p.E_x, 9.0);
  EXPECT_EQ(p.E_y, 0.0);
  EXPECT_EQ(p.Fsumm_x, -14.4);
  EXPECT_EQ(g12(p.V_x), "-1.5806805708");
  EXPECT_EQ(g12(p.X), "0.209659714599");
  EXPECT_EQ(zapis(), line("0.20966", "0", "0"));
}

TEST_F(Run, DriftStepOnTheSourcePoint) {
  // Built directly on a source point, which the dialogue never allows: on
  // both points, on the electric one alone (either model), on the magnetic
  // one alone (the power law).  The other point, where there is one, lies
  // off the particle, so only the point it sits on can make the drift.
  struct Case {
    bool on_e, on_b;
    int model;  // 1: point source, 2: power law
  };
  const Case cases[] = {{true, true, 1}, {true, true, 2}, {true, false, 1},
                        {true, false, 2}, {false, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on_e ? "on E" : "off E") + (c.on_b ? ", on B" : ", off B") +
                 ", model " + std::to_string(c.model));
    Inputs in;
    for (int k = 0; k < 3; ++k) {
      in.P[k] = 1;
      in.Eo[k] = c.on_e ? 1 : -3;
      in.Bo[k] = c.on_b ? 1 : 4;
    }
    in.V[0] = 1;
    in.V[1] = 2;
    in.V[2] = -4;
    in.E[0] = 7;  // must stay: no field is computed on the point
    in.B[2] = 5;
    in.step = 0.5;
    in.time = 0;  // one step
    Built b(in);
    pole& p = b.rec;
    if (c.model == 1) p.standartnoe(); else p.proizvolnoe();
    EXPECT_EQ(p.X, 1.5);
    EXPECT_EQ(p.Y, 2.0);
    EXPECT_EQ(p.Z, -1.0);
    EXPECT_EQ(p.V_x, 1.0);
    EXPECT_EQ(p.V_y, 2.0);
    EXPECT_EQ(p.V_z, -4.0);
    EXPECT_EQ(p.E_x, 7.0);
    EXPECT_EQ(p.B_z, 5.0);
    EXPECT_EQ(p.Fsumm_x, 0.0);
    EXPECT_EQ(p.r, 0.0);
  }
}

TEST_F(Run, DriftThenFieldAgain) {
  // After a full step the particle is pulled exactly onto the source; the
  // next step drifts with the velocity of that step, the one after computes
  // the field again.
  Inputs in;
  in.P[0] = 2;
  in.V[0] = -1;
  in.time = 1;
  in.step = 1;
  in.Eo[0] = 1;  // r = 1, E = 9, F = -14.4
  Built b(in);
  pole& p = b.rec;
  p.pole_tochki();
  p.shag();
  // Put the particle on the point by hand, as a coincidence would.
  p.X = 1;
  const double vx = p.V_x;
  p.dreif();
  EXPECT_EQ(p.X, 1 + vx);
  EXPECT_EQ(p.V_x, vx);
}

TEST_F(Run, PowerLawWorkedStep) {
  Inputs in;
  in.P[0] = 1;
  in.Bo[2] = 5;
  in.a = in.b = in.c = in.d = in.e = in.f = -2;
  Built b(in);
  pole& p = b.rec;
  p.proizvolnoe();
  EXPECT_EQ(p.re, 1.0);
  EXPECT_EQ(p.rb, std::sqrt(26.0));
  EXPECT_EQ(p.E_x, 9.0);
  // B = 30 (1, 0, -5) / 26^1.5, to 12 digits from a 40-digit evaluation:
  // the field of the start, taken before the step.
  EXPECT_EQ(g12(p.B_x), "0.226287848236");
  EXPECT_EQ(p.B_y, 0.0);
  EXPECT_EQ(g12(p.B_z), "-1.13143924118");
  EXPECT_EQ(p.Fb_x, 0.0);  // zero velocity, no magnetic force
  EXPECT_EQ(g12(p.X), "0.209659714599");
}

TEST_F(Run, PowerLawMinusOneAgreesWithPointSource) {
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * 20 - 10;
  };
  for (int i = 0; i < 1000; ++i) {
    Inputs in;
    for (int k = 0; k < 3; ++k) {
      in.P[k] = next();
      in.Eo[k] = next();
      in.Bo[k] = next();
    }
    in.a = in.b = in.c = -1;
    Built s(in), w(in);
    s.rec.pole_tochki();
    w.rec.pole_stepennoe();
    EXPECT_EQ(s.rec.r, w.rec.re);
    const double* ps[] = {&s.rec.E_x, &s.rec.E_y, &s.rec.E_z};
    const double* pw[] = {&w.rec.E_x, &w.rec.E_y, &w.rec.E_z};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(*ps[k], *pw[k], 4e-16 * std::fabs(*ps[k]) + 1e-300) << i;
  }
}

TEST_F(Run, ZapisAppendsToAnEarlierFile) {
  write_file(kZapis, "earlier line\n");
  Inputs in;
  in.P[0] = 1;
  in.P[1] = 2;
  in.P[2] = 3;
  Built b(in);
  b.rec.zapis(kZapis);
  b.rec.zapis(kZapis);
  EXPECT_EQ(zapis(), "earlier line\n" + line("1", "2", "3") + line("1", "2", "3"));
  EXPECT_EQ(b.rec.oshibka, 0);
}

TEST_F(Run, FailedAppendStopsTheRun) {
  ASSERT_EQ(mkdir(kZapis, 0755), 0);  // cannot be opened for writing
  Inputs in;
  in.V[0] = 1;
  in.time = 9;  // ten steps
  Built b(in);
  b.rec.odnorodnoe();
  EXPECT_EQ(b.rec.oshibka, EISDIR);
  EXPECT_EQ(b.rec.X, 1.0);  // the run stopped after the first step
}

TEST_F(Run, ProgressHookSeesEveryFewThousandSteps) {
  // 10000 steps: the hook sees the steps done before steps 0, 4096 and
  // 8192, in every model, and the run is the same as without it.
  struct Seen {
    std::vector<std::int32_t> done;
    static void note(void* self, std::int32_t d) { static_cast<Seen*>(self)->done.push_back(d); }
  };
  void (pole::*const models[])() = {&pole::odnorodnoe, &pole::standartnoe, &pole::proizvolnoe};
  for (auto model : models) {
    Inputs in;
    in.V[0] = 1;
    in.B[2] = 1;
    in.P[0] = 1;
    in.Bo[2] = 5;
    in.a = in.b = in.c = in.d = in.e = in.f = -2;
    in.time = 9999;
    Built hooked(in);
    Seen seen;
    hooked.rec.progress = &Seen::note;
    hooked.rec.progress_context = &seen;
    (hooked.rec.*model)();
    EXPECT_EQ(seen.done, (std::vector<std::int32_t>{0, 4096, 8192}));
    const std::string with = zapis();
    ASSERT_EQ(std::remove(kZapis), 0);
    Built plain(in);
    (plain.rec.*model)();
    EXPECT_EQ(zapis(), with);
    EXPECT_EQ(plain.rec.X, hooked.rec.X);
    ASSERT_EQ(std::remove(kZapis), 0);
  }
}

}  // namespace
