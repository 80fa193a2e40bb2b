// The program built to WebAssembly and run by node (pole.js) against the
// native program: generated dialogues of all three field models, ordinary,
// with fractional exponents, with numbers at the edges of double, and with
// answers that cannot be read; standard output, standard error, the exit
// status and "Zapis.txt" compared byte for byte.  The runs are kept short:
// node takes a while to start and the WebAssembly steps are slower.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dialogues.h"
#include "proc.h"
#include "web_environment.h"

namespace {

struct tally {
  int dialogues = 0;
  int lines = 0;        // trajectory lines compared
  int refused = 0;      // dialogues that ended with status 1 and a message
};

// Runs both programs on one dialogue in folders of their own.
void same_bytes(const std::string& dialogue, tally& t) {
  TempDir a, b;
  const RunResult native = run_program(pole_binary(), a.path(), dialogue);
  const RunResult web = run_program(POLE_WEB_RUNNER, b.path(), dialogue);
  ++t.dialogues;
  EXPECT_FALSE(web.timed_out) << dialogue;
  EXPECT_EQ(web.signal, 0) << dialogue;
  EXPECT_EQ(web.status, native.status) << dialogue;
  EXPECT_EQ(web.out, native.out) << dialogue;
  EXPECT_EQ(web.err, native.err) << dialogue;
  const std::string za = read_file(a.file("Zapis.txt")), zb = read_file(b.file("Zapis.txt"));
  EXPECT_TRUE(za == zb) << "dialogue:\n" << dialogue;
  for (char c : za) t.lines += c == '\n';
  if (native.status == 1 && !native.err.empty()) ++t.refused;
}

constexpr double kSteps = 300;

TEST(WebBuild, OrdinaryDialoguesSameBytes) {
  Dialogues gen(2604);
  tally t;
  for (int model = 1; model <= 3; ++model)
    for (int i = 0; i < 25 && !HasFailure(); ++i) same_bytes(gen.make(model, kSteps), t);
  for (int i = 0; i < 25 && !HasFailure(); ++i) same_bytes(gen.make_fractional(false, kSteps), t);
  EXPECT_EQ(t.dialogues, 100);
  EXPECT_GT(t.lines, 10000);
}

TEST(WebBuild, ExtremeNumbersSameBytes) {
  Dialogues gen(2605);
  tally t;
  for (int model = 1; model <= 3; ++model)
    for (int i = 0; i < 30 && !HasFailure(); ++i) same_bytes(gen.make_extreme(model, kSteps), t);
  EXPECT_EQ(t.dialogues, 90);
  EXPECT_GT(t.lines, 5000);
}

TEST(WebBuild, BadAnswersSameMessagesAndStatus) {
  Dialogues gen(2606);
  tally t;
  for (int model = 1; model <= 3; ++model)
    for (int i = 0; i < 40 && !HasFailure(); ++i) same_bytes(gen.make_bad(model, kSteps), t);
  EXPECT_EQ(t.dialogues, 120);
  // Most of them are refused with the reason; the others read as numbers.
  EXPECT_GT(t.refused, 50);
}

// The command line: the help, the version, an unknown option, an answers
// file (with a name of its own and as a path), a missing one, a folder,
// the trajectory file itself, two arguments.
TEST(WebBuild, CommandLineSameBytes) {
  const std::string answers = "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n0.1\n";
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"-h"}, {"--version"}, {"--verbose"}, {"answers.txt"}, {"./answers.txt"},
      {"missing.txt"}, {"sub"}, {"Zapis.txt"}, {"answers.txt", "answers.txt"}, {"--help", "x"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    TempDir a, b;
    for (const TempDir* d : {&a, &b}) {
      write_file(d->file("answers.txt"), answers);
      write_file(d->file("Zapis.txt"), "1 2 3\n");
      ASSERT_EQ(::mkdir(d->file("sub").c_str(), 0755), 0);
    }
    const RunResult native = run_program(pole_binary(), args, a.path(), "");
    const RunResult web = run_program(POLE_WEB_RUNNER, args, b.path(), "");
    EXPECT_EQ(web.status, native.status);
    EXPECT_EQ(web.out, native.out);
    EXPECT_EQ(web.err, native.err);
    EXPECT_EQ(read_file(b.file("Zapis.txt")), read_file(a.file("Zapis.txt")));
  }
}

// Standard output on a full device: the same run, message and status 1.
// (A closed standard output cannot be given to pole.js: node opens
// /dev/null in its place.)
TEST(WebBuild, FullStandardOutput) {
  const std::string inputs[] = {"1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n10\n0.5\n", "0\n", "1\n1 0 0\n"};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    TempDir a, b;
    RunOptions full;
    full.stdout_file = "/dev/full";
    const RunResult native = run_program(pole_binary(), a.path(), input, {}, full);
    const RunResult web = run_program(POLE_WEB_RUNNER, b.path(), input, {}, full);
    EXPECT_EQ(native.status, 1);
    EXPECT_FALSE(native.err.empty());
    EXPECT_EQ(web.status, native.status);
    EXPECT_EQ(web.err, native.err);
    EXPECT_EQ(read_file(b.file("Zapis.txt")), read_file(a.file("Zapis.txt")));
  }
}

}  // namespace
