#include "trajectory_file.h"

#include <cerrno>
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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif
#endif

namespace {

#ifdef _WIN32
// The locked range: one byte at 2^62, far beyond any trajectory, so that
// the lock stands in the way of no read and no append, only of another
// lock on the same byte.
constexpr DWORD kLockHigh = 0x40000000;

bool lock(int fd, bool take) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  OVERLAPPED at = {};
  at.OffsetHigh = kLockHigh;
  if (!take) return UnlockFileEx(h, 0, 1, 0, &at) != 0;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}
#else
// The process that holds a flock() on the file of fd, from /proc/locks
// (Linux): "1: FLOCK  ADVISORY  WRITE 12345 fe:00:10953370 0 EOF", the
// device as major:minor in hexadecimal and the inode.  0 when not found.
long lock_holder(int fd) {
#if defined(__linux__)
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (locks == nullptr) return 0;
  long found = 0;
  char line[256];
  while (found == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16];
    long pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &maj, &min, &ino) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && maj == major(st.st_dev) && min == minor(st.st_dev) &&
        ino == static_cast<unsigned long long>(st.st_ino) && pid > 0)
      found = pid;
  }
  std::fclose(locks);
  return found;
#else
  (void)fd;
  return 0;
#endif
}
#endif

// The same file on a descriptor above the three standard ones: with
// standard output closed (pole >&-) the open would otherwise take its
// place, and the dialogue's output would go into the trajectory file.
int above_standard(int fd) {
#ifdef _WIN32
  int low[3], n = 0;
  while (fd >= 0 && fd <= 2 && n < 3) {
    low[n++] = fd;
    fd = _dup(fd);
  }
  for (int i = 0; i < n; ++i) _close(low[i]);
  return fd;
#else
  if (fd < 0 || fd > 2) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return high;
#endif
}

}  // namespace

trajectory_file::~trajectory_file() {
  if (fd_ < 0) return;
#ifdef _WIN32
  lock(fd_, false);
  _close(fd_);
#else
  ::close(fd_);  // the lock goes with the last descriptor of its open file
#endif
}

trajectory_file::status trajectory_file::claim(const char* name) {
  errno = 0;
#ifdef _WIN32
  int fd = _open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
  int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
#endif
  fd = above_standard(fd);
  if (fd < 0) {
    error_ = errno != 0 ? errno : EIO;
    return status::failed;
  }
#ifdef _WIN32
  const bool ours = lock(fd, true);
#else
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  // A file system without locks (ENOLCK, EINVAL) cannot be told from a
  // free file: the run goes on unguarded, as it would have before.
  const bool ours = r == 0 || (errno != EWOULDBLOCK && errno != EAGAIN);
#endif
  if (!ours) {
#ifdef _WIN32
    holder_ = 0;
    _close(fd);
#else
    holder_ = lock_holder(fd);
    ::close(fd);
#endif
    return status::busy;
  }
  fd_ = fd;
  return status::held;
}

int trajectory_file::empty() {
  errno = 0;
  // A device or a pipe in the file's place (/dev/null, /dev/full, NUL) has
  // nothing to cut, as opening it with truncation would find: only a
  // regular file is emptied.
#ifdef _WIN32
  struct _stat64 st;
  if (_fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFREG) == 0) return 0;
  if (_chsize_s(fd_, 0) != 0) return errno != 0 ? errno : EIO;
#else
  struct stat st;
  if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) return 0;
  if (::ftruncate(fd_, 0) != 0) return errno != 0 ? errno : EIO;
#endif
  return 0;
}
