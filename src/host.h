// What the machine tells the dialogue about the place a run writes to:
// the trajectory file's size and full name, the room on its file system,
// what one appended line costs there, and whether a program is on the
// PATH.  Used only for what a person at a terminal is told and asked; a
// piped dialogue never depends on them.
//
//   file_size("Zapis.txt")       -> 2141 * 54 for the gyration example; -1
//                                    when there is no such file
//   free_bytes("Zapis.txt")      -> the bytes this user may still write on
//                                    the file system the file is on (a link
//                                    followed to another disk), or -1
//   seconds_per_line(54)         -> 1.1e-6 on a tmpfs, 8e-6 on a busy disk
//   full_path("Zapis.txt")       -> "/home/student/Zapis.txt"
//                                    ("C:\Users\student\Zapis.txt" on Windows)
//   installed("plot-trajectory") -> true when some folder of PATH holds an
//                                    executable of that name (always false
//                                    on Windows, where the tools do not run)
//   viewer_page()                -> "C:\pole\pole-viewer.html" on Windows when
//                                    the page stands beside pole.exe (as in
//                                    the release archive); "" otherwise
#ifndef POLE_HOST_H
#define POLE_HOST_H

#include <cstddef>
#include <string>

namespace host {

long long file_size(const char* name);

// The lines of the file name (its line ends counted), or -1 when there is
// no such file or it cannot be read.
long long line_count(const char* name);

// The room of file systems, asked through a table so that a test can hand
// in the disks it needs (a nearly full one behind a link).
struct room_calls {
  // The bytes this user may still write on the file system that holds
  // path (a file, links followed, or a folder); -1 when it cannot be told.
  long long (*free_at)(const char* path);
};
const room_calls& system_room_calls();

// The room where the file name's lines go: on the file system of the file
// itself, links followed; where there is no such file (or it cannot be
// told), on that of the folder it would be made in ("." for a bare name).
long long free_bytes(const char* name, const room_calls& calls = system_room_calls());

// Appends a few hundred lines of line_bytes bytes (the line end included)
// to a scratch file in the current folder, the way a run appends them
// (open, write, close), removes it and returns the seconds per line; 5e-6
// when not one line could be written.  In the page, whose file calls are
// JavaScript that the browser compiles only once it has run a while, the
// lines are appended for half a second first, and a line takes twice the
// appends of the next half second (the arithmetic, the format and the
// page's work on the file are the other half).
double seconds_per_line(std::size_t line_bytes);

// The name as given when the current folder cannot be told.  The bytes
// the file system has on POSIX systems; UTF-8 on Windows (for
// tekst::path()).
std::string full_path(const char* name);

bool installed(const char* tool);

#ifdef POLE_WEB_PAGE
// The page (the program in a browser's worker): the file lives in the
// browser's memory, and the page says what a run takes there and what it
// can hold, in bytes; -1 when it does not say.
//   page_memory(46000000) -> about 92e6 (the file held once, the drawing's
//                            positions); page_room() -> 2147483648
long long page_memory(long long file_bytes);
long long page_room();
#endif

std::string viewer_page();

}  // namespace host

#endif
