// The console dialogue: empties the trajectory file, shows the field menu,
// reads the chosen model's inputs with an echo of every vector, builds the
// record, runs it and appends the final position once more.
//
// Input that fails (a word where a number is due, a number too large for
// its type) or ends is never taken for a zero: at the menu it ends the
// program as choice 0 does; after a model is chosen it stops the dialogue
// with a message on standard error, nothing is computed and the exit status
// is 1.  At a terminal an answer that cannot be read, or a time or step
// that cannot make a run, is asked again instead, with a hint on standard
// error (the policy is in answers.h); only the end of input stops there.
//
// When standard error is a terminal, a run that lasts more than a second
// shows a status line there, and the end of the run says how many lines
// the trajectory file holds.
//
// Command line: --help (-h) and --version print and leave; any other
// argument is refused with status 2.  Both happen before the trajectory
// file is touched.

#include "main.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "answers.h"
#include "append.h"
#include "extended/x87.h"
#include "format.h"
#include "pole.h"
#include "status_line.h"
#include "stdout_check.h"
#include "tekst.h"

#ifndef POLE_VERSION
#define POLE_VERSION "unknown"
#endif

namespace {

class dialog {
 public:
  dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
         bool err_terminal)
      : in_(in, typed), out_(out), err_(err), err_terminal_(err_terminal),
        exp_digits_(exponent_digits()) {}

  int run();

 private:
  enum class kind { vector, number, exponents };

  // A prompt on a line of its own; the answer follows on the next line.
  void prompt(const char* text) {
    tekst::write(out_, text);
    out_ << '\n';
  }

  // Prompt and count numbers into v, the prompt again after each refused
  // answer.  False, with the message on standard error, when the input
  // failed or ended.
  bool ask(const char* text, const char* what, kind k, double* v, int count) {
    for (;;) {
      prompt(text);
      const answers::outcome o = in_.numbers(v, count);
      if (o == answers::outcome::ok) return true;
      if (o == answers::outcome::ended) return failed(what);
      refused(k);
    }
  }

  // Prompt, three doubles x, y, z, echo line "(x;y;z)".
  bool triple(const char* text, const char* what, double& x, double& y, double& z) {
    double v[3];
    if (!ask(text, what, kind::vector, v, 3)) return false;
    x = v[0];
    y = v[1];
    z = v[2];
    char buf[kNumberMax];
    out_ << '(';
    out_.write(buf, format_number(x, buf, exp_digits_));
    out_ << ';';
    out_.write(buf, format_number(y, buf, exp_digits_));
    out_ << ';';
    out_.write(buf, format_number(z, buf, exp_digits_));
    out_ << ")\n";
    return true;
  }

  // Prompt and one double, no echo.
  bool scalar(const char* text, const char* what, double& v) {
    return ask(text, what, kind::number, &v, 1);
  }

  // The hint for an answer refused at a terminal.
  void refused(kind k) {
    out_.flush();
    const tekst::place typed = tekst::raw("typed", in_.typed_text());
    if (in_.why() == answers::reason::decimal_comma) {
      const std::string fixed = in_.corrected();
      tekst::line(err_, tekst::zapyataya, {tekst::raw("fixed", fixed), typed});
      return;
    }
    const bool large = in_.why() == answers::reason::too_large;
    const char* message = k == kind::vector ? (large ? tekst::veliko_vektor : tekst::ne_prochitan_vektor)
                          : k == kind::number ? (large ? tekst::veliko_chislo : tekst::ne_prochitano_chislo)
                                              : (large ? tekst::veliko_stepeni : tekst::ne_prochitany_stepeni);
    tekst::line(err_, message, {typed});
  }

  // One line on standard error, at a terminal only.
  void hint(const char* text) {
    if (!in_.typed()) return;
    out_.flush();
    tekst::line(err_, text);
  }

  bool failed(const char* what) {
    out_.flush();
    tekst::line(err_, tekst::oshibka_chteniya, {tekst::part("what", what)});
    return false;
  }

  int menu();
  bool time_and_step();
  int start(void (pole::*model)());
  void simulate(pole& p, void (pole::*model)());
  int finish(pole& p);

  int odnorodnoe();
  int standartnoe();
  int proizvolnoe();

  answers in_;
  std::ostream& out_;
  std::ostream& err_;
  const bool err_terminal_;
  const int exp_digits_;

  // The dialogue's inputs; those a choice does not ask for stay zero and are
  // never read by its run.
  double V_x = 0, V_y = 0, V_z = 0;
  double B_x = 0, B_y = 0, B_z = 0;
  double E_x = 0, E_y = 0, E_z = 0;
  double X = 0, Y = 0, Z = 0;
  double time = 0, step = 0;
  double E_xo = 0, E_yo = 0, E_zo = 0;
  double B_xo = 0, B_yo = 0, B_zo = 0;
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

int dialog::run() {
  // Empty the trajectory file; a file that cannot be created or emptied
  // would lose every line of the run, so say so before asking anything.
  {
    errno = 0;
    std::ofstream Zapis(kZapis, std::ios::out | std::ios::trunc);
    if (!Zapis) {
      int err = errno;
      tekst::line(err_, tekst::oshibka_sozdaniya,
                  {tekst::raw("file", kZapis),
                   tekst::raw("reason", err != 0 ? std::strerror(err) : "unknown error")});
      return 1;
    }
  }
  // Fails harmlessly where there is no such locale; the number format and
  // the number reading do not depend on the C locale either way.
  std::setlocale(LC_ALL, "RUS");

  const int n = menu();
  if (n == 1) return odnorodnoe();
  if (n == 2) return standartnoe();
  if (n == 3) return proizvolnoe();
  return 0;
}

// The menu until the choice is 3 or less.  An answer that is not a number,
// too large, or missing ends the program like choice 0 (instead of showing
// the menu for ever); at a terminal only the end of input does, and any
// other unreadable answer brings a hint and the menu again.
int dialog::menu() {
  int n = 0;
  for (;;) {
    prompt(tekst::menu);
    const answers::outcome o = in_.whole(n);
    if (o == answers::outcome::ended) return 0;
    if (o == answers::outcome::refused) {
      out_.flush();
      tekst::line(err_, tekst::ne_punkt, {tekst::raw("typed", in_.typed_text())});
      continue;
    }
    if (n <= 3) return n;
  }
}

// Time, then step.  At a terminal a time below zero, a step that is not
// above zero, and a pair that would make more steps than the step counter
// holds are asked again, each with its reason; piped input takes any
// value (the step count rule says what a run then does).
bool dialog::time_and_step() {
  for (;;) {
    for (;;) {
      if (!scalar(tekst::vremya, tekst::chto_vremya, time)) return false;
      if (!in_.typed() || (time >= 0 && std::isfinite(time))) break;
      hint(tekst::vremya_neverno);
    }
    for (;;) {
      if (!scalar(tekst::shag, tekst::chto_shag, step)) return false;
      if (!in_.typed() || (step > 0 && std::isfinite(step))) break;
      hint(tekst::shag_neveren);
    }
    // With both positive and finite, the most negative count means that
    // the quotient left the 32-bit range.
    if (!in_.typed() || step_count(amount_double(time, step)) != INT32_MIN) return true;
    hint(tekst::mnogo_shagov);
  }
}

// The record of the answers, its run and the final append.
int dialog::start(void (pole::*model)()) {
  out_.flush();
  pole p(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time, E_xo, E_yo, E_zo,
         B_xo, B_yo, B_zo, a, b, c, d, e, f);
  simulate(p, model);
  return finish(p);
}

// The model's run, with the status line when standard error is a terminal.
void dialog::simulate(pole& p, void (pole::*model)()) {
  if (!err_terminal_ || p.amount <= 0) {
    (p.*model)();
    return;
  }
  status_line line(out_, err_, p.amount);
  p.progress = &status_line::tick;
  p.progress_context = &line;
  (p.*model)();
  p.progress = nullptr;
  line.erase();
}

// The final append; 0 when every append went well, otherwise 1 after the
// message.  At a terminal the last line says where the result is.
int dialog::finish(pole& p) {
  if (p.oshibka == 0) p.zapis(kZapis);
  if (p.oshibka == 0) {
    if (err_terminal_) {
      const long long lines = (p.amount > 0 ? static_cast<long long>(p.amount) : 0) + 1;
      out_.flush();
      const std::string count = std::to_string(lines);
      tekst::line(err_, tekst::lines_message(lines),
                  {tekst::raw("file", kZapis), tekst::raw("count", count)});
    }
    return 0;
  }
  out_.flush();
  tekst::line(err_, tekst::oshibka_zapisi,
              {tekst::raw("file", kZapis), tekst::raw("reason", std::strerror(p.oshibka))});
  return 1;
}

int dialog::odnorodnoe() {
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!triple(tekst::elektr, tekst::chto_elektr, E_x, E_y, E_z)) return 1;
  if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
  if (!time_and_step()) return 1;
  return start(&pole::odnorodnoe);
}

int dialog::standartnoe() {
  // The field of a point source is undefined on the point itself, so the
  // pair is asked again until the two differ (a nan makes them differ).
  for (;;) {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
    if (!(X == E_xo && Y == E_yo && Z == E_zo)) break;
    hint(tekst::v_istochnike);
  }
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!time_and_step()) return 1;
  return start(&pole::standartnoe);
}

int dialog::proizvolnoe() {
  // The position may lie on neither source point; the two points may
  // coincide with each other.
  for (;;) {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
    if (!triple(tekst::magn_tochka, tekst::chto_magn, B_xo, B_yo, B_zo))
      return 1;
    if (!((X == E_xo && Y == E_yo && Z == E_zo) || (X == B_xo && Y == B_yo && Z == B_zo)))
      break;
    hint(tekst::v_istochnike);
  }
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  // Six exponents, on one line or several, not echoed.
  double n[6];
  if (!ask(tekst::stepeni, tekst::chto_stepeni, kind::exponents, n, 6)) return 1;
  a = n[0];
  b = n[1];
  c = n[2];
  d = n[3];
  e = n[4];
  f = n[5];
  if (!time_and_step()) return 1;
  return start(&pole::proizvolnoe);
}


}  // namespace

int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
                bool err_terminal) {
  dialog dlg(in, out, err, typed, err_terminal);
  return dlg.run();
}

int pole_command_line(int argc, char** argv) {
  const std::string arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    tekst::line(std::cout, tekst::spravka);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    tekst::line(std::cout, tekst::versiya, {tekst::raw("version", POLE_VERSION)});
    return 0;
  }
  const bool known = arg == "--help" || arg == "-h" || arg == "--version";
  tekst::line(std::cerr, tekst::neizvestnyi, {tekst::raw("arg", argv[known ? 2 : 1])});
  return 2;
}

int pole_main(int argc, char** argv) {
  // A Windows process may start with the x87 set to 53 bits.
  x87_mend();
  // Standard output is tested once, at the end, on every path: a full
  // disk or a closed descriptor must not pass for success.
  stdout_check check;
  if (argc > 1) return check.close(pole_command_line(argc, argv));
#ifdef SIGXFSZ
  // Past a file size limit (ulimit -f) the append then fails with EFBIG and
  // ends the run with a message, instead of the signal killing the program
  // with half a line in the file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  finish_appends_before_stop_signals();
  // Whether a person types the answers is decided once, here.
  return check.close(pole_dialog(std::cin, std::cout, std::cerr, input_is_terminal(),
                                 errors_go_to_terminal()));
}

#ifndef POLE_NO_MAIN
int main(int argc, char** argv) { return pole_main(argc, argv); }
#endif
