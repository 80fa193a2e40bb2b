#include "append.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "stop_signals.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The lines appended since the count was last set to zero, and their bytes.
std::atomic<long long> appended{0};
std::atomic<long long> appended_bytes{0};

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
// Without waiting: a FIFO put in the file's place during a run (the claim
// refuses one at the start) fails the append at once (ENXIO, no reader;
// EAGAIN, the pipe full) instead of holding it, and with it any stop
// signal, for ever.  A regular file is the same with or without it.
int open_append(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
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
    case EPIPE:  // a FIFO whose reader has gone
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return err;
    default:
      return ENOSPC;
  }
}

int append_line(const char* name, const char* line, std::size_t n, const file_calls& calls) {
  // A stop signal waits until the file is closed again (stop_signals.h).
  stop_signals_hold();
  int err = 0;
  const int fd = calls.open_append(name);
  if (fd < 0) {
    err = errno != 0 ? errno : EIO;
  } else {
    err = write_line(fd, line, n, calls);
    if (calls.close(fd) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  }
  if (err == 0) {
    appended_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    appended.fetch_add(1, std::memory_order_relaxed);
  }
  stop_signals_release();
  return err;
}

long long lines_appended() { return appended.load(); }
long long bytes_appended() { return appended_bytes.load(); }
void count_appends_from_zero() {
  appended.store(0);
  appended_bytes.store(0);
}
