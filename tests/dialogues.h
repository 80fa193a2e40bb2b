// Generated dialogues of all three field models, for comparing two builds
// of the program byte for byte (tests/test_soft_build.cpp,
// tests/test_web_build.cpp).
#ifndef POLE_TESTS_DIALOGUES_H
#define POLE_TESTS_DIALOGUES_H

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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
  // max_steps bounds the run (a slower build is compared on fewer).
  std::string make(int model, double max_steps = 2000) {
    std::string d = std::to_string(model) + "\n";
    for (int i = 0; i < 4; ++i) d += vec(-3, 3);
    if (model == 3) {
      for (int i = 0; i < 6; ++i) d += std::to_string(static_cast<int>(rng_() % 7) - 2) + (i < 5 ? " " : "\n");
    }
    char buf[64];
    const double step = std::uniform_real_distribution<double>(0.001, 0.05)(rng_);
    const double time = step * std::uniform_real_distribution<double>(1, max_steps)(rng_);
    std::snprintf(buf, sizeof buf, "%.3f\n%.4f\n", time, step);
    return d + buf;
  }

  // A power-law dialogue with fractional exponents, every power off the
  // short path: the same exponent for a field's three components or three
  // of their own.  A long orbit starts next to the electric source (0.05
  // to 0.5 away) and runs 100,000 steps, where r is small and the powers
  // large; a short one starts anywhere and runs up to 2000 steps.
  std::string make_fractional(bool long_orbit, double max_steps = 2000) {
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
    std::snprintf(buf, sizeof buf, "%.3f\n%.4f\n", step * uniform(1, max_steps), step);
    return d + buf;
  }

  // A dialogue of model 1, 2 or 3 whose numbers are now and then at the
  // edges of double: huge (to 1.8e308, where a field times a velocity
  // overflows to inf and then nan), tiny (to the subnormal 4.9e-324), or
  // written with more digits than a double holds; the time and the step
  // sometimes tiny too.  At most max_steps steps.
  std::string make_extreme(int model, double max_steps) {
    std::string d = std::to_string(model) + "\n";
    for (int i = 0; i < 4; ++i) d += extreme() + " " + extreme() + " " + extreme() + "\n";
    if (model == 3) {
      for (int i = 0; i < 6; ++i) d += exponent() + (i < 5 ? " " : "\n");
    }
    char buf[96];
    const double steps = uniform(1, max_steps);
    if (rng_() % 4 == 0) {
      const double step = std::pow(10.0, -uniform(5, 300));
      std::snprintf(buf, sizeof buf, "%.6g\n%.6g\n", step * steps, step);
    } else {
      const double step = uniform(0.001, 0.05);
      std::snprintf(buf, sizeof buf, "%.3f\n%.4f\n", step * steps, step);
    }
    return d + buf;
  }

  // A dialogue of model 1, 2 or 3 with one answer that cannot be read
  // (the reason quoted, status 1), or that reads otherwise than it looks:
  // hexadecimal, inf and nan, a cut-off exponent, out of range, a decimal
  // comma, separators, brackets, a doubled sign, letters.
  std::string make_bad(int model, double max_steps) {
    std::string good = model == 3 && rng_() % 2 ? make_fractional(false, max_steps) : make(model, max_steps);
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < good.size();) {
      const std::size_t nl = good.find('\n', from);
      lines.push_back(good.substr(from, nl - from));
      from = nl + 1;
    }
    static const char* const kBad[] = {
        "abc", "0x1p3", "inf", "nan", "-inf", "1e", "1e+", "1e400", "-1e400", "1e-400", "1,5", ".",
        "-", "--1", "+-1", "1.2.3", "1e5.3", "0x10", "(1 2 3)", "1;2;3", "1,0,0", "1, 2, 3", "1 2",
        "1 2 3 4", "2147483648", "99999999999999999999", "\xd0\xb0", "1\xc2\xa0" "2 3", "\t"};
    const std::size_t at = rng_() % lines.size();
    const char* bad = kBad[rng_() % (sizeof kBad / sizeof *kBad)];
    // Either the whole answer, or one of its numbers.
    std::string& line = lines[at];
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || rng_() % 2 == 0)
      line = bad;
    else
      line = line.substr(0, blank + 1) + bad + line.substr(line.find(' ', blank + 1) == std::string::npos
                                                               ? line.size()
                                                               : line.find(' ', blank + 1));
    std::string d;
    for (const std::string& l : lines) d += l + "\n";
    return d;
  }

 private:
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // One number at the edges of double, or an ordinary one.
  std::string extreme() {
    static const char* const kEdges[] = {
        "1e300", "-1e300", "1.7976931348623157e308", "-1.7976931348623157e308", "1e-300",
        "4.9e-324", "-2.2250738585072014e-308", "123456789012345678901234567890",
        "0.000000000000000000001234567", "1e15", "-0", "1e-5", "3.4e38", "1e154"};
    if (rng_() % 3 != 0) return number(-3, 3);
    return kEdges[rng_() % (sizeof kEdges / sizeof *kEdges)];
  }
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

#endif
