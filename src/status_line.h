// The status line of a long run on a terminal's standard error: steps done
// of the total, the percentage and the time left, drawn once the run has
// lasted a second, redrawn in place four times a second, erased at the end.
//
//   Шаг 409600 из 2000001 (20 %), осталось 3 мин 05 с
//
// The line never wraps: it is cut to three columns less than the window is
// wide (asked of the terminal, again after each change of the window's
// size, SIGWINCH: the handler sets a flag, the width is asked at the next
// tick), and each redraw erases the rest of the row.  A window narrowed
// under a drawn line, which a terminal that reflows its rows wraps over
// several, has those rows erased before the next draw or the erase.
// Only the terminal's foreground job draws: after Ctrl-Z and bg the line
// stays off the shell's screen, and fg draws it again.  A stop from the
// keyboard (Ctrl-Z, SIGTSTP) erases it before the program stops; it is
// drawn anew once the program goes on.  The time left is worked from the
// rate of the time the run ran: the time it was stopped (SIGCONT ends it)
// counts for nothing.  A stop signal that ends the program erases it as
// well (set_stop_prefix in stop_signals.h).  With TERM dumb or unset no
// status line is made (terminal_erases()).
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
  ~status_line();
  status_line(const status_line&) = delete;
  status_line& operator=(const status_line&) = delete;

  // The hook the run calls (pole::progress), with this line as context.
  static void tick(void* self, std::int32_t done);

  // Erases the line drawn, the cursor back at its start.
  void erase();

  // Whether standard error's terminal can erase a line: not with TERM
  // dumb or unset, where no status line is drawn.
  static bool terminal_erases();

  // The first columns of a UTF-8 text, whole characters only.
  //   cut_to("Шаг 1 из 2", 5) == "Шаг 1"
  static std::string cut_to(const std::string& utf8, std::size_t columns);

 private:
  void at(std::int32_t done);
#ifndef _WIN32
  void follow_width();
  std::string wrapped_back();
  std::size_t up_ = 0;     // rows a reflow wrapped the line drawn over, less one
#endif

  std::ostream& out_;
  std::ostream& err_;
  const std::int32_t total_;
  const clock::time_point start_;
  clock::time_point last_;      // the last tick
  clock::duration ran_{};       // the time run, the stops left out
  clock::time_point next_;
  std::size_t columns_;    // the window's width, less one
  std::size_t width_ = 0;  // columns of the line drawn (Windows: the widest)
  bool drawn_ = false;
};

#endif
