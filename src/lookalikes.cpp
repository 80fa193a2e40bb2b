/*
 * Decodes UTF-8 one character at a time and sorts each code point into look-alike spaces,
 * invisible characters, minus signs and dashes, or fullwidth number characters. plain_answer()
 * maps those to ASCII, and strange() and not_letters() collect code points through note(), each
 * once, in the order they first appear. A word runs up to the next plain blank or look-alike
 * space, and it decides whether a Cyrillic е counts as an exponent. A malformed byte decodes as
 * U+FFFD with length 1, so every loop still moves forward. describe() turns the collected code
 * points into the catalogue's names.
 */
#include "lookalikes.h"

#include <algorithm>
#include <cstdio>

#include "tekst.h"

namespace {

// One UTF-8 character at s[i]: its code point (0xFFFD for a malformed
// byte) and its length.
std::uint32_t decode(const std::string& s, std::size_t i, std::size_t& len) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
  // continuation byte or 0xF8 and above gives 0.
  const int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: 0x1F for n=2, 0x0F for n=3, 0x07 for n=4. For «е»
  // (D0 B5), 0xD0&0x1F = 0x10, and (0x10<<6)|0x35 = 0x435.
  std::uint32_t cp = n == 1 ? b : b & (0x7Fu >> n);
  for (int k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  len = static_cast<std::size_t>(n);
  return cp;
}

void encode(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_space(std::uint32_t c) {
  return c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}
// U+FEFF is left out: as a byte-order mark it is dropped before the first
// answer only (vvod.h), anywhere else it is refused and named.
bool is_invisible(std::uint32_t c) { return c == 0xAD || (c >= 0x200B && c <= 0x200D) || c == 0x2060; }
bool is_minus(std::uint32_t c) {
  return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE63 || c == 0xFF0D;
}
// The fullwidth forms that stand for a character of a number, or 0.
char fullwidth(std::uint32_t c) {
  if (c >= 0xFF10 && c <= 0xFF19) return static_cast<char>('0' + (c - 0xFF10));
  if (c == 0xFF0E) return '.';
  if (c == 0xFF0B) return '+';
  return 0;
}
// ASCII blanks: space and 0x09 to 0x0D (tab, line feed, vertical tab, form feed, carriage return).
bool plain_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void note(std::vector<std::uint32_t>& found, std::uint32_t cp) {
  if (std::find(found.begin(), found.end(), cp) == found.end()) found.push_back(cp);
}

// Whether the word (no blanks) at [from, to) of s holds an ASCII digit or
// a fullwidth one.
bool has_digit(const std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to;) {
    std::size_t len;
    const std::uint32_t cp = decode(s, i, len);
    if ((cp >= '0' && cp <= '9') || (cp >= 0xFF10 && cp <= 0xFF19)) return true;
    i += len;
  }
  return false;
}

// The end of the word at from: the next plain blank or look-alike space.
std::size_t word_end(const std::string& s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size()) {
    std::size_t len;
    const std::uint32_t cp = decode(s, i, len);
    // The cp < 0x80 test keeps a code point beyond ASCII from being narrowed to char and mistaken
    // for a blank.
    if ((cp < 0x80 && plain_blank(static_cast<char>(cp))) || is_space(cp)) break;
    i += len;
  }
  return i;
}

}  // namespace

plain_text plain_answer(const std::string& s) {
  plain_text r;
  std::size_t word_from = 0, word_to = 0;  // the word the character is in
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len;
    const std::uint32_t cp = decode(s, i, len);
    if (i >= word_to) {
      word_from = i;
      word_to = word_end(s, i);
      // A blank stands at i, so word_end() returned i; the blank becomes a one-character word of
      // its own so that the next character starts a new word.
      if (word_to == i) word_to = i + len;
    }
    if (is_space(cp)) {
      r.text += ' ';
      note(r.found, cp);
    } else if (is_invisible(cp)) {
      note(r.found, cp);
    } else if (is_minus(cp)) {
      r.text += '-';
      note(r.found, cp);
    } else if (const char f = fullwidth(cp)) {
      r.text += f;
      note(r.found, cp);
    } else if ((cp == 0x435 || cp == 0x415) && has_digit(s, word_from, word_to)) {
      r.text += cp == 0x435 ? 'e' : 'E';
      note(r.found, cp);
    } else {
      // The original bytes are copied, so a malformed byte stays as it was and is not turned into
      // U+FFFD.
      r.text.append(s, i, len);
    }
    i += len;
  }
  return r;
}

std::vector<std::uint32_t> strange(const std::string& s) {
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < s.size();) {
    // std::max makes a blank at i a word of one byte, so the scan always moves on.
    const std::size_t to = std::max(word_end(s, i), i + 1);
    const bool digits = has_digit(s, i, to);
    for (std::size_t k = i; k < to && k < s.size();) {
      std::size_t len;
      const std::uint32_t cp = decode(s, k, len);
      if (cp >= 0x80 && (digits || is_space(cp) || is_invisible(cp) || cp == 0xFEFF || is_minus(cp) ||
                         fullwidth(cp)))
        note(found, cp);
      k += len;
    }
    // The blank or look-alike space after the word.
    if (to < s.size()) {
      std::size_t len;
      const std::uint32_t cp = decode(s, to, len);
      if (is_space(cp)) note(found, cp);
      i = to + len;
    } else {
      i = to;
    }
  }
  return found;
}

std::vector<std::uint32_t> not_letters(const std::string& s) {
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len;
    const std::uint32_t cp = decode(s, i, len);
    // U+0400 to U+04FF is the Cyrillic block; every other code point beyond ASCII is noted.
    if (cp >= 0x80 && !(cp >= 0x400 && cp <= 0x4FF)) note(found, cp);
    i += len;
  }
  return found;
}

std::string describe(const std::vector<std::uint32_t>& cps) {
  std::string all;
  for (std::size_t n = 0; n < cps.size(); ++n) {
    const std::uint32_t cp = cps[n];
    char code[16];
    // %04X pads to four hex digits, so 0xA0 gives "U+00A0"; 16 bytes hold even eight digits.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    std::string glyph;
    encode(cp, glyph);
    // The specific names come before the general tests: U+00A0 and U+202F before is_space(),
    // U+2212 before the other minus signs.
    const char* name = cp == 0xA0                   ? tekst::znak_nerazryvnyi
                       : cp == 0x202F               ? tekst::znak_uzkii
                       : is_space(cp)               ? tekst::znak_probel
                       : is_invisible(cp) || cp == 0xFEFF ? tekst::znak_nevidimyi
                       : cp == 0x2212               ? tekst::znak_minus
                       : is_minus(cp)               ? tekst::znak_tire
                       : cp >= 0x400 && cp <= 0x4FF ? tekst::znak_bukva
                       : fullwidth(cp)              ? tekst::znak_shirokii
                                                    : tekst::znak_drugoi;
    // Three items give "A, B" + i_eshche + "C"; a single item gets no joiner.
    if (n > 0) all += n + 1 == cps.size() ? tekst::i_eshche : ", ";
    all += tekst::fill(name, {tekst::raw("glyph", glyph), tekst::raw("code", code)});
  }
  return all;
}
