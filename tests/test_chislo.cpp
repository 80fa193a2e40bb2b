// Numbers read as libstdc++ reads them: a table of inputs with the value,
// the failure, the end of input and the characters taken, as the Linux
// program's standard library gives them; the table holds for that library
// itself and for chislo's reading, which the WebAssembly build uses where
// LLVM's libc++ reads otherwise.  And every short text over the characters
// of numbers read both ways, to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "chislo.h"

namespace {

template <typename T>
struct row {
  const char* text;
  T value;
  bool fail;
  bool eof;
  long long taken;  // characters taken from the start of the text
};

const row<double> kDoubles[] = {
    {"1", 1, 0, 1, 1},
    {"  -2.5x", -2.5, 0, 0, 6},
    {"+.5", 0.5, 0, 1, 3},
    {".", 0, 1, 1, 1},
    {"-", 0, 1, 1, 1},
    {"+", 0, 1, 1, 1},
    {"1e", 0, 1, 1, 2},
    {"1e+", 0, 1, 1, 3},
    {"1e-", 0, 1, 1, 3},
    {"1E5", 100000, 0, 1, 3},
    {"1e5.3", 100000, 0, 0, 3},
    {"1.2.3", 1.2, 0, 0, 3},
    {"0x1p3", 0, 0, 0, 1},
    {"inf", 0, 1, 0, 0},
    {"nan", 0, 1, 0, 0},
    {"-inf", 0, 1, 0, 1},
    {"1e400", 1.7976931348623157e+308, 1, 1, 5},
    {"-1e400", -1.7976931348623157e+308, 1, 1, 6},
    {"1e-400", 0, 0, 1, 6},
    {"4.9e-324", 4.9406564584124654e-324, 0, 1, 8},
    {"2.4e-324", 0, 0, 1, 8},
    {"00012.50", 12.5, 0, 1, 8},
    {"000", 0, 0, 1, 3},
    {"-0", -0.0, 0, 1, 2},
    {"e5", 0, 1, 0, 0},
    {".e5", 0, 1, 0, 1},
    {"1.e5", 100000, 0, 1, 4},
    {"1,5", 1, 0, 0, 1},
    {"1e+5e", 100000, 0, 0, 4},
    {"\t\n 7", 7, 0, 1, 4},
    {"", -7, 1, 1, 0},
    {"   ", -7, 1, 1, 3},
    {"1.7976931348623157e308", 1.7976931348623157e+308, 0, 1, 22},
    {"1.7976931348623159e308", 1.7976931348623157e+308, 1, 1, 22},
    {"12ab", 12, 0, 0, 2},
    {"0.000000000000000000000000000001e30", 1, 0, 1, 35},
    {"-.e", 0, 1, 0, 2},
    {"5e-", 0, 1, 1, 3},
    {"..5", 0, 1, 0, 1},
};

const row<int> kInts[] = {
    {"1", 1, 0, 1, 1},
    {"-2", -2, 0, 1, 2},
    {"+3", 3, 0, 1, 2},
    {"2,5", 2, 0, 0, 1},
    {"2.5", 2, 0, 0, 1},
    {"0x5", 0, 0, 0, 1},
    {"007", 7, 0, 1, 3},
    {"-", 0, 1, 1, 1},
    {"+", 0, 1, 1, 1},
    {"", -7, 1, 1, 0},
    {"  ", -7, 1, 1, 2},
    {"2147483647", 2147483647, 0, 1, 10},
    {"2147483648", 2147483647, 1, 1, 10},
    {"-2147483648", -2147483648, 0, 1, 11},
    {"-2147483649", -2147483648, 1, 1, 11},
    {"9223372036854775807", 2147483647, 1, 1, 19},
    {"9223372036854775808", 2147483647, 1, 1, 19},
    {"-9223372036854775808", -2147483648, 1, 1, 20},
    {"-9223372036854775809", -2147483648, 1, 1, 20},
    {"99999999999999999999999", 2147483647, 1, 1, 23},
    {"3)", 3, 0, 0, 1},
    {"abc", 0, 1, 0, 0},
    {"-0", 0, 0, 1, 2},
    {"00", 0, 0, 1, 2},
};

template <typename T>
struct reading {
  T value;
  bool fail;
  bool eof;
  long long taken;
};

// Reads text with read() from a stream whose value starts as -7.
template <typename T, typename F>
reading<T> read_with(const std::string& text, F read) {
  std::istringstream in(text);
  T v = -7;
  read(in, v);
  reading<T> r{v, in.fail(), in.eof(), 0};
  if (r.eof) {
    r.taken = static_cast<long long>(text.size());
  } else {
    in.clear();
    r.taken = static_cast<long long>(in.tellg());
  }
  return r;
}

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

template <typename T>
void same(const reading<T>& got, const row<T>& want, const char* how) {
  SCOPED_TRACE(std::string(how) + " \"" + want.text + "\"");
  if constexpr (std::is_same_v<T, double>)
    EXPECT_EQ(bits(got.value), bits(want.value)) << got.value << " vs " << want.value;
  else
    EXPECT_EQ(got.value, want.value);
  EXPECT_EQ(got.fail, want.fail);
  EXPECT_EQ(got.eof, want.eof);
  EXPECT_EQ(got.taken, want.taken);
}

const auto kGnu = [](std::istream& in, auto& v) { chislo::gnu_extract(in, v); };
const auto kLibrary = [](std::istream& in, auto& v) { in >> v; };

TEST(Chislo, DoublesAsTheTableSays) {
  for (const row<double>& r : kDoubles) {
    same(read_with<double>(r.text, kGnu), r, "chislo");
#ifdef __GLIBCXX__
    same(read_with<double>(r.text, kLibrary), r, "libstdc++");
#endif
  }
}

TEST(Chislo, IntsAsTheTableSays) {
  for (const row<int>& r : kInts) {
    same(read_with<int>(r.text, kGnu), r, "chislo");
#ifdef __GLIBCXX__
    same(read_with<int>(r.text, kLibrary), r, "libstdc++");
#endif
  }
}

#ifdef __GLIBCXX__
// Every text of up to four characters over the ones that make or end a
// number, read by libstdc++ and by chislo: the same value (to the bit), the
// same state and the same characters taken.
template <typename T>
void every_short_text() {
  const std::string alphabet = "019+-.eEx, ";
  std::string text;
  int compared = 0;
  for (int len = 0; len <= 4; ++len) {
    std::size_t combos = 1;
    for (int i = 0; i < len; ++i) combos *= alphabet.size();
    for (std::size_t k = 0; k < combos; ++k) {
      text.clear();
      for (std::size_t i = 0, n = k; i < static_cast<std::size_t>(len); ++i, n /= alphabet.size())
        text += alphabet[n % alphabet.size()];
      const reading<T> want = read_with<T>(text, kLibrary);
      const row<T> as_row{text.c_str(), want.value, want.fail, want.eof, want.taken};
      same(read_with<T>(text, kGnu), as_row, "every short text:");
      ++compared;
    }
  }
  EXPECT_GT(compared, 15000);
}

TEST(Chislo, EveryShortTextAsLibstdcxxReadsItDouble) { every_short_text<double>(); }
TEST(Chislo, EveryShortTextAsLibstdcxxReadsItInt) { every_short_text<int>(); }

// Long texts: digits past the range of double and of a 64-bit long, and
// exponents past the range of int.
TEST(Chislo, LongTextsAsLibstdcxxReadsThem) {
  const std::string texts[] = {std::string(400, '9'), "0." + std::string(400, '0') + "1",
                               "1e" + std::string(30, '9'), "1e-" + std::string(30, '9'),
                               "-" + std::string(40, '9'), std::string(30, '0') + "5",
                               "9223372036854775807" "0", "-92233720368547758080"};
  for (const std::string& t : texts) {
    const reading<double> d = read_with<double>(t, kLibrary);
    same(read_with<double>(t, kGnu), row<double>{t.c_str(), d.value, d.fail, d.eof, d.taken}, "long double text:");
    const reading<int> i = read_with<int>(t, kLibrary);
    same(read_with<int>(t, kGnu), row<int>{t.c_str(), i.value, i.fail, i.eof, i.taken}, "long int text:");
  }
}
#endif

}  // namespace
