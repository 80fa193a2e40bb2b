// libFuzzer target over the whole dialogue: the input bytes are standard
// input, from the menu to the last answer, and the run writes its
// trajectory in a scratch folder.  A file size limit bounds every run: the
// append that reaches it fails and the run stops, as on a full disk.
//
// Every input runs twice: read as piped input and read as typed at a
// terminal (answers asked again after a hint).  Checked besides what the
// sanitizers check: the exit status is 0 or 1; piped, a status of 0 comes
// with nothing on standard error and a status of 1 with exactly one message
// line; typed, standard error holds whole lines only (but for what is
// still due of an answer left incomplete, which a terminal's echo of the
// next line completes), and a status of 1 ends it with the message.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include <fcntl.h>

#include "main.h"

namespace {
// e without the continuation prompts of answers left incomplete ("ещё 2
// числа (y z): ", "номер поля (1, 2 или 3): "): each ends in ": " and the
// next output follows it on its line.
std::string without_continuations(const std::string& e) {
  static const std::regex due("ещё [0-9]+ (число|числа|чисел)( \\([a-z ]+\\))?: |номер поля \\(1, 2 или 3\\): ");
  return std::regex_replace(e, due, "");
}

// The scratch folder for the trajectory and the folder the fuzzer started
// in, where it keeps its corpus and writes its findings.
int g_scratch = -1;
int g_home = -1;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/pole-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr || (g_scratch = open(dir, O_RDONLY | O_DIRECTORY)) < 0 ||
      (g_home = open(".", O_RDONLY | O_DIRECTORY)) < 0) {
    std::perror("pole fuzz: scratch folder");
    std::abort();
  }
  struct rlimit lim;
  lim.rlim_cur = lim.rlim_max = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  // The step count line goes to std::cout: keep it off the fuzzer's output.
  std::cout.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The program's main(), which ignores SIGXFSZ, is not part of this
  // target, and libFuzzer installs a handler of its own for SIGXFSZ after
  // start-up: ignored here, so that the limit makes the write fail instead
  // of ending the fuzzer.
  static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
  for (const bool typed : {false, true}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    if (fchdir(g_scratch) != 0) std::abort();
    const int status = pole_dialog(in, out, err, typed, false);
    if (fchdir(g_home) != 0) std::abort();
    const std::string e = typed ? without_continuations(err.str()) : err.str();
    if (status != 0 && status != 1) std::abort();
    if (!typed) {
      if (status == 0 && !e.empty()) std::abort();
      if (status == 1 && (e.empty() || e.find('\n') != e.size() - 1)) std::abort();
    } else {
      if (!e.empty() && e.back() != '\n') std::abort();
      if (status == 1 && e.rfind("pole: ") == std::string::npos) std::abort();
    }
    std::cout.clear();
  }
  return 0;
}
