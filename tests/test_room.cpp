// The free room asked before a typed run: of the disk the trajectory file
// is on (a link followed to another disk), with the bytes of the last
// result counted as room, since the run replaces them.  The disks are the
// test's own, handed in through host::room_calls; the dialogue runs in
// this process, typed, on string streams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"
#include "main.h"
#include "proc.h"
#include "texts.h"

namespace {

// Disks of the test's making: a path under the folder small_ (followed
// through links) is on a nearly full disk of small_room bytes free, any
// other on one of other_room; every path asked is noted.
struct TestDisks {
  std::string small;
  long long small_room = 0, other_room = 0;
  std::vector<std::string> asked;
};
TestDisks* g_disks = nullptr;
long long test_free_at(const char* path) {
  g_disks->asked.push_back(path);
  char real[PATH_MAX];
  if (realpath(path, real) == nullptr) return -1;
  return std::string(real).rfind(g_disks->small, 0) == 0 ? g_disks->small_room : g_disks->other_room;
}
const host::room_calls kTestDisks = {test_free_at};

class FreeRoom : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("small", 0755), 0);
    char real[PATH_MAX];
    ASSERT_NE(realpath("small", real), nullptr);
    disks_.small = std::string(real) + "/";
    g_disks = &disks_;
  }
  void TearDown() override { g_disks = nullptr; }
  InTempDir scratch_;  // the working folder, first made and last left
  TestDisks disks_;
};

TEST_F(FreeRoom, IsAskedOfTheDiskTheFileIsOn) {
  disks_.small_room = 200;
  disks_.other_room = 1000000;
  // No file yet: the folder it will be made in.
  EXPECT_EQ(host::free_bytes("Zapis.txt", kTestDisks), 1000000);
  EXPECT_EQ(disks_.asked, std::vector<std::string>{"."});
  // The file in the folder, and a link to one on the nearly full disk.
  std::ofstream("Zapis.txt") << "1 2 3\n";
  EXPECT_EQ(host::free_bytes("Zapis.txt", kTestDisks), 1000000);
  ASSERT_EQ(std::remove("Zapis.txt"), 0);
  std::ofstream("small/Zapis.txt") << "1 2 3\n";
  ASSERT_EQ(symlink("small/Zapis.txt", "Zapis.txt"), 0);
  EXPECT_EQ(host::free_bytes("Zapis.txt", kTestDisks), 200);
  // The system's own answer for a real file is some room.
  EXPECT_GE(host::free_bytes("Zapis.txt"), 0);
}

TEST_F(FreeRoom, ATypedRunIsRefusedOnlyWhenTheDiskCannotHoldIt) {
  // Time 9, step 1: 10 steps, 11 lines, up to 594 bytes; time 1: 3 lines,
  // up to 162 bytes.  The refused run is asked for again and time 1 runs.
  const std::string start = "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n";
  // The clean piped runs of time 9 and time 1.
  auto clean = [&start](const char* time, std::string& out_text, std::string& zapis) {
    std::istringstream in(start + time + "\n1\n");
    std::ostringstream out, err;
    ASSERT_EQ(pole_dialog(in, out, err, false, false), 0);
    out_text = out.str();
    zapis = read_file("Zapis.txt");
    ASSERT_EQ(std::remove("Zapis.txt"), 0);
  };
  std::string clean_out, clean_zapis, nine_out, nine_zapis;
  clean("1", clean_out, clean_zapis);
  clean("9", nine_out, nine_zapis);
  const std::string kTimeStep = text("vremya") + text("shag");
  const std::size_t asked_at = clean_out.find(kTimeStep);
  ASSERT_NE(asked_at, std::string::npos);
  auto refused = [](const char* free) {
    return fill(text("ne_pomestitsya"), {{"size", "594 Б"}, {"free", free}});
  };
  const struct Case {
    const char* what;
    long long room;     // on the folder's disk
    long long earlier;  // bytes of the last result in Zapis.txt, which the run replaces
    bool linked;        // Zapis.txt a link to the nearly full disk (200 bytes free)
    std::string err;    // empty: the run of time 9 is taken
  } cases[] = {
      {"fits with the last result's room", 500, 100, false, ""},
      {"just fits", 594, 0, false, ""},
      {"too large even so", 400, 100, false, refused("500 Б")},
      {"one byte short", 593, 0, false, refused("593 Б")},
      {"a link to a nearly full disk", 1000000000, 0, true, refused("200 Б")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disks_.other_room = c.room;
    disks_.small_room = 200;
    std::remove("Zapis.txt");
    std::remove("small/Zapis.txt");
    if (c.linked) {
      ASSERT_EQ(symlink("small/Zapis.txt", "Zapis.txt"), 0);
    }
    write_file("Zapis.txt", std::string(static_cast<std::size_t>(c.earlier), 'x'));
    std::istringstream in(start + "9\n1\n1\n1\n");
    std::ostringstream out, err;
    EXPECT_EQ(pole_dialog(in, out, err, true, false, -1, kTestDisks), 0);
    EXPECT_EQ(err.str(), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(out.str(), nine_out);
      EXPECT_EQ(read_file("Zapis.txt"), nine_zapis);
    } else {
      EXPECT_EQ(out.str(), clean_out.substr(0, asked_at) + kTimeStep + clean_out.substr(asked_at));
      EXPECT_EQ(read_file("Zapis.txt"), clean_zapis);
    }
  }
}

}  // namespace
