#include "status_line.h"

#include <cmath>
#include <ostream>

#include "konsol.h"
#include "tekst.h"

status_line::status_line(std::ostream& out, std::ostream& err, std::int32_t total)
    : out_(out), err_(err), total_(total), start_(clock::now()),
      next_(start_ + std::chrono::seconds(1)) {}

void status_line::tick(void* self, std::int32_t done) {
  static_cast<status_line*>(self)->at(done);
}

void status_line::erase() {
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

void status_line::at(std::int32_t done) {
  const clock::time_point now = clock::now();
  if (now < next_ || done <= 0) return;
  next_ = now + std::chrono::milliseconds(250);
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const long long left = std::llround(elapsed * (static_cast<double>(total_) - done) / done);
  const std::string d = std::to_string(done), t = std::to_string(total_),
                    pct = std::to_string(static_cast<long long>(done) * 100 / total_),
                    l = duration(left);
  const std::string text = tekst::fill(tekst::progress, {tekst::raw("done", d), tekst::raw("total", t),
                                                         tekst::raw("percent", pct), tekst::raw("left", l)});
  // Columns, not bytes: the text is UTF-8 here.
  std::size_t width = 0;
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (width_ == 0) out_.flush();  // the step count above the line
  err_ << '\r';
  konsol_write(err_, text.c_str());
  if (width < width_) err_ << std::string(width_ - width, ' ');
  err_ << std::flush;
  width_ = width > width_ ? width : width_;
}

std::string status_line::duration(long long seconds) {
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (seconds < 60) return tekst::fill(tekst::sekundy, {tekst::raw("s", std::to_string(seconds))});
  if (seconds < 3600)
    return tekst::fill(tekst::minuty, {tekst::raw("min", std::to_string(seconds / 60)),
                                       tekst::raw("s", two(seconds % 60))});
  return tekst::fill(tekst::chasy, {tekst::raw("h", std::to_string(seconds / 3600)),
                                    tekst::raw("min", two(seconds / 60 % 60))});
}
