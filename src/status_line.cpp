#include "status_line.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "stop_signals.h"
#include "konsol.h"
#include "tekst.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// A window is assumed 80 columns wide when the terminal does not say.
constexpr std::size_t kColumns = 80;

std::size_t columns_of(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

#ifndef _WIN32
// "\r" and erase to the end of the row: the line is gone whatever its
// width was, without writing a blank that could wrap.
const char kErase[] = "\r\033[K";

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t erased_by_stop = 0;
volatile std::sig_atomic_t drawn_now = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void on_winch(int) { resized = 1; }
// The program went on after a stop (fg, bg, kill -CONT): the time it was
// stopped is no time of the run.
extern "C" void on_cont(int) { continued = 1; }

// Ctrl-Z: erase the line, stop as the default action would, and once the
// program goes on (fg) have the next tick draw it anew.
extern "C" void on_tstp(int sig) {
  const int saved = errno;
  if (drawn_now) {
    ssize_t w = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
    (void)w;
    drawn_now = 0;
    set_stop_prefix(nullptr);
    erased_by_stop = 1;
  }
  struct sigaction dfl = {}, mine = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &s, nullptr);
  sigaction(sig, &mine, nullptr);
  errno = saved;
}

// Whether the program may draw on its terminal now: it is the terminal's
// foreground job.  A job sent to the background (Ctrl-Z, then bg) draws
// nothing over the shell's prompt and what is typed there, and draws
// again once fg brings it back.  A terminal that is not the program's
// controlling one cannot say: it is drawn on as before.
bool in_foreground() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  const pid_t fg = tcgetpgrp(STDERR_FILENO);
  return fg < 0 || fg == getpgrp();
#endif
}

struct sigaction old_winch, old_tstp, old_cont;
bool tstp_ours = false, cont_ours = false;

// The window's width in columns, 0 when the terminal does not say.
std::size_t window_width() {
#ifdef __EMSCRIPTEN__
  // node's window or the page's console pane.
  return konsol_columns();
#else
  struct winsize ws = {};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
#endif
}

// The columns the line may take: three are left free, for the terminal
// echoes a Ctrl-C as "^C" after the line, and an echo that wrapped to the
// next row would leave the line there when it is erased.
std::size_t line_columns(std::size_t window) { return window > 3 ? window - 3 : kColumns - 3; }
#endif

}  // namespace

bool status_line::terminal_erases() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // A console's line is erased through its own interface; the page's
  // console and node's terminal take ESC [ K.
  return true;
#else
  // TERM=dumb (an editor's shell buffer, a serial line) or none at all:
  // no erase to the row's end, and a status line would pile up its
  // redraws.
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}

status_line::status_line(std::ostream& out, std::ostream& err, std::int32_t total)
    : out_(out), err_(err), total_(total), start_(clock::now()), last_(start_),
      next_(start_ + std::chrono::seconds(1)), columns_(kColumns - 3) {
#ifndef _WIN32
  columns_ = line_columns(window_width());
  resized = 0;
  erased_by_stop = 0;
  drawn_now = 0;
  continued = 0;
  struct sigaction act = {};
  act.sa_handler = on_winch;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &act, &old_winch);
  // A Ctrl-Z that the program was started to ignore stays ignored.
  sigaction(SIGTSTP, nullptr, &old_tstp);
  tstp_ours = (old_tstp.sa_flags & SA_SIGINFO) == 0 && old_tstp.sa_handler == SIG_DFL;
  if (tstp_ours) {
    act.sa_handler = on_tstp;
    sigaction(SIGTSTP, &act, nullptr);
  }
  // SIGCONT goes on whatever its handler; one of the program's own stays.
  sigaction(SIGCONT, nullptr, &old_cont);
  cont_ours = (old_cont.sa_flags & SA_SIGINFO) == 0 &&
              (old_cont.sa_handler == SIG_DFL || old_cont.sa_handler == SIG_IGN);
  if (cont_ours) {
    act.sa_handler = on_cont;
    sigaction(SIGCONT, &act, nullptr);
  }
#endif
}

status_line::~status_line() {
  erase();
#ifndef _WIN32
  sigaction(SIGWINCH, &old_winch, nullptr);
  if (tstp_ours) sigaction(SIGTSTP, &old_tstp, nullptr);
  if (cont_ours) sigaction(SIGCONT, &old_cont, nullptr);
#endif
}

void status_line::tick(void* self, std::int32_t done) {
  static_cast<status_line*>(self)->at(done);
}

void status_line::erase() {
  if (!drawn_) return;
#ifndef _WIN32
  follow_width();
  drawn_now = 0;
  set_stop_prefix(nullptr);
  // In the background the line drawn before is no longer the shell's
  // row (kill -STOP, then bg): that row is left alone.
  if (in_foreground()) err_ << (wrapped_back() + kErase) << std::flush;
#else
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
#endif
  drawn_ = false;
  width_ = 0;
}

#ifndef _WIN32
// After a change of the window's size (SIGWINCH: the handler only sets a
// flag).  When the window is narrowed to no more columns than the line
// drawn on it, a terminal that reflows its rows (tmux, VTE, Konsole,
// kitty) has wrapped the line over more rows, the cursor after its last
// character on the last of them: the next draw, or the erase, goes back
// up to the first and erases them all.  A terminal that does not reflow
// (xterm) loses as many rows above the line instead; there is no telling
// the two apart without reading the terminal's answer from the keyboard's
// input.
void status_line::follow_width() {
  if (!resized) return;
  resized = 0;
  const std::size_t window = window_width();
  columns_ = line_columns(window);
  up_ = drawn_ && window > 0 ? width_ / window : 0;
}

// Up to the first of the rows the line was wrapped over, and erase them
// all; nothing when it was not wrapped.
std::string status_line::wrapped_back() {
  if (up_ == 0) return std::string();
  const std::string bytes = "\r\033[" + std::to_string(up_) + "A\033[J";
  up_ = 0;
  return bytes;
}
#endif

std::string status_line::cut_to(const std::string& utf8, std::size_t columns) {
  std::size_t n = 0, i = 0;
  for (; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (n == columns) break;
      ++n;
    }
  }
  return utf8.substr(0, i);
}

void status_line::at(std::int32_t done) {
  const clock::time_point now = clock::now();
  bool now_due = false;
#ifndef _WIN32
  if (erased_by_stop) {
    // The line was erased before a stop: it is drawn anew at once.
    erased_by_stop = 0;
    drawn_ = false;
    now_due = true;
  }
  if (resized) {
    follow_width();
    now_due = true;
  }
  if (continued) {
    // The time since the last tick is mostly the time the program was
    // stopped: it is left out of the run's time (at most one tick's
    // worth of running with it).
    continued = 0;
    last_ = now;
  }
#endif
  ran_ += now - last_;
  last_ = now;
  const bool a_second = ran_ >= std::chrono::seconds(1);
  if (!a_second || (now < next_ && !now_due) || done <= 0) return;
  next_ = now + std::chrono::milliseconds(250);
#ifndef _WIN32
  if (!in_foreground()) {
    // A line drawn before a stop that did not erase it (kill -STOP) is
    // left to the shell's screen; the next one is drawn after fg.
    drawn_ = false;
    up_ = 0;
    drawn_now = 0;
    set_stop_prefix(nullptr);
    return;
  }
#endif
  // The rate of the time the run ran, not of the time it was stopped.
  const double elapsed = std::chrono::duration<double>(ran_).count();
  const long long left = std::llround(elapsed * (static_cast<double>(total_) - done) / done);
  const std::string d = std::to_string(done), t = std::to_string(total_),
                    pct = std::to_string(static_cast<long long>(done) * 100 / total_),
                    l = tekst::duration_text(left);
  const std::string text =
      cut_to(tekst::fill(tekst::progress, {tekst::raw("done", d), tekst::raw("total", t),
                                           tekst::raw("percent", pct), tekst::raw("left", l)}),
             columns_);
  const std::size_t width = columns_of(text);
  if (!drawn_) out_.flush();  // the step count above the line
#ifndef _WIN32
  // Before the first byte: a signal may come in the middle of the draw.
  drawn_now = 1;
  set_stop_prefix(kErase);
  // One write: a resize between its parts would find half a line.
  err_ << (wrapped_back() + '\r' + text + "\033[K") << std::flush;
  width_ = width;
#else
  err_ << '\r';
  konsol_write(err_, text.c_str());
  if (width < width_) err_ << std::string(width_ - width, ' ');
  err_ << std::flush;
  width_ = width > width_ ? width : width_;
#endif
  drawn_ = true;
}
