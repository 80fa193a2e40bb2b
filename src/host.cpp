#include "host.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "append.h"

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#if defined(__EMSCRIPTEN__) && !defined(POLE_WEB_PAGE)
// pole.js: emscripten's statvfs() reports a made-up disk; node asks the
// system about the path's.
EM_JS(double, node_free_bytes, (const char* path), {
  try {
    var s = require("fs").statfsSync(UTF8ToString(path));
    return s.bavail * s.bsize;
  } catch (e) {
    return -1;
  }
});
#endif

#ifdef POLE_WEB_PAGE
EM_JS(double, page_memory_js, (double bytes), { return Module["poleHooks"].memory(bytes); });
EM_JS(double, page_room_js, (), { return Module["poleHooks"].room(); });
#endif

namespace host {

namespace {

#ifdef _WIN32
// The folder the system resolves path to (links followed; path itself
// when it is a folder), so that the disk asked is the one the file is on.
std::wstring resolved_folder(const char* path) {
  wchar_t wide[4096];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 4096) <= 0) return L".";
  std::wstring dir = wide;
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return dir;
  wchar_t buf[4096];
  const DWORD n = GetFinalPathNameByHandleW(h, buf, 4096, FILE_NAME_NORMALIZED);
  BY_HANDLE_FILE_INFORMATION info;
  const bool folder =
      GetFileInformationByHandle(h, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(h);
  if (n == 0 || n >= 4096) return dir;
  dir.assign(buf, n);
  if (!folder) {
    const std::size_t slash = dir.find_last_of(L"\\/");
    if (slash != std::wstring::npos) dir.resize(slash + 1);
  } else if (!dir.empty() && dir.back() != L'\\') {
    dir += L'\\';
  }
  return dir;
}
#endif

long long system_free_at(const char* path) {
#if defined(__EMSCRIPTEN__) && !defined(POLE_WEB_PAGE)
  return static_cast<long long>(node_free_bytes(path));
#elif defined(_WIN32)
  ULARGE_INTEGER avail;
  if (GetDiskFreeSpaceExW(resolved_folder(path).c_str(), &avail, nullptr, nullptr) == 0) return -1;
  return static_cast<long long>(avail.QuadPart);
#else
  struct statvfs v;
  if (::statvfs(path, &v) != 0) return -1;
  return static_cast<long long>(v.f_bavail) * static_cast<long long>(v.f_frsize);
#endif
}

const room_calls kSystemRoom = {system_free_at};

// The folder that holds name: "." for a bare name.
std::string folder_of(const char* name) {
  const std::string n = name;
  const std::size_t slash = n.find_last_of(
#ifdef _WIN32
      "\\/"
#else
      "/"
#endif
  );
  if (slash == std::string::npos) return ".";
  return slash == 0 ? n.substr(0, 1) : n.substr(0, slash);
}

}  // namespace

long long file_size(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

long long line_count(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return -1;
  long long n = 0;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
    for (std::size_t i = 0; i < got; ++i) n += buf[i] == '\n';
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? -1 : n;
}

const room_calls& system_room_calls() { return kSystemRoom; }

long long free_bytes(const char* name, const room_calls& calls) {
  struct stat st;
  if (::stat(name, &st) == 0) {
    const long long room = calls.free_at(name);
    if (room >= 0) return room;
  }
  return calls.free_at(folder_of(name).c_str());
}

// The file system's cost dominates: the arithmetic of a step is a small
// part of a line's time, so lines of the longest kind stand for a run.
double seconds_per_line(std::size_t line_bytes) {
  constexpr int kLines = 300;
#ifdef _WIN32
  const std::string name = "pole-proba-" + std::to_string(_getpid()) + ".tmp";
#else
  const std::string name = "pole-proba-" + std::to_string(getpid()) + ".tmp";
#endif
  std::string line(line_bytes > 0 ? line_bytes - 1 : 0, '1');
  line += '\n';
#ifdef POLE_WEB_PAGE
  // The first thousands of calls run before the browser's optimising
  // compiler has the file system's code: several times slower than a
  // run's.  Half a second of appends first, then the lines of the next
  // half second (a worker's clock is coarse, and a busy machine's compiler
  // late: a few hundred lines would measure either).
  using clock = std::chrono::steady_clock;
  const auto warm = clock::now() + std::chrono::milliseconds(500);
  while (clock::now() < warm)
    if (append_line(name.c_str(), line.data(), line.size()) != 0) break;
  std::remove(name.c_str());
  const auto from = clock::now();
  int lines = 0;
  while (clock::now() - from < std::chrono::milliseconds(500) && append_line(name.c_str(), line.data(), line.size()) == 0)
    ++lines;
  const double took = std::chrono::duration<double>(clock::now() - from).count();
  std::remove(name.c_str());
  // The appends are half of a line's time there: the step's arithmetic
  // on the software extended type, the number format and the page's own
  // work on each write of the file make the other half (bench/web-page:
  // 12 us of appends, 26 us a line of a run).
  return lines > 0 ? 2 * took / lines : 5e-6;
#endif
  const auto start = std::chrono::steady_clock::now();
  int n = 0;
  for (; n < kLines; ++n)
    if (append_line(name.c_str(), line.data(), line.size()) != 0) break;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::remove(name.c_str());
  return n > 0 ? s / n : 5e-6;
}

#ifdef POLE_WEB_PAGE
long long page_memory(long long file_bytes) {
  return static_cast<long long>(page_memory_js(static_cast<double>(file_bytes)));
}
long long page_room() { return static_cast<long long>(page_room_js()); }
#endif

std::string full_path(const char* name) {
#ifdef _WIN32
  // The folder in UTF-16, whatever the ANSI code page can spell (a user
  // folder such as C:\Users\Иван), as UTF-8.
  wchar_t wide[4096];
  if (_wgetcwd(wide, 4096) == nullptr) return name;
  const int len = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (len <= 1) return name;
  std::string dir(static_cast<std::size_t>(len - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &dir[0], len, nullptr, nullptr);
  return dir + "\\" + name;
#else
  char buf[4096];
  if (::getcwd(buf, sizeof buf) == nullptr) return name;
  const std::string dir = buf;
  return dir + (dir.size() > 1 ? "/" : "") + name;
#endif
}

std::string viewer_page() {
#ifdef _WIN32
  wchar_t exe[4096];
  const DWORD n = GetModuleFileNameW(nullptr, exe, 4096);
  if (n == 0 || n >= 4096) return "";
  std::wstring page(exe, n);
  const std::size_t slash = page.find_last_of(L"\\/");
  page = (slash == std::wstring::npos ? std::wstring() : page.substr(0, slash + 1)) + L"pole-viewer.html";
  if (GetFileAttributesW(page.c_str()) == INVALID_FILE_ATTRIBUTES) return "";
  const int len = WideCharToMultiByte(CP_UTF8, 0, page.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (len <= 1) return "";
  std::string utf8(static_cast<std::size_t>(len - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, page.c_str(), -1, &utf8[0], len, nullptr, nullptr);
  return utf8;
#else
  return "";
#endif
}

bool installed(const char* tool) {
#ifdef _WIN32
  (void)tool;
  return false;
#else
  // An empty entry of PATH (a leading, trailing or doubled colon) is the
  // current folder, as the shell takes it.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string p = path;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = p.find(':', from);
    std::string dir = p.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (dir.empty()) dir = ".";
    if (::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) return false;
    from = colon + 1;
  }
#endif
}

}  // namespace host
