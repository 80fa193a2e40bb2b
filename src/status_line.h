// The status line of a long run on a terminal's standard error: steps done
// of the total, the percentage and the time left, drawn once the run has
// lasted a second, redrawn in place four times a second, erased at the end.
//
//   Шаг 409600 из 2000001 (20 %), осталось 3 мин 05 с
//
// The run calls tick() only every pole::kProgressEvery steps, so the clock
// is read there and nowhere else.  Standard output is flushed before the
// line is first drawn, so that the step count stands above it.
#ifndef POLE_STATUS_LINE_H
#define POLE_STATUS_LINE_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

class status_line {
 public:
  using clock = std::chrono::steady_clock;

  status_line(std::ostream& out, std::ostream& err, std::int32_t total);
  status_line(const status_line&) = delete;
  status_line& operator=(const status_line&) = delete;

  // The hook the run calls (pole::progress), with this line as context.
  static void tick(void* self, std::int32_t done);

  // Blanks over the last line drawn, the cursor back at its start.
  void erase();

  // "42 с", "3 мин 05 с", "2 ч 03 мин".
  static std::string duration(long long seconds);

 private:
  void at(std::int32_t done);

  std::ostream& out_;
  std::ostream& err_;
  const std::int32_t total_;
  const clock::time_point start_;
  clock::time_point next_;
  std::size_t width_ = 0;  // columns of the widest line drawn so far
};

#endif
