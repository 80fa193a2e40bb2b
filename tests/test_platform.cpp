// The platform layer: the Windows-1251 form of the texts, checked against
// the C library's iconv, and the x87 precision check and its mending.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "extended/platform.h"
#include "extended/x87.h"
#include "konsol.h"
#include "pole.h"
#include "texts.h"

namespace {

// The C library's conversion between two encodings; fails the test when
// iconv does not know them or meets a character it cannot convert.
std::string iconv_convert(const char* from, const char* to, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv does not convert " << from << " to " << to;
    return {};
  }
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = &out[0];
  std::size_t dst_left = out.size();
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
    ADD_FAILURE() << "iconv failed on \"" << in << "\": errno " << errno;
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

// A C library without its conversion modules (the AArch64 sysroot that
// qemu runs the cross-built tests in has none) cannot be the reference.
bool iconv_knows_cp1251() {
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

TEST(Cp1251, EveryCharacterOfTheCodePage) {
  if (!iconv_knows_cp1251()) GTEST_SKIP() << "iconv has no CP1251 here";
  // Each byte 0x80..0xFF that the code page assigns (all but 0x98), decoded
  // by iconv, must come back as that byte.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (byte == 0x98) continue;
    const std::string one(1, static_cast<char>(byte));
    const std::string utf8 = iconv_convert("CP1251", "UTF-8", one);
    EXPECT_EQ(to_cp1251(utf8.c_str()), one) << "byte " << std::hex << byte;
  }
}

TEST(Cp1251, TheProgramsTexts) {
  if (!iconv_knows_cp1251()) GTEST_SKIP() << "iconv has no CP1251 here";
  const std::string texts[] = {
      kMenu,
      read_failure(text("chto_elektr")),
      write_failure(text("net_mesta")),
      kExponents,
      text("ne_punkt"),
  };
  for (const std::string& t : texts)
    EXPECT_EQ(to_cp1251(t.c_str()), iconv_convert("UTF-8", "CP1251", t)) << t;
}

TEST(Cp1251, LiteralBytes) {
  struct Case {
    const char* utf8;
    std::string cp1251;
  };
  const Case cases[] = {
      {"", ""},
      {"(1;0;0)\n", "(1;0;0)\n"},
      {"Введите время: ", "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xE2\xF0\xE5\xEC\xFF: "},
      {"АЯая", "\xC0\xDF\xE0\xFF"},
      {"Ёё «расчёт»", "\xA8\xB8 \xAB\xF0\xE0\xF1\xF7\xB8\xF2\xBB"},
      {"№ — €", "\xB9 \x97 \x88"},
      // Outside the code page: one '?' per character, whatever its length.
      {"中x😀", "?x?"},
      // Malformed: a lone continuation byte, a cut-off sequence, an
      // overlong form of NUL; one '?' per byte that cannot start a character.
      {"\x80z", "?z"},
      {"a\xE2\x82", "a??"},
      {"\xC0\x80", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_cp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Konsol, PosixStreamsGetTheUtf8Bytes) {
  std::ostringstream out;
  konsol_write(out, "Введите время: ");
  konsol_write(out, "");
  konsol_write(out, "«1»");
  EXPECT_EQ(out.str(), "Введите время: «1»");
}

#if POLE_X87_LONG_DOUBLE

unsigned short control_word() {
  unsigned short cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

void set_control_word(unsigned short cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }

// Restores the control word the test found, whatever the test did to it.
struct SavedControlWord {
  const unsigned short saved = control_word();
  ~SavedControlWord() { set_control_word(saved); }
};

// The step count of time 27.33 with step 0.01, computed at run time the
// way the record computes it.
int steps_27_33() {
  volatile double time = 27.33;
  volatile double step = 0.01;
  const double amountdouble = static_cast<long double>(time) / step + 1;
  return step_count(amountdouble);
}

TEST(X87, SixtyFourBitsAreLeftAlone) {
  SavedControlWord guard;
  ASSERT_EQ(guard.saved & 0x300, 0x300) << "the process did not start at 64 bits";
  EXPECT_TRUE(x87_extended_ok());
  EXPECT_FALSE(x87_mend());
  EXPECT_EQ(control_word(), guard.saved);
  EXPECT_EQ(steps_27_33(), 2734);
}

TEST(X87, LowPrecisionIsFoundAndMended) {
  SavedControlWord guard;
  const unsigned short other_bits = guard.saved & ~0x300;
  struct Case {
    const char* name;
    unsigned short precision;  // bits 8 and 9 of the control word
    int steps_before;
  };
  // 53 bits, as Microsoft's runtime sets it, turns the extended arithmetic
  // into double arithmetic: 2733 steps.  At 24 bits the quotient happens to
  // round up to 2733 and the count to hide it; the check finds it all the
  // same.
  const Case cases[] = {{"53 bits", 0x200, 2733}, {"24 bits", 0x000, 2734}};
  for (const Case& c : cases) {
    set_control_word(static_cast<unsigned short>(other_bits | c.precision));
    EXPECT_FALSE(x87_extended_ok()) << c.name;
    EXPECT_EQ(steps_27_33(), c.steps_before) << c.name;
    EXPECT_TRUE(x87_mend()) << c.name;
    EXPECT_TRUE(x87_extended_ok()) << c.name;
    // Only the precision field changes; rounding and exception masks stay.
    EXPECT_EQ(control_word(), guard.saved) << c.name;
    EXPECT_EQ(steps_27_33(), 2734) << c.name;
  }
}

#endif

}  // namespace
