// Hostile input and faults: whatever arrives on standard input and whatever
// the file system does, the program ends in bounded time with a truthful
// exit status, the console output the dialogue rules give, and a trajectory
// file that holds only well-formed lines.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "proc.h"
#include "texts.h"

namespace {


// One read of a dialogue: the prompt, a valid answer, the echo it gives
// (empty for scalars) and the name a failed read reports.
struct Read {
  std::string prompt, answer, echo, what;
};

const std::string kPos = text("chto_polozhenie");
const std::string kVel = text("chto_skorost");
const std::string kMag = text("chto_magn");
const std::string kEl = text("chto_elektr");

std::vector<Read> dialogue(int model) {
  const Read vel{kVelocity, "0 0 0", "(0;0;0)\n", kVel};
  const Read time{kTime, "0", "", text("chto_vremya")};
  const Read step{kStep, "1", "", text("chto_shag")};
  const Read pos{kPosition, "1 0 0", "(1;0;0)\n", kPos};
  const Read epoint{kElectricPoint, "0 0 0", "(0;0;0)\n", kEl};
  if (model == 1)
    return {vel,
            {kMagnetic, "0 0 1", "(0;0;1)\n", kMag},
            {kElectric, "0 0 0", "(0;0;0)\n", kEl},
            {kPosition, "0 0 0", "(0;0;0)\n", kPos},
            time,
            step};
  if (model == 2)
    return {pos, epoint, vel, {kMagnetic, "0 0 0", "(0;0;0)\n", kMag}, time, step};
  return {pos,
          epoint,
          {kMagneticPoint, "0 0 5", "(0;0;5)\n", kMag},
          vel,
          {kExponents, "-2 -2 -2 -2 -2 -2", "", text("chto_stepeni")},
          time,
          step};
}

class Hostile : public testing::Test {
 protected:
  RunResult run(const std::string& input, const RunOptions& opts = {}) {
    return run_program(pole_binary(), dir_.path(), input, {}, opts);
  }
  std::string zapis() const { return read_file(dir_.file("Zapis.txt")); }
  TempDir dir_;
};

TEST_F(Hostile, BadAnswerAtEveryPrompt) {
  // Each token fails the read it lands in: a word, a comma as decimal
  // separator (refused with its own message), a number too large for a
  // double, a lone sign or point, a special name that stream extraction
  // does not take, and the end of input.
  const char* const bad[] = {"abc", "1,5", "1e400", "-1e400", "-", "+", ".", "e5",
                             "inf", "nan", "--1", "", "\x01\xff"};
  int cases = 0;
  for (int model = 1; model <= 3; ++model) {
    const std::vector<Read> reads = dialogue(model);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      for (const char* token : bad) {
        const bool comma = std::string(token) == "1,5";
        std::string input = std::to_string(model) + "\n";
        std::string out = kMenu;
        for (std::size_t j = 0; j < i; ++j) {
          input += reads[j].answer + "\n";
          out += reads[j].prompt + reads[j].echo;
        }
        input += token;
        out += reads[i].prompt;
        RunResult r = run(input);
        SCOPED_TRACE("model " + std::to_string(model) + ", read " + std::to_string(i) +
                     ", token '" + token + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, comma ? decimal_comma_message("1.5", "1,5") : read_failure(reads[i].what));
        EXPECT_EQ(zapis(), "");
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 200);
}

TEST_F(Hostile, CommaInAScalar) {
  // "1,5" as the time is refused, and the step is not asked for.
  RunResult r = run("1\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n1,5\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(r.out.size() - kTime.size()), kTime);
  EXPECT_EQ(r.err, decimal_comma_message("1.5", "1,5"));
  EXPECT_EQ(zapis(), "");
  // As the last answer, "0,5" would be a step of 0 and a run with no step
  // reported as a success: it is refused too.
  RunResult r2 = run("1\n0 0 0\n0 0 0\n0 0 0\n1 2 3\n1\n0,5\n");
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.out.substr(r2.out.size() - kStep.size()), kStep);
  EXPECT_EQ(r2.err, decimal_comma_message("0.5", "0,5"));
  EXPECT_EQ(zapis(), "");
  // A comma with a blank after it is no decimal comma: the 1 is the time,
  // and the comma fails the step, as before.
  RunResult r3 = run("1\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n1, 5\n1\n");
  EXPECT_EQ(r3.status, 1);
  EXPECT_EQ(r3.err, read_failure(text("chto_shag")));
  EXPECT_EQ(zapis(), "");
}

TEST_F(Hostile, EndOfInputInsideThePositionLoops) {
  // The position on the source point, again and again, then nothing.
  std::string two = "2\n";
  std::string three = "3\n";
  for (int i = 0; i < 50; ++i) {
    two += "5 5 5 5 5 5\n";
    three += "5 5 5 1 1 1 5 5 5\n";
  }
  RunOptions quick;
  quick.timeout_s = 5.0;
  RunResult r2 = run(two, quick);
  EXPECT_EQ(r2.status, 1);
  EXPECT_FALSE(r2.timed_out);
  EXPECT_EQ(r2.err, read_failure(kPos));
  RunResult r3 = run(three, quick);
  EXPECT_EQ(r3.status, 1);
  EXPECT_FALSE(r3.timed_out);
  EXPECT_EQ(r3.err, read_failure(kPos));
  EXPECT_EQ(zapis(), "");
}

TEST_F(Hostile, MenuThatCannotBeRead) {
  // Bytes that are no number, the first ones the start of a byte-order
  // mark that does not go on.
  for (const char* input : {"99999999999\n", "-99999999999\n", "4\n99999999999\n",
                            "\xff\xfd", "\xfe", "\xef\xbb", "\xef\xbb" "1\n", "5\n5\n5\n"}) {
    RunResult r = run(input);
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_EQ(r.err, "") << input;
    EXPECT_EQ(zapis(), "") << input;
  }
}

TEST_F(Hostile, HugeFieldsGiveInfAndNan) {
  // E = 1e308 with step 10: the first position overflows to -inf, the
  // velocity then does, and inf * 0 in the cross product gives nan.
  RunResult r = run("1\n0 0 0\n0 0 1\n1e308 0 0\n0 0 0\n20\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zapis(), line("-inf", "0", "0") + line("-inf", "-inf", "0") +
                         line("nan", "-inf", "nan") + line("nan", "-inf", "nan"));
}

TEST_F(Hostile, ExtremeNumbers) {
  struct Case {
    const char* input;
    const char* count;  // the step count line
    std::string zapis;
  };
  const Case cases[] = {
      // Denormal velocity: positions of one and two smallest denormals.
      {"1\n4.9406564584124654e-324 0 0\n0 0 0\n0 0 0\n0 0 0\n1\n1\n", "2\n",
       line("4.94066e-324", "0", "0") + line("9.88131e-324", "0", "0") +
           line("9.88131e-324", "0", "0")},
      // A negative step: time / step + 1 = -4, no step.
      {"1\n1 0 0\n0 0 0\n0 0 0\n7 0 0\n5\n-1\n", "-4\n", line("7", "0", "0")},
      // A count beyond the 32-bit range: no step.
      {"1\n1 0 0\n0 0 0\n0 0 0\n7 0 0\n1e10\n1\n", "-2147483648\n", line("7", "0", "0")},
      {"1\n1 0 0\n0 0 0\n0 0 0\n7 0 0\n1\n1e-300\n", "-2147483648\n", line("7", "0", "0")},
      {"1\n1 0 0\n0 0 0\n0 0 0\n7 0 0\n-1e300\n1e-300\n", "-2147483648\n", line("7", "0", "0")},
      // Zero step and zero time.
      {"1\n1 0 0\n0 0 0\n0 0 0\n7 0 0\n0\n0\n", "-2147483648\n", line("7", "0", "0")},
      // Underflow to a denormal and to zero in the point-source field.
      {"2\n1e300 0 0\n0 0 0\n0 0 0\n0 0 0\n0\n1\n", "1\n",
       line("1e+300", "0", "0") + line("1e+300", "0", "0")},
      // Large exponents overflow the power-law field to inf.
      {"3\n2 0 0\n0 0 0\n0 0 5\n0 0 0\n2000 2000 2000\n0 0 0\n0\n1\n", "1\n",
       line("-inf", "0", "0") + line("-inf", "0", "0")},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(r.err, "") << c.input;
    ASSERT_GE(r.out.size(), std::string(c.count).size());
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(c.count).size()), c.count) << c.input;
    EXPECT_EQ(zapis(), c.zapis) << c.input;
  }
}

// Every line: X unpadded, Y and Z right-aligned in 20 columns, numbers in
// the six-digit general format with three exponent digits.
bool well_formed(const std::string& file, std::string& why) {
  static const std::regex number(
      R"(-?(inf|[0-9]+(\.[0-9]+)?(e[-+][0-9]{3})?|0\.0{0,3}[0-9]+)|nan)");
  std::istringstream in(file);
  std::string l;
  int n = 0;
  if (!file.empty() && file.back() != '\n') {
    why = "last line has no line end";
    return false;
  }
  while (std::getline(in, l)) {
    ++n;
    std::size_t sp = l.find(' ');
    if (sp == std::string::npos || l.size() != sp + 40) {
      why = "line " + std::to_string(n) + " has the wrong width: " + l;
      return false;
    }
    std::string fields[3] = {l.substr(0, sp), l.substr(sp, 20), l.substr(sp + 20, 20)};
    for (int k = 0; k < 3; ++k) {
      std::string f = fields[k];
      if (k > 0) {
        std::size_t first = f.find_first_not_of(' ');
        if (first == 0 || first == std::string::npos) {
          why = "line " + std::to_string(n) + " field not right-aligned: " + l;
          return false;
        }
        f = f.substr(first);
      }
      std::size_t digits = 0;
      for (char ch : f.substr(0, f.find('e')))
        if (ch >= '0' && ch <= '9') ++digits;
      if (!std::regex_match(f, number) || (f.find('.') != std::string::npos && digits > 6 + 4)) {
        why = "line " + std::to_string(n) + " has a malformed number '" + f + "'";
        return false;
      }
    }
  }
  return true;
}

TEST_F(Hostile, RandomDialogues) {
  // A fixed seed, a bounded count.  Dialogues follow the shape of a real
  // one, with tokens of every kind in every place, cut at a random point.
  // The file size limit bounds any run that the tokens make long: the
  // append then fails, which is one more path under test.
  std::mt19937 rng(20261215);
  auto pick = [&rng](const std::vector<std::string>& v) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
  };
  const std::vector<std::string> numbers = {
      "0", "1", "-1", "2.5", "-0", "+3", ".5", "5.", "1e7", "1E-7", "1e308", "-1e308",
      "4.9e-324", "1e-310", "123456789012345678901234567890", "0.1", "-7.25", "007",
      "1e-5", "9.99999e5", "2147483647", "1e400", "0x10"};
  const std::vector<std::string> junk = {
      "abc", ",", "1,5", "-", "+", ".", "e", "nan", "inf", ";", "(1;2;3)", "--", "\t",
      "\xd0\x90", "\x01", "\xff"};
  const std::vector<std::string> times = {"0", "1", "3", "-2", "0.5", "10", "1e9", "1e300"};
  const std::vector<std::string> steps = {"1", "0.5", "0.01", "0", "-1", "1e-300", "2"};
  const std::vector<std::string> seps = {" ", "\n", "  ", "\t", "\r\n"};
  int runs = 0, exits0 = 0, exits1 = 0, with_lines = 0;
  for (int t = 0; t < 300; ++t) {
    std::string input;
    const int model = std::uniform_int_distribution<int>(0, 9)(rng) < 8
                          ? std::uniform_int_distribution<int>(1, 3)(rng)
                          : std::uniform_int_distribution<int>(-1, 9)(rng);
    input += std::to_string(model) + pick(seps);
    const int reads = 12 + (model == 3 ? 15 : 0) + 6;
    for (int i = 0; i < reads; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
      std::string tok;
      if (kind < 1) tok = pick(junk);
      else if (i == reads - 2 || (kind < 10)) tok = pick(times);
      else if (i == reads - 1 || kind < 17) tok = pick(steps);
      else tok = pick(numbers);
      input += tok + pick(seps);
    }
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      // random bytes, then a cut
      for (int i = std::uniform_int_distribution<int>(0, 20)(rng); i > 0; --i)
        input += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
      input.resize(std::uniform_int_distribution<std::size_t>(0, input.size())(rng));

    RunOptions opts;
    opts.timeout_s = 10;
    opts.fsize_limit = 64 * 1024;
    RunResult r = run(input, opts);
    ++runs;
    SCOPED_TRACE("dialogue " + std::to_string(t) + ": " + input);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    if (r.status == 0) {
      EXPECT_EQ(r.err, "");
    }
    std::string why;
    const std::string z = zapis();
    EXPECT_TRUE(well_formed(z, why)) << why;
    if (r.status == 0) ++exits0;
    if (r.status == 1) ++exits1;
    if (!z.empty()) ++with_lines;
  }
  // The generator must reach both endings and real runs, or it tests little.
  EXPECT_GT(exits0, 20);
  EXPECT_GT(exits1, 20);
  EXPECT_GT(with_lines, 20);
  std::printf("random dialogues: %d runs, %d exit 0, %d exit 1, %d with a trajectory\n", runs,
              exits0, exits1, with_lines);
}

TEST_F(Hostile, FileRemovedDuringTheRun) {
  // The reference: the same run left alone.
  const std::string input = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n100\n0.001\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  const std::string full = zapis();
  ASSERT_GT(full.size(), 100000u);
  // Gone before the second run starts, so that only a file of that run is
  // removed below.
  ASSERT_EQ(unlink(dir_.file("Zapis.txt").c_str()), 0);

  // Remove the file once it has some lines; the next append creates it
  // again and the run goes on to the end.
  bool removed = false;
  RunOptions opts;
  opts.on_poll = [&] {
    if (!removed && read_file(dir_.file("Zapis.txt")).size() > 20000) {
      removed = unlink(dir_.file("Zapis.txt").c_str()) == 0;
    }
  };
  RunResult r = run(input, opts);
  ASSERT_TRUE(removed) << "the run ended before the file could be removed";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string rest = zapis();
  ASSERT_FALSE(rest.empty());
  ASSERT_LT(rest.size(), full.size());
  // What is there is the end of the full trajectory, whole lines only.
  EXPECT_EQ(full.compare(full.size() - rest.size(), rest.size(), rest), 0);
  EXPECT_EQ(full[full.size() - rest.size() - 1], '\n');
}

// True when part is the start of full and ends where a line of full ends.
bool whole_line_prefix(const std::string& part, const std::string& full) {
  return part.size() <= full.size() && full.compare(0, part.size(), part) == 0 &&
         (part.empty() || part.back() == '\n');
}

TEST_F(Hostile, RunLongerThanTheFileMayGrow) {
  // A file size limit (ulimit -f) acts like a full disk: the append fails,
  // the run stops with a message, and the file keeps only whole lines.
  // The limit is all the harness sets: the signal that the system sends on
  // the limit is at its default action, as when a user runs the program,
  // and would kill it unless the program ignores it itself.
  const std::string input = "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1000\n1\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  const std::string full = zapis();
  ASSERT_GT(full.size(), 4096u);

  RunOptions opts;
  opts.fsize_limit = 4096;
  RunResult r = run(input, opts);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, ref.out);  // the step count is there
  EXPECT_EQ(r.err, write_failure(text("slishkom_bolshoi")));
  const std::string z = zapis();
  std::string why;
  EXPECT_TRUE(well_formed(z, why)) << why;
  // Every line that fits under the limit, and not a byte more.
  EXPECT_TRUE(whole_line_prefix(z, full));
  EXPECT_LE(z.size(), 4096u);
  EXPECT_GT(full.find('\n', z.size()) + 1, 4096u);  // the next line would not
}

TEST_F(Hostile, StandardOutputThatCannotBeWritten) {
  // Output to a full device or to a closed descriptor: the run and the
  // trajectory file are as with a working output, but the status is 1 and
  // standard error says why, as the standard command-line tools do.
  const std::string input = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n10\n0.5\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  const std::string full = zapis();
  ASSERT_FALSE(full.empty());
  struct Case {
    const char* what;
    std::string file;
    bool closed;
    std::string input, zapis, err;
  };
  const std::string full_disk =
      fill(text("oshibka_vyvoda"), {{"reason", text("net_mesta")}});
  const std::string broken_pipe =
      fill(text("oshibka_vyvoda"), {{"reason", text("kanal_zakryt")}});
  const Case cases[] = {
      {"/dev/full", "/dev/full", false, input, full, full_disk},
      {"closed", "", true, input, full,
       fill(text("oshibka_vyvoda"), {{"reason", text("potok_zakryt")}})},
      // Choice 0 would end with status 0: only the menu is lost.
      {"/dev/full, choice 0", "/dev/full", false, "0\n", "", full_disk},
      // A dialogue that fails has its own message; the lost output is a
      // second fault, with a message of its own.
      {"/dev/full, input ends", "/dev/full", false, "1\n1 0 0\n", "",
       read_failure(text("chto_magn")) + full_disk},
      // A pipe whose reader has gone (pole answers.txt | true): the same,
      // where the signal of the broken pipe would end the program at its
      // first write, before the run, with no word.
      {"broken pipe", "", false, input, full, broken_pipe},
      {"broken pipe, choice 0", "", false, "0\n", "", broken_pipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions opts;
    opts.stdout_file = c.file;
    opts.stdout_closed = c.closed;
    opts.stdout_broken_pipe = c.err == broken_pipe;
    RunResult r = run(c.input, opts);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(zapis(), c.zapis);
  }
}

// True when s is text with its one {name} place holding a number.
bool fills_with_number(const std::string& s, const std::string& text, const std::string& name) {
  const std::string mark = "{" + name + "}";
  const std::size_t at = text.find(mark);
  if (at == std::string::npos || s.size() <= text.size() - mark.size()) return false;
  const std::size_t digits = s.size() - (text.size() - mark.size());
  if (s.compare(0, at, text, 0, at) != 0 || s.compare(at + digits, std::string::npos, text, at + mark.size()) != 0)
    return false;
  return s.find_first_not_of("0123456789", at) >= at + digits;
}

TEST_F(Hostile, TheFolderStaysHeldWhateverHappensToTheName) {
  // Zapis.txt deleted or renamed during run A, then run B started in the
  // same folder: B is refused, and the lines of A alone are in the files
  // of that name, as the clean run wrote them.
  const std::string input = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n100\n0.001\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  const std::string full = zapis();
  const std::string path = dir_.file("Zapis.txt"), moved = dir_.file("moved.txt");
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed" : "deleted");
    ASSERT_EQ(unlink(path.c_str()), 0);
    RunResult second;
    bool done = false;
    RunOptions opts;
    opts.on_poll = [&] {
      struct stat st;
      if (done || stat(path.c_str(), &st) != 0 || st.st_size < 20000) return;
      done = renamed ? rename(path.c_str(), moved.c_str()) == 0 : unlink(path.c_str()) == 0;
      second = run_program(pole_binary(), dir_.path(), "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
    };
    RunResult first = run(input, opts);
    ASSERT_TRUE(done) << "the run ended before the file could be moved";
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(fills_with_number(second.err, fill(text("fail_zanyat"), {{"file", "Zapis.txt"}}), "pid"))
        << second.err;
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, ref.out);
    EXPECT_EQ(first.err, "");
    const std::string rest = zapis();
    if (renamed) {
      EXPECT_EQ(read_file(moved) + rest, full);
      ASSERT_EQ(unlink(moved.c_str()), 0);
    } else {
      ASSERT_LT(rest.size(), full.size());
      EXPECT_EQ(full.compare(full.size() - rest.size(), rest.size(), rest), 0);
      EXPECT_EQ(full[full.size() - rest.size() - 1], '\n');
    }
  }
}

TEST_F(Hostile, StandardInputThatCannotBeRead) {
  // A folder (pole < results/), a closed descriptor, one open for writing
  // only: said at once, status 1, and the last result stays.  A read that
  // fails later (a file with no read of its own in /proc) is said where it
  // is met, instead of passing for the end of the input (choice 0).
  const std::string earlier = "1                   2                   3\n";
  const std::string pole = pole_binary();
  auto refused = [](const std::string& reason) { return fill(text("oshibka_vvoda"), {{"reason", reason}}); };
  const bool no_read = [] {
    const int fd = open("/proc/self/clear_refs", O_RDONLY);
    if (fd < 0) return false;
    char c;
    const bool einval = read(fd, &c, 1) < 0 && errno == EINVAL;
    close(fd);
    return einval;
  }();
  struct Case {
    const char* what;
    std::string stdin_file;
    bool closed, write_only;
    std::string out, err, zapis;
  };
  std::vector<Case> cases = {
      {"a folder", dir_.path(), false, false, "", refused(text("eto_papka")), earlier},
      {"closed", "", true, false, "", refused(text("potok_zakryt")), earlier},
      {"for writing only", "", false, true, "", refused(text("tolko_zapis")), earlier},
  };
  if (no_read)
    cases.push_back({"a failed read", "/proc/self/clear_refs", false, false, kMenu, refused(strerror(EINVAL)), ""});
  else
    std::printf("no file that fails a read here: that case is left out\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir_.file("Zapis.txt"), earlier);
    RunOptions opts;
    opts.stdin_file = c.stdin_file;
    opts.stdin_closed = c.closed;
    // The shell opens standard input for appending: 0>>file.
    const RunResult r = c.write_only
                            ? run_program("/bin/sh", {"-c", "exec \"$0\" 0>>answers.txt", pole}, dir_.path(), "", opts)
                            : run(std::string("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n"), opts);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(zapis(), c.zapis);
  }
}

TEST_F(Hostile, TrajectoryFileThatIsAFifo) {
  // A FIFO in the file's place, with no reader or with one: refused at
  // once with a message, never waiting in open() for a reader.
  const std::string path = dir_.file("Zapis.txt");
  const std::string refused = fill(text("ne_obychnyi_fail"), {{"file", "Zapis.txt"}});
  RunOptions quick;
  quick.timeout_s = 10;
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "with a reader" : "with no reader");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const int fd = reader ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n", quick);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refused);
    if (fd >= 0) {
      char c;
      EXPECT_LE(read(fd, &c, 1), 0) << "the FIFO was written";
      close(fd);
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  // Put in the file's place during a run: the next append fails at once
  // instead of waiting for a reader for ever (and any stop signal with it).
  const std::string input = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n100\n0.001\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  ASSERT_EQ(unlink(path.c_str()), 0);  // so that only this run's file is swapped
  bool swapped = false;
  RunOptions opts;
  opts.timeout_s = 10;
  opts.on_poll = [&] {
    struct stat st;
    if (swapped || stat(path.c_str(), &st) != 0 || st.st_size < 20000) return;
    const std::string fifo = dir_.file("fifo");
    swapped = mkfifo(fifo.c_str(), 0644) == 0 && rename(fifo.c_str(), path.c_str()) == 0;
  };
  RunResult r = run(input, opts);
  ASSERT_TRUE(swapped) << "the run ended before the FIFO was put in place";
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, ref.out);
  EXPECT_EQ(r.err, write_failure(text("net_chitatelya")));
}

TEST_F(Hostile, HelpAndVersionToAFullDevice) {
  // The options write to standard output too: on a full device they say
  // so and end with status 1, and the trajectory file is not touched.
  const std::string full_disk =
      fill(text("oshibka_vyvoda"), {{"reason", text("net_mesta")}});
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    RunOptions opts;
    opts.stdout_file = "/dev/full";
    RunResult r = run_program(pole_binary(), {option}, dir_.path(), "", opts);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, full_disk);
  }
}

TEST_F(Hostile, StoppedRunKeepsWholeLines) {
  // Ctrl-C (SIGINT), SIGTERM, a closed terminal (SIGHUP), Ctrl-\ (SIGQUIT)
  // and a spent CPU limit (SIGXCPU) in the middle of a long run: the
  // program ends by the signal, the console keeps the step count, and the
  // file holds the first lines of the same run completed, each one whole.
  // (From outside, a line written with one write() is never seen torn;
  // that a signal left out of the guard tears a line is shown with a
  // write cut in two, in test_append.cpp.)
  const std::string input = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n100\n0.001\n";
  RunResult ref = run(input);
  ASSERT_EQ(ref.status, 0);
  ASSERT_EQ(ref.out.substr(ref.out.size() - 7), "100001\n");
  const std::string full = zapis();
  const std::string path = dir_.file("Zapis.txt");
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_EQ(unlink(path.c_str()), 0);
    RunOptions opts;
    opts.stop_signal = sig;
    opts.stop_when = [&path] {
      struct stat st;
      return stat(path.c_str(), &st) == 0 && st.st_size > 20000;
    };
    RunResult r = run(input, opts);
    ASSERT_TRUE(r.stopped);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(r.out, ref.out);
    EXPECT_EQ(r.err, "");
    const std::string z = zapis();
    EXPECT_GT(z.size(), 20000u);
    EXPECT_LT(z.size(), full.size()) << "the run ended before the signal";
    EXPECT_TRUE(whole_line_prefix(z, full));
  }
}

}  // namespace
