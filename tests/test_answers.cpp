// Reading answers: piped input keeps plain stream extraction; typed input
// reads the same numbers, and refuses what a person most likely mistyped.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"
#include "lookalikes.h"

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
    const char* corrected;       // the proposal, when there is one
    int at;                      // which number of the answer was refused
  };
  const Case cases[] = {
      {"1 2 3\n", 3, outcome::ok, {1, 2, 3}, reason::none, "", "", 0},
      {"  1\n\n2\t\n 3", 3, outcome::ok, {1, 2, 3}, reason::none, "", "", 0},
      {"+1.5 -.5 1e-3\n", 3, outcome::ok, {1.5, -0.5, 0.001}, reason::none, "", "", 0},
      {"1e-400\n", 1, outcome::ok, {0}, reason::none, "", "", 0},  // underflow is a number
      // A decimal comma: the proposal is the whole answer with points.
      {"0,1\n", 1, outcome::refused, {}, reason::decimal_comma, "0,1", "0.1", 0},
      {"1,5 0 0\n", 3, outcome::refused, {}, reason::decimal_comma, "1,5 0 0", "1.5 0 0", 0},
      {"1 -0,25e3 0\n", 3, outcome::refused, {}, reason::decimal_comma, "1 -0,25e3 0",
       "1 -0.25e3 0", 1},
      {"7 8\n9,5\n", 3, outcome::refused, {}, reason::decimal_comma, "7 8 9,5", "7 8 9.5", 2},
      // Commas, semicolons and the echo's brackets between the numbers.
      {"1,0,0\n", 3, outcome::refused, {}, reason::separators, "1,0,0", "1 0 0", 0},
      {"1, 2, 3\n", 3, outcome::refused, {}, reason::separators, "1, 2, 3", "1 2 3", 0},
      {"(1;0;0)\n", 3, outcome::refused, {}, reason::separators, "(1;0;0)", "1 0 0", 0},
      {"1;2;3;4;5;6\n", 6, outcome::refused, {}, reason::separators, "1;2;3;4;5;6",
       "1 2 3 4 5 6", 0},
      // No proposal that would itself be refused or misread: "1.0,0"
      // would become "1.0.0", "1,5" at a vector would be one number of three.
      {"1.0,0\n", 3, outcome::refused, {}, reason::not_a_number, "1.0,0", "", 0},
      {"1.0.0\n", 3, outcome::refused, {}, reason::not_a_number, "1.0.0", "", 0},
      {"1,5\n", 3, outcome::refused, {}, reason::not_a_number, "1,5", "", 0},
      {"1,5,0,0\n", 3, outcome::refused, {}, reason::not_a_number, "1,5,0,0", "", 0},
      // Anything after the numbers asked for, on their line.
      {"0 0 1 5\n", 3, outcome::refused, {}, reason::extra, "5", "", 0},
      {"1 0 0 м/с\n", 3, outcome::refused, {}, reason::extra, "м/с", "", 0},
      {"1\n2 3 4 5\n", 3, outcome::refused, {}, reason::extra, "4 5", "", 0},
      {"2 1\n", 1, outcome::refused, {}, reason::extra, "1", "", 0},
      {"5м/с\n", 1, outcome::refused, {}, reason::not_a_number, "5м/с", "", 0},
      {"abc def\n", 1, outcome::refused, {}, reason::not_a_number, "abc", "", 0},
      {"1 2 x3\n", 3, outcome::refused, {}, reason::not_a_number, "x3", "", 2},
      {"1 2\nx\n", 3, outcome::refused, {}, reason::not_a_number, "x", "", 2},
      {"-2 -2\n-2 q\n", 6, outcome::refused, {}, reason::not_a_number, "q", "", 3},
      {"-\n", 1, outcome::refused, {}, reason::not_a_number, "-", "", 0},
      // An arrow key without line editing: shown, not obeyed.
      {"\x1b[A\n", 1, outcome::refused, {}, reason::not_a_number, "^[[A", "", 0},
      {"1e400\n", 1, outcome::refused, {}, reason::too_large, "1e400", "", 0},
      {"-1e400 0\n", 1, outcome::refused, {}, reason::too_large, "-1e400", "", 0},
      {"", 1, outcome::ended, {}, reason::none, "", "", 0},
      {" \n\t\n", 1, outcome::ended, {}, reason::none, "", "", 0},
      {"1 2\n", 3, outcome::ended, {}, reason::none, "", "", 0},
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
      EXPECT_EQ(a.corrected(), c.corrected);
      if (c.why == reason::not_a_number) {
        EXPECT_EQ(a.refused_at(), c.at);
      }
    }
  }
}

TEST(TypedAnswers, EveryProposalReadsAsTheAnswer) {
  // What a hint proposes, typed as it stands, is taken: never refused again.
  const std::pair<const char*, int> inputs[] = {
      {"0,1", 1}, {"1,5 0 0", 3}, {"1,0,0", 3}, {"(1;0;0)", 3}, {"1, 2, 3", 3},
      {"-0,5;2,5;1e3", 3}, {"1,5, 2,5, 3,5", 3}, {"1 2 3 4 5,5", 6}, {"(1;2;3;4;5;6)", 6},
  };
  for (const auto& [text, count] : inputs) {
    SCOPED_TRACE(text);
    std::istringstream in(std::string(text) + "\n");
    answers a(in, true);
    double v[6] = {};
    ASSERT_EQ(a.numbers(v, count), outcome::refused);
    ASSERT_NE(a.corrected(), "");
    std::istringstream again(a.corrected() + "\n"), piped(a.corrected() + "\n");
    answers b(again, true), p(piped, false);
    double w[6] = {}, x[6] = {};
    EXPECT_EQ(b.numbers(w, count), outcome::ok);
    EXPECT_EQ(p.numbers(x, count), outcome::ok);
    EXPECT_EQ(std::vector<double>(w, w + count), std::vector<double>(x, x + count));
  }
}

TEST(TypedAnswers, RefusalDropsTheRestOfTheLineOnly) {
  std::istringstream in("1 x 5 6\n7 8\n9,5 1\n2\n");
  answers a(in, true);
  double v[3] = {};
  EXPECT_EQ(a.numbers(v, 3), outcome::refused);
  EXPECT_EQ(a.numbers(v, 3), outcome::refused);  // 7 8, then 9,5 1: one number too many
  EXPECT_EQ(a.why(), reason::not_a_number);
  EXPECT_EQ(a.typed_text(), "9,5");
  EXPECT_EQ(a.numbers(v, 1), outcome::ok);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
  // Without a terminal there is nothing typed ahead to drop.
  EXPECT_FALSE(a.drop_typed_ahead());
}

TEST(TypedAnswers, EndInsideALine) {
  // Ctrl-D after "1 2": the line has no line end.
  std::istringstream part("1 2");
  answers a(part, true);
  double v[3] = {};
  EXPECT_EQ(a.numbers(v, 3), outcome::ended);
  EXPECT_TRUE(a.ended_mid_line());
  std::istringstream whole("1 2\n");
  answers b(whole, true);
  EXPECT_EQ(b.numbers(v, 3), outcome::ended);
  EXPECT_FALSE(b.ended_mid_line());
}

TEST(TypedAnswers, YesOrNo) {
  struct Case {
    const char* text;
    outcome result;
    bool yes;
    std::vector<std::uint32_t> named;  // refused: the characters named
  };
  const Case cases[] = {
      {"д", outcome::ok, true, {}},   {"Да", outcome::ok, true, {}},   {" YES ", outcome::ok, true, {}},
      {"н", outcome::ok, false, {}},  {"НЕТ", outcome::ok, false, {}}, {"n", outcome::ok, false, {}},
      {"No", outcome::ok, false, {}}, {"", outcome::refused, false, {}}, {"да нет", outcome::refused, false, {}},
      {"1", outcome::refused, false, {}},
      // The key of «н» in the Russian layout types y in the Latin one: a
      // "y" may mean either, and is asked again.
      {"y", outcome::refused, false, {}}, {"Y", outcome::refused, false, {}},
      {"y\u00A0", outcome::refused, false, {}},
      // Look-alike spaces are blanks, invisible characters go, as in a
      // number; what still cannot be read is named.
      {"нет\u00A0", outcome::ok, false, {}},
      {"\u2003да\u202F", outcome::ok, true, {}},
      {"н\u200B", outcome::ok, false, {}},
      {"нет\u00A0\u2024", outcome::refused, false, {0x2024}},
      {"нет\uFEFF", outcome::refused, false, {0xFEFF}},
      {"да\u2713", outcome::refused, false, {0x2713}},
      {"\u0434\u0430\u00E9", outcome::refused, false, {0xE9}},
      {"нт", outcome::refused, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(std::string(c.text) + "\n");
    answers a(in, true);
    bool yes = !c.yes;
    ASSERT_EQ(a.yes_no(yes), c.result);
    if (c.result == outcome::ok) {
      EXPECT_EQ(yes, c.yes);
    } else {
      EXPECT_EQ(a.why(), c.text[0] == 'y' || c.text[0] == 'Y' ? reason::ambiguous : reason::not_yes_no);
      EXPECT_EQ(a.strange(), c.named);
    }
  }
  std::istringstream none("");
  answers a(none, true);
  bool yes = true;
  EXPECT_EQ(a.yes_no(yes), outcome::ended);
}

TEST(TypedAnswers, ShownText) {
  EXPECT_EQ(shown_text("1,5"), "1,5");
  EXPECT_EQ(shown_text("\x1b[A\x1b[B"), "^[[A^[[B");
  EXPECT_EQ(shown_text("a\x7f\x01"), "a^?^A");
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
      // The menu item as printed.
      {"1)\n", outcome::ok, 1, reason::none, ""},
      {"3.\n", outcome::ok, 3, reason::none, ""},
      // Nothing after the choice: it would be read as the next answer.
      {"2 .5\n", outcome::refused, 0, reason::extra, ".5"},
      {"1 0 0\n", outcome::refused, 0, reason::extra, "0 0"},
      {"1) Однородное\n", outcome::refused, 0, reason::extra, "Однородное"},
      {"1.)\n", outcome::refused, 0, reason::not_a_number, "1.)"},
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
  // A comma with no digit after it ends the number; the menu's 2.5 reads 2
  // and leaves .5.
  std::istringstream in("2.5 0, 7\n");
  answers a(in, false);
  int n = 0;
  double v[2] = {};
  ASSERT_EQ(a.whole(n), outcome::ok);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(a.numbers(v, 2), outcome::ok);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.0);
  // "," cannot be read, and nothing after it is read either.
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
  EXPECT_EQ(a.numbers(v, 1), outcome::ended);
  std::istringstream words("abc\n1\n");
  answers b(words, false);
  EXPECT_EQ(b.whole(n), outcome::ended);
  EXPECT_EQ(b.whole(n), outcome::ended);
}

TEST(PipedAnswers, DecimalCommaTable) {
  // Piped, a number followed directly by a comma and a digit is refused and
  // quoted up to the next blank; any other comma is left for the next read,
  // which it fails.  values: what the reads before the outcome gave.
  struct Case {
    const char* input;
    int count;
    outcome result;
    std::vector<double> values;  // when ok
    const char* text;            // when refused
  };
  const Case cases[] = {
      {"0,5\n", 1, outcome::refused, {}, "0,5"},
      {"0,5", 1, outcome::refused, {}, "0,5"},  // at the end of the input
      {"1 2 3,25\n", 3, outcome::refused, {}, "3,25"},
      {"1 -0,25e3 0\n", 3, outcome::refused, {}, "-0,25e3"},
      {"+007,5;x 1\n", 1, outcome::refused, {}, "+007,5;x"},  // as written
      {"1,5\t2\n", 1, outcome::refused, {}, "1,5"},
      {"1,2,3\n", 1, outcome::refused, {}, "1,2,3"},
      {"1,23456789012345678901234567890123456789012345\n", 1, outcome::refused, {},
       "1,23456789012345678901234567890123456789..."},
      {"1, 2\n", 1, outcome::ok, {1}, ""},
      {"1,\n", 1, outcome::ok, {1}, ""},
      {"1,", 1, outcome::ok, {1}, ""},
      {"1,x\n", 1, outcome::ok, {1}, ""},
      {"1 ,5\n", 1, outcome::ok, {1}, ""},
      {"1e,5\n", 1, outcome::ended, {}, ""},  // no number before the comma
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    answers a(in, false);
    double v[3] = {};
    ASSERT_EQ(a.numbers(v, c.count), c.result);
    if (c.result == outcome::ok) {
      EXPECT_EQ(std::vector<double>(v, v + c.count), c.values);
      // The comma is still there: the next read fails on it.
      EXPECT_EQ(a.numbers(v, 1), outcome::ended);
    }
    if (c.result == outcome::refused) {
      EXPECT_EQ(a.why(), reason::decimal_comma);
      EXPECT_EQ(a.typed_text(), c.text);
    }
  }
  // The menu's whole number is read as before: "2,5" reads 2, and ",5" is
  // left for the next read.
  std::istringstream in("2,5\n");
  answers a(in, false);
  int n = 0;
  double v = 0;
  ASSERT_EQ(a.whole(n), outcome::ok);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(a.numbers(&v, 1), outcome::ended);
}

TEST(Answers, ByteOrderMarks) {
  // The first bytes of the input, piped and typed alike: a UTF-8 mark is
  // skipped, a UTF-16 one refused, the start of a mark that does not go on
  // read as it is (piped, a menu answer that is no number ends the input;
  // typed, it is refused), and a mark anywhere else is no mark.
  struct Case {
    std::string input;
    outcome piped, typed;
    int value;           // when ok
    const char* quoted;  // typed, when refused as no number
  };
  const outcome ok = outcome::ok, ended = outcome::ended, refused = outcome::refused;
  const Case cases[] = {
      {"\xEF\xBB\xBF" "2\n", ok, ok, 2, ""},
      {"\xEF\xBB\xBF" "  \n 3", ok, ok, 3, ""},
      {"\xEF\xBB\xBF", ended, ended, 0, ""},
      {std::string("\xFF\xFE" "1\0\n\0", 6), refused, refused, 0, ""},
      {std::string("\xFE\xFF\0" "1\0\n", 6), refused, refused, 0, ""},
      {"\xFF\xFE", refused, refused, 0, ""},
      {"\xEF\xBB" "1\n", ended, refused, 0, "\xEF\xBB" "1"},
      {"\xEF" "1\n", ended, refused, 0, "\xEF" "1"},
      {"\xFF" "1\n", ended, refused, 0, "\xFF" "1"},
      {"\xFE\xFE", ended, refused, 0, "\xFE\xFE"},
      {"\xFE", ended, refused, 0, "\xFE"},
      {" \xEF\xBB\xBF" "1\n", ended, refused, 0, "\xEF\xBB\xBF" "1"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "1\n", ended, refused, 0, "\xEF\xBB\xBF" "1"},
      {"1\n", ok, ok, 1, ""},
  };
  for (const bool typed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((typed ? "typed: " : "piped: ") + c.input);
      std::istringstream in(c.input);
      answers a(in, typed);
      int n = 0;
      const outcome want = typed ? c.typed : c.piped;
      ASSERT_EQ(a.whole(n), want);
      if (want == ok) {
        EXPECT_EQ(n, c.value);
      }
      if (c.piped == refused) {
        EXPECT_EQ(a.why(), reason::utf16);
        // Nothing more is read from such input.
        EXPECT_EQ(a.whole(n), refused);
        EXPECT_EQ(a.why(), reason::utf16);
      } else if (want == refused) {
        // The bytes of the start of a mark are the typed text.
        EXPECT_EQ(a.why(), reason::not_a_number);
        EXPECT_EQ(a.typed_text(), c.quoted);
      }
    }
  }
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

namespace {

TEST(LookAlikes, PlainCharactersWhereTheMeaningIsNotInDoubt) {
  struct Case {
    const char* typed;
    const char* plain;
    std::vector<std::uint32_t> found;
  };
  const Case cases[] = {
      {"1 0 0", "1 0 0", {}},
      {"1\u00A00\u00A00", "1 0 0", {0xA0}},
      {"\u22125 \u20133", "-5 -3", {0x2212, 0x2013}},
      {"1\u0435-3 2\u0415+1", "1e-3 2E+1", {0x435, 0x415}},
      // A Cyrillic е in a word without a digit is a letter of a word.
      {"\u0435\u0449\u0451 1", "\u0435\u0449\u0451 1", {}},
      {"1\u200B5", "15", {0x200B}},
      {"\uFF11\uFF0E\uFF15", "1.5", {0xFF11, 0xFF0E, 0xFF15}},
      // Not mapped: a one dot leader, a Cyrillic о, a byte-order mark.
      {"1\u2024" "5 1\u043E \uFEFF1", "1\u2024" "5 1\u043E \uFEFF1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const plain_text p = plain_answer(c.typed);
    EXPECT_EQ(p.text, c.plain);
    EXPECT_EQ(p.found, c.found);
  }
}

TEST(LookAlikes, StrangeCharactersAreNamedWithTheirCodePoints) {
  EXPECT_EQ(strange("1\u2024" "5"), (std::vector<std::uint32_t>{0x2024}));
  EXPECT_EQ(strange("1\u043E"), (std::vector<std::uint32_t>{0x43E}));
  EXPECT_EQ(strange("\u043D\u043E\u043B\u044C"), std::vector<std::uint32_t>{});  // "ноль": a word
  EXPECT_EQ(strange("x\u00A0y"), (std::vector<std::uint32_t>{0xA0}));
  EXPECT_EQ(describe({0xA0}), "неразрывный пробел (U+00A0)");
  EXPECT_EQ(describe({0x2212, 0xA0}), "знак минус «−» (U+2212) и неразрывный пробел (U+00A0)");
  EXPECT_EQ(describe({0x2009, 0x2013, 0x435}),
            "особый пробел (U+2009), тире или дефис «–» (U+2013) и русская буква «е» (U+0435)");
  EXPECT_EQ(describe({0x200B, 0xFF11, 0x2024}),
            "невидимый знак (U+200B), широкий знак «１» (U+FF11) и знак «․» (U+2024)");
}

}  // namespace
