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
// error (the policy is in answers.h); what was typed ahead of a refused
// answer is dropped; only the end of input stops there.  A typed dialogue
// empties the trajectory file only once every answer is in, so that
// leaving early keeps the last result, and asks before a run of more than
// kManyLines lines; a run the disk cannot hold is not started.
//
// When standard error is a terminal, one line there says what the run
// uses, a run that lasts more than a second shows a status line, a stop
// signal says how far the run got, and the end of the run says how many
// lines the trajectory file holds, where it is and how to look at it.
//
// Command line: --help (-h) and --version print and leave; one argument
// that is no option names a file of answers, read as piped answers are
// (the way Explorer starts a program with a file dropped on it); any other
// argument is refused with status 2, before the trajectory file is
// touched.

#include "main.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "answers.h"
#include "append.h"
#include "chislo.h"
#include "extended/x87.h"
#include "format.h"
#include "host.h"
#include "konsol.h"
#include "line_editor.h"
#include "lookalikes.h"
#include "pole.h"
#include "status_line.h"
#include "stdout_check.h"
#include "stop_signals.h"
#include "tekst.h"
#include "trajectory_file.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#ifndef POLE_VERSION
#define POLE_VERSION "unknown"
#endif

namespace {

// A typed run of more lines than this is started only after a question.
constexpr long long kManyLines = 10000000;

// The longest trajectory line: an X of 13 characters ("-2.22507e-308",
// the longest shape of the number format), Y and Z in their fields of 20,
// and the line end ("\r\n" on Windows).
#ifdef _WIN32
constexpr long long kLongestLine = 13 + 20 + 20 + 2;
#else
constexpr long long kLongestLine = 13 + 20 + 20 + 1;
#endif

// What a prompt for one number takes at a terminal: the values that can
// make a run, and the reason given for any other.  A hint never proposes
// a value outside the range.
struct range {
  bool (*holds)(double);
  const char* hint;
};
bool time_in_range(double t) { return t >= 0 && std::isfinite(t); }
bool step_in_range(double s) { return s > 0 && std::isfinite(s); }
const range kTimeRange = {time_in_range, tekst::vremya_neverno};
const range kStepRange = {step_in_range, tekst::shag_neveren};

// The note a stop signal writes from now on (stop_signals.h); the page,
// whose Stop ends the program where it is, is told it too.
void stop_note(const char* note, long long limit) {
  set_stop_note(note, limit);
#ifdef POLE_WEB_PAGE
  konsol_page_stop_note(note, limit);
#endif
}

// A proposal for one number read as the answer would be: with the
// stream's extraction, which no C locale changes.
double read_back(const std::string& proposal) {
  std::istringstream p(proposal);
  double value = 0;
  chislo::extract(p, value);
  return value;
}

// The system's reason for a failed file call, as the messages quote it.
const char* reason_of(int err) { return tekst::prichina(err != 0 ? err : EIO); }

class dialog {
 public:
  dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
         bool err_terminal, int keyboard, line_editor* editor, bool from_stdin,
         const host::room_calls& room)
      : in_(in, typed, keyboard, editor, &err), out_(out), err_(err), err_terminal_(err_terminal),
        exp_digits_(exponent_digits()), from_stdin_(from_stdin), room_(room) {}

  int run();

 private:
  using kind = tekst::otvet;

  // A prompt on a line of its own; the answer follows on the next line.
  void prompt(const char* text) {
    tekst::write(out_, text);
    out_ << '\n';
    asks(text);
  }

  // The next answer is for the question text (a prompt of the catalogue).
  void asks(const char* text) {
    in_.for_prompt(text);
#ifdef POLE_WEB_PAGE
    konsol_page_question(text);
#endif
  }

  // Prompt and count numbers into v, the prompt again after each refused
  // answer.  False, with the message on standard error, when the input
  // failed or ended.  taken: for one number, the values a terminal takes.
  bool ask(const char* text, const char* what, kind k, double* v, int count,
           const range* taken = nullptr) {
    static const char* const kAxes[] = {"x", "y", "z"};
    static const char* const kExponents[] = {"a", "b", "c", "d", "e", "f"};
    const char* const* names = k == kind::vektor ? kAxes : k == kind::shest ? kExponents : nullptr;
    for (;;) {
      prompt(text);
      const answers::outcome o = in_.numbers(v, count, names);
      if (o == answers::outcome::ok) return true;
      if (o == answers::outcome::ended) {
        report_end(what);
        return false;
      }
      refused(k, taken);
      // Piped, the refusal is the one message and the dialogue stops.
      if (!in_.typed() || in_.why() == answers::reason::utf16) return false;
    }
  }

  // The echo line of numbers read: "(x;y;z)".
  void echo(const double* v, int count) {
    char buf[kNumberMax];
    out_ << '(';
    for (int i = 0; i < count; ++i) {
      if (i > 0) out_ << ';';
      out_.write(buf, static_cast<std::streamsize>(format_number(v[i], buf, exp_digits_)));
    }
    out_ << ")\n";
  }

  // Prompt, three doubles x, y, z, echo line "(x;y;z)".
  bool triple(const char* text, const char* what, double& x, double& y, double& z) {
    double v[3];
    if (!ask(text, what, kind::vektor, v, 3)) return false;
    x = v[0];
    y = v[1];
    z = v[2];
    echo(v, 3);
    return true;
  }

  // Prompt and one double, no echo; a terminal asks again for a value
  // outside taken.
  bool scalar(const char* text, const char* what, double& v, const range& taken) {
    for (;;) {
      if (!ask(text, what, kind::chislo, &v, 1, &taken)) return false;
      if (!in_.typed() || taken.holds(v)) return true;
      hint(taken.hint);
    }
  }

  // The message for an answer refused (piped: the one that stops the
  // dialogue; typed: the hint before the prompt again), then what was
  // typed ahead of it is dropped.
  void refused(kind k, const range* taken) {
    out_.flush();
    const answers::reason why = in_.why();
    if (why == answers::reason::utf16) {
      tekst::line(err_, tekst::kodirovka_utf16);
      return;
    }
    const tekst::place typed = tekst::typed("typed", in_.typed_text());
    const tekst::place fixed = tekst::raw("fixed", in_.corrected());
    if (!in_.typed()) {
      // Piped, a decimal comma and separators other than blanks are.
      const char* message = why == answers::reason::decimal_comma ? tekst::zapyataya_v_otvetah
                            : in_.corrected().empty()            ? tekst::razdeliteli_v_otvetah_bez
                                                                 : tekst::razdeliteli_v_otvetah;
      tekst::line(err_, message, {fixed, typed});
      return;
    }
    const bool proposal = why == answers::reason::decimal_comma || why == answers::reason::separators;
    if (proposal && taken != nullptr && !taken->holds(read_back(in_.corrected()))) {
      // A value the prompt refuses is not proposed: its reason is given
      // instead.
      tekst::line(err_, taken->hint);
    } else if (why == answers::reason::decimal_comma) {
      tekst::line(err_, tekst::zapyataya, {fixed, typed});
    } else if (why == answers::reason::separators) {
      tekst::line(err_, tekst::razdeliteli, {fixed, typed});
    } else if (why == answers::reason::extra) {
      tekst::line(err_, tekst::lishnee(k), {typed});
    } else {
      const char* message = why == answers::reason::too_large ? tekst::slishkom_veliko(k) : tekst::ne_prochitano(k);
      const int at = std::min(std::max(in_.refused_at(), 0), 5);
      tekst::line(err_, message, {typed, tekst::part("which", tekst::ordinal[at])});
    }
    // A text that looks like a number and is not one: which characters
    // only look so.
    if (!in_.strange().empty())
      tekst::line(err_, tekst::pokhozhie_znaki, {tekst::part("list", describe(in_.strange()))});
    drop_typed_ahead();
  }

  // One line on standard error, at a terminal only, then what was typed
  // ahead is dropped.
  void hint(const char* text, std::initializer_list<tekst::place> places = {}) {
    if (!in_.typed()) return;
    out_.flush();
    tekst::line(err_, text, places);
    drop_typed_ahead();
  }

  // Lines typed (pasted) ahead of a refused answer were meant for the
  // prompts after it: they go, and the screen says so once.
  void drop_typed_ahead() {
    if (in_.drop_typed_ahead()) tekst::line(err_, tekst::otbrosheno);
  }

  // The piped input failed to be read (not its end): the system's reason,
  // else 0.  Asked before anything else is written, while errno is still
  // that of the failed read.
  int read_error() const {
    if (in_.typed() || !from_stdin_ || !std::ferror(stdin)) return 0;
    return errno != 0 ? errno : EIO;
  }

  void report_read_error(int err) {
    out_.flush();
    tekst::line(err_, tekst::oshibka_vvoda, {tekst::part("reason", reason_of(err))});
  }

  // The input failed or ended before the answer named what: the message,
  // and at a terminal a word that the last result is still there.
  void report_end(const char* what) {
    if (const int err = read_error()) {
      report_read_error(err);
      return;
    }
    out_.flush();
    if (!in_.typed()) {
      tekst::line(err_, tekst::oshibka_chteniya, {tekst::part("what", what)});
      return;
    }
    // Ctrl-D after part of an answer leaves the cursor after it.
    if (in_.ended_mid_line()) err_ << '\n';
    tekst::line(err_, tekst::konec_vvoda, {tekst::part("what", what), tekst::part("key", tekst::klavisha_konca)});
    kept();
  }

  // At a terminal, leaving before the run: the file still holds what an
  // earlier run wrote.
  void kept() {
    if (in_.typed() && had_result_) tekst::line(err_, tekst::fail_sokhranen, {tekst::raw("file", kZapis)});
  }

  bool claim();
  bool empty_file();
  bool menu(int& n);
  bool position_and_sources(bool magnetic);
  bool time_and_step();
  int fits();
  bool begin();
  int start(void (pole::*model)());
  void simulate(pole& p, void (pole::*model)());
  int finish(pole& p);
  bool holds_the_run() const;

  int odnorodnoe();
  int standartnoe();
  int proizvolnoe();

  answers in_;
  std::ostream& out_;
  std::ostream& err_;
  const bool err_terminal_;
  const int exp_digits_;
  const bool from_stdin_;              // in is std::cin (read errors in ferror(stdin))
  // The disks' free room (the page asks the browser's memory instead).
  [[maybe_unused]] const host::room_calls& room_;
  trajectory_file file_;      // held until the dialogue ends
  bool had_result_ = false;   // the file held lines when the dialogue began
  std::string stop_note_;     // what a stop signal writes (stop_signals.h)
  bool exponents_ = false;    // the run uses the six exponents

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

// The trajectory file is this program's for the whole dialogue and run, or
// the program stops before asking anything: another run holds it, or it
// cannot be created or written, and every line of this run would be lost.
bool dialog::claim() {
  had_result_ = host::file_size(kZapis) > 0;
  switch (file_.claim(kZapis)) {
    case trajectory_file::status::held:
      return true;
    case trajectory_file::status::busy:
      if (file_.holder() > 0 && file_.holder_stopped())
        tekst::line(err_, tekst::fail_zanyat_ostanovlen,
                    {tekst::raw("file", kZapis), tekst::raw("pid", std::to_string(file_.holder()))});
      else if (file_.holder() > 0)
        tekst::line(err_, tekst::fail_zanyat,
                    {tekst::raw("file", kZapis), tekst::raw("pid", std::to_string(file_.holder()))});
      else
        tekst::line(err_, tekst::fail_zanyat_bez_nomera, {tekst::raw("file", kZapis)});
      return false;
    case trajectory_file::status::not_a_file:
      tekst::line(err_, tekst::ne_obychnyi_fail, {tekst::raw("file", kZapis)});
      return false;
    case trajectory_file::status::failed:
      break;
  }
  tekst::line(err_, tekst::oshibka_sozdaniya,
              {tekst::raw("file", kZapis), tekst::part("reason", reason_of(file_.error()))});
  return false;
}

// The file emptied for the run's lines; false after the message.
bool dialog::empty_file() {
  const int err = file_.empty();
  if (err == 0) return true;
  out_.flush();
  tekst::line(err_, tekst::oshibka_sozdaniya, {tekst::raw("file", kZapis), tekst::part("reason", reason_of(err))});
  return false;
}

int dialog::run() {
  // Piped, the trajectory file is emptied at once; typed, it is emptied
  // when the run begins (begin()), so that leaving earlier keeps the last
  // result.
  if (!claim()) return 1;
  if (!in_.typed() && !empty_file()) return 1;
  // Ctrl-C at a prompt leaves the file as it was: the screen says so.
  if (in_.typed() && had_result_) {
    stop_note_ = "\n" + tekst::fill(tekst::prervano_fail_sokhranen, {tekst::raw("file", kZapis)}) + "\n";
    stop_note(stop_note_.c_str(), 0);
  }
  // Fails harmlessly where there is no such locale; the number format and
  // the number reading do not depend on the C locale either way.
  std::setlocale(LC_ALL, "RUS");

  int n = 0;
  if (!menu(n)) return 1;
  if (n == 1) return odnorodnoe();
  if (n == 2) return standartnoe();
  if (n == 3) return proizvolnoe();
  out_.flush();
  kept();
  return 0;
}

// The menu until the choice is 3 or less.  An answer that is not a number,
// too large, or missing ends the program like choice 0 (instead of showing
// the menu for ever); at a terminal only the end of input does, and any
// other unreadable answer brings a hint and the menu again.  False, after
// the message, for input in UTF-16, which no answer could be read from.
bool dialog::menu(int& n) {
  for (;;) {
    prompt(tekst::menu);
    const answers::outcome o = in_.whole(n);
    if (o == answers::outcome::ended) {
      // A read that failed is no choice 0.
      if (const int err = read_error()) {
        report_read_error(err);
        return false;
      }
      if (in_.ended_mid_line()) err_ << '\n';
      n = 0;
      return true;
    }
    if (o == answers::outcome::refused) {
      if (in_.why() == answers::reason::utf16) {
        out_.flush();
        tekst::line(err_, tekst::kodirovka_utf16);
        return false;
      }
      const bool extra = in_.why() == answers::reason::extra;
      hint(extra ? tekst::lishnee_punkt : tekst::ne_punkt, {tekst::typed("typed", in_.typed_text())});
      continue;
    }
    if (n <= 3) return true;
  }
}

// Time, then step.  At a terminal a time below zero, a step that is not
// above zero, and a pair that would make more steps than the step counter
// holds are asked again, each with its reason; piped input takes any
// value (the step count rule says what a run then does).
bool dialog::time_and_step() {
  for (;;) {
    if (!scalar(tekst::vremya, tekst::chto_vremya, time, kTimeRange)) return false;
    if (!scalar(tekst::shag, tekst::chto_shag, step, kStepRange)) return false;
    if (!in_.typed()) return true;
    // With both positive and finite, the most negative count means that
    // the quotient left the 32-bit range.
    if (run_steps(time, step) == INT32_MIN) {
      hint(tekst::mnogo_shagov);
      continue;
    }
    const int go = fits();
    if (go != 0) return go > 0;
  }
}

// A typed run that the disk cannot hold is refused, and one of more than
// kManyLines lines asked about, with the lines, the bytes and the time it
// would take.  1: run; 0: time and step again; -1: the input ended at the
// question (the message is out).
int dialog::fits() {
  const long long lines = trajectory_lines(run_steps(time, step));
  const long long bytes = lines * kLongestLine;
#ifdef POLE_WEB_PAGE
  // The page keeps the file in the browser's memory: its file system's
  // free room is a made-up figure.  The page's previous file goes when the
  // run begins, and the page reckons with that itself.
  const long long memory = host::page_memory(bytes);
  const long long room = host::page_room();
  if (memory >= 0 && room >= 0 && memory > room) {
    hint(tekst::ne_pomestitsya_v_pamyat,
         {tekst::part("size", tekst::size_text(memory)), tekst::part("free", tekst::size_text(room))});
    return 0;
  }
#else
  // The file's present lines go when the run begins.
  long long room = host::free_bytes(kZapis, room_);
  const long long now = host::file_size(kZapis);
  if (room >= 0 && now > 0) room += now;
  if (room >= 0 && bytes > room) {
    hint(tekst::ne_pomestitsya,
         {tekst::part("size", tekst::size_text(bytes)), tekst::part("free", tekst::size_text(room))});
    return 0;
  }
#endif
  if (lines <= kManyLines) return 1;
  out_.flush();
  const double seconds = host::seconds_per_line(kLongestLine) * static_cast<double>(lines);
#ifdef POLE_WEB_PAGE
  if (memory >= 0) {
    tekst::line(err_, tekst::bolshoi_raschet_v_pamyati,
                {tekst::raw("lines", std::to_string(lines)), tekst::part("size", tekst::size_text(bytes)),
                 tekst::part("memory", tekst::size_text(memory)),
                 tekst::part("duration", tekst::duration_text(std::llround(seconds)))});
  } else
#endif
  tekst::line(err_, tekst::bolshoi_raschet,
              {tekst::raw("lines", std::to_string(lines)), tekst::part("size", tekst::size_text(bytes)),
               tekst::part("duration", tekst::duration_text(std::llround(seconds)))});
  for (;;) {
    tekst::line(err_, tekst::prodolzhit);
    asks(tekst::prodolzhit);
    bool yes = false;
    const answers::outcome o = in_.yes_no(yes);
    if (o == answers::outcome::ended) {
      report_end(tekst::chto_prodolzhit);
      return -1;
    }
    if (o == answers::outcome::ok) return yes ? 1 : 0;
    if (in_.why() == answers::reason::ambiguous) {
      hint(tekst::y_neodnoznachno, {tekst::typed("typed", in_.typed_text())});
      continue;
    }
    out_.flush();
    tekst::line(err_, tekst::da_ili_net);
    // A character no yes or no holds, which the screen may not show.
    if (!in_.strange().empty())
      tekst::line(err_, tekst::pokhozhie_znaki, {tekst::part("list", describe(in_.strange()))});
    drop_typed_ahead();
  }
}

// The answers are complete: at a terminal the line of what the run uses,
// and a typed dialogue empties the file now.  False after the message
// when it cannot be emptied.
bool dialog::begin() {
  out_.flush();
  const long long lines = trajectory_lines(run_steps(time, step));
  if (err_terminal_) {
    char buf[kNumberMax];
    auto number = [&](double v) { return std::string(buf, format_number(v, buf, exp_digits_)); };
    std::string list;
    if (exponents_) {
      for (double v : {a, b, c, d, e, f}) list += (list.empty() ? "" : " ") + number(v);
      list = tekst::fill(tekst::stepeni_v_stroke, {tekst::raw("list", list)});
    }
    tekst::line(err_, tekst::raschet,
                {tekst::raw("time", number(time)), tekst::raw("step", number(step)),
                 tekst::part("exponents", list), tekst::raw("count", std::to_string(lines - 1)),
                 tekst::part("size", tekst::size_text(lines * kLongestLine))});
  }
  if (in_.typed() && !empty_file()) return false;
  // From here a stop signal says how far the run got.
  count_appends_from_zero();
  if (err_terminal_) {
    stop_note_ = tekst::fill(tekst::prervan_raschet,
                             {tekst::raw("total", std::to_string(lines - 1)),
                              tekst::raw("file", kZapis)}) + "\n";
    stop_note(stop_note_.c_str(), lines - 1);
  } else {
    stop_note(nullptr, 0);
  }
  return true;
}

// The record of the answers, its run and the final append.
int dialog::start(void (pole::*model)()) {
  if (!begin()) return 1;
  pole p(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
         E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  simulate(p, model);
  return finish(p);
}

// The model's run, with the status line when standard error is a terminal
// that can erase it.
void dialog::simulate(pole& p, void (pole::*model)()) {
#ifdef POLE_WEB_PAGE
  konsol_page_run_starts(trajectory_lines(p.amount));
#endif
  // A terminal that cannot erase a line (TERM=dumb) gets none.
  if (!err_terminal_ || p.amount <= 0 || !status_line::terminal_erases()) {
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

// Whether the file of the trajectory's name holds just what the run
// appended: each append opens the file by its name, so after a rename or a
// removal the lines went partly elsewhere.  A device in the file's place
// (/dev/null) holds nothing to compare.
bool dialog::holds_the_run() const {
  struct stat st;
  if (::stat(kZapis, &st) != 0) return false;
  if ((st.st_mode & S_IFMT) != S_IFREG) return true;
#ifdef _WIN32
  // Text mode: each line's end reaches the file as "\r\n".
  const long long expected = bytes_appended() + lines_appended();
#else
  const long long expected = bytes_appended();
#endif
  return static_cast<long long>(st.st_size) == expected;
}

// The final append; 0 when every append went well, otherwise 1 after the
// message.  At a terminal the last line says where the result is, and
// what it holds when the file was renamed or removed during the run.
int dialog::finish(pole& p) {
  if (p.oshibka == 0) p.zapis(kZapis);
  stop_note(nullptr, 0);
  if (p.oshibka == 0) {
    if (err_terminal_) {
      const long long lines = trajectory_lines(p.amount);
      out_.flush();
      const std::string count = std::to_string(lines);
      if (!holds_the_run()) {
        // Renamed, deleted or written by another program during the run:
        // what the name now holds, not what the run wrote.
        const long long now = std::max(host::line_count(kZapis), 0LL);
        tekst::line(err_, tekst::fail_izmenen,
                    {tekst::path("file", host::full_path(kZapis)), tekst::raw("lines", std::to_string(now)),
                     tekst::raw("count", count)});
        return 0;
      }
#ifdef POLE_WEB_PAGE
      // The page's file system is in its memory: its folder is nowhere a
      // person could find it; the page keeps the file and saves it.
      tekst::line(err_, tekst::page_lines_message(lines), {tekst::raw("file", kZapis), tekst::raw("count", count)});
#else
      tekst::line(err_, tekst::lines_message(lines),
                  {tekst::path("file", host::full_path(kZapis)), tekst::raw("count", count)});
#endif
      const bool plot = host::installed("plot-trajectory"), view = host::installed("view-trajectory");
      const std::string page = host::viewer_page();
      if (plot || view)
        tekst::line(err_, plot && view ? tekst::smotret_oba : plot ? tekst::smotret_plot : tekst::smotret_view,
                    {tekst::raw("file", kZapis)});
      else if (!page.empty())
        tekst::line(err_, tekst::smotret_stranitsa, {tekst::path("page", page), tekst::raw("file", kZapis)});
    }
    return 0;
  }
  out_.flush();
  tekst::line(err_, tekst::oshibka_zapisi, {tekst::raw("file", kZapis), tekst::part("reason", reason_of(p.oshibka))});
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

// The starting position and the source points, asked again as a group
// until the position lies on none of them: a source's field is undefined
// on the point itself (a nan makes them differ).  The electric source
// always, the magnetic one when asked; the two may coincide.
bool dialog::position_and_sources(bool magnetic) {
  for (;;) {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return false;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo)) return false;
    if (magnetic && !triple(tekst::magn_tochka, tekst::chto_magn, B_xo, B_yo, B_zo)) return false;
    const bool on_e = X == E_xo && Y == E_yo && Z == E_zo;
    const bool on_b = magnetic && X == B_xo && Y == B_yo && Z == B_zo;
    if (!on_e && !on_b) return true;
    hint(tekst::v_istochnike);
  }
}

int dialog::standartnoe() {
  if (!position_and_sources(false)) return 1;
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!time_and_step()) return 1;
  return start(&pole::standartnoe);
}

int dialog::proizvolnoe() {
  if (!position_and_sources(true)) return 1;
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  // Six exponents, on one line or several; echoed at a terminal only, as a
  // person checks them, so that piped output stays as scripts know it.
  double n[6];
  if (!ask(tekst::stepeni, tekst::chto_stepeni, kind::shest, n, 6)) return 1;
  if (in_.typed()) echo(n, 6);
  a = n[0];
  b = n[1];
  c = n[2];
  d = n[3];
  e = n[4];
  f = n[5];
  exponents_ = true;
  if (!time_and_step()) return 1;
  return start(&pole::proizvolnoe);
}

}  // namespace

int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
                bool err_terminal, int keyboard, const host::room_calls& room) {
  // Line editing where the program has it and the answers are typed at
  // this process's own terminal.
  std::unique_ptr<line_editor> editor;
  if (typed && keyboard >= 0) editor = line_editor::open(stdin, stdout, stderr);
  dialog dlg(in, out, err, typed, err_terminal, keyboard, editor.get(), &in == &std::cin, room);
  return dlg.run();
}

namespace {

// Why the file cannot be opened for reading, as an errno value; 0 when it
// opens.  A stream's open promises nothing of errno, so the reason is
// asked of the C library's open, which sets it.
int open_error(const std::filesystem::path& file) {
  errno = 0;
#ifdef _WIN32
  std::FILE* f = _wfopen(file.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(file.c_str(), "rb");
#endif
  if (f == nullptr) return errno;
  std::fclose(f);
  return 0;
}

// An argument that is no option names a file of answers.
bool names_answers(const std::vector<std::string>& args) {
  return args.size() == 1 && !args[0].empty() && args[0][0] != '-';
}

// The dialogue with the answers read from the file path, as piped answers
// are; a file that cannot be opened, or that is the trajectory file itself
// (which the dialogue would empty before reading it), is refused with
// status 2 before anything is touched.
int answers_from_file(const std::string& path) {
  const std::filesystem::path file = std::filesystem::u8path(path);
  std::error_code same;
  if (std::filesystem::equivalent(file, std::filesystem::u8path(kZapis), same)) {
    tekst::line(std::cerr, tekst::otvety_v_zapisi, {tekst::path("arg", path), tekst::raw("file", kZapis)});
    return 2;
  }
  const int err = open_error(file);
  std::ifstream in(file);
  if (!in || std::filesystem::is_directory(file, same)) {
    tekst::line(std::cerr, tekst::otvety_ne_otkryty,
                {tekst::path("arg", path),
                 tekst::part("reason", tekst::prichina(in ? EISDIR : err != 0 ? err : ENOENT))});
    return 2;
  }
  return pole_dialog(in, std::cout, std::cerr, false, konsol_is_terminal(2));
}

// Standard input that cannot be read at all: closed (pole <&-), open for
// writing only, or a folder (pole < results/), whose reads fail with
// EISDIR and would pass for the end of the input, at the menu choice 0;
// the reason, or nullptr when it may be read.  Told before the trajectory
// file is touched, so that the last result stays.  POSIX only: a Windows
// shell opens no folder as input.
const char* unreadable_input() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  return nullptr;
#else
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) return reason_of(errno != 0 ? errno : EBADF);
  if (S_ISDIR(st.st_mode)) return reason_of(EISDIR);
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY) return tekst::tolko_zapis;
  return nullptr;
#endif
}

// What main() runs between the start-up and the pause: the command line,
// or the dialogue on the standard streams.
int run_program(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file size limit (ulimit -f) the append then fails with EFBIG and
  // ends the run with a message, instead of the signal killing the program
  // with half a line in the file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A pipe whose reader has gone (pole answers.txt | true) is an output
  // that cannot be written, as a closed one is: the run still happens, the
  // write fails with EPIPE and the end says so (status 1), instead of the
  // signal killing the program before the run with no word.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // A stopped run on Windows leaves no status line behind.
  finish_appends_before_stop_signals(konsol_erase_line);
  if (argc > 1) return pole_command_line(argc, argv);
  // Whether a person types the answers is decided once, here.
  const bool typed = konsol_is_terminal(0);
  if (!typed) {
    if (const char* why = unreadable_input()) {
      tekst::line(std::cerr, tekst::oshibka_vvoda, {tekst::part("reason", why)});
      return 1;
    }
  }
  return pole_dialog(std::cin, std::cout, std::cerr, typed, konsol_is_terminal(2), typed ? 0 : -1);
}

}  // namespace

int pole_command_line(int argc, char** argv) {
  const std::vector<std::string> args = konsol_arguments(argc, argv);
  const std::string arg = args.empty() ? std::string() : args[0];
  if (args.size() == 1 && (arg == "--help" || arg == "-h")) {
    tekst::line(std::cout, tekst::spravka);
    return 0;
  }
  if (args.size() == 1 && arg == "--version") {
    tekst::line(std::cout, tekst::versiya, {tekst::raw("version", POLE_VERSION)});
    return 0;
  }
  if (names_answers(args)) return answers_from_file(arg);
  const bool known = arg == "--help" || arg == "-h" || arg == "--version" || names_answers({arg});
  tekst::line(std::cerr, tekst::neizvestnyi, {tekst::path("arg", args.size() > 1 && known ? args[1] : arg)});
  return 2;
}

int pole_main(int argc, char** argv) {
  // A Windows process may start with the x87 set to 53 bits.
  x87_mend();
  // Started by a double-click, or by a file dropped on pole.exe, the
  // window would close with the result or the message: it waits for
  // Enter first, whatever the ending.
  const bool own_window = konsol_own_window();
  // Standard output is tested once, at the end, on every path: a full
  // disk or a closed descriptor must not pass for success.
  int status;
  {
    stdout_check check;
    status = check.close(run_program(argc, argv));
  }
  if (own_window) {
    tekst::line(std::cerr, tekst::zakryt_okno);
    konsol_wait_enter();
  }
  return status;
}

#ifndef POLE_NO_MAIN
int main(int argc, char** argv) { return pole_main(argc, argv); }
#endif

#ifdef POLE_WEB_PAGE
#include <emscripten.h>
// The page's entry (tools/web/worker-glue.js calls it once, as an
// asynchronous call: a typed answer suspends the program until the page
// sends it).  A program that was suspended returns to the page, not
// through emscripten's exit(), which would then neither flush the C
// streams nor report the status: both are done here.
extern "C" EMSCRIPTEN_KEEPALIVE int pole_page_main() {
  char name[] = "pole";
  char* argv[] = {name, nullptr};
  const int status = pole_main(1, argv);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}
#endif
