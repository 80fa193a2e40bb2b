// Reading the answers of the dialogue: the one place that knows whether a
// person types them at a terminal or a script pipes them in.
//
// Piped (or file) input is read with plain stream extraction, as scripts
// have always had it: leading white space is skipped, a number stops at the
// first character that cannot continue it ("1,5" reads 1 and leaves ",5"),
// and the first read that fails or meets the end of input is final
// (outcome::ended).  One thing is refused: a number (not the menu's whole
// one) followed directly by a comma and a digit ("0,5"), a decimal comma
// that would otherwise be read as the number's integer part, and the run
// made with it (a step of 0.5 taken as 0) reported as a success;
// corrected() is then the text with that comma a point.  Within a vector
// or the six exponents, commas, semicolons or brackets between the numbers
// ("1,0,0", "1, 0, 0", "(1;0;0)") are refused as separators, the answer up
// to the end of its line quoted, with corrected() the answer with blanks
// when that reads as exactly the numbers asked for, else empty.
//
// In both kinds of input, a UTF-8 byte-order mark before the first answer
// is skipped, and input that starts with a UTF-16 one is refused at the
// first read (reason::utf16) without being read further (see vvod.h).
//
// Typed input is read a line at a time, and a line holds the answer and
// nothing else.  A line is first put in plain characters (lookalikes.h:
// a no-break space a blank, the minus sign U+2212 a "-", ...); when it then
// reads, it is taken so and the person is told what was read; when it does
// not, strange() names the characters that only look like plain ones.  Each blank-separated word of it must be one whole number,
// read with the same extraction as piped input, so that a number means the
// same in both kinds of input; a vector or the six exponents may be spread
// over several lines.  Refused (outcome::refused), with the reason and the
// text to show:
//   - a word that is no number ("x", "1.0.0", "5м/с") or one too large for
//     its type ("1e400");
//   - anything after the numbers asked for, on the same line ("0 0 1 5"
//     for a vector: the 5 is extra);
//   - a line that reads as the numbers asked for once its commas,
//     semicolons and brackets are taken as blanks ("1,0,0", "(1;0;0)"):
//     corrected() is the answer with single blanks ("1 0 0");
//   - a decimal comma ("1,5 0 0"): corrected() is the answer with points
//     ("1.5 0 0");
//   - at the menu, a fraction ("2.5", "2,5").  The menu item as printed,
//     "1)" or "1.", is the whole number 1.
// A proposal in corrected() is only ever made when reading it gives
// exactly the numbers asked for; otherwise the reason is not_a_number.
// The end of input (Ctrl-D) is outcome::ended, as for piped input.  After
// a line that leaves the answer incomplete, the person is shown what is
// still due ("ещё 2 числа (y z): "), and an empty line at the menu brings
// "номер поля (1, 2 или 3): "; the whole answer, over however many lines,
// goes into the prompt's history as one.  A question of yes or no takes
// only answers that cannot mean the other: "y" is refused
// (reason::ambiguous), being also the key of «н» in the Russian layout;
// its line is put in plain characters first, as a number's is.
//
//   answers in(std::cin, true);     // typed: "0,1\n"      -> refused, decimal_comma, "0.1"
//   double v[3];                    //        "1 2\n3\n"   -> ok, {1, 2, 3}
//   in.numbers(v, 3);               //        "1 2 3 4\n"  -> refused, extra, "4"
//                                   // piped: "0,1\n"      -> refused, decimal_comma, "0.1"
//                                   //        "1,0,0\n"   -> refused, separators, "1 0 0"
//                                   //        "1, 2" (one number) -> ok, 1 (", 2" left)
#ifndef POLE_ANSWERS_H
#define POLE_ANSWERS_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "lookalikes.h"
#include "vvod.h"

class line_editor;

class answers {
 public:
  enum class outcome { ok, refused, ended };
  enum class reason {
    none,
    not_a_number,   // a word, a lone sign or point, "1.0.0": no number at all
    too_large,      // a number beyond the range of its type (1e400)
    decimal_comma,  // "0,1"; corrected() holds the answer with points
    separators,     // "1,0,0"; corrected() holds the answer with blanks
    fraction,       // a menu choice "2.5" or "2,5"
    extra,          // text after the numbers asked for
    not_yes_no,     // a question of yes or no answered otherwise
    ambiguous,      // "y": yes, or «н» typed in the Latin layout
    utf16,          // the input is UTF-16 text
  };

  // keyboard: the descriptor of the terminal the typed answers come from,
  // for dropping what was typed ahead of a refused answer; -1 when there is
  // none (a test's string stream).  editor: line editing and history, or
  // nullptr.  person: where a typed answer's continuation prompts and
  // notes go (standard error), or nullptr for none.
  answers(std::istream& in, bool typed, int keyboard = -1, line_editor* editor = nullptr,
          std::ostream* person = nullptr);

  // True when the answers come from a terminal.
  bool typed() const { return typed_; }

  // The prompt the next answer is for (its text in the catalogue): line
  // editing keeps a history of each prompt's answers.
  void for_prompt(const char* prompt) { prompt_ = prompt; }

  // Reads count doubles into v[0] ... v[count - 1]; names (count of them,
  // or nullptr) name them in the continuation prompt: {"x", "y", "z"}.
  outcome numbers(double* v, int count, const char* const* names = nullptr);
  // Reads the menu choice.
  outcome whole(int& n);
  // Reads the answer to a question of yes or no, typed only: "д", "да",
  // "yes" (any case) are yes, "н", "нет", "n", "no" are no, "y" is refused.
  outcome yes_no(bool& yes);

  // After outcome::refused: why; the text that was typed (shortened to a
  // few dozen bytes, a control character shown as ^X); the proposal; and,
  // for a word that is no number, which number of the answer it was meant
  // to be (0 for the first).
  reason why() const { return why_; }
  const std::string& typed_text() const { return text_; }
  const std::string& corrected() const { return corrected_; }
  int refused_at() const { return refused_at_; }
  // After outcome::refused, typed: the characters of the refused text that
  // only look like plain ones (U+2024 in "1․5"), for a hint; else empty.
  // After yes_no(): those beyond ASCII that are no Cyrillic letter
  // (U+2024 in "н․"), the look-alike spaces being blanks there too.
  const std::vector<std::uint32_t>& strange() const { return strange_; }

  // Drops what was typed ahead at the terminal and not read yet (the rest
  // of a pasted block); true when there was some.
  bool drop_typed_ahead();

  // True when the input ended right after a line that had no line end
  // (Ctrl-D after part of an answer): the cursor stands after that text.
  bool ended_mid_line() const { return ended_mid_line_; }

 private:
  template <typename T>
  outcome piped(T& v);
  outcome piped_numbers(double* v, int count);
  bool utf16();
  bool next_line(std::string& s, const std::string& shown = std::string());
  void remember(const std::string& answer);
  void note_plain(const plain_text& plain, const std::string& read);
  outcome refuse(reason r, const std::string& text, int at = 0);

  const bool typed_;
  vvod bytes_;         // the input's bytes, read through this
  std::istream from_;  // over bytes_
  const int keyboard_;
  line_editor* const editor_;
  std::ostream* const person_;
  const char* prompt_ = "";
  std::string text_, corrected_;
  std::vector<std::uint32_t> strange_;
  reason why_ = reason::none;
  int refused_at_ = 0;
  bool ended_mid_line_ = false;
};

// The text shown for what was typed: shortened to about 40 bytes at a
// character boundary of UTF-8 ("..." after it), and every control byte
// (escape sequences of the arrow keys among them) written as ^X, so that
// the terminal does not obey it: "\x1b[A" is shown as "^[[A".
std::string shown_text(const std::string& typed);

#endif
