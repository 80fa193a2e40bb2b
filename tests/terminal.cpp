#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "proc.h"

namespace {

double now_s() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

Terminal::Terminal(const std::string& cwd, const std::vector<std::string>& args,
                   const std::string& input_file, int columns,
                   const std::map<std::string, std::string>& env, const std::string& program) {
  int slave = -1;
  struct winsize ws = {};
  ws.ws_row = 24;
  ws.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0)
    throw std::runtime_error("openpty failed");
  struct termios t;
  tcgetattr(slave, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  tcsetattr(slave, TCSANOW, &t);

  std::vector<std::string> argv_s{program.empty() ? pole_binary() : program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    // The dispositions and the signal mask a shell gives a program it starts.
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A session of its own with the terminal as its controlling terminal,
    // and 0, 1, 2 on it, as a shell would start it.
    if (login_tty(slave) != 0) _exit(126);
    if (!input_file.empty()) {
      int in = open(input_file.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
      close(in);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("XDG_STATE_HOME", (cwd + "/state").c_str(), 1);
    setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : env) {
      if (value == kUnset)
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
}

Terminal::~Terminal() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool Terminal::read_some(double timeout_s) {
  if (closed_) return false;
  struct pollfd p = {master_, POLLIN, 0};
  int r = poll(&p, 1, static_cast<int>(timeout_s * 1000));
  if (r < 0 && errno == EINTR) return true;
  if (r <= 0) return true;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  // Linux answers EIO once the last descriptor of the program's side is
  // closed and everything written before has been read.
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  screen_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool Terminal::expect(const std::string& text, double timeout_s) {
  const double end = now_s() + timeout_s;
  for (;;) {
    // "\r\n" is a line end: the program's "\n" where the terminal's output
    // processing is on, as line editing leaves it.
    std::string s;
    for (std::size_t i = 0; i < screen_.size(); ++i)
      if (!(screen_[i] == '\r' && i + 1 < screen_.size() && screen_[i + 1] == '\n')) s += screen_[i];
    const std::size_t at = s.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    const double left = end - now_s();
    if (left <= 0 || !read_some(left < 0.1 ? left : 0.1)) return false;
  }
}

void Terminal::type(const std::string& text, bool at_prompt) {
#ifdef POLE_HAVE_LIBEDIT
  // The line discipline's settings are those of the program's side.
  const double end = now_s() + 10;
  struct termios t;
  while (at_prompt && now_s() < end && tcgetattr(master_, &t) == 0 && (t.c_lflag & ICANON) != 0) {
    read_some(0.002);
  }
#else
  (void)at_prompt;
#endif
  typed_ += text;
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(master_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("write to the terminal failed");
    done += static_cast<std::size_t>(n);
  }
}

void Terminal::read_for(double seconds) {
  const double end = now_s() + seconds;
  for (double left; (left = end - now_s()) > 0 && read_some(left < 0.1 ? left : 0.1);) {
  }
}

int Terminal::finish(double timeout_s) {
  const double end = now_s() + timeout_s;
  while (now_s() < end && read_some(0.1)) {
  }
  int status = 0;
  pid_t w = 0;
  while (now_s() < end && (w = waitpid(pid_, &status, WNOHANG)) == 0) usleep(2000);
  if (w != pid_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Terminal::shown() const {
#ifdef POLE_HAVE_LIBEDIT
  return without_echo(screen_, typed_);
#else
  return screen_;
#endif
}

std::string without_echo(const std::string& screen, const std::string& typed) {
  std::string s;
  for (std::size_t i = 0; i < screen.size(); ++i)
    if (!(screen[i] == '\r' && i + 1 < screen.size() && screen[i + 1] == '\n')) s += screen[i];
  // The terminal's own "^C", "^Z" for Ctrl-C and Ctrl-Z, and the editor's
  // "^D" for Ctrl-D, each where it next appears.
  std::size_t at = 0;
  for (char c : typed) {
    if (c != '\x03' && c != '\x1a' && c != '\x04') continue;
    const std::string caret = std::string("^") + static_cast<char>(c ^ 0x40);
    const std::size_t found = s.find(caret, at);
    if (found == std::string::npos) continue;
    s.erase(found, caret.size());
    at = found;
  }
  // The typed lines, in order.
  std::vector<std::string> lines;
  for (std::size_t from = 0, nl; (nl = typed.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(typed.substr(from, nl - from));
  // An echo is a row right after a prompt (a row ending in ": "), the
  // menu or a question (ending in "." or "]"), or after another echo (a
  // vector on several lines), that is one of the typed lines not yet
  // passed; the lines before it were dropped unread.
  auto ends_with = [](const std::string& r, const std::string& e) {
    return r.size() >= e.size() && r.compare(r.size() - e.size(), e.size(), e) == 0;
  };
  std::string out, previous;
  bool previous_echo = false;
  std::size_t next = 0;  // the first typed line not yet passed
  for (std::size_t from = 0; from < s.size();) {
    std::size_t nl = s.find('\n', from);
    const bool whole = nl != std::string::npos;
    if (!whole) nl = s.size();
    const std::string row = s.substr(from, nl - from);
    bool echo = false;
    if (whole && (previous_echo || ends_with(previous, ": ") || ends_with(previous, ".") ||
                  ends_with(previous, "]"))) {
      for (std::size_t k = next; k < lines.size(); ++k) {
        if (lines[k] == row) {
          echo = true;
          next = k + 1;
          break;
        }
      }
    }
    if (!echo) out += s.substr(from, nl - from) + (whole ? "\n" : "");
    previous = row;
    previous_echo = echo;
    from = nl + 1;
  }
  return out;
}

void Terminal::resize(int columns) {
  struct winsize ws = {};
  ws.ws_row = 24;
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void Terminal::send(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

std::vector<std::string> rendered(const std::string& bytes, int columns, int* wraps) {
  std::vector<std::vector<std::string>> rows(1);  // one cell a character
  std::size_t row = 0, col = 0;
  int wrapped = 0;
  auto cell = [&](std::size_t r, std::size_t c) -> std::string& {
    if (rows[r].size() <= c) rows[r].resize(c + 1, " ");
    return rows[r][c];
  };
  auto next_row = [&] {
    ++row;
    if (rows.size() <= row) rows.resize(row + 1);
    col = 0;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      col = 0;
      ++i;
    } else if (c == '\n') {
      next_row();
      ++i;
    } else if (c == '\b') {
      if (col > 0) --col;
      ++i;
    } else if (c == 0x1b) {
      // ESC [ parameters final, or ESC and one more byte.
      std::size_t j = i + 1;
      if (j < bytes.size() && bytes[j] == '[') {
        ++j;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
        if (j < bytes.size() && bytes[j] == 'K' && row < rows.size() && rows[row].size() > col)
          rows[row].resize(col);
        i = j + 1;
      } else {
        i = j + 1;
      }
    } else if (c < 0x20 || c == 0x7f) {
      ++i;  // other control bytes: no column
    } else {
      std::size_t n = 1;
      while (i + n < bytes.size() && (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80) ++n;
      if (col == static_cast<std::size_t>(columns)) {
        ++wrapped;
        next_row();
      }
      cell(row, col) = bytes.substr(i, n);
      ++col;
      i += n;
    }
  }
  std::vector<std::string> out;
  for (const auto& r : rows) {
    std::string line;
    for (const std::string& ch : r) line += ch;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  if (wraps != nullptr) *wraps = wrapped;
  return out;
}
