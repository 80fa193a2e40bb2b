/*
 * Gives tests scratch folders and runs a program as a child process with its standard streams
 * captured in files. run forks; the child resets signals, redirects 0, 1 and 2, applies the
 * environment changes and the file-size limit, then execs. The parent polls the child every 2 ms,
 * enforcing the timeout and calling on_poll and stop_when, and reads the captured files once the
 * child has ended. The two run_program overloads differ only in whether they pass arguments or
 * environment changes.
 */
#include "proc.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// An env value equal to this string, compared by content, unsets the variable instead of setting
// it.
const char* const kUnset = "\x01unset";

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pole-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

InTempDir::InTempDir() {
  // dir_ is built before this body runs, and the destructor restores old_ before dir_ is
  // destroyed, so the folder is left before it is removed.
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
}

InTempDir::~InTempDir() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat counts a dangling symbolic link as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string pole_binary() { return POLE_BINARY; }

namespace {

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::string& input,
              const std::map<std::string, std::string>& env, const RunOptions& options) {
  // Standard input, output and error go through files in a folder of their
  // own: no pipe can fill up and block either side.
  TempDir io;
  const std::string in_path = io.file("stdin");
  const std::string out_path = io.file("stdout");
  const std::string err_path = io.file("stderr");
  write_file(in_path, input);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const std::string& to = options.stdout_file.empty() ? out_path : options.stdout_file;
    int in = open(options.stdin_file.empty() ? in_path.c_str() : options.stdin_file.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 marks a setup failure, distinct from 127 for a failed execv.
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A descriptor that open already placed on 0, 1 or 2 is now the stream itself and must stay
    // open.
    for (int fd : {in, out, err})
      if (fd > 2) close(fd);
    if (options.stdout_closed) close(1);
    if (options.stdin_closed) close(0);
    // This comes after the dup2 calls, so the pipe replaces the captured file on 1 and a write
    // meets a pipe with no reader.
    if (options.stdout_broken_pipe) {
      int p[2];
      if (pipe(p) != 0 || dup2(p[1], 1) < 0) _exit(126);
      close(p[0]);
      close(p[1]);
    }
    for (const auto& [name, value] : env) {
      if (value == kUnset)
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (options.fsize_limit > 0) {
      struct rlimit lim;
      lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(options.fsize_limit);
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into words, which must stay alive until execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }

  RunResult res;
  int wstatus = 0;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pid_t w = waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double elapsed = (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) * 1e-9;
    // After SIGKILL, the blocking waitpid reaps the child, so wstatus reports the kill.
    if (elapsed > options.timeout_s) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      res.timed_out = true;
      break;
    }
    if (options.on_poll) options.on_poll();
    // res.stopped limits stop_signal to a single send.
    if (options.stop_when && !res.stopped && options.stop_when()) {
      kill(pid, options.stop_signal);
      res.stopped = true;
    }
    usleep(2000);
  }
  // For a child ended by a signal, status stays at -1.
  if (WIFEXITED(wstatus)) res.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) res.signal = WTERMSIG(wstatus);
  // When stdout_file was given, the child never opened out_path, so out comes back empty.
  res.out = read_file(out_path);
  res.err = read_file(err_path);
  return res;
}

}  // namespace

RunResult run_program(const std::string& program, const std::string& cwd,
                      const std::string& input,
                      const std::map<std::string, std::string>& env,
                      const RunOptions& options) {
  return run(program, {}, cwd, input, env, options);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& input,
                      const RunOptions& options) {
  return run(program, args, cwd, input, {}, options);
}
