// The two reference loops for the cost of a trajectory line.
//
//   baseline append N LEN    N times: open "Zapis.txt" for appending, write
//                            one line of LEN bytes with one write(), close.
//                            The floor that the program's step is held to.
//   baseline exit            returns at once: the cost of starting any
//                            program, to set the program's start-up beside.
//   baseline ofstream N      N times: a freshly constructed std::ofstream in
//                            append mode, three doubles written with
//                            operator<< and setw(20), destroyed: the
//                            straightforward way of writing such a line.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <string>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "exit") == 0) return 0;
  if (argc < 3) {
    std::fprintf(stderr, "usage: baseline append N LEN | baseline ofstream N | baseline exit\n");
    return 2;
  }
  const std::string mode = argv[1];
  const long n = std::atol(argv[2]);
  const char* name = "Zapis.txt";
  if (mode == "append" && argc == 4) {
    const long len = std::atol(argv[3]);
    std::string line(static_cast<std::size_t>(len > 1 ? len - 1 : 0), '7');
    line += '\n';
    for (long i = 0; i < n; ++i) {
      int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, line.data(), line.size()) < 0) return 1;
      ::close(fd);
    }
    return 0;
  }
  if (mode == "ofstream") {
    for (long i = 0; i < n; ++i) {
      const double t = i * 0.001;
      std::ofstream fout(name, std::ios::app);
      fout << std::cos(t) << std::setw(20) << std::sin(t) << std::setw(20)
           << 0.001 * t << '\n';
    }
    return 0;
  }
  std::fprintf(stderr, "baseline: unknown mode %s\n", argv[1]);
  return 2;
}
