// Costs of the parts of one simulation step: the arithmetic of each model
// without the file, the formatting of one trajectory line, one zapis call
// (open, write, close), and the two reference ways of writing a line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "extended/ext80.h"
#include "extended/platform.h"
#include "extended/pow.h"
#include "format.h"
#include "pole.h"

namespace {

// Runs the benchmarks in a scratch folder, so that the trajectory file they
// write lands there.
struct ScratchDir {
  ScratchDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "pole-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path = tmpl;
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path, old;
};

// A record whose constructor line goes nowhere.
// The power-law exponents are all n (the usual input: one per field three
// times).
std::unique_ptr<pole> make_record(double X, double Y, double Z, double V_x,
                                  double V_y, double V_z, double B_z,
                                  double step, double n = -2) {
  std::streambuf* saved = std::cout.rdbuf(nullptr);
  auto p = std::make_unique<pole>(0, 0.1, 0, V_x, V_y, V_z, 0, 0, B_z, X, Y,
                                  Z, step, 1000, 0, 0, 0, 0, 0, 5, n, n, n,
                                  n, n, n);
  std::cout.rdbuf(saved);
  std::cout.clear();
  return p;
}

// One step of a model without the file: its field at the particle (none
// for the uniform model), then force, velocity and position.
void run_steps(benchmark::State& state, pole& p, void (pole::*field)()) {
  for (auto _ : state) {
    if (field != nullptr) (p.*field)();
    p.prodvizhenie();
    benchmark::DoNotOptimize(p.X);
  }
}

void BM_StepUniform(benchmark::State& state) {
  run_steps(state, *make_record(0, 0, 0, 1, 0, 0, 1, 0.001), nullptr);
}
BENCHMARK(BM_StepUniform);

void BM_StepPointSource(benchmark::State& state) {
  run_steps(state, *make_record(1, 0, 0, 0, 1.25, 0, 0.5, 0.001), &pole::pole_tochki);
}
BENCHMARK(BM_StepPointSource);

void BM_StepPowerLaw(benchmark::State& state) {
  run_steps(state, *make_record(1, 0, 0, 0, 1.2, 0, 0, 0.001), &pole::pole_stepennoe);
}
BENCHMARK(BM_StepPowerLaw);

// Fractional exponents (n = -1.5): the power off the short path.
void BM_StepPowerLawFractional(benchmark::State& state) {
  run_steps(state, *make_record(1, 0, 0, 0, 1.2, 0, 0, 0.001, -1.5), &pole::pole_stepennoe);
}
BENCHMARK(BM_StepPowerLawFractional);

void BM_FormatLine(benchmark::State& state) {
  char buf[kLineMax];
  double x = 0.123456789, y = -45.6789012, z = 1.5e-7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    std::size_t n = format_line(x, y, z, buf, 3);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
    x += 1e-9;
  }
}
BENCHMARK(BM_FormatLine);

// The file grows by one line an iteration; it is emptied now and then, off
// the clock, so that its size stays that of a long run.
void empty_now_and_then(benchmark::State& state, long i) {
  if (i % 200000 == 0) {
    state.PauseTiming();
    std::ofstream(kZapis, std::ios::trunc);
    state.ResumeTiming();
  }
}

void BM_Zapis(benchmark::State& state) {
  ScratchDir dir;
  auto p = make_record(0.123456789, -45.6789012, 1.5e-7, 0, 0, 0, 0, 0.001);
  long i = 0;
  for (auto _ : state) {
    p->zapis(kZapis);
    empty_now_and_then(state, ++i);
  }
  if (p->oshibka != 0) state.SkipWithError("append failed");
}
BENCHMARK(BM_Zapis);

void BM_BaselineOpenWriteClose(benchmark::State& state) {
  ScratchDir dir;
  const std::string line = std::string(49, '7') + "\n";
  long i = 0;
  for (auto _ : state) {
    int fd = ::open(kZapis, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::close(fd);
    empty_now_and_then(state, ++i);
  }
}
BENCHMARK(BM_BaselineOpenWriteClose);

void BM_FreshOfstream(benchmark::State& state) {
  ScratchDir dir;
  double x = 0.123456789, y = -45.6789012, z = 1.5e-7;
  long i = 0;
  for (auto _ : state) {
    std::ofstream fout(kZapis, std::ios::app);
    fout << x << std::setw(20) << y << std::setw(20) << z << '\n';
    empty_now_and_then(state, ++i);
  }
}
BENCHMARK(BM_FreshOfstream);

}  // namespace

BENCHMARK_MAIN();

// The software extended type, one operation per iteration on operands the
// compiler cannot see through.
template <class F>
void ext80_op(benchmark::State& state, F f) {
  ext80 a(1.2345678901234567), b(0.9876543210987654);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    ext80 r = f(a, b);
    benchmark::DoNotOptimize(r);
  }
}
void BM_Ext80Add(benchmark::State& s) { ext80_op(s, [](ext80 a, ext80 b) { return a + b; }); }
void BM_Ext80Mul(benchmark::State& s) { ext80_op(s, [](ext80 a, ext80 b) { return a * b; }); }
void BM_Ext80Div(benchmark::State& s) { ext80_op(s, [](ext80 a, ext80 b) { return a / b; }); }
void BM_Ext80Sqrt(benchmark::State& s) { ext80_op(s, [](ext80 a, ext80) { return sqrt(a); }); }
void BM_Ext80ToDouble(benchmark::State& s) {
  ext80_op(s, [](ext80 a, ext80 b) { return ext80(static_cast<double>(a) + static_cast<double>(b)); });
}
BENCHMARK(BM_Ext80Add);
BENCHMARK(BM_Ext80Mul);
BENCHMARK(BM_Ext80Div);
BENCHMARK(BM_Ext80Sqrt);
BENCHMARK(BM_Ext80ToDouble);

// r^y correctly rounded (extended/pow.h) beside the C library's powl, on
// the same 1024 operands of the power-law model's kind (r from 10^-3 to
// 10^3, y from -4 to 2), one call an iteration.
struct PowOperands {
  PowOperands() {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 1024; ++i) {
      r[i] = std::exp(std::uniform_real_distribution<double>(std::log(1e-3), std::log(1e3))(rng));
      y[i] = std::uniform_real_distribution<double>(-4, 2)(rng);
    }
  }
  double r[1024], y[1024];
};

void BM_PowRounded(benchmark::State& state) {
  static const PowOperands ops;
  unsigned i = 0;
  for (auto _ : state) {
    const extended::Bits80 v = extended::pow_rounded(ops.r[i], ops.y[i]);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_PowRounded);

#if POLE_X87_LONG_DOUBLE
void BM_Powl(benchmark::State& state) {
  static const PowOperands ops;
  unsigned i = 0;
  for (auto _ : state) {
    const long double v = powl(ops.r[i], ops.y[i]);
    benchmark::DoNotOptimize(v);
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_Powl);
#endif
