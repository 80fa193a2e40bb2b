// End to end: the built program run in a scratch folder with a piped
// dialogue; console output and "Zapis.txt" compared byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "proc.h"
#include "texts.h"

namespace {

class Dialogue : public testing::Test {
 protected:
  RunResult run(const std::string& input,
                const std::map<std::string, std::string>& env = {}) {
    return run_program(pole_binary(), dir_.path(), input, env);
  }
  std::string zapis() const { return read_file(dir_.file("Zapis.txt")); }
  bool zapis_exists() const { return file_exists(dir_.file("Zapis.txt")); }
  TempDir dir_;
};

// The choice-1 dialogue with velocity 1 0 0, magnetic field 0 0 1, no
// electric field, start at the origin, time 1, step 1.
const std::string kUniformOut = kVelocity + "(1;0;0)\n" + kMagnetic + "(0;0;1)\n" +
                                kElectric + "(0;0;0)\n" + kPosition + "(0;0;0)\n" +
                                kTime + kStep + "2\n";
const std::string kUniformZapis = line("1", "0.0878156", "0") +
                                  line("1.98458", "0.351262", "0") +
                                  line("1.98458", "0.351262", "0");

TEST_F(Dialogue, UniformFieldComplete) {
  RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kUniformOut);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zapis(), kUniformZapis);
}

TEST_F(Dialogue, MenuAboveThreeAsksAgain) {
  RunResult r = run("7\n1\n1 0 0 0 0 1 0 0 0 0 0 0 1 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kMenu + kUniformOut);
  EXPECT_EQ(zapis(), kUniformZapis);
}

TEST_F(Dialogue, MenuEndsQuietly) {
  // Choices below one end the program; so does a menu answer that cannot be
  // read (a word, a number too large for an int, the end of input), even
  // after a choice above three.
  struct Case {
    const char* input;
    int menus;
  };
  const Case cases[] = {{"0\n", 1},   {"-1\n", 1}, {"abc\n", 1},
                        {"", 1},      {"99999999999\n", 1},
                        {"7\n", 2},   {"4\n9\nxyz", 3}};
  for (const Case& c : cases) {
    write_file(dir_.file("Zapis.txt"), "a line from an earlier run\n");
    RunResult r = run(c.input);
    std::string menus;
    for (int i = 0; i < c.menus; ++i) menus += kMenu;
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(r.out, menus) << c.input;
    EXPECT_EQ(r.err, "") << c.input;
    EXPECT_TRUE(zapis_exists()) << c.input;
    EXPECT_EQ(zapis(), "") << c.input;
  }
}

TEST_F(Dialogue, EchoUsesTheNumberFormat) {
  const std::string input = "1\n1234567 0 0\n0.5 -2 1e7\n0 0 0\n0 0 0\n-1\n1\n";
  const std::string tail = kMagnetic + "(0.5;-2;1e+007)\n" + kElectric + "(0;0;0)\n" +
                           kPosition + "(0;0;0)\n" + kTime + kStep + "0\n";
  RunResult r = run(input);
  EXPECT_EQ(r.out, kMenu + kVelocity + "(1.23457e+006;0;0)\n" + tail);
  EXPECT_EQ(zapis(), line("0", "0", "0"));

  RunResult r2 = run(input, {{"PRINTF_EXPONENT_DIGITS", "2"}});
  EXPECT_EQ(r2.out, kMenu + kVelocity + "(1.23457e+06;0;0)\n" + kMagnetic +
                        "(0.5;-2;1e+07)\n" + kElectric + "(0;0;0)\n" + kPosition +
                        "(0;0;0)\n" + kTime + kStep + "0\n");

  RunResult r3 = run(input, {{"PRINTF_EXPONENT_DIGITS", "3"}});
  EXPECT_EQ(r3.out, r.out);
}

TEST_F(Dialogue, ZeroStep) {
  RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n5 6 7\n5\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kVelocity + "(1;0;0)\n" + kMagnetic + "(0;0;1)\n" + kElectric +
                       "(0;0;0)\n" + kPosition + "(5;6;7)\n" + kTime + kStep +
                       "-2147483648\n");
  EXPECT_EQ(zapis(), line("5", "6", "7"));
}

TEST_F(Dialogue, UnreadableInputStopsTheUniformDialogue) {
  // Each input stops at one read; the console shows the dialogue up to the
  // prompt of that read, then nothing; nothing is computed.
  struct Case {
    const char* input;
    std::string out;
    std::string what;
  };
  const std::string v = kVelocity + "(1;0;0)\n";
  const std::string vb = v + kMagnetic + "(0;0;1)\n";
  const std::string vbe = vb + kElectric + "(0;0;0)\n";
  const std::string vbep = vbe + kPosition + "(0;0;0)\n";
  const Case cases[] = {
      {"1\n", kVelocity, text("chto_skorost")},
      {"1\n1 0 abc\n", kVelocity, text("chto_skorost")},
      {"1\n1 0 0\n0 0\n", v + kMagnetic, text("chto_magn")},
      {"1\n1 0 0\n0 0 1\n0, 5 0 0\n", vb + kElectric, text("chto_elektr")},
      {"1\n1 0 0\n0 0 1\n0 0 0\n1e400 0 0\n", vbe + kPosition, text("chto_polozhenie")},
      {"1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\nten\n", vbep + kTime, text("chto_vremya")},
      {"1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n", vbep + kTime + kStep, text("chto_shag")},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.input);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.out, kMenu + c.out) << c.input;
    // A comma between the numbers of a vector is named as the separator
    // it is; everything else is a read that failed.
    const bool comma = std::string(c.input).find(", ") != std::string::npos;
    EXPECT_EQ(r.err, comma ? fill(text("razdeliteli_v_otvetah_bez"), {{"typed", "0, 5 0 0"}})
                           : read_failure(c.what))
        << c.input;
    EXPECT_EQ(zapis(), "") << c.input;
  }
}

TEST_F(Dialogue, SeparatorsInAVectorStopWithTheAdviceThatReads) {
  // An answers file with commas, semicolons or brackets between the numbers
  // of a vector: the run stops with status 1, and the message proposes the
  // answer with blanks only where it reads as exactly three numbers, so
  // that following the advice gives the run meant.
  struct Case {
    const char* velocity;  // the first answer after the menu
    std::string err;
  };
  auto blanks = [](const std::string& fixed, const std::string& typed) {
    return fill(text("razdeliteli_v_otvetah"), {{"fixed", fixed}, {"typed", typed}});
  };
  const Case cases[] = {
      {"1,0,0", blanks("1 0 0", "1,0,0")},
      {"1, 0, 0", blanks("1 0 0", "1, 0, 0")},
      {"(1;0;0)", blanks("1 0 0", "(1;0;0)")},
      {"1 0,0", blanks("1 0 0", "1 0,0")},
      {"1\n0, 0", blanks("1 0 0", "1 0, 0")},
      {"1,5,0,0", fill(text("razdeliteli_v_otvetah_bez"), {{"typed", "1,5,0,0"}})},
      {"1, 0 x", fill(text("razdeliteli_v_otvetah_bez"), {{"typed", "1, 0 x"}})},
      // A decimal comma whose number reads is quoted as it was.
      {"1,5 0 0", decimal_comma_message("1.5", "1,5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity);
    RunResult r = run(std::string("1\n") + c.velocity + "\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kMenu + kVelocity);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(zapis(), "");
  }
  // The advice followed: the run meant.
  RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(zapis(), kUniformZapis);
}

TEST_F(Dialogue, AnswerFilesFromWindowsTools) {
  // What Windows editors and shells write: a UTF-8 byte-order mark (Notepad)
  // is skipped; UTF-16 (PowerShell 5.1's `>`) is refused with one message;
  // a decimal comma is refused with its message, wherever it stands, and
  // nothing is computed.
  const std::string answers = "1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n";
  const std::string vbe = kVelocity + "(1;0;0)\n" + kMagnetic + "(0;0;1)\n" + kElectric +
                          "(0;0;0)\n" + kPosition;
  const std::string vbep = vbe + "(0;0;0)\n";
  auto utf16le = [](const std::string& ascii) {
    std::string s = "\xFF\xFE";
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
  };
  auto utf16be = [](const std::string& ascii) {
    std::string s = "\xFE\xFF";
    for (char c : ascii) s += std::string{'\0', c};
    return s;
  };
  struct Case {
    std::string input;
    int status;
    std::string out, err, zapis;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" + answers, 0, kMenu + kUniformOut, "", kUniformZapis},
      {"\xEF\xBB\xBF" "1\r\n1 0 0\r\n0 0 1\r\n0 0 0\r\n0 0 0\r\n1\r\n1\r\n", 0,
       kMenu + kUniformOut, "", kUniformZapis},
      {utf16le(answers), 1, kMenu, text("kodirovka_utf16"), ""},
      {utf16be(answers), 1, kMenu, text("kodirovka_utf16"), ""},
      // The step of 0.5 in the last answer, which was once a step of 0.
      {"1\n1 0 0\n0 0 1\n0 0 0\n1 2 3\n1\n0,5\n", 1, kMenu + vbe + "(1;2;3)\n" + kTime + kStep,
       decimal_comma_message("0.5", "0,5"), ""},
      {"1\n1 0 0\n0 0 1\n0 0 0\n1 2 3\n1\n0,5", 1, kMenu + vbe + "(1;2;3)\n" + kTime + kStep,
       decimal_comma_message("0.5", "0,5"), ""},
      {"1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n2,5\n1\n", 1, kMenu + vbep + kTime,
       decimal_comma_message("2.5", "2,5"), ""},
      {"1\n1 0 -0,05\n0 0 1\n0 0 0\n0 0 0\n1\n1\n", 1, kMenu + kVelocity,
       decimal_comma_message("-0.05", "-0,05"), ""},
      {"\xEF\xBB\xBF" "3\n1 0 0\n0 0 0\n0 0 5\n0 0 0\n-2 -2 -2 -2 -2 -2,5\n0\n1\n", 1,
       kMenu + kPosition + "(1;0;0)\n" + kElectricPoint + "(0;0;0)\n" + kMagneticPoint +
           "(0;0;5)\n" + kVelocity + "(0;0;0)\n" + kExponents,
       decimal_comma_message("-2.5", "-2,5"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RunResult r = run(c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(zapis(), c.zapis);
  }
}

TEST_F(Dialogue, TrajectoryFileThatCannotBeCreated) {
  ASSERT_EQ(mkdir(dir_.file("Zapis.txt").c_str(), 0755), 0);
  RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            fill(text("oshibka_sozdaniya"), {{"file", "Zapis.txt"}, {"reason", text("eto_papka")}}));
}

TEST_F(Dialogue, AppendThatFailsStopsTheRun) {
  ASSERT_EQ(symlink("/dev/full", dir_.file("Zapis.txt").c_str()), 0);
  RunResult r = run("1\n1 0 0\n0 0 1\n0 0 0\n0 0 0\n1000\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kMenu + kVelocity + "(1;0;0)\n" + kMagnetic + "(0;0;1)\n" + kElectric +
                       "(0;0;0)\n" + kPosition + "(0;0;0)\n" + kTime + kStep + "1001\n");
  EXPECT_EQ(r.err, write_failure(text("net_mesta")));
}

// ---- choice 2: the point source ----

TEST_F(Dialogue, PointSourceWorkedExample) {
  RunResult r = run("2\n0 0 0\n1 0 0\n0 0 0\n0 0 0\n0\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kPosition + "(0;0;0)\n" + kElectricPoint + "(1;0;0)\n" +
                       kVelocity + "(0;0;0)\n" + kMagnetic + "(0;0;0)\n" + kTime + kStep +
                       "1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zapis(), line("0.79034", "0", "0") + line("0.79034", "0", "0"));
}

TEST_F(Dialogue, PointSourceAsksAgainOnTheSourcePoint) {
  RunResult r = run("2\n1 1 1\n1 1 1\n1 1 1\n1 1 2\n0 0 0\n0 0 0\n0\n1\n");
  EXPECT_EQ(r.status, 0);
  const std::string pair_same = kPosition + "(1;1;1)\n" + kElectricPoint + "(1;1;1)\n";
  EXPECT_EQ(r.out, kMenu + pair_same + kPosition + "(1;1;1)\n" + kElectricPoint +
                       "(1;1;2)\n" + kVelocity + "(0;0;0)\n" + kMagnetic + "(0;0;0)\n" +
                       kTime + kStep + "1\n");
  EXPECT_EQ(zapis(), line("1", "1", "1.79034") + line("1", "1", "1.79034"));
}

TEST_F(Dialogue, PointSourceInputEndsInsideTheLoop) {
  RunResult r = run("2\n1 1 1\n1 1 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kMenu + kPosition + "(1;1;1)\n" + kElectricPoint + "(1;1;1)\n" + kPosition);
  EXPECT_EQ(r.err, read_failure(text("chto_polozhenie")));
  EXPECT_EQ(zapis(), "");

  RunResult r2 = run("2\n1 1 1\n1 1 x\n");
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.err, read_failure(text("chto_elektr")));
}

TEST_F(Dialogue, MenuTwoPointFiveRunsChoiceTwo) {
  // 2 is the choice; ".5" stays on the line and is the first coordinate.
  RunResult r = run("2.5 0 0\n0 0 0\n0 0 0\n0 0 0\n-1\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kPosition + "(0.5;0;0)\n" + kElectricPoint + "(0;0;0)\n" +
                       kVelocity + "(0;0;0)\n" + kMagnetic + "(0;0;0)\n" + kTime + kStep +
                       "0\n");
  EXPECT_EQ(zapis(), line("0.5", "0", "0"));
}

// ---- choice 3: the power law ----

TEST_F(Dialogue, PowerLawWorkedExample) {
  RunResult r = run("3\n1 0 0\n0 0 0\n0 0 5\n0 0 0\n-2 -2 -2\n-2 -2 -2\n0\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kPosition + "(1;0;0)\n" + kElectricPoint + "(0;0;0)\n" +
                       kMagneticPoint + "(0;0;5)\n" + kVelocity + "(0;0;0)\n" + kExponents +
                       kTime + kStep + "1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zapis(), line("0.20966", "0", "0") + line("0.20966", "0", "0"));
}

TEST_F(Dialogue, PowerLawLoop) {
  // On the magnetic point: asked again.  Then both points equal each other
  // and off the position: accepted.  Exponents on six lines.
  RunResult r = run("3\n0 0 0\n1 0 0\n0 0 0\n0 0 0\n1 0 0\n1 0 0\n0 0 0\n"
                    "-1\n-1\n-1\n0\n0\n0\n-1\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kPosition + "(0;0;0)\n" + kElectricPoint + "(1;0;0)\n" +
                       kMagneticPoint + "(0;0;0)\n" + kPosition + "(0;0;0)\n" +
                       kElectricPoint + "(1;0;0)\n" + kMagneticPoint + "(1;0;0)\n" +
                       kVelocity + "(0;0;0)\n" + kExponents + kTime + kStep + "0\n");
  EXPECT_EQ(zapis(), line("0", "0", "0"));

  // On the electric point: asked again; then the input ends.
  RunResult r2 = run("3\n4 4 4\n4 4 4\n0 0 0\n");
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(r2.out, kMenu + kPosition + "(4;4;4)\n" + kElectricPoint + "(4;4;4)\n" +
                        kMagneticPoint + "(0;0;0)\n" + kPosition);
  EXPECT_EQ(r2.err, read_failure(text("chto_polozhenie")));
}

TEST_F(Dialogue, PowerLawDriftsOverTheMagneticPoint) {
  // Start at the origin, E source at (0, 100, 0), B source at (1, 0, 0),
  // V = (1, 0, 0), exponents -1000 for E and -2 for B, three steps of 1.
  // E_i = 9 (X_i - S_i) 100^-1001, about -9e-1999 at most: below the least
  // double, so E rounds to zero.  B = 30 (X - M) |X - M|^-3 lies along x,
  // as V does, so V x B = 0: the particle moves by exactly V each step.
  // Step 1 from x = 0 reaches x = 1, the magnetic point itself, where B is
  // 0 * 0^-3 (nan); step 2 drifts to x = 2, and step 3 (B = 30 along x)
  // reaches x = 3, the last position written once more.
  RunResult r = run("3\n0 0 0\n0 100 0\n1 0 0\n1 0 0\n-1000 -1000 -1000 -2 -2 -2\n2\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kMenu + kPosition + "(0;0;0)\n" + kElectricPoint + "(0;100;0)\n" +
                       kMagneticPoint + "(1;0;0)\n" + kVelocity + "(1;0;0)\n" + kExponents +
                       kTime + kStep + "3\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zapis(), line("1", "0", "0") + line("2", "0", "0") + line("3", "0", "0") +
                         line("3", "0", "0"));
}

TEST_F(Dialogue, PowerLawExponentsUnreadable) {
  RunResult r = run("3\n1 0 0\n0 0 0\n0 0 5\n0 0 0\n-2 -2 -2 -2 -2\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kMenu + kPosition + "(1;0;0)\n" + kElectricPoint + "(0;0;0)\n" +
                       kMagneticPoint + "(0;0;5)\n" + kVelocity + "(0;0;0)\n" + kExponents);
  EXPECT_EQ(r.err, read_failure(text("chto_stepeni")));
  EXPECT_EQ(zapis(), "");
}

}  // namespace
