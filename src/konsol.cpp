#include "konsol.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#ifdef _WIN32
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#elif defined(POLE_WEB_PAGE)
#include <emscripten.h>
#else
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Windows-1251 bytes 0x80 to 0xBF and the code point each stands for
// (0x98 is unassigned); 0xC0 to 0xFF are U+0410 to U+044F, А to я.
const char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char cp1251_byte(std::uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x410 && cp <= 0x44F) return static_cast<char>(cp - 0x410 + 0xC0);
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one UTF-8 sequence at p, advancing p past it; a malformed,
// cut-off or overlong sequence yields 0xFFFD and skips its first byte only.
std::uint32_t next_code_point(const unsigned char*& p) {
  const unsigned char b = *p;
  int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                       : (b & 0xF8) == 0xF0   ? 4 : 0;
  if (len == 0) {
    ++p;
    return 0xFFFD;
  }
  std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      ++p;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  static const std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len]) {
    ++p;
    return 0xFFFD;
  }
  p += len;
  return cp;
}

#ifdef _WIN32
// The console handle of a descriptor, or nullptr when it is no console.
HANDLE console_handle(int fd) {
  const intptr_t os = _get_osfhandle(fd);
  HANDLE h = reinterpret_cast<HANDLE>(os);
  DWORD mode;
  if (os == -1 || h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

// The console behind std::cout or std::cerr, or nullptr when the stream is
// another one or its handle is redirected.
HANDLE console_of(const std::ostream& out) {
  if (&out == &std::cout) return console_handle(1);
  if (&out == &std::cerr) return console_handle(2);
  return nullptr;
}

// The text in UTF-16 through the console; false when that did not work.
bool write_console(HANDLE h, std::ostream& out, const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1) return n == 1;  // an empty text: nothing to write
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
  out.flush();
  DWORD done = 0;
  return WriteConsoleW(h, wide.data(), static_cast<DWORD>(n - 1), &done, nullptr) != 0;
}
#endif

}  // namespace

std::string to_cp1251(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) out += cp1251_byte(next_code_point(p));
  return out;
}

#ifdef _WIN32
namespace {

// The console of standard input as a stream of UTF-8 bytes: a line at a
// time from ReadConsoleW (line input returns once Enter is pressed).
class console_reader : public std::streambuf {
 public:
  explicit console_reader(HANDLE in) : in_(in) {}

 protected:
  int_type underflow() override {
    while (gptr() == egptr()) {
      if (ended_ || !fill()) {
        ended_ = true;
        return traits_type::eof();
      }
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Reads what the console has; false at its end.
  bool fill() {
    wchar_t wide[1024];
    std::size_t n = 0;
    if (high_ != 0) wide[n++] = high_;
    high_ = 0;
    DWORD got = 0;
    if (!ReadConsoleW(in_, wide + n, static_cast<DWORD>(1024 - n - 1), &got, nullptr) || got == 0)
      return false;
    n += got;
    // A surrogate pair cut by the end of the read waits for its second half.
    if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) high_ = wide[--n];
    std::wstring text;
    for (std::size_t i = 0; i < n; ++i) {
      if (wide[i] == 0x1A) {  // Ctrl-Z: the end of input, the rest unread
        ended_ = true;
        break;
      }
      if (wide[i] == L'\r' && (i + 1 == n || wide[i + 1] == L'\n')) continue;
      text += wide[i];
    }
    buf_.clear();
    if (!text.empty()) {
      const int len = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
      buf_.resize(static_cast<std::size_t>(len));
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &buf_[0], len,
                          nullptr, nullptr);
    }
    char* p = buf_.empty() ? nullptr : &buf_[0];
    setg(p, p, p + buf_.size());
    return !buf_.empty() || !ended_;
  }

  HANDLE in_;
  std::string buf_;
  wchar_t high_ = 0;
  bool ended_ = false;
};

}  // namespace

std::streambuf* konsol_input(std::istream& in) {
  if (&in != &std::cin) return in.rdbuf();
  HANDLE h = console_handle(0);
  if (h == nullptr) return in.rdbuf();
  static console_reader reader(h);
  return &reader;
}

bool konsol_own_window() {
  if (console_handle(0) == nullptr) return false;
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1;
}

bool konsol_is_terminal(int fd) { return console_handle(fd) != nullptr; }

std::vector<std::string> konsol_arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  if (wide == nullptr || n != argc) {
    // The C runtime's own reading, in the ANSI code page.
    if (wide != nullptr) LocalFree(wide);
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < n; ++i) {
    const int len = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<std::size_t>(len > 0 ? len - 1 : 0), '\0');
    if (len > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &a[0], len, nullptr, nullptr);
    args.push_back(a);
  }
  LocalFree(wide);
  return args;
}
bool konsol_drop_typed_ahead(int) { return false; }

void konsol_wait_enter() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t buf[64];
  DWORD got = 0;
  // Line input: a read returns once Enter is pressed, the line end last.
  while (ReadConsoleW(in, buf, 64, &got, nullptr) && got > 0)
    if (buf[got - 1] == L'\n' || buf[got - 1] == L'\r') return;
}

void konsol_erase_line() {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (err == nullptr || err == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(err, &info) ||
      info.dwCursorPosition.X == 0)
    return;
  COORD start = {0, info.dwCursorPosition.Y};
  DWORD done = 0;
  FillConsoleOutputCharacterW(err, L' ', static_cast<DWORD>(info.dwSize.X), start, &done);
  SetConsoleCursorPosition(err, start);
}
#elif defined(POLE_WEB_PAGE)
// The page (a Web Worker, tools/web/worker-glue.js): the console is the
// page's console pane.  Whether a person types there is the page's choice
// for the run; a typed line comes as a message from the page, which the
// program waits for (the one call that returns later, through Asyncify).
namespace {

EM_JS(int, page_typed, (), { return Module["poleHooks"].typed() ? 1 : 0; });
EM_JS(int, page_columns, (), { return Module["poleHooks"].columns(); });
EM_JS(void, page_run_starts, (double lines), { Module["poleHooks"].runStarts(lines); });
EM_JS(int, page_drop_typed_ahead, (), { return Module["poleHooks"].dropTypedAhead() ? 1 : 0; });
// Texts go as their address and length: the worker reads the UTF-8 bytes.
EM_JS(void, page_question, (const char* text, int n), { Module["poleHooks"].question(text, n); });
EM_JS(void, page_stop_note, (const char* text, int n, double limit), { Module["poleHooks"].stopNote(text, n, limit); });
// Up to cap bytes of the typed lines into buf; 0 at the end of input.
EM_ASYNC_JS(int, page_read, (char* buf, int cap), {
  return await Module["poleHooks"].read(buf, cap);
});

// Standard input as the page's typed lines.
class page_reader : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() == egptr()) {
      if (ended_) return traits_type::eof();
      const int n = page_read(buf_, sizeof buf_);
      if (n <= 0) {
        ended_ = true;
        return traits_type::eof();
      }
      setg(buf_, buf_, buf_ + n);
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buf_[1024];
  bool ended_ = false;
};

}  // namespace

std::streambuf* konsol_input(std::istream& in) {
  if (&in != &std::cin || !page_typed()) return in.rdbuf();
  static page_reader reader;
  return &reader;
}
bool konsol_is_terminal(int fd) { return fd >= 0 && fd <= 2 && page_typed() != 0; }
std::size_t konsol_columns() {
  const int n = page_columns();
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}
void konsol_page_run_starts(long long lines) { page_run_starts(static_cast<double>(lines)); }
void konsol_page_question(const char* prompt) { page_question(prompt, static_cast<int>(std::strlen(prompt))); }
void konsol_page_stop_note(const char* note, long long limit) {
  page_stop_note(note, note != nullptr ? static_cast<int>(std::strlen(note)) : -1, static_cast<double>(limit));
}
std::vector<std::string> konsol_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
// The lines the page sent and the program has not read yet (a pasted
// block's rest, lines typed during a run) go, as a terminal's flush drops
// them.
bool konsol_drop_typed_ahead(int) { return page_drop_typed_ahead() != 0; }
bool konsol_own_window() { return false; }
void konsol_wait_enter() {}
void konsol_erase_line() {}
#else
#ifdef __EMSCRIPTEN__
// node (pole.js): emscripten's isatty() answers for its own devices, and
// takes each of node's descriptors for a terminal; node's tty module asks
// the system, and knows the width of the window.
namespace {
EM_JS(int, node_isatty, (int fd), { return require("tty").isatty(fd) ? 1 : 0; });
EM_JS(int, node_columns, (), {
  return require("tty").isatty(2) && process.stderr.columns > 0 ? process.stderr.columns : 0;
});
}  // namespace
std::size_t konsol_columns() { return static_cast<std::size_t>(node_columns()); }
#endif
std::streambuf* konsol_input(std::istream& in) { return in.rdbuf(); }
bool konsol_is_terminal(int fd) {
#ifdef __EMSCRIPTEN__
  return node_isatty(fd) == 1;
#else
  return isatty(fd) == 1;
#endif
}

std::vector<std::string> konsol_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool konsol_drop_typed_ahead(int fd) {
#ifdef __EMSCRIPTEN__
  // node (pole.js) has neither poll() on a terminal nor tcflush(): what was
  // typed ahead stays, to be read as the next answers.
  (void)fd;
  return false;
#else
  // In canonical mode the terminal reports input only once a whole line is
  // there; a part line typed ahead goes with the flush all the same.
  struct pollfd p = {fd, POLLIN, 0};
  const bool pending = poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  tcflush(fd, TCIFLUSH);
  return pending;
#endif
}
bool konsol_own_window() { return false; }
void konsol_wait_enter() {}
void konsol_erase_line() {}
#endif

void konsol_write(std::ostream& out, const char* utf8) {
#ifdef _WIN32
  if (HANDLE h = console_of(out))
    if (write_console(h, out, utf8)) return;
  out << to_cp1251(utf8);
#else
  out << utf8;
#endif
}
