// The program at a terminal, driven through a pseudo-terminal as a person
// types: the screen (standard output and error as they arrive) and the
// trajectory file against a clean piped run of the same values, and the
// command line.
#include <gtest/gtest.h>

#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "proc.h"
#include "terminal.h"
#include "texts.h"

namespace {

// The hints, as a person reads them.
std::string not_read(const std::string& typed, const std::string& how) {
  return fill(text("not_read"), {{"typed", typed}, {"how", how}});
}
std::string too_large(const std::string& typed, const std::string& how) {
  return fill(text("too_large"), {{"typed", typed}, {"how", how}});
}
const std::string kThree = text("how_three");
const std::string kOne = text("how_one");
const std::string kSix = text("how_six");
std::string comma(const std::string& point, const std::string& typed) {
  return fill(text("comma"), {{"fixed", point}, {"typed", typed}});
}
std::string not_a_choice(const std::string& typed) {
  return fill(text("not_a_choice"), {{"typed", typed}});
}
const std::string kBadTime = text("bad_time");
const std::string kBadStep = text("bad_step");
const std::string kTooManySteps = text("too_many_steps");
const std::string kOnSource = text("on_source");
std::string lines_held(const std::string& count) {
  return fill(text("lines_held"), {{"file", "Zapis.txt"}, {"count", count}});
}

// The clean dialogues of the three models, one answer a line.
const std::vector<std::string> kUniform = {"1", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "1"};
const std::vector<std::string> kPoint = {"2", "0 0 0", "1 0 0", "0 0 0", "0 0 0", "0", "1"};
const std::vector<std::string> kPower = {"3",     "1 0 0", "0 0 0", "0 0 5",
                                         "0 0 0", "-2 -2 -2 -2 -2 -2", "0", "1"};

std::string joined(const std::vector<std::string>& answers) {
  std::string s;
  for (const std::string& a : answers) s += a + "\n";
  return s;
}

// text with extra inserted after the first occurrence of marker.
std::string inserted(const std::string& text, const std::string& marker, const std::string& extra) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return "(no " + marker + " in " + text + ")";
  return text.substr(0, at + marker.size()) + extra + text.substr(at + marker.size());
}

class AtTerminal : public testing::Test {
 protected:
  struct Clean {
    std::string out, zapis;
  };
  // The same values piped in, in a folder of its own.
  static Clean piped(const std::vector<std::string>& answers) {
    TempDir d;
    RunResult r = run_program(pole_binary(), d.path(), joined(answers));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return {r.out, read_file(d.file("Zapis.txt"))};
  }

  // Types each line once the screen shows the next prompt (every prompt
  // ends in ": " and a line end); returns the exit status.
  int typed(const std::vector<std::string>& lines) {
    Terminal t(dir_.path());
    for (const std::string& l : lines) {
      EXPECT_TRUE(t.expect(": \n")) << "no prompt for " << l << " on:\n" << t.screen();
      t.type(l);
    }
    const int status = t.finish();
    screen_ = t.screen();
    return status;
  }

  std::string zapis() const { return read_file(dir_.file("Zapis.txt")); }

  TempDir dir_;
  std::string screen_;
};

std::vector<std::string> with_lines(std::vector<std::string> answers) {
  for (std::string& a : answers) a += "\n";
  return answers;
}

TEST_F(AtTerminal, MenuAnswerThatIsNoChoiceBringsTheMenuAgain) {
  const Clean clean = piped(kUniform);
  for (const char* bad : {"abc", "2,5", "2.5", "99999999999"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> lines = with_lines(kUniform);
    lines.insert(lines.begin(), std::string(bad) + "\n");
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, kMenu + not_a_choice(bad) + clean.out + lines_held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, TypoAtEachKindOfPromptIsAskedAgain) {
  struct Case {
    const std::vector<std::string>* answers;
    std::size_t at;      // the answer the typo comes before
    std::string prompt;  // its prompt
    std::string typo;
    std::string hint;
    std::string held;    // the line count the end names
  };
  const Case cases[] = {
      {&kUniform, 1, kVelocity, "1 0 x", not_read("x", kThree), "3 строки"},
      {&kUniform, 2, kMagnetic, "1 0,5 0", comma("0.5", "0,5"), "3 строки"},
      {&kUniform, 5, kTime, "ten", not_read("ten", kOne), "3 строки"},
      {&kUniform, 6, kStep, "1e400", too_large("1e400", kOne), "3 строки"},
      {&kPoint, 2, kElectricPoint, "0 0 abc", not_read("abc", kThree), "2 строки"},
      // A vector begun on one line and mistyped on the next.
      {&kPoint, 4, kMagnetic, "0 0\nq", not_read("q", kThree), "2 строки"},
      {&kPower, 3, kMagneticPoint, "-1e999 0 0", too_large("-1e999", kThree), "2 строки"},
      {&kPower, 5, kExponents, "-2 -2 -2 -2 -2 x", not_read("x", kSix), "2 строки"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typo);
    const Clean clean = piped(*c.answers);
    std::vector<std::string> lines = with_lines(*c.answers);
    lines.insert(lines.begin() + static_cast<long>(c.at), c.typo + "\n");
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, inserted(clean.out, c.prompt, c.hint + c.prompt) + lines_held(c.held));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, TimeAndStepThatCannotMakeARunAreAskedAgain) {
  // Time 1, step 0.1: 11 steps.
  std::vector<std::string> good = kUniform;
  good[6] = "0.1";
  const Clean clean = piped(good);
  struct Case {
    std::vector<std::string> tail;  // typed from the time prompt on
    std::string extra;              // shown after the first step prompt
  };
  const Case cases[] = {
      {{"1", "0,1", "0.1"}, comma("0.1", "0,1") + kStep},
      {{"1", "0", "0.1"}, kBadStep + kStep},
      {{"1", "-0.1", "0.1"}, kBadStep + kStep},
      {{"1", "-0", "0.1"}, kBadStep + kStep},
      {{"1e9", "1e-9", "1", "0.1"}, kTooManySteps + kTime + kStep},
      {{"1", "1e-300", "1", "0.1"}, kTooManySteps + kTime + kStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail[1]);
    std::vector<std::string> lines(kUniform.begin(), kUniform.begin() + 5);
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(typed(with_lines(lines)), 0);
    EXPECT_EQ(screen_, inserted(clean.out, kStep, c.extra) + lines_held("12 строк"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  // A time below zero is asked again before the step.
  std::vector<std::string> lines(kUniform.begin(), kUniform.begin() + 5);
  lines.insert(lines.end(), {"-1", "1", "0.1"});
  EXPECT_EQ(typed(with_lines(lines)), 0);
  EXPECT_EQ(screen_, inserted(clean.out, kTime, kBadTime + kTime) + lines_held("12 строк"));
  EXPECT_EQ(zapis(), clean.zapis);
}

TEST_F(AtTerminal, PositionOnTheSourcePointIsExplained) {
  {
    const Clean clean = piped(kPoint);
    std::vector<std::string> lines = kPoint;
    lines.insert(lines.begin() + 1, {"1 1 1", "1 1 1"});
    EXPECT_EQ(typed(with_lines(lines)), 0);
    const std::string first = "(1;1;1)\n" + kElectricPoint + "(1;1;1)\n" + kOnSource + kPosition;
    EXPECT_EQ(screen_, inserted(clean.out, kPosition, first) + lines_held("2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  {
    // On the magnetic source point this time.
    const Clean clean = piped(kPower);
    std::vector<std::string> lines = kPower;
    lines.insert(lines.begin() + 1, {"1 1 1", "0 0 0", "1 1 1"});
    EXPECT_EQ(typed(with_lines(lines)), 0);
    const std::string first = "(1;1;1)\n" + kElectricPoint + "(0;0;0)\n" + kMagneticPoint +
                              "(1;1;1)\n" + kOnSource + kPosition;
    EXPECT_EQ(screen_, inserted(clean.out, kPosition, first) + lines_held("2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, CtrlDEndsAsItAlwaysDid) {
  // At the menu: like choice 0, and the file of an earlier run is empty.
  write_file(dir_.file("Zapis.txt"), "a line from an earlier run\n");
  EXPECT_EQ(typed({"\x04"}), 0);
  EXPECT_EQ(screen_, kMenu);
  EXPECT_TRUE(file_exists(dir_.file("Zapis.txt")));
  EXPECT_EQ(zapis(), "");
  // After a model is chosen: the message, nothing computed, status 1; a
  // refused answer before makes no difference.
  EXPECT_EQ(typed({"1\n", "1 0 0\n", "x\n", "\x04"}), 1);
  EXPECT_EQ(screen_, kMenu + kVelocity + "(1;0;0)\n" + kMagnetic + not_read("x", kThree) +
                         kMagnetic + read_failure(text("what_magnetic")));
  EXPECT_EQ(zapis(), "");
  // Half a vector, then Ctrl-D twice: the first hands over the half line,
  // the second ends the input.
  EXPECT_EQ(typed({"2\n", "1 2\x04\x04"}), 1);
  EXPECT_EQ(screen_, kMenu + kPosition + read_failure(text("what_position")));
}

TEST_F(AtTerminal, LongRunShowsItsProgressAndWhereTheResultIs) {
  // Time 2000, step 0.001: 2000001 steps, about two seconds on a quiet
  // machine, more under load.
  std::vector<std::string> lines = kUniform;
  lines[5] = "2000";
  lines[6] = "0.001";
  Terminal t(dir_.path());
  for (const std::string& l : lines) {
    ASSERT_TRUE(t.expect(": \n"));
    t.type(l + "\n");
  }
  ASSERT_EQ(t.finish(600), 0);
  const std::string& s = t.screen();

  // The dialogue, the step count, then the status line drawn in place,
  // erased, and the line count.
  const std::string count = kStep + "2000001\n";
  const std::size_t after = s.find(count);
  ASSERT_NE(after, std::string::npos) << s;
  const std::string status = s.substr(after + count.size());
  std::string pattern = text("progress");
  for (std::size_t at = 0; (at = pattern.find_first_of("()", at)) != std::string::npos; at += 2)
    pattern.insert(at, "\\");
  const std::regex drawn(
      "\r" + fill(pattern, {{"done", "([0-9]+)"},
                             {"total", "2000001"},
                             {"percent", "([0-9]+)"},
                             {"left", "([0-9]+ с|[0-9]+ мин [0-5][0-9] с|[0-9]+ ч [0-5][0-9] мин)"}}) +
      " *");
  std::vector<long> steps;
  std::size_t width = 0;
  auto it = std::sregex_iterator(status.begin(), status.end(), drawn);
  std::size_t end = 0;
  for (; it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(static_cast<std::size_t>(it->position()), end) << "something between two redraws";
    end = static_cast<std::size_t>(it->position() + it->length());
    const long done = std::stol((*it)[1]);
    EXPECT_EQ(std::stol((*it)[2]), done * 100 / 2000001);
    if (!steps.empty()) {
      EXPECT_GT(done, steps.back());
    }
    steps.push_back(done);
    std::size_t columns = 0;
    for (char c : it->str()) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    width = std::max(width, columns - 1);  // without the '\r'
  }
  // A run of at least a second, redrawn a few times a second.
  ASSERT_GE(steps.size(), 2u) << status;
  EXPECT_LT(steps.back(), 2000001);
  EXPECT_EQ(status.substr(end), "\r" + std::string(width, ' ') + "\r" +
                                    lines_held("2000002 строки"));

  // The file: every step and the final position once more, the first
  // steps as a short piped run of the same values makes them.
  std::vector<std::string> short_run = lines;
  short_run[5] = "2";  // 2001 steps
  const Clean clean = piped(short_run);
  const std::string z = zapis();
  std::size_t n = 0, pos = 0, prefix_end = 0, last = 0, before_last = 0;
  for (std::size_t nl; (nl = z.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    if (++n == 2001) prefix_end = nl + 1;
    before_last = last;
    last = pos;
  }
  EXPECT_EQ(pos, z.size());
  EXPECT_EQ(n, 2000002u);
  EXPECT_EQ(z.substr(0, prefix_end), clean.zapis.substr(0, clean.zapis.rfind('\n', clean.zapis.size() - 2) + 1));
  EXPECT_EQ(z.substr(before_last, last - before_last), z.substr(last));
}

TEST_F(AtTerminal, AnswersFromAFileKeepTheirRules) {
  // pole < answers.txt typed at a shell: the piped rules, and the line
  // after the run on the terminal.
  const Clean clean = piped(kUniform);
  write_file(dir_.file("answers.txt"), joined(kUniform));
  {
    Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.screen(), clean.out + lines_held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  // The line count in the words of its number; a run of no step (time
  // below zero, which a file may give) still leaves the final line.
  const std::pair<const char*, const char*> counts[] = {{"19", "21 строка"}, {"-5", "1 строка"}};
  for (const auto& [time, held] : counts) {
    std::vector<std::string> answers = kUniform;
    answers[5] = time;
    const Clean other = piped(answers);
    write_file(dir_.file("answers.txt"), joined(answers));
    Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.screen(), other.out + lines_held(held));
    EXPECT_EQ(zapis(), other.zapis);
  }
  // A word at the menu still ends the program quietly.
  write_file(dir_.file("answers.txt"), "abc\n1\n");
  Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(t.screen(), kMenu);
  EXPECT_EQ(zapis(), "");
}

TEST(CommandLine, OptionsLeaveTheTrajectoryFileAlone) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // exactly
  };
  auto refused = [](const std::string& arg) {
    return fill(text("unknown_argument"), {{"arg", arg}});
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"-x"}, 2, refused("-x")},
      {{"help"}, 2, refused("help")},
      {{""}, 2, refused("")},
      {{"--help", "extra"}, 2, refused("extra")},
      {{"--version", "--help"}, 2, refused("--help")},
  };
  TempDir dir;
  const std::string earlier = "1                   2                   3\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    write_file(dir.file("Zapis.txt"), earlier);
    // Answers waiting on standard input must not be read either.
    RunResult r = run_program(pole_binary(), c.args, dir.path(), joined(kUniform));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.file("Zapis.txt")), earlier);
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    } else if (c.args[0] == "--version") {
      EXPECT_EQ(r.out, std::string("pole ") + POLE_VERSION + "\n");
    }
    if (c.status == 0 && c.args[0] != "--version") {
      EXPECT_EQ(r.out.rfind(text("help_first_line"), 0), 0u) << r.out;
      for (const char* part : {"pole < answers.txt", "«Zapis.txt»", "очищает",
                               "PRINTF_EXPONENT_DIGITS", "Код завершения: 0, когда", "\n1, когда", " 2 при "})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
  }
}

}  // namespace
