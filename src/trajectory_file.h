// The trajectory file held for one run of the program: claimed when the
// program starts, emptied when the run begins (or at once), released when
// the program ends.
//
// Two programs started in one folder would otherwise append their lines to
// the same file in turn, and the file would hold neither run while both
// report success.  So the program holds the file for itself for the whole
// of its dialogue and run: advisory locks on POSIX systems (flock(), on
// open file descriptions of its own, which the appends' open and close
// leave alone), one on the folder that holds the name and one on the file
// itself; on Windows a named mutex of the file's own name (links followed,
// case ignored), owned while the program runs, beside a shared word with
// its process number.  The folder's lock holds whatever happens to the
// name meanwhile (the file deleted, renamed, made anew by the next
// append); the file's holds it against a run in another folder whose name
// is a link to the same file.  A second program that finds either held is
// refused before it asks anything; readers (a viewer, tail -f, a
// spreadsheet) take no lock and are never blocked.
//
// Only a file that keeps what is written to it is taken: a FIFO (or a
// socket) in the name's place is refused (status::not_a_file), without
// waiting for a reader, which a plain open of a FIFO would do for ever.
// Devices (/dev/null) are taken as they are.
//
//   trajectory_file f;
//   switch (f.claim("Zapis.txt")) {
//     case trajectory_file::status::held: ...       // ours; f.empty() empties it
//     case trajectory_file::status::busy: ...       // f.holder(): 12345, or 0;
//                                                   // f.holder_stopped(): Ctrl-Z
//     case trajectory_file::status::not_a_file: ... // a FIFO or a socket
//     case trajectory_file::status::failed: ...     // f.error(): EACCES, ...
//   }
#ifndef POLE_TRAJECTORY_FILE_H
#define POLE_TRAJECTORY_FILE_H

class trajectory_file {
 public:
  enum class status {
    held,    // the file is ours until this object goes
    busy,    // another program holds it
    failed,  // it cannot be created or opened for writing
    not_a_file,  // a FIFO or a socket stands in the name's place
  };

  trajectory_file() = default;
  ~trajectory_file();
  trajectory_file(const trajectory_file&) = delete;
  trajectory_file& operator=(const trajectory_file&) = delete;

  // Opens name, creating it when it is missing (empty), without changing
  // what it holds, and takes the lock.  name must stay in place while this
  // object holds it.
  status claim(const char* name);

  // Cuts the held file to nothing; 0 or the error number.
  int empty();

  // After status::busy: the process number of the program that holds the
  // file where the system tells it (Linux: /proc/locks; Windows: the
  // holder's shared word), else 0.
  long holder() const { return holder_; }
  // After status::busy: the holder is stopped (Ctrl-Z, or a background job
  // that waits for the terminal) and will not end by itself, where the
  // system tells it (Linux: /proc/PID/stat).
  bool holder_stopped() const { return holder_stopped_; }
  // After status::failed: the error number.
  int error() const { return error_; }

 private:
#ifdef _WIN32
  const char* name_ = nullptr;
  void* mutex_ = nullptr;   // HANDLE
  void* shared_ = nullptr;  // HANDLE of the process number's memory
  void* pid_ = nullptr;     // its view
#else
  int fd_ = -1;
  int folder_fd_ = -1;  // the folder's lock
#endif
  long holder_ = 0;
  bool holder_stopped_ = false;
  int error_ = 0;
};

#endif
