// The number format against literal strings and against the C library's
// printf("%.6g") as an independent reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "format.h"

namespace {

std::string fmt(double v, int exp_digits = 3) {
  char buf[kNumberMax];
  return std::string(buf, format_number(v, buf, exp_digits));
}

// printf's %.6g with the exponent widened to three digits: the reference.
std::string printf_reference(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string s = buf;
  std::size_t e = s.find('e');
  if (e != std::string::npos && s.size() - (e + 2) < 3) s.insert(e + 2, "0");
  return s;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(NumberFormat, LiteralTable) {
  struct Case {
    double v;
    const char* three;  // exponent of at least three digits
    const char* two;    // PRINTF_EXPONENT_DIGITS=2
  };
  const Case cases[] = {
      {1, "1", "1"},
      {0, "0", "0"},
      {-0.0, "-0", "-0"},
      {0.0878155872667, "0.0878156", "0.0878156"},
      {0.351262349067, "0.351262", "0.351262"},
      {1.98457684527, "1.98458", "1.98458"},
      {0.209659714599, "0.20966", "0.20966"},
      {0.790340285401, "0.79034", "0.79034"},
      {-0.175631174533, "-0.175631", "-0.175631"},
      {1234567, "1.23457e+006", "1.23457e+06"},
      {1e7, "1e+007", "1e+07"},
      {0.0000001, "1e-007", "1e-07"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "1e-005", "1e-05"},
      {123456, "123456", "123456"},
      {999999.5, "1e+006", "1e+06"},     // exact tie, rounds to even
      {1000.125, "1000.12", "1000.12"},  // exact tie, rounds to even
      {1000.375, "1000.38", "1000.38"},
      {2.5, "2.5", "2.5"},
      {1e100, "1e+100", "1e+100"},
      {-1.5e-300, "-1.5e-300", "-1.5e-300"},
      {1.7976931348623157e308, "1.79769e+308", "1.79769e+308"},
      {4.9406564584124654e-324, "4.94066e-324", "4.94066e-324"},
      {kInf, "inf", "inf"},
      {-kInf, "-inf", "-inf"},
      {kNan, "nan", "nan"},
      {-kNan, "nan", "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmt(c.v, 3), c.three) << "value " << c.three;
    EXPECT_EQ(fmt(c.v, 2), c.two) << "value " << c.two;
  }
}

TEST(NumberFormat, MatchesPrintfOnRandomDoubles) {
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 200000; ++i) {
    double v;
    if (i % 2 == 0) {
      // Any bit pattern: covers denormals, huge and tiny values.
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      if (std::isnan(v)) continue;
    } else {
      // Values of the size a trajectory has, where the notation switches.
      v = mantissa(rng) * std::pow(10.0, exponent(rng));
    }
    ASSERT_EQ(fmt(v), printf_reference(v)) << "bits of " << printf_reference(v);
  }
}

TEST(NumberFormat, MatchesPrintfNearRoundingTies) {
  // Doubles nearest to a tie between two 6-digit results, and their
  // neighbours: whether they round up depends on the exact binary value,
  // which printf knows.  Decade boundaries (999999.5 * 10^j) are included,
  // where rounding up changes the exponent, and so are exact ties.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> six(100000, 999999);
  std::uniform_int_distribution<int> exponent(-25, 32);
  auto check_around = [](double t) {
    double lo = std::nextafter(t, 0.0), hi = std::nextafter(t, 2 * t);
    for (double v : {t, lo, hi, -t, -lo, -hi})
      ASSERT_EQ(fmt(v), printf_reference(v)) << printf_reference(v);
  };
  for (int i = 0; i < 50000; ++i) {
    const int k = exponent(rng);
    check_around((six(rng) + 0.5) * std::pow(10.0, k - 5));
    check_around(999999.5 * std::pow(10.0, k - 5));
    check_around(std::pow(10.0, k));
  }
  for (int n = 100000; n < 100200; ++n) check_around(n + 0.5);  // exact ties
  for (double v : {0.0001, 0.00009999995, 0.000099999949999, 99999.95, 999999.4999999})
    check_around(v);
}

TEST(TrajectoryLine, FieldsOfTwenty) {
  char buf[kLineMax];
  struct Case {
    double x, y, z;
    std::string line;
  };
  const Case cases[] = {
      {1, 2, 3, "1" + std::string(19, ' ') + "2" + std::string(19, ' ') + "3\n"},
      {1.98457684527, 0.351262349067, 0,
       "1.98458" + std::string(12, ' ') + "0.351262" + std::string(19, ' ') + "0\n"},
      {-1234567, 1e-7, -kInf,
       "-1.23457e+006" + std::string(14, ' ') + "1e-007" + std::string(16, ' ') + "-inf\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(buf, format_line(c.x, c.y, c.z, buf, 3)), c.line);

  EXPECT_EQ(std::string(buf, format_line(1e7, 0, 0, buf, 2)),
            "1e+07" + std::string(19, ' ') + "0" + std::string(19, ' ') + "0\n");
}

TEST(ExponentDigits, EnvironmentRule) {
  struct Case {
    const char* value;
    int digits;
  };
  const Case cases[] = {{nullptr, 3}, {"", 3}, {"0", 2}, {"1", 2}, {"2", 2},
                        {"2x", 2},    {"3", 3}, {"9", 3}, {"x2", 3}, {" 2", 3},
                        {"-2", 3}};
  for (const Case& c : cases)
    EXPECT_EQ(exponent_digits_from(c.value), c.digits)
        << (c.value ? c.value : "(unset)");
}

}  // namespace
