#include "stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "append.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// Set while an append has the file open; a stop signal that arrives then
// is kept in stop_signal and acted on once the file is closed.
volatile std::sig_atomic_t in_append = 0;
volatile std::sig_atomic_t stop_signal = 0;

const int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXCPU};

// The note a stop signal writes; lock-free, so that the handler reads
// them whole whenever it interrupts.
std::atomic<const char*> note_prefix{nullptr};
std::atomic<const char*> note_text{nullptr};
std::atomic<long long> note_limit{0};
static_assert(std::atomic<long long>::is_always_lock_free, "a handler reads the count");
static_assert(std::atomic<const char*>::is_always_lock_free, "a handler reads the note");

void write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDERR_FILENO, p, n);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Only calls that are safe in a signal handler: write, an atomic load,
// and digits made here.
void write_note() {
  const int saved = errno;
  if (const char* prefix = note_prefix.load()) write_all(prefix, std::strlen(prefix));
  if (const char* note = note_text.load()) {
    long long done = lines_appended();
    const long long limit = note_limit.load();
    if (done > limit) done = limit;
    char digits[24];
    std::size_t nd = 0;
    do {
      digits[sizeof digits - 1 - nd++] = static_cast<char>('0' + done % 10);
      done /= 10;
    } while (done > 0);
    static const char kPlace[] = "{done}";
    const std::size_t kPlaceSize = sizeof kPlace - 1;
    const char* from = note;
    for (const char* at; (at = std::strstr(from, kPlace)) != nullptr; from = at + kPlaceSize) {
      write_all(from, static_cast<std::size_t>(at - from));
      write_all(digits + sizeof digits - nd, nd);
    }
    write_all(from, std::strlen(from));
  }
  errno = saved;
}

// The signal's default action, as if no handler had been installed.  From
// the handler the signal is blocked until the handler returns, and then
// ends the program; from an append it ends it at once.
void end_by(int sig) {
  write_note();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

extern "C" void on_stop_signal(int sig) {
  if (in_append) {
    stop_signal = sig;
    return;
  }
  end_by(sig);
}
#else
// Ctrl-C, Ctrl-Break and closing the console window call the control
// handler in a thread of its own, while the program goes on.  The two
// flags make a handshake: the handler sets stopping and then waits while
// in_append is set; an append sets in_append and then looks at stopping,
// and when it is set, it clears in_append and waits for the end instead of
// opening the file.  Both are sequentially consistent, so one of the two
// always sees the other's flag: no append starts once the handler waits,
// and the handler never ends the program in the middle of one.
std::atomic<bool> in_append{false};
std::atomic<bool> stopping{false};
void (*g_before_stop)() = nullptr;
std::atomic<const char*> note_text{nullptr};
std::atomic<long long> note_limit{0};

// The note on standard error, as the program's texts reach it: through
// WriteConsoleW at a console, as Windows-1251 bytes elsewhere.  From the
// handler's thread, with the system's calls alone: the main thread may
// hold the stream's lock.
void write_note() {
  const char* note = note_text.load();
  if (note == nullptr) return;
  long long done = lines_appended();
  if (done > note_limit.load()) done = note_limit.load();
  std::string text = note;
  const std::string digits = std::to_string(done);
  for (std::size_t at; (at = text.find("{done}")) != std::string::npos;) text.replace(at, 6, digits);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 1 || err == nullptr || err == INVALID_HANDLE_VALUE) return;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n);
  wide.pop_back();
  DWORD mode, done_bytes = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &done_bytes, nullptr);
    return;
  }
  // Redirected: the bytes of the code page, each line end CRLF.
  std::wstring crlf;
  for (wchar_t c : wide) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  const int m = WideCharToMultiByte(1251, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(m > 0 ? m : 0), '\0');
  if (m > 0) WideCharToMultiByte(1251, 0, crlf.data(), static_cast<int>(crlf.size()), &bytes[0], m, nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &done_bytes, nullptr);
}

BOOL WINAPI on_console_stop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  stopping = true;
  while (in_append) Sleep(1);
  if (g_before_stop != nullptr) g_before_stop();
  write_note();
  // The status Windows gives a program that Ctrl-C ends, as the default
  // handler would have; but at once, without the runtime's clean-up at
  // exit, which would wait for a lock on a stream that the stopped main
  // thread may hold (the status line being drawn) and never end.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}
#endif

}  // namespace

void stop_signals_hold() {
#ifndef _WIN32
  in_append = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
#else
  in_append = true;
  if (stopping) {
    // The control handler ends the program; the file stays as it is.
    in_append = false;
    for (;;) Sleep(INFINITE);
  }
#endif
}

void stop_signals_release() {
#ifndef _WIN32
  std::atomic_signal_fence(std::memory_order_seq_cst);
  in_append = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (stop_signal != 0) end_by(stop_signal);
#else
  in_append = false;
#endif
}

void finish_appends_before_stop_signals(void (*before_stop)()) {
#ifdef _WIN32
  g_before_stop = before_stop;
  SetConsoleCtrlHandler(on_console_stop, TRUE);
#else
  (void)before_stop;
  struct sigaction act = {};
  act.sa_handler = on_stop_signal;
  sigemptyset(&act.sa_mask);
  for (int sig : kStopSignals) sigaddset(&act.sa_mask, sig);
  act.sa_flags = SA_RESTART;
  for (int sig : kStopSignals) {
    struct sigaction old = {};
    // A signal the program was started with ignored (nohup, a background
    // job of a script) stays ignored; so does one with a handler of its own.
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    sigaction(sig, &act, nullptr);
  }
#endif
}

#ifndef _WIN32
void set_stop_note(const char* note, long long limit) {
  note_limit.store(limit);
  note_text.store(note);
}
void set_stop_prefix(const char* prefix) { note_prefix.store(prefix); }
#else
void set_stop_note(const char* note, long long limit) {
  note_limit.store(limit);
  note_text.store(note);
}
// The status line is erased by the handler's before_stop instead.
void set_stop_prefix(const char*) {}
#endif
