#include "answers.h"

#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "chislo.h"
#include "konsol.h"
#include "line_editor.h"
#include "lookalikes.h"
#include "tekst.h"


namespace {

// A typed text longer than this is shortened in the hint, at a character
// boundary of UTF-8.
constexpr std::size_t kTextMax = 40;

// The C locale's classes of the ASCII bytes, whatever the C locale is: on
// Windows the program sets the Russian one, where the isspace() and
// tolower() of a byte above 0x7F are those of a Windows-1251 letter, and
// the answers are UTF-8, whose letters have such bytes ("н" is D0 BD).
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    const std::size_t from = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > from) w.push_back(s.substr(from, i - from));
  }
  return w;
}

std::string joined(const std::vector<std::string>& w, std::size_t from = 0) {
  std::string s;
  for (std::size_t i = from; i < w.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += w[i];
  }
  return s;
}

// One word as one number, read with the extraction piped input uses; the
// whole word must be the number.  A whole number (the menu) may end in the
// ")" or "." of the menu's own items.
template <typename T>
answers::reason read_word(const std::string& w, T& v) {
  using reason = answers::reason;
  std::istringstream s(w);
  T value{};
  chislo::extract(s, value);
  if (s.fail()) {
    // Extraction stores the largest value of the type, with the sign of the
    // input, when the number is out of range; 0 when there is no number.
    const bool range = value == std::numeric_limits<T>::max() ||
                       value == std::numeric_limits<T>::lowest();
    return range ? reason::too_large : reason::not_a_number;
  }
  const std::size_t at = s.eof() ? w.size() : static_cast<std::size_t>(s.tellg());
  const std::string rest = w.substr(at);
  constexpr bool whole = std::numeric_limits<T>::is_integer;
  if (rest.empty() || (whole && (rest == ")" || rest == "."))) {
    v = value;
    return reason::none;
  }
  if (rest.size() > 1 && digit(rest[1]) && (rest[0] == ',' || (whole && rest[0] == '.')))
    return whole ? reason::fraction : reason::decimal_comma;
  return reason::not_a_number;
}

// Whether the text reads as exactly count numbers, each word one number.
bool reads_as(const std::string& text, int count) {
  const std::vector<std::string> w = words_of(text);
  if (static_cast<int>(w.size()) != count) return false;
  for (const std::string& word : w) {
    double v = 0;
    if (read_word(word, v) != answers::reason::none) return false;
  }
  return true;
}

bool separator(char c) { return c == ',' || c == ';' || c == '(' || c == ')'; }

// The two readings of an answer with commas that a hint may propose, in
// single blanks: every comma, semicolon and bracket a blank ("1,0,0" ->
// "1 0 0"); or a comma between two digits a decimal point and the others
// blanks ("1,5 0 0" -> "1.5 0 0").  Only one that reads as exactly count
// numbers is proposed: the two cannot both do, for each decimal comma
// makes one number more in the first.
answers::reason proposal(const std::string& answer, int count, std::string& corrected) {
  std::string blanks = answer, points = answer;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (!separator(answer[i])) continue;
    blanks[i] = ' ';
    const bool between = answer[i] == ',' && i > 0 && i + 1 < answer.size() &&
                         digit(answer[i - 1]) && digit(answer[i + 1]);
    points[i] = between ? '.' : ' ';
  }
  if (blanks == answer) return answers::reason::not_a_number;
  if (reads_as(blanks, count)) {
    corrected = joined(words_of(blanks));
    return answers::reason::separators;
  }
  if (reads_as(points, count)) {
    corrected = joined(words_of(points));
    return answers::reason::decimal_comma;
  }
  return answers::reason::not_a_number;
}

// Cyrillic capitals of the yes and no words to their small letters, and
// ASCII to lower case.
std::string lower(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xD0 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x90 && d <= 0x9F) {  // А ... П
        r += static_cast<char>(0xD0);
        r += static_cast<char>(d + 0x20);
        ++i;
        continue;
      }
      if (d >= 0xA0 && d <= 0xAF) {  // Р ... Я
        r += static_cast<char>(0xD1);
        r += static_cast<char>(d - 0x20);
        ++i;
        continue;
      }
    }
    r += ascii_lower(c);
  }
  return r;
}

// What is still due of an answer: "ещё 2 числа (y z): ".
std::string still_due(int count, const char* const* names) {
  const int last = count % 10, last2 = count % 100;
  const char* word = last == 1 && last2 != 11 ? tekst::chislo_1
                     : last >= 2 && last <= 4 && (last2 < 12 || last2 > 14) ? tekst::chisla_2_4
                                                                             : tekst::chisel_5;
  std::string list;
  if (names != nullptr) {
    for (int i = 0; i < count; ++i) list += (i == 0 ? " (" : " ") + std::string(names[i]);
    list += ")";
  }
  return tekst::fill(tekst::eshche, {tekst::raw("count", std::to_string(count)), tekst::raw("word", word),
                                     tekst::raw("names", list)});
}

}  // namespace

std::string shown_text(const std::string& typed) {
  std::size_t n = typed.size();
  bool cut = false;
  if (n > kTextMax) {
    n = kTextMax;
    while (n > 0 && (static_cast<unsigned char>(typed[n]) & 0xC0) == 0x80) --n;
    cut = true;
  }
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    if (c < 0x20 || c == 0x7F) {
      s += '^';
      s += static_cast<char>(c ^ 0x40);
    } else {
      s += static_cast<char>(c);
    }
  }
  if (cut) s += "...";
  return s;
}

answers::answers(std::istream& in, bool typed, int keyboard, line_editor* editor,
                 std::ostream* person)
    : typed_(typed), bytes_(konsol_input(in)), from_(&bytes_), keyboard_(keyboard),
      editor_(editor), person_(person) {
  // A prompt still in the output is written before a read waits.
  from_.tie(in.tie());
}

// The first bytes are looked at before the first read, which waits for
// them as the read would: the prompt is written first.  True, with the
// answer refused, for UTF-16 input.  The line editor reads the terminal
// itself, and a terminal sends no byte-order mark: nothing is looked at.
bool answers::utf16() {
  if (editor_ != nullptr) return false;
  if (!bytes_.started() && from_.tie() != nullptr) from_.tie()->flush();
  if (bytes_.start() != vvod::encoding::utf16) return false;
  refuse(reason::utf16, std::string());
  return true;
}

// One typed line.  shown: what is still due, shown before the line is
// read (the editor's prompt; else written to the person's stream).
bool answers::next_line(std::string& s, const std::string& shown) {
  if (editor_ != nullptr) {
    // The editor shows Ctrl-D as "^D" and leaves the cursor after it.
    ended_mid_line_ = !editor_->read(prompt_, shown.c_str(), s);
    return !ended_mid_line_;
  }
  if (!shown.empty() && person_ != nullptr) {
    if (from_.tie() != nullptr) from_.tie()->flush();
    // After a part line handed over by Ctrl-D the cursor stands after it:
    // what is due goes on a row of its own.
    if (ended_mid_line_) *person_ << '\n';
    tekst::write(*person_, shown.c_str());
    person_->flush();
  }
  if (!std::getline(from_, s)) return false;
  // A line without its line end, Ctrl-D after part of an answer: the next
  // read ends the input with the cursor still after this text.
  ended_mid_line_ = from_.eof() && !s.empty();
  return true;
}

// A line read in plain characters: the screen says how, before anything
// else follows.
void answers::note_plain(const plain_text& plain, const std::string& read) {
  if (plain.found.empty() || person_ == nullptr) return;
  if (from_.tie() != nullptr) from_.tie()->flush();
  tekst::line(*person_, tekst::prochitano_kak,
              {tekst::typed("fixed", read), tekst::part("list", describe(plain.found))});
}

// The whole answer, as typed over its lines, into the prompt's history.
void answers::remember(const std::string& answer) {
  if (editor_ != nullptr && answer.find_first_not_of(" \t") != std::string::npos)
    editor_->remember(prompt_, answer);
}

answers::outcome answers::refuse(reason r, const std::string& text, int at) {
  strange_ = typed_ ? ::strange(text) : std::vector<std::uint32_t>();
  text_ = shown_text(text);
  why_ = r;
  refused_at_ = at;
  return outcome::refused;
}

// Plain extraction; a number (not the menu's whole one: "2,5" there reads
// 2 and fails the next read, as before) followed directly by a comma and a
// digit is refused, quoted up to the next blank.  A comma that is no
// decimal comma is put back for the next read.
template <typename T>
answers::outcome answers::piped(T& v) {
  using traits = std::char_traits<char>;
  from_ >> std::ws;
  bytes_.mark();
  if (!chislo::extract(from_, v)) return outcome::ended;
  if (std::numeric_limits<T>::is_integer ||
      !traits::eq_int_type(bytes_.sgetc(), traits::to_int_type(',')))
    return outcome::ok;
  bytes_.sbumpc();
  const auto after = bytes_.sgetc();
  if (traits::eq_int_type(after, traits::eof()) || !digit(traits::to_char_type(after))) {
    bytes_.put_back(',');
    return outcome::ok;
  }
  // The rest of the word, as far as the quote shows it.
  for (std::size_t n = 0; n <= kTextMax; ++n) {
    const auto c = bytes_.sgetc();
    if (traits::eq_int_type(c, traits::eof()) || blank(traits::to_char_type(c))) break;
    bytes_.sbumpc();
  }
  const std::string& text = bytes_.since_mark();
  corrected_ = text;
  corrected_[corrected_.find(',')] = '.';
  return refuse(reason::decimal_comma, text);
}

answers::outcome answers::numbers(double* v, int count, const char* const* names) {
  if (utf16()) return outcome::refused;
  if (!typed_) return piped_numbers(v, count);
  ended_mid_line_ = false;
  corrected_.clear();
  int got = 0;
  std::string so_far;    // the answer's earlier lines, in single blanks
  std::string as_typed;  // its lines as typed, for the history
  std::string due;       // what is still due, shown before the next line
  for (;;) {
    std::string line;
    if (!next_line(line, due)) {
      remember(as_typed);
      return outcome::ended;
    }
    as_typed = as_typed.empty() ? line : as_typed + ' ' + line;
    // The line in plain characters: what it means, and what it reads as.
    const plain_text plain = plain_answer(line);
    const std::vector<std::string> w = words_of(plain.text);
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (got == count) {
        remember(as_typed);
        return refuse(reason::extra, joined(w, i));
      }
      double value = 0;
      const reason r = read_word(w[i], value);
      if (r == reason::none) {
        v[got++] = value;
        continue;
      }
      remember(as_typed);
      if (r == reason::too_large) return refuse(r, w[i], got);
      // The whole answer as typed, for a proposal that replaces it whole.
      const std::string answer = so_far.empty() ? joined(w) : so_far + ' ' + joined(w);
      const reason p = proposal(answer, count, corrected_);
      if (p != reason::not_a_number) return refuse(p, answer, got);
      return refuse(reason::not_a_number, w[i], got);
    }
    note_plain(plain, joined(w));
    if (!w.empty()) so_far = so_far.empty() ? joined(w) : so_far + ' ' + joined(w);
    if (got == count) {
      remember(as_typed);
      return outcome::ok;
    }
    due = still_due(count - got, names != nullptr ? names + got : nullptr);
  }
}

// Piped: plain extraction, number after number.  Within a vector or the
// six exponents, a comma, semicolon or bracket where the next number is
// due (or a decimal comma that makes no number) means separators: the
// answer up to the end of its line is refused with them, its proposal the
// answer with blanks where that reads as exactly the numbers asked for.
answers::outcome answers::piped_numbers(double* v, int count) {
  using traits = std::char_traits<char>;
  from_ >> std::ws;
  bytes_.mark_answer();
  for (int i = 0; i < count; ++i) {
    const outcome o = piped(v[i]);
    if (o == outcome::ok || count == 1) {
      if (o != outcome::ok) return o;
      continue;
    }
    const auto next = bytes_.sgetc();
    const bool at_separator = o == outcome::ended && !traits::eq_int_type(next, traits::eof()) &&
                              separator(traits::to_char_type(next));
    if (o != outcome::refused && !at_separator) return o;
    // The answer as written, to the end of its line.
    for (auto c = bytes_.sgetc(); !traits::eq_int_type(c, traits::eof()) && traits::to_char_type(c) != '\n';
         c = bytes_.sgetc())
      bytes_.sbumpc();
    std::string text;
    for (char c : bytes_.since_answer())
      if (c != '\r') text += c == '\n' ? ' ' : c;
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::string fixed;
    const reason p = proposal(text, count, fixed);
    // Blanks that make exactly the numbers asked for come first, as at a
    // terminal; then a decimal comma whose number with a point reads, as it
    // was quoted ("1,5" for "1.5").
    double number = 0;
    if (p != reason::separators && o == outcome::refused && read_word(corrected_, number) == reason::none)
      return o;
    const outcome r = refuse(p == reason::not_a_number ? reason::separators : p, text);
    corrected_ = fixed;
    return r;
  }
  return outcome::ok;
}

answers::outcome answers::whole(int& n) {
  if (utf16()) return outcome::refused;
  if (!typed_) return piped(n);
  ended_mid_line_ = false;
  std::string due;
  for (;;) {
    std::string line;
    if (!next_line(line, due)) return outcome::ended;
    remember(line);
    const plain_text plain = plain_answer(line);
    const std::vector<std::string> w = words_of(plain.text);
    if (w.empty()) {
      due = tekst::nomer_polya;
      continue;
    }
    int value = 0;
    const reason r = read_word(w[0], value);
    if (r != reason::none) return refuse(r, w[0]);
    if (w.size() > 1) return refuse(reason::extra, joined(w, 1));
    note_plain(plain, joined(w));
    n = value;
    return outcome::ok;
  }
}

answers::outcome answers::yes_no(bool& yes) {
  ended_mid_line_ = false;
  std::string line;
  if (!next_line(line)) return outcome::ended;
  remember(line);
  // Look-alike spaces are blanks here as in a number ("нет" and a no-break
  // space copied with it), invisible characters go.
  const plain_text plain = plain_answer(line);
  const std::string words = joined(words_of(plain.text));
  const std::string a = lower(words);
  if (a == "y") return refuse(reason::ambiguous, words);
  if (a == "д" || a == "да" || a == "yes" || a == "н" || a == "нет" || a == "n" || a == "no") {
    note_plain(plain, words);
    yes = a == "д" || a == "да" || a == "yes";
    return outcome::ok;
  }
  refuse(reason::not_yes_no, line);
  // What still cannot be read: a character that is in no yes or no word.
  strange_ = not_letters(plain.text);
  return outcome::refused;
}

bool answers::drop_typed_ahead() {
  if (editor_ != nullptr) return editor_->drop_typed_ahead();
  return keyboard_ >= 0 && konsol_drop_typed_ahead(keyboard_);
}
