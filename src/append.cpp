#include "append.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// The lines appended since the count was last set to zero.
std::atomic<long long> appended{0};

// The few file calls of the trajectory writer, per platform.
#ifdef _WIN32
// How long an append waits for a reader that holds the file without
// letting others write (a spreadsheet program opening it, a backup or
// virus scanner reading it), and the longest sleep between two tries.
constexpr ULONGLONG kLockWaitMs = 10000;
constexpr DWORD kLockSleepMaxMs = 50;

// Text mode turns each '\n' into the platform's "\r\n".  While another
// process holds the file with a share mode that excludes writing, opening
// it fails with a sharing violation (errno EACCES): the open is tried again
// after sleeps of 1, 2, 4, ... up to 50 ms, for up to 10 s, and then fails
// as any other open does.
int open_append(const char* name) {
  const ULONGLONG first = GetTickCount64();
  DWORD sleep_ms = 1;
  for (;;) {
    const int fd =
        _open(name, _O_WRONLY | _O_CREAT | _O_APPEND | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return fd;
    const DWORD why = GetLastError();
    if (why != ERROR_SHARING_VIOLATION && why != ERROR_LOCK_VIOLATION) return fd;
    if (GetTickCount64() - first >= kLockWaitMs) {
      errno = EACCES;
      return -1;
    }
    Sleep(sleep_ms);
    sleep_ms = sleep_ms * 2 < kLockSleepMaxMs ? sleep_ms * 2 : kLockSleepMaxMs;
  }
}
long long sys_write(int fd, const char* p, std::size_t n) {
  return _write(fd, p, static_cast<unsigned>(n));
}
int sys_close(int fd) { return _close(fd); }
long long position(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }
long long end_offset(int fd) { return _lseeki64(fd, 0, SEEK_END); }
int cut_to(int fd, long long size) { return _chsize_s(fd, size) == 0 ? 0 : -1; }
constexpr bool kWritesTear = true;
#else
int open_append(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}
long long sys_write(int fd, const char* p, std::size_t n) { return ::write(fd, p, n); }
int sys_close(int fd) { return ::close(fd); }
long long position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }
long long end_offset(int fd) { return ::lseek(fd, 0, SEEK_END); }
int cut_to(int fd, long long size) { return ::ftruncate(fd, size); }
constexpr bool kWritesTear = false;
#endif

const file_calls kSystem = {open_append, sys_write,  sys_close, position,
                            end_offset,  cut_to,     kWritesTear};

// Writes one line; 0 or the error number.  The steps:
//  1. where writes can tear, note the end of the file;
//  2. one write of the whole line: done when it took every byte;
//  3. a write cut short (the disk filled up, a file size limit) is given
//     the rest once more, to finish the line or to learn the reason;
//  4. the line is still not whole: cut the file back to the noted end, or,
//     where writes do not tear, by the bytes this line put there (the
//     position after an append is the end of what it wrote).
int write_line(int fd, const char* line, std::size_t n, const file_calls& c) {
  const long long before = c.writes_tear ? c.end(fd) : -1;
  const long long written = c.write(fd, line, n);
  if (written >= 0 && static_cast<std::size_t>(written) >= n) return 0;
  int err = 0;
  long long part = 0;  // bytes of the line known to be in the file
  if (written < 0) {
    err = write_error(errno);
  } else {
    const std::size_t rest = n - static_cast<std::size_t>(written);
    const long long more = c.write(fd, line + written, rest);
    if (more >= 0 && static_cast<std::size_t>(more) >= rest) return 0;
    err = more < 0 ? write_error(errno) : ENOSPC;
    part = written + (more > 0 ? more : 0);
  }
  if (before >= 0) {
    (void)c.cut(fd, before);
  } else if (part > 0) {
    const long long pos = c.position(fd);
    if (pos >= part) (void)c.cut(fd, pos - part);
  }
  return err;
}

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

// Only calls that are safe in a signal handler: write, and digits made here.
void write_note() {
  const int saved = errno;
  if (const char* prefix = note_prefix.load()) write_all(prefix, std::strlen(prefix));
  if (const char* note = note_text.load()) {
    long long done = appended.load();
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
  // The status Windows gives a program that Ctrl-C ends, as the default
  // handler would have; but at once, without the runtime's clean-up at
  // exit, which would wait for a lock on a stream that the stopped main
  // thread may hold (the status line being drawn) and never end.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}
#endif

}  // namespace

const file_calls& system_file_calls() { return kSystem; }

int write_error(int err) {
  switch (err) {
    case ENOSPC:
    case EFBIG:
    case EIO:
    case EINTR:
    case EAGAIN:
    case EBADF:
    case EINVAL:
    case EPERM:
    case EACCES:
    case EROFS:
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return err;
    default:
      return ENOSPC;
  }
}

int append_line(const char* name, const char* line, std::size_t n, const file_calls& calls) {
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
  int err = 0;
  const int fd = calls.open_append(name);
  if (fd < 0) {
    err = errno != 0 ? errno : EIO;
  } else {
    err = write_line(fd, line, n, calls);
    if (calls.close(fd) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  }
  if (err == 0) appended.fetch_add(1, std::memory_order_relaxed);
#ifndef _WIN32
  std::atomic_signal_fence(std::memory_order_seq_cst);
  in_append = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (stop_signal != 0) end_by(stop_signal);
#else
  in_append = false;
#endif
  return err;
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

long long lines_appended() { return appended.load(); }
void count_appends_from_zero() { appended.store(0); }
#ifndef _WIN32
void set_stop_note(const char* note, long long limit) {
  note_limit.store(limit);
  note_text.store(note);
}
void set_stop_prefix(const char* prefix) { note_prefix.store(prefix); }
#else
void set_stop_note(const char*, long long) {}
void set_stop_prefix(const char*) {}
#endif
