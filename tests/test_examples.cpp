// Every example dialogue through the built program, with "Zapis.txt"
// compared byte for byte with the file kept beside the tests: a guard on
// the whole numerical path of each field model.  The expected files were
// made by this program; a change that alters them must say why.
#include <gtest/gtest.h>

#include <string>

#include "proc.h"

namespace {

class Example : public testing::TestWithParam<const char*> {};

TEST_P(Example, TrajectoryUnchanged) {
  const std::string name = GetParam();
  const std::string dialogue = read_file(std::string(POLE_SOURCE_DIR) + "/examples/" + name + ".txt");
  const std::string expected =
      read_file(std::string(POLE_SOURCE_DIR) + "/tests/expected/" + name + ".zapis");
  ASSERT_FALSE(dialogue.empty());
  ASSERT_FALSE(expected.empty());
  TempDir dir;
  RunResult r = run_program(pole_binary(), dir.path(), dialogue);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string got = read_file(dir.file("Zapis.txt"));
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at byte "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
}

INSTANTIATE_TEST_SUITE_P(All, Example,
                         testing::Values("gyration", "exb-drift", "point-orbit",
                                         "inverse-square"),
                         [](const testing::TestParamInfo<const char*>& example) {
                           std::string s = example.param;
                           for (char& c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

}  // namespace
