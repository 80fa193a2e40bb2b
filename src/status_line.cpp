#include "status_line.h"

#include <cerrno>
#include <cmath>
#include <csignal>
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

extern "C" void on_winch(int) { resized = 1; }

// Ctrl-Z: erase the line, stop as the default action would, and once the
// program goes on (fg) have the next tick draw it anew.
extern "C" void on_tstp(int sig) {
  const int saved = errno;
  if (drawn_now) {
    ssize_t w = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
    (void)w;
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

struct sigaction old_winch, old_tstp;
bool tstp_ours = false;

std::size_t window_columns() {
#ifdef __EMSCRIPTEN__
  // node's window or the page's console pane, three columns kept free as
  // at a terminal.
  const std::size_t n = konsol_columns();
  return n > 3 ? n - 3 : kColumns - 3;
#else
  struct winsize ws = {};
  // Three columns are left free: the terminal echoes a Ctrl-C as "^C"
  // after the line, and an echo that wrapped to the next row would leave
  // the line there when it is erased.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 3) return ws.ws_col - 3u;
  return kColumns - 3;
#endif
}
#endif

}  // namespace

status_line::status_line(std::ostream& out, std::ostream& err, std::int32_t total)
    : out_(out), err_(err), total_(total), start_(clock::now()),
      next_(start_ + std::chrono::seconds(1)), columns_(kColumns - 3) {
#ifndef _WIN32
  columns_ = window_columns();
  resized = 0;
  erased_by_stop = 0;
  drawn_now = 0;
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
#endif
}

status_line::~status_line() {
  erase();
#ifndef _WIN32
  sigaction(SIGWINCH, &old_winch, nullptr);
  if (tstp_ours) sigaction(SIGTSTP, &old_tstp, nullptr);
#endif
}

void status_line::tick(void* self, std::int32_t done) {
  static_cast<status_line*>(self)->at(done);
}

void status_line::erase() {
  if (!drawn_) return;
#ifndef _WIN32
  drawn_now = 0;
  set_stop_prefix(nullptr);
  err_ << kErase << std::flush;
#else
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
#endif
  drawn_ = false;
  width_ = 0;
}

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
    resized = 0;
    columns_ = window_columns();
    now_due = true;
  }
#endif
  if ((now < next_ && !(now_due && now >= start_ + std::chrono::seconds(1))) || done <= 0) return;
  next_ = now + std::chrono::milliseconds(250);
  const double elapsed = std::chrono::duration<double>(now - start_).count();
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
#endif
  err_ << '\r';
  konsol_write(err_, text.c_str());
#ifndef _WIN32
  err_ << "\033[K" << std::flush;
  width_ = width;
#else
  if (width < width_) err_ << std::string(width_ - width, ' ');
  err_ << std::flush;
  width_ = width > width_ ? width : width_;
#endif
  drawn_ = true;
}
