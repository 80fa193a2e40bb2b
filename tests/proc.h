// Test helpers: a scratch folder, and running the built program in it with
// a piped dialogue.
#ifndef POLE_TESTS_PROC_H
#define POLE_TESTS_PROC_H

#include <functional>
#include <map>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes a TempDir the working directory for the object's lifetime.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();

 private:
  TempDir dir_;
  std::string old_;
};

struct RunResult {
  int status = -1;   // exit status, or -1 when the program did not exit
  int signal = 0;    // the signal that ended it, 0 when it exited
  bool timed_out = false;
  bool stopped = false;  // stop_signal was sent
  std::string out;   // standard output
  std::string err;   // standard error
};

// The program always starts as from an interactive shell: every signal at
// its default action and none blocked, whatever the test runner inherited.
struct RunOptions {
  double timeout_s = 20.0;  // killed with SIGKILL after this long
  long fsize_limit = 0;     // RLIMIT_FSIZE in bytes (0: none), as ulimit -f
  // Called every few milliseconds while the program runs.
  std::function<void()> on_poll;
  // Once stop_when() returns true (asked every few milliseconds), the
  // program is sent stop_signal, once.
  std::function<bool()> stop_when;
  int stop_signal = 0;
  // Standard output goes to this file instead of being captured (e.g.
  // "/dev/full"), or is closed.
  std::string stdout_file;
  bool stdout_closed = false;
  // Standard output is a pipe whose reading end is already closed, as in
  // pole | true once true has ended.
  bool stdout_broken_pipe = false;
  // Standard input is this path, opened for reading (a folder among them),
  // instead of the input; or closed.
  std::string stdin_file;
  bool stdin_closed = false;
};

// Runs program in folder cwd with input as its standard input and the
// environment of the tests changed by env (the value kUnset removes a
// variable).
RunResult run_program(const std::string& program, const std::string& cwd,
                      const std::string& input,
                      const std::map<std::string, std::string>& env = {},
                      const RunOptions& options = {});

// The same with command-line arguments after the program's name.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& input,
                      const RunOptions& options = {});

// The built program under test.
std::string pole_binary();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);

extern const char* const kUnset;

#endif
