// Characters that look like those of a number and are others: what text
// copied from a PDF, a messenger or a word processor brings into a typed
// answer.  The screen shows "1 0 0" or "−5" or "1е-3", and the bytes are a
// no-break space, the minus sign U+2212, a Cyrillic е.
//
// plain_answer() puts the plain character in the place of each one whose
// meaning is not in doubt:
//   - spaces of other widths (U+00A0, U+2000 to U+200A, U+202F, U+205F,
//     U+3000) become a blank;
//   - invisible characters (U+00AD, U+200B to U+200D, U+2060) go;
//   - the minus sign, hyphens and dashes (U+2010 to U+2015, U+2212,
//     U+FE63, U+FF0D) become "-";
//   - fullwidth digits, point and plus (U+FF10 to U+FF19, U+FF0E, U+FF0B)
//     become 0 to 9, "." and "+";
//   - in a word that holds a digit, the Cyrillic е and Е become e and E
//     (the exponent of 1е-3); elsewhere a Cyrillic letter is a word.
// Every other character stays as it is.  strange() names, for a hint, the
// characters of a text that only look like plain ones: every character
// beyond ASCII in a word that holds a digit, and those plain_answer()
// replaces wherever they stand, and U+FEFF (a byte-order mark anywhere
// but before the first answer).
//
//   plain_answer("1\u00A00\u00A00")  {"1 0 0", {U+00A0}}
//   plain_answer("\u22125")           {"-5", {U+2212}}
//   plain_answer("1\u0435-3")         {"1e-3", {U+0435}}
//   plain_answer("\u0435\u0449\u0451") {"ещё", {}}: no digit, a word
//   strange("1\u043E")                {U+043E}: a Cyrillic о after a 1
//   describe({0xA0, 0x2212})          "неразрывный пробел (U+00A0) и знак
//                                      минус «−» (U+2212)"
#ifndef POLE_LOOKALIKES_H
#define POLE_LOOKALIKES_H

#include <cstdint>
#include <string>
#include <vector>

struct plain_text {
  std::string text;                 // the answer in plain characters
  std::vector<std::uint32_t> found;  // the characters replaced, each once
};

plain_text plain_answer(const std::string& utf8);

std::vector<std::uint32_t> strange(const std::string& utf8);

// The characters of a text beyond ASCII that are no Cyrillic letter, each
// once: what no word of a yes-or-no answer holds, once plain_answer() has
// made its look-alike spaces blanks.
//   not_letters("\u043D\u2024")  {U+2024}: «н» and a one-dot leader
std::vector<std::uint32_t> not_letters(const std::string& utf8);

// The characters by their names and code points, joined with "," and "и".
std::string describe(const std::vector<std::uint32_t>& code_points);

#endif
