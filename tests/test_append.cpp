// The line appender against writes that fail the ways real disks make them
// fail: cut short, failing after part of the line reached the file, failing
// with an error number no write gives; and against stop signals that arrive
// in the middle of an append.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "append.h"
#include "stop_signals.h"
#include "proc.h"

namespace {

// What one call of the scripted write does: write `bytes` of what it is
// given (-1: all of it), then return their count, or -1 with errno = err.
struct WriteStep {
  int bytes;
  int err;
};

// The scripted writer and the count of every call; plain globals, since the
// calls are plain function pointers.
std::vector<WriteStep> g_script;
std::size_t g_next = 0;
int g_opens, g_writes, g_closes, g_positions, g_ends, g_cuts;
void (*g_during_write)() = nullptr;
std::string g_other_path;

int fake_open(const char* name) {
  ++g_opens;
  return system_file_calls().open_append(name);
}
long long fake_write(int fd, const char* p, std::size_t n) {
  ++g_writes;
  const WriteStep s = g_next < g_script.size() ? g_script[g_next++] : WriteStep{-1, 0};
  const std::size_t k = s.bytes < 0 ? n : static_cast<std::size_t>(s.bytes);
  const long long done = ::write(fd, p, k);
  if (g_during_write != nullptr) g_during_write();
  if (s.err != 0) {
    errno = s.err;
    return -1;
  }
  return done;
}
int fake_close(int fd) {
  ++g_closes;
  return system_file_calls().close(fd);
}
long long fake_position(int fd) {
  ++g_positions;
  return system_file_calls().position(fd);
}
long long fake_end(int fd) {
  ++g_ends;
  return system_file_calls().end(fd);
}
int fake_cut(int fd, long long size) {
  ++g_cuts;
  return system_file_calls().cut(fd, size);
}

file_calls scripted(bool writes_tear, std::vector<WriteStep> script) {
  g_script = std::move(script);
  g_next = 0;
  g_opens = g_writes = g_closes = g_positions = g_ends = g_cuts = 0;
  g_during_write = nullptr;
  return {fake_open, fake_write, fake_close, fake_position, fake_end, fake_cut, writes_tear};
}

const std::string kOld = "1                   2                   3\n";
const std::string kLine = "0.0878156                   1              -1e-07\n";

class Append : public testing::Test {
 protected:
  void SetUp() override { write_file(path_, kOld); }
  int append(const file_calls& calls) {
    return append_line(path_.c_str(), kLine.data(), kLine.size(), calls);
  }
  std::string file() const { return read_file(path_); }
  TempDir dir_;
  const std::string path_ = dir_.file("Zapis.txt");
};

TEST_F(Append, FailuresLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    bool writes_tear;
    std::vector<WriteStep> script;
    int err;  // what append_line reports
    bool line_appended;
  };
  const Case cases[] = {
      {"whole line", false, {{-1, 0}}, 0, true},
      {"whole line, end noted first", true, {{-1, 0}}, 0, true},
      // A write that fails after part of the line reached the file, with an
      // error number no write gives (a full disk under wine says "File
      // exists"): cut back, reported as a full disk.
      {"torn, doubtful reason", true, {{7, EEXIST}}, ENOSPC, false},
      {"torn, file too large", true, {{20, EFBIG}}, EFBIG, false},
      {"torn at the first byte", true, {{1, EIO}}, EIO, false},
      // Cut short, then the rest fails or is cut short again.
      {"short, rest fails", false, {{7, 0}, {0, ENOSPC}}, ENOSPC, false},
      {"short, rest short", false, {{7, 0}, {5, 0}}, ENOSPC, false},
      {"short, rest fails, end noted", true, {{30, 0}, {3, EFBIG}}, EFBIG, false},
      {"short, then the rest", false, {{7, 0}, {-1, 0}}, 0, true},
      // Nothing written.
      {"nothing, doubtful reason", false, {{0, EEXIST}}, ENOSPC, false},
      {"nothing, no reason", false, {{0, 0}, {0, 0}}, ENOSPC, false},
      {"nothing, quota", false, {{0, EDQUOT}}, EDQUOT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path_, kOld);
    const file_calls calls = scripted(c.writes_tear, c.script);
    EXPECT_EQ(append(calls), c.err);
    EXPECT_EQ(file(), c.line_appended ? kOld + kLine : kOld);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_closes, 1);
  }
}

TEST_F(Append, SuccessIsOpenWriteClose) {
  // Where writes do not tear, a line costs three calls and nothing more.
  const file_calls posix = scripted(false, {});
  ASSERT_EQ(append(posix), 0);
  EXPECT_EQ(g_opens + g_writes + g_closes, 3);
  EXPECT_EQ(g_positions + g_ends + g_cuts, 0);
  // Where they tear, the end is noted once before the write.
  const file_calls tearing = scripted(true, {});
  ASSERT_EQ(append(tearing), 0);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(g_writes, 1);
  EXPECT_EQ(g_positions + g_cuts, 0);
  EXPECT_EQ(file(), kOld + kLine + kLine);
}

// Another writer's line that lands between the part of this line and the
// failed rest.  The file can only be cut at one point: at the start of this
// line, so that it keeps whole lines (the other line goes with the part).
// Cutting by the part's length from the end would keep this line's part
// and cut the other line in the middle.
void other_writer() {
  static const std::string other = "other writer\n";
  if (g_writes != 1) return;
  const int fd = ::open(g_other_path.c_str(), O_WRONLY | O_APPEND);
  if (fd >= 0) {
    if (::write(fd, other.data(), other.size()) < 0) std::perror("other writer");
    ::close(fd);
  }
}

TEST_F(Append, ShortWriteCutsAtTheStartOfItsLine) {
  g_other_path = path_;
  const file_calls calls = scripted(false, {{9, 0}, {0, ENOSPC}});
  g_during_write = other_writer;
  EXPECT_EQ(append(calls), ENOSPC);
  EXPECT_EQ(file(), kOld);
}

TEST(WriteError, DoubtfulReasonsBecomeAFullDisk) {
  struct Case {
    int err, reported;
  };
  const Case cases[] = {{ENOSPC, ENOSPC}, {EFBIG, EFBIG}, {EIO, EIO},       {EDQUOT, EDQUOT},
                        {EINTR, EINTR},   {EBADF, EBADF}, {EACCES, EACCES}, {EEXIST, ENOSPC},
                        {EPIPE, EPIPE},   {ENOENT, ENOSPC}, {0, ENOSPC},    {183, ENOSPC}};
  for (const Case& c : cases) EXPECT_EQ(write_error(c.err), c.reported) << c.err;
}

// In a child: a stop signal arrives in the middle of an append, between two
// writes of the line.  The program must end by that signal, as it would
// have anyway, but only after the line is whole and the file closed.
void stop_during_append(const char* path, int sig, bool guarded) {
  if (guarded) finish_appends_before_stop_signals();
  static int s_sig;
  s_sig = sig;
  const file_calls calls = scripted(false, {{9, 0}, {-1, 0}});
  g_during_write = [] {
    if (g_writes == 1) ::raise(s_sig);
  };
  append_line(path, kLine.data(), kLine.size(), calls);
  _exit(0);  // not reached: the signal ends the child
}

TEST_F(Append, StopSignalWaitsForTheLine) {
  // Every stop signal the guard promises: a signal left out of it tears
  // the line here, as the test below shows for one without the guard.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    write_file(path_, kOld);
    EXPECT_EXIT(stop_during_append(path_.c_str(), sig, true), testing::KilledBySignal(sig), "");
    EXPECT_EQ(file(), kOld + kLine);
  }
}

TEST_F(Append, StopSignalWithoutTheGuardTearsTheLine) {
  // The fault the guard is there for: with the default action the program
  // ends in the middle of the line.
  EXPECT_EXIT(stop_during_append(path_.c_str(), SIGTERM, false),
              testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(file(), kOld + kLine.substr(0, 9));
}

void stop_outside_append(int sig, bool ignored) {
  if (ignored) ::signal(sig, SIG_IGN);
  finish_appends_before_stop_signals();
  ::raise(sig);
  _exit(3);
}

TEST(StopSignals, ActAtOnceOutsideAnAppendAndStayIgnored) {
  // Outside an append the signal ends the program at once, as without the
  // guard; a signal the program was started with ignored stays ignored.
  EXPECT_EXIT(stop_outside_append(SIGINT, false), testing::KilledBySignal(SIGINT), "");
  EXPECT_EXIT(stop_outside_append(SIGTERM, false), testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(stop_outside_append(SIGINT, true), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(stop_outside_append(SIGHUP, true), testing::ExitedWithCode(3), "");
}

}  // namespace
