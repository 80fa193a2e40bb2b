/*
 * Puts a forwarding buffer in front of std::cout's own: each write, character and sync is passed
 * on, and the errno of the first failure is kept; close() flushes, reports any failure on
 * std::cerr and returns 1.
 */
#include "stdout_check.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "tekst.h"

stdout_check::stdout_check() : buf_(std::cout.rdbuf()) { std::cout.rdbuf(&buf_); }

stdout_check::~stdout_check() { std::cout.rdbuf(buf_.to()); }

int stdout_check::close(int status) {
  std::cout.flush();
  int err = buf_.error();
  // A failed stream with no noted error is still reported, as EIO.
  if (err == 0 && !std::cout) err = EIO;
  if (err == 0) return status;
  tekst::line(std::cerr, tekst::oshibka_vyvoda, {tekst::part("reason", tekst::prichina(err))});
  return 1;
}

stdout_check::noted::int_type stdout_check::noted::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int saved = errno;
  // Cleared so that a failure setting no errno falls back to EIO; note() then restores the
  // caller's errno.
  errno = 0;
  const int_type r = to_->sputc(traits_type::to_char_type(c));
  note(traits_type::eq_int_type(r, traits_type::eof()), saved);
  return r;
}

std::streamsize stdout_check::noted::xsputn(const char* p, std::streamsize n) {
  const int saved = errno;
  errno = 0;
  const std::streamsize r = to_->sputn(p, n);
  note(r != n, saved);
  return r;
}

int stdout_check::noted::sync() {
  const int saved = errno;
  errno = 0;
  const int r = to_->pubsync();
  note(r != 0, saved);
  return r;
}

void stdout_check::noted::note(bool failed, int saved) {
  if (failed && err_ == 0) err_ = errno != 0 ? errno : EIO;
  errno = saved;
}
