// Reading answers: piped input keeps plain stream extraction; typed input
// reads the same numbers, and refuses what a person most likely mistyped.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "answers.h"

namespace {

using outcome = answers::outcome;
using reason = answers::reason;

TEST(TypedAnswers, NumbersTable) {
  struct Case {
    const char* input;
    int count;
    outcome result;
    std::vector<double> values;  // when ok
    reason why;                  // when refused
    const char* text;            // the typed text the hint shows
  };
  const Case cases[] = {
      {"1 2 3\n", 3, outcome::ok, {1, 2, 3}, reason::none, ""},
      {"  1\n\n2\t\n 3", 3, outcome::ok, {1, 2, 3}, reason::none, ""},
      {"+1.5 -.5 1e-3\n", 3, outcome::ok, {1.5, -0.5, 0.001}, reason::none, ""},
      {"1e-400\n", 1, outcome::ok, {0}, reason::none, ""},  // underflow is a number
      {"0,1\n", 1, outcome::refused, {}, reason::decimal_comma, "0,1"},
      {"1,5 0 0\n", 3, outcome::refused, {}, reason::decimal_comma, "1,5"},
      {"1 -0,25e3 0\n", 3, outcome::refused, {}, reason::decimal_comma, "-0,25e3"},
      // A comma with no digit after it is no decimal comma: the next
      // number cannot be read.
      {"1, 2, 3\n", 3, outcome::refused, {}, reason::not_a_number, ","},
      {"abc def\n", 1, outcome::refused, {}, reason::not_a_number, "abc"},
      {"1 2 x3\n", 3, outcome::refused, {}, reason::not_a_number, "x3"},
      {"-\n", 1, outcome::refused, {}, reason::not_a_number, "-"},
      {"1e400\n", 1, outcome::refused, {}, reason::too_large, "1e400"},
      {"-1e400 0\n", 1, outcome::refused, {}, reason::too_large, "-1e400"},
      {"", 1, outcome::ended, {}, reason::none, ""},
      {" \n\t\n", 1, outcome::ended, {}, reason::none, ""},
      {"1 2\n", 3, outcome::ended, {}, reason::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    answers a(in, true);
    double v[6] = {};
    ASSERT_EQ(a.numbers(v, c.count), c.result);
    if (c.result == outcome::ok) {
      EXPECT_EQ(std::vector<double>(v, v + c.count), c.values);
    }
    if (c.result == outcome::refused) {
      EXPECT_EQ(a.why(), c.why);
      EXPECT_EQ(a.typed_text(), c.text);
    }
  }
}

TEST(TypedAnswers, RefusalDropsTheRestOfTheLineOnly) {
  std::istringstream in("1 x 5 6\n7 8\n9,5 1\n2\n");
  answers a(in, true);
  double v[3] = {};
  EXPECT_EQ(a.numbers(v, 3), outcome::refused);
  EXPECT_EQ(a.numbers(v, 3), outcome::refused);  // 7 8, then 9,5
  EXPECT_EQ(a.corrected(), "9.5");
  EXPECT_EQ(a.numbers(v, 1), outcome::ok);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
}

TEST(TypedAnswers, LongTextIsShortenedAtACharacterBoundary) {
  // A letter of one byte, then 30 of two: the cut at 40 bytes falls inside
  // the 20th two-byte letter, which goes whole.
  std::string word = "a";
  for (int i = 0; i < 30; ++i) word += "ж";
  std::istringstream in(word + " 1\n");
  answers a(in, true);
  double v = 0;
  ASSERT_EQ(a.numbers(&v, 1), outcome::refused);
  std::string expect = "a";
  for (int i = 0; i < 19; ++i) expect += "ж";
  EXPECT_EQ(a.typed_text(), expect + "...");
}

TEST(TypedAnswers, MenuChoice) {
  struct Case {
    const char* input;
    outcome result;
    int n;
    reason why;
    const char* text;
  };
  const Case cases[] = {
      {"1\n", outcome::ok, 1, reason::none, ""},
      {"-7\n", outcome::ok, -7, reason::none, ""},
      {"2 .5\n", outcome::ok, 2, reason::none, ""},  // the .5 is the next answer's
      {"2.5\n", outcome::refused, 0, reason::fraction, "2.5"},
      {"2,5\n", outcome::refused, 0, reason::fraction, "2,5"},
      {"abc\n", outcome::refused, 0, reason::not_a_number, "abc"},
      {"99999999999\n", outcome::refused, 0, reason::too_large, "99999999999"},
      {"-99999999999\n", outcome::refused, 0, reason::too_large, "-99999999999"},
      {"", outcome::ended, 0, reason::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    answers a(in, true);
    int n = 0;
    ASSERT_EQ(a.whole(n), c.result);
    if (c.result == outcome::ok) {
      EXPECT_EQ(n, c.n);
    }
    if (c.result == outcome::refused) {
      EXPECT_EQ(a.why(), c.why);
      EXPECT_EQ(a.typed_text(), c.text);
    }
  }
}

TEST(PipedAnswers, PlainExtraction) {
  // The comma ends the number; the menu's 2.5 reads 2 and leaves .5.
  std::istringstream in("2.5 0,1 7\n");
  answers a(in, false);
  int n = 0;
  double v[2] = {};
  ASSERT_EQ(a.whole(n), outcome::ok);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(a.numbers(v, 2), outcome::ok);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.0);
  // ",1" cannot be read, and nothing after it is read either.
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
  std::istringstream words("abc\n1\n");
  answers b(words, false);
  EXPECT_EQ(b.whole(n), outcome::ended);
  EXPECT_EQ(b.whole(n), outcome::ended);
}

TEST(TypedAnswers, SameNumbersAsPiped) {
  // Whatever typed input accepts, piped input reads the same, bit for bit.
  const char* const inputs[] = {
      "1 2 3 4 5 6",
      "0.1 0.2 0.30000000000000004 1e308 -1e-308 4.9406564584124654e-324",
      "+0 -0 .5 5. 1E+2 00012",
      "123456789012345678901234567890 -2.2250738585072011e-308 1e-5 3 2 1",
      "0.1\n\n-7\n 8\t9\n10 11",
  };
  for (const char* text : inputs) {
    SCOPED_TRACE(text);
    std::istringstream t(text), p(text);
    answers typed(t, true), piped(p, false);
    double a[6] = {}, b[6] = {};
    ASSERT_EQ(typed.numbers(a, 6), outcome::ok);
    ASSERT_EQ(piped.numbers(b, 6), outcome::ok);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(std::signbit(a[i]), std::signbit(b[i]));
      EXPECT_EQ(a[i], b[i]);
    }
  }
}

}  // namespace
