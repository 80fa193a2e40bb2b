// A run allocates nothing on the heap per step: every global operator new
// is counted while the three runs take their steps.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>

#include "pole.h"
#include "proc.h"

namespace {
std::atomic<long> g_news{0};
}

// Each call is counted before it allocates; a request of 0 bytes asks malloc for 1, so that a null
// return always means failure and throws bad_alloc.
void* operator new(std::size_t n) {
  ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the counting operators above came from malloc, so every delete form releases it with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Memory, StepsAllocateNothing) {
  InTempDir cwd;
  // With no buffer, cout sets badbit and drops the step-count line; the buffer is restored and the
  // flags cleared after the loop.
  std::streambuf* saved = std::cout.rdbuf(nullptr);  // the step-count line
  for (int model = 0; model < 3; ++model) {
    pole p(0, 0.1, 0, 0, 1.2, 0, 0, 0, 1, 1, 0, 0, 0.001, 0.999, 0, 0, 0, 0,
           0, 5, -2, -2, -2, -1.5, -2, -2.5);
    ASSERT_EQ(p.amount, 1000);
    // The count starts after the pole is built, so only the steps and zapis are measured.
    const long before = g_news.load();
    if (model == 0) p.odnorodnoe();
    if (model == 1) p.standartnoe();
    if (model == 2) p.proizvolnoe();
    p.zapis(kZapis);
    EXPECT_EQ(g_news.load() - before, 0) << "model " << model;
    EXPECT_EQ(p.oshibka, 0);
  }
  std::cout.rdbuf(saved);
  std::cout.clear();
  // The bound is 3000 * 40 = 120000 bytes, from three runs of amount 1000 each.
  EXPECT_EQ(read_file(kZapis).size() > 3000 * 40, true);
}

}  // namespace
