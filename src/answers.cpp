#include "answers.h"

#include <cctype>
#include <cstdio>
#include <limits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A typed text longer than this is shortened in the hint, at a character
// boundary of UTF-8.
constexpr std::size_t kTextMax = 40;

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool answers::next_line() {
  std::string s;
  if (!std::getline(in_, s)) return false;
  line_.clear();
  line_.str(s);
  return true;
}

answers::outcome answers::refuse(reason r, std::streamoff start, std::streamoff end) {
  const std::string& s = line_.str();
  std::size_t from = static_cast<std::size_t>(start);
  std::size_t to = static_cast<std::size_t>(end);
  if (to > s.size()) to = s.size();
  std::size_t n = to - from;
  bool cut = false;
  if (n > kTextMax) {
    n = kTextMax;
    while (n > 0 && (static_cast<unsigned char>(s[from + n]) & 0xC0) == 0x80) --n;
    cut = true;
  }
  text_ = s.substr(from, n);
  if (cut) text_ += "...";
  why_ = r;
  // The rest of the line goes with the refused answer.
  line_.str(std::string());
  line_.clear();
  return outcome::refused;
}

template <typename T>
answers::outcome answers::one(T& v, bool whole) {
  if (!typed_) return (in_ >> v) ? outcome::ok : outcome::ended;

  // Leading white space, across as many lines as it takes.
  for (;;) {
    line_ >> std::ws;
    if (line_.peek() != std::char_traits<char>::eof()) break;
    if (!next_line()) return outcome::ended;
  }
  const std::string& s = line_.str();
  const std::streamoff start = line_.tellg();
  // The end of what was typed for this answer: up to the next blank.
  auto word_end = [&s](std::size_t from) {
    while (from < s.size() && !blank(s[from])) ++from;
    return static_cast<std::streamoff>(from);
  };

  T value{};
  line_ >> value;
  if (line_.fail()) {
    // Extraction stores the largest value of the type, with the sign of the
    // input, when the number is out of range; 0 when there is no number.
    const bool range = value == std::numeric_limits<T>::max() ||
                       value == std::numeric_limits<T>::lowest();
    return refuse(range ? reason::too_large : reason::not_a_number, start,
                  word_end(static_cast<std::size_t>(start)));
  }

  // The number ended; a comma (at the menu, also a point) followed by a
  // digit means that it was meant to go on.
  if (!line_.eof()) {
    const std::size_t at = static_cast<std::size_t>(line_.tellg());
    if (at + 1 < s.size() && digit(s[at + 1]) && (s[at] == ',' || (whole && s[at] == '.')))
      return refuse(whole ? reason::fraction : reason::decimal_comma, start, word_end(at));
  }
  v = value;
  return outcome::ok;
}

answers::outcome answers::numbers(double* v, int count) {
  for (int i = 0; i < count; ++i) {
    const outcome o = one(v[i], false);
    if (o != outcome::ok) return o;
  }
  return outcome::ok;
}

answers::outcome answers::whole(int& n) { return one(n, true); }

std::string answers::corrected() const {
  std::string s = text_;
  const std::size_t comma = s.find(',');
  if (comma != std::string::npos) s[comma] = '.';
  return s;
}

#ifdef _WIN32
bool input_is_terminal() { return _isatty(_fileno(stdin)) != 0; }
bool errors_go_to_terminal() { return _isatty(_fileno(stderr)) != 0; }
#else
bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }
bool errors_go_to_terminal() { return isatty(STDERR_FILENO) == 1; }
#endif
