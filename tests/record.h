// The simulation record built from its 26 inputs for a test, the inputs
// named as in the physics (E, V, B, the position P, the source points Eo
// and Bo, the exponents), and numbers written as the worked values are
// given.
//
//   Inputs in;
//   in.V[0] = 1;
//   in.B[2] = 1;
//   in.time = 1;
//   Built b(in);          // b.rec.amount == 2, b.printed == "2\n"
//   b.rec.shag();
//   g12(b.rec.Y)          // "0.0878155872667"
#ifndef POLE_TESTS_RECORD_H
#define POLE_TESTS_RECORD_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pole.h"

// A value as %.12g writes it: the worked numbers are given to 12 digits.
inline std::string g12(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return buf;
}

struct Inputs {
  double E[3] = {0, 0, 0}, V[3] = {0, 0, 0}, B[3] = {0, 0, 0}, P[3] = {0, 0, 0};
  double step = 1, time = 0;
  double Eo[3] = {0, 0, 0}, Bo[3] = {0, 0, 0};
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// Builds the record, keeping its step-count line off the test's output:
// members are built in order, so the capture starts before the record and
// ends after it.  The argument order is the constructor's.
struct Built {
  struct Capture {
    Capture() { testing::internal::CaptureStdout(); }
  } capture;
  pole rec;
  std::string printed;

  explicit Built(const Inputs& in)
      : rec(in.E[0], in.E[1], in.E[2], in.V[0], in.V[1], in.V[2], in.B[0],
            in.B[1], in.B[2], in.P[0], in.P[1], in.P[2], in.step, in.time,
            in.Eo[0], in.Eo[1], in.Eo[2], in.Bo[0], in.Bo[1], in.Bo[2], in.a,
            in.b, in.c, in.d, in.e, in.f),
        printed(testing::internal::GetCapturedStdout()) {}
};

#endif
