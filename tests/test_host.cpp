// The facts the dialogue tells a person at a terminal: sizes and durations as text, the
// trajectory file's size and full name, and whether a tool is on the PATH.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host.h"
#include "tekst.h"

namespace {

// Sizes go up by a unit at each power of a thousand and are rounded up within it: 1001 bytes is 2
// КБ, and 999999 bytes, 1000 КБ after rounding, shows as 1 МБ. Gigabytes are the top unit, so 5000
// ГБ stays in ГБ.
TEST(SizeText, RoundedUpInPowersOfAThousand) {
  const struct {
    long long bytes;
    const char* text;
  } cases[] = {
      {0, "0 Б"},           {54, "54 Б"},          {999, "999 Б"},
      {1000, "1 КБ"},       {1001, "2 КБ"},        {42001, "43 КБ"},
      {999999, "1 МБ"},     {1000001, "2 МБ"},     {541000108, "542 МБ"},
      {999999999, "1 ГБ"},  {109000000000, "109 ГБ"}, {5000000000000, "5000 ГБ"},
  };
  for (const auto& c : cases) EXPECT_EQ(tekst::size_text(c.bytes), c.text) << c.bytes;
}

// Under a minute only seconds show; under an hour, minutes with two-digit seconds; from an hour
// on, hours with two-digit minutes and no seconds. So 90061 s is 25 ч 01 мин, with the last second
// dropped and no days.
TEST(DurationText, SecondsMinutesHoursAtTheirBoundaries) {
  const struct {
    long long seconds;
    const char* text;
  } cases[] = {
      {0, "0 с"},           {59, "59 с"},          {60, "1 мин 00 с"},   {185, "3 мин 05 с"},
      {3599, "59 мин 59 с"}, {3600, "1 ч 00 мин"},  {7380, "2 ч 03 мин"}, {90061, "25 ч 01 мин"},
  };
  for (const auto& c : cases) EXPECT_EQ(tekst::duration_text(c.seconds), c.text) << c.seconds;
}

// Each test in a scratch folder of its own, left again at the end.
class HostInScratch : public ::testing::Test {
 protected:
  // PATH is recorded so that tests which set or unset it can have it put back in TearDown.
  void SetUp() override {
    char tmpl[] = "/tmp/pole-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(back_, sizeof back_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const char* path = std::getenv("PATH");
    had_path_ = path != nullptr;
    if (had_path_) path_ = path;
  }
  void TearDown() override {
    if (had_path_) setenv("PATH", path_.c_str(), 1);
    // The old folder is entered again before the scratch folder is removed, so the process does
    // not sit in a deleted folder.
    ASSERT_EQ(chdir(back_), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // The mode alone decides whether the script counts as executable for host::installed.
  static void make_tool(const std::string& name, mode_t mode) {
    std::ofstream(name) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
  }
  std::string dir_;
  char back_[4096];
  bool had_path_ = false;
  std::string path_;
};

TEST_F(HostInScratch, FileSizeAndFullPath) {
  // A missing file reports -1; after the write, the two 6-byte lines give 12.
  EXPECT_EQ(host::file_size("Zapis.txt"), -1);
  std::ofstream("Zapis.txt") << "0 0 0\n1 2 3\n";
  EXPECT_EQ(host::file_size("Zapis.txt"), 12);
  char real[4096];
  ASSERT_NE(getcwd(real, sizeof real), nullptr);
  EXPECT_EQ(host::full_path("Zapis.txt"), std::string(real) + "/Zapis.txt");
  EXPECT_GT(host::free_bytes("Zapis.txt"), 0);
}

// Tools in the current folder are found only through an empty PATH entry. With PATH unset, nothing
// is found.
TEST_F(HostInScratch, OnlyThePathIsSearchedAndOnlyForExecutables) {
  ASSERT_EQ(mkdir("bin", 0755), 0);
  make_tool("bin/plot-trajectory", 0755);
  make_tool("bin/view-trajectory", 0644);  // not executable
  make_tool("here-tool", 0755);            // in the current folder only
  const std::string bin = dir_ + "/bin";
  const struct {
    std::string path;
    const char* tool;
    bool found;
  } cases[] = {
      {bin, "plot-trajectory", true},
      {bin, "view-trajectory", false},
      {"/nonexistent:" + bin, "plot-trajectory", true},
      {"/nonexistent", "plot-trajectory", false},
      {bin, "here-tool", false},
      // An empty entry, at either end or doubled, is the current folder.
      {bin + ":", "here-tool", true},
      {":" + bin, "here-tool", true},
      {"/nonexistent::" + bin, "here-tool", true},
  };
  for (const auto& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(host::installed(c.tool), c.found) << "PATH=" << c.path << " " << c.tool;
  }
  unsetenv("PATH");
  EXPECT_FALSE(host::installed("plot-trajectory"));
}

TEST_F(HostInScratch, TheAppendProbeLeavesNothingBehind) {
  const double s = host::seconds_per_line(54);
  EXPECT_GT(s, 0);
  EXPECT_LT(s, 1);
  // ls -A lists hidden names too, so the check passes only if the probe left no file at all.
  EXPECT_EQ(std::system("test -z \"$(ls -A)\""), 0) << "the scratch file stayed";
}

}  // namespace
