// Appending one line to a text file so that the file only ever holds whole
// lines: the file is opened for appending (created when missing), the line
// is written with one write and the file is closed again.  When the write
// fails, or stops short, the file is cut back to where it ended before, and
// the reason is returned.
//
//   int err = append_line("Zapis.txt", "1 2 3\n", 6);
//   // 0: the line is the file's last line; otherwise the error number
//   // (ENOSPC, EFBIG, ...) and the file is as it was.
//
// The system calls come through a table, so that a test can hand in a
// write that fails in the ways a real disk does on some system.
#ifndef POLE_APPEND_H
#define POLE_APPEND_H

#include <cstddef>

struct file_calls {
  // File descriptor or -1 (errno set).
  int (*open_append)(const char* name);
  // Bytes written, or -1 (errno set).
  long long (*write)(int fd, const char* p, std::size_t n);
  // 0, or -1 (errno set).
  int (*close)(int fd);
  // The file position: after an append, the end of what was written.
  long long (*position)(int fd);
  // The end of the file.
  long long (*end)(int fd);
  // Cuts the file to size bytes; 0 or -1.
  int (*cut)(int fd, long long size);
  // A write may report failure after part of the line reached the file
  // (Windows: _write returns -1 after a disk filled up mid-write).  The end
  // of the file is then noted before every write, so that the file can be
  // cut back to it.  POSIX writes never do that, and the success path
  // stays open, write, close.
  bool writes_tear;
};

// The calls of the system the program runs on.  On Windows the open waits
// up to 10 s for a process that holds the file without letting others
// write (a sharing violation), trying again after short sleeps.
const file_calls& system_file_calls();

// Appends n bytes; 0 or an error number.
int append_line(const char* name, const char* line, std::size_t n,
                const file_calls& calls = system_file_calls());

// The reason to report for a failed write: err itself when a write can give
// it (ENOSPC, EFBIG, EIO, EDQUOT, EPIPE, ...), ENOSPC when it is one no write can
// give (EEXIST, 0, ...), as some systems set after a disk filled up.
int write_error(int err);

// The lines appended since the last call of count_appends_from_zero(): the
// whole lines a run has put in the file (a stop signal's note tells them,
// stop_signals.h).
long long lines_appended();
// Their bytes as handed to append_line() (on Windows each line end
// reaches the file as two).
long long bytes_appended();
void count_appends_from_zero();

#endif
