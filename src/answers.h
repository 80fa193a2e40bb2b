// Reading the answers of the dialogue: the one place that knows whether a
// person types them at a terminal or a script pipes them in.
//
// Piped (or file) input is read with plain stream extraction, as scripts
// have always had it: leading white space is skipped, a number stops at the
// first character that cannot continue it ("1,5" reads 1 and leaves ",5"),
// and the first read that fails or meets the end of input is final
// (outcome::ended).  Nothing is ever refused.
//
// Typed input is read a line at a time and each number is taken from the
// line with the same extraction, so a number means the same in both kinds
// of input and answers may still stand on one line or on several.  A number
// that cannot be read is refused (outcome::refused) with the reason and the
// text that was typed; the rest of its line is dropped, so that the answer
// can be typed again.  Refused as well:
//   - a number followed directly by a comma and a digit ("0,1"): a decimal
//     comma, which piped input would read as 0;
//   - at the menu, a whole number followed directly by a point or a comma
//     and a digit ("2.5"): no menu choice is a fraction.
// The end of input (Ctrl-D) is outcome::ended, as for piped input.
//
//   answers in(std::cin, true);      // typed: "0,1\n"  -> refused, decimal_comma, "0,1"
//   double v[3];                     //        "1 2\n3\n" -> ok, {1, 2, 3}
//   in.numbers(v, 3);                // piped: "0,1\n"  -> ok, 0 (",1" left)
#ifndef POLE_ANSWERS_H
#define POLE_ANSWERS_H

#include <cstddef>
#include <istream>
#include <sstream>
#include <string>

class answers {
 public:
  enum class outcome { ok, refused, ended };
  enum class reason {
    none,
    not_a_number,   // a word, a lone sign or point: no number at all
    too_large,      // a number beyond the range of its type (1e400)
    decimal_comma,  // "0,1"
    fraction,       // a menu choice "2.5" or "2,5"
  };

  answers(std::istream& in, bool typed) : in_(in), typed_(typed) {}

  // True when the answers come from a terminal.
  bool typed() const { return typed_; }

  // Reads count doubles into v[0] ... v[count - 1].
  outcome numbers(double* v, int count);
  // Reads the menu choice.
  outcome whole(int& n);

  // After outcome::refused: why, and the text that was typed (shortened to
  // a few dozen bytes).  With reason decimal_comma, corrected() is that
  // text with the comma turned into a point.
  reason why() const { return why_; }
  const std::string& typed_text() const { return text_; }
  std::string corrected() const;

 private:
  template <typename T>
  outcome one(T& v, bool whole);
  bool next_line();
  outcome refuse(reason r, std::streamoff start, std::streamoff end);

  std::istream& in_;
  const bool typed_;
  std::istringstream line_;  // what is left of the typed line
  std::string text_;
  reason why_ = reason::none;
};

// Whether standard input and standard error are terminals.
bool input_is_terminal();
bool errors_go_to_terminal();

#endif
