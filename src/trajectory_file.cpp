#include "trajectory_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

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
// The file's own name, as the system resolves it (links followed), in
// small letters (the file system ignores case): the one spelling that
// every path to the file shares.  The name as given, made absolute, when
// the system cannot tell.
std::wstring final_name(int fd, const char* name) {
  wchar_t buf[4096];
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD n = GetFinalPathNameByHandleW(h, buf, 4096, FILE_NAME_NORMALIZED);
  std::wstring path;
  if (n > 0 && n < 4096) {
    path.assign(buf, n);
  } else {
    wchar_t wide[4096];
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 4096) > 0 && _wfullpath(buf, wide, 4096) != nullptr)
      path = buf;
    else
      path.assign(name, name + std::strlen(name));
  }
  if (!path.empty()) CharLowerBuffW(&path[0], static_cast<DWORD>(path.size()));
  return path;
}

// The names of the claim's two kernel objects: a mutex that one program
// owns while it holds the file, and a small shared memory with its
// process number; both go when their last handle is closed, with the
// program, so that a claim never outlives it.  By a hash of the file's
// name, which may be longer than an object's name may be.
std::wstring object_name(const std::wstring& file, const wchar_t* what) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (wchar_t c : file) {
    h ^= static_cast<std::uint16_t>(c);
    h *= 1099511628211ull;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\pole-zapis-%016llx-%ls", static_cast<unsigned long long>(h), what);
  return name;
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

#if !defined(_WIN32)
// Whether the process pid is stopped (Ctrl-Z, kill -STOP, a background job
// that waits for the terminal): the state after the name in /proc/PID/stat,
// "12345 (pole) T 1234 ...", the name in brackets that may hold anything.
bool stopped(long pid) {
#if defined(__linux__)
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  char buf[512];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');
  return close != nullptr && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
#else
  (void)pid;
  return false;
#endif
}

// The folder that holds name: "." for a bare name.
std::string folder_of(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return ".";
  if (slash == name) return "/";
  return std::string(name, slash);
}

// Takes fd's advisory lock without waiting: 0, or EWOULDBLOCK when another
// open file holds it, or the error of a file system without locks.
int lock_now(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  return errno == EAGAIN ? EWOULDBLOCK : errno;
}
#endif

#ifndef _WIN32
// The same file on a descriptor above the three standard ones: with
// standard output closed (pole >&-) the open would otherwise take its
// place, and the dialogue's output would go into the trajectory file.
int above_standard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return high;
}
#endif

}  // namespace

trajectory_file::~trajectory_file() {
#ifdef _WIN32
  if (pid_ != nullptr) UnmapViewOfFile(pid_);
  if (shared_ != nullptr) CloseHandle(shared_);
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
#else
  // A lock goes with the last descriptor of its open file.
  if (fd_ >= 0) ::close(fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
#endif
}

trajectory_file::status trajectory_file::claim(const char* name) {
  errno = 0;
#ifdef _WIN32
  // Opened to create the file when it is missing, and to learn its name;
  // held through kernel objects of that name, not through a lock on the
  // file, so that no reader is kept out and the appends' handles are as
  // they always were.
  int fd = _open(name, _O_RDONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    error_ = errno != 0 ? errno : EIO;
    return status::failed;
  }
  const std::wstring file = final_name(fd, name);
  _close(fd);
  name_ = name;
  mutex_ = CreateMutexW(nullptr, TRUE, object_name(file, L"mutex").c_str());
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (mutex_ == nullptr || existed) {
    if (mutex_ != nullptr) CloseHandle(mutex_);
    mutex_ = nullptr;
    // The holder's process number, where it left it.
    HANDLE shared = OpenFileMappingW(FILE_MAP_READ, FALSE, object_name(file, L"pid").c_str());
    if (shared != nullptr) {
      if (const void* view = MapViewOfFile(shared, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        holder_ = static_cast<long>(*static_cast<const volatile DWORD*>(view));
        UnmapViewOfFile(view);
      }
      CloseHandle(shared);
    }
    return status::busy;
  }
  shared_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                               object_name(file, L"pid").c_str());
  if (shared_ != nullptr) {
    pid_ = MapViewOfFile(shared_, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (pid_ != nullptr) *static_cast<volatile DWORD*>(pid_) = GetCurrentProcessId();
  }
  return status::held;
#else
  // The folder first: a run that holds it is found before the file is
  // touched (even created).  A folder that cannot be opened for reading
  // (no read permission) is left unlocked, as a file system without locks.
  int folder = above_standard(::open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder >= 0) {
    if (lock_now(folder) == EWOULDBLOCK) {
      holder_ = lock_holder(folder);
      holder_stopped_ = holder_ > 0 && stopped(holder_);
      ::close(folder);
      return status::busy;
    }
    folder_fd_ = folder;
  }
  // Without waiting: a FIFO with no reader would keep a plain open waiting
  // for one, with no word on the screen.
  errno = 0;
  int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  fd = above_standard(fd);
  if (fd < 0) {
    error_ = errno != 0 ? errno : EIO;
    struct stat st;
    if (error_ == ENXIO && ::stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
      return status::not_a_file;
    return status::failed;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    ::close(fd);
    return status::not_a_file;
  }
  // A file system without locks (ENOLCK, EINVAL) cannot be told from a
  // free file: the run goes on unguarded, as it would have before.
  if (lock_now(fd) == EWOULDBLOCK) {
    holder_ = lock_holder(fd);
    holder_stopped_ = holder_ > 0 && stopped(holder_);
    ::close(fd);
    return status::busy;
  }
  fd_ = fd;
  return status::held;
#endif
}

int trajectory_file::empty() {
  errno = 0;
  // A device or a pipe in the file's place (/dev/null, /dev/full, NUL) has
  // nothing to cut, as opening it with truncation would find: only a
  // regular file is emptied.
#ifdef _WIN32
  struct _stat64 st;
  if (_stat64(name_, &st) == 0 && (st.st_mode & _S_IFREG) == 0) return 0;
  const int w = _open(name_, _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
  if (w < 0) return errno != 0 ? errno : EIO;
  _close(w);
#else
  struct stat st;
  if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) return 0;
  if (::ftruncate(fd_, 0) != 0) return errno != 0 ? errno : EIO;
#endif
  return 0;
}
