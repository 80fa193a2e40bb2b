// The program at a terminal, driven through a pseudo-terminal as a person
// types: the screen (standard output and error as they arrive) and the
// trajectory file against a clean piped run of the same values, and the
// command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "proc.h"
#include "terminal.h"
#include "texts.h"

namespace {

#ifdef POLE_HAVE_LIBEDIT
constexpr bool kLineEditing = true;
#else
constexpr bool kLineEditing = false;
#endif

// The hints, as a person reads them, for each kind of answer: the texts'
// names for a word that is no number, one too large, and something extra.
struct Kind {
  const char* not_read;
  const char* too_large;
  const char* extra;
};
const Kind kThree = {"ne_prochitan_vektor", "veliko_vektor", "lishnee_vektor"};
const Kind kOne = {"ne_prochitano_chislo", "veliko_chislo", "lishnee_chislo"};
const Kind kSix = {"ne_prochitany_stepeni", "veliko_stepeni", "lishnee_stepeni"};
const Kind kChoice = {"ne_punkt", nullptr, "lishnee_punkt"};
std::string not_read(const std::string& typed, const Kind& k) { return fill(text(k.not_read), {{"typed", typed}}); }
std::string too_large(const std::string& typed, const Kind& k) { return fill(text(k.too_large), {{"typed", typed}}); }
std::string extra(const std::string& typed, const Kind& k) { return fill(text(k.extra), {{"typed", typed}}); }
// One of the six exponents, named by its place; all six are asked again.
std::string not_read_six(const std::string& typed, const std::string& which) {
  return fill(text(kSix.not_read), {{"typed", typed}, {"which", which}});
}
std::string comma(const std::string& point, const std::string& typed) {
  return fill(text("zapyataya"), {{"fixed", point}, {"typed", typed}});
}
std::string separators(const std::string& blanks, const std::string& typed) {
  return fill(text("razdeliteli"), {{"fixed", blanks}, {"typed", typed}});
}
std::string not_a_choice(const std::string& typed) {
  return fill(text("ne_punkt"), {{"typed", typed}});
}
const std::string kBadTime = text("vremya_neverno");
const std::string kBadStep = text("shag_neveren");
const std::string kTooManySteps = text("mnogo_shagov");
const std::string kOnSource = text("v_istochnike");
const std::string kDropped = text("otbrosheno");
std::string input_ended(const std::string& what) {
  return fill(text("konec_vvoda"), {{"what", what}, {"key", "Ctrl-D"}});
}
const std::string kKept = fill(text("fail_sokhranen"), {{"file", "Zapis.txt"}});
// The note begins on a line of its own, after the terminal's echo of ^C.
const std::string kStoppedKept = "\n" + fill(text("prervano_fail_sokhranen"), {{"file", "Zapis.txt"}});
const std::string kContinue = text("prodolzhit");

// What is still due of an answer left incomplete, and the row it makes
// with the line typed after it: with libedit the continuation is the
// editor's prompt and the typed line follows it on its row; without, the
// terminal of the tests does not echo, and the next output follows it.
std::string due(int count, const std::string& names) {
  const char* word = count == 1 ? "chislo_1" : count < 5 ? "chisla_2_4" : "chisel_5";
  return fill(text("eshche"), {{"count", std::to_string(count)},
                               {"word", text(word)},
                               {"names", names.empty() ? "" : " (" + names + ")"}});
}
std::string continued(const std::string& due_text, const std::string& typed_line) {
  return kLineEditing ? due_text + typed_line + "\n" : due_text;
}
const std::string kYesOrNo = text("da_ili_net");

// The line before a run: what it uses.
std::string used(const std::string& time, const std::string& step, const std::string& steps,
                 const std::string& size, const std::string& exponents = "") {
  return fill(text("raschet"),
              {{"time", time},
               {"step", step},
               {"exponents", exponents.empty() ? "" : fill(text("stepeni_v_stroke"), {{"list", exponents}})},
               {"count", steps},
               {"size", size}});
}

// A regular expression that matches the text t as it stands, with each
// {name} of places matching that place's expression.
std::string pattern(const std::string& t, const std::vector<std::pair<std::string, std::string>>& places) {
  std::string p;
  for (std::size_t i = 0; i < t.size();) {
    bool place = false;
    for (const auto& [name, re] : places) {
      const std::string mark = "{" + name + "}";
      if (t.compare(i, mark.size(), mark) == 0) {
        p += re;
        i += mark.size();
        place = true;
        break;
      }
    }
    if (place) continue;
    if (std::string(".^$|()[]{}*+?\\").find(t[i]) != std::string::npos) p += '\\';
    p += t[i++];
  }
  return p;
}
// The first word of the status line.
const std::string kStepWord = text("progress").substr(0, text("progress").find(' ') + 1);
const std::string kDuration = "([0-9]+ с|[0-9]+ мин [0-5][0-9] с|[0-9]+ ч [0-5][0-9] мин)";

bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "";
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = p.find(':', from);
    std::string d = p.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (d.empty()) d = ".";
    if (access((d + "/" + tool).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) return false;
    from = colon + 1;
  }
}

// The lines after a run: the count with the file's full name, and the
// tools for looking at it that are installed.
std::string lines_held(const std::string& dir, const std::string& count) {
  // count: "3 строки", the number and the word the text for it holds.
  const std::string n = count.substr(0, count.find(' '));
  const std::string word = count.substr(count.find(' ') + 1);
  const char* key = word == "строка" ? "v_faile_stroka" : word == "строки" ? "v_faile_stroki" : "v_faile_strok";
  std::string s = fill(text(key), {{"file", dir + "/Zapis.txt"}, {"count", n}});
  const bool plot = on_path("plot-trajectory"), view = on_path("view-trajectory");
  const char* look = plot && view ? "smotret_oba" : plot ? "smotret_plot" : view ? "smotret_view" : nullptr;
  if (look != nullptr) s += fill(text(look), {{"file", "Zapis.txt"}});
  return s;
}

// Line editing shows Ctrl-D as "^D": the message after it starts on a new
// line.
const std::string kAfterCtrlD = kLineEditing ? "\n" : "";

// The clean dialogues of the three models, one answer a line, and the
// line that says what each run uses.
const std::vector<std::string> kUniform = {"1", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "1"};
const std::vector<std::string> kPoint = {"2", "0 0 0", "1 0 0", "0 0 0", "0 0 0", "0", "1"};
const std::vector<std::string> kPower = {"3",     "1 0 0", "0 0 0", "0 0 5",
                                         "0 0 0", "-2 -2 -2 -2 -2 -2", "0", "1"};
const std::string kUniformUses = used("1", "1", "2", "162 Б");
const std::string kPointUses = used("0", "1", "1", "108 Б");
const std::string kPowerUses = used("0", "1", "1", "108 Б", "-2 -2 -2 -2 -2 -2");

// Numbers as the echo line has them, when they are typed in its format:
// "-2 -2" -> "-2;-2".
std::string echoed(const std::string& numbers) {
  std::string e;
  for (std::size_t i = 0; i < numbers.size();) {
    const std::size_t to = numbers.find(' ', i);
    e += (e.empty() ? "" : ";") + numbers.substr(i, to - i);
    if (to == std::string::npos) break;
    i = numbers.find_first_not_of(' ', to);
  }
  return e;
}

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

// text with line inserted before its last line (the step count).
std::string before_last_line(const std::string& text, const std::string& line) {
  const std::size_t at = text.rfind('\n', text.size() - 2);
  if (at == std::string::npos) return "(one line: " + text + ")";
  return text.substr(0, at + 1) + line + text.substr(at + 1);
}

std::vector<std::string> with_lines(std::vector<std::string> answers) {
  for (std::string& a : answers) a += "\n";
  return answers;
}

std::size_t count_lines(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The text of the last status line drawn in s (not the erase), or "".
std::string last_draw(const std::string& s) {
  for (std::size_t end = s.rfind("\x1b[K"); end != std::string::npos && end > 0;
       end = s.rfind("\x1b[K", end - 1)) {
    const std::size_t from = s.rfind('\r', end);
    if (from == std::string::npos) return "";
    if (end > from + 1) return s.substr(from + 1, end - from - 1);
  }
  return "";
}

std::size_t columns(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

class AtTerminal : public testing::Test {
 protected:
  struct Clean {
    std::string out, zapis;
  };
  // The same values piped in, in a folder of its own; out as a terminal
  // shows it, with the line of what the run uses before the step count.
  static Clean piped(const std::vector<std::string>& answers, const std::string& uses) {
    TempDir d;
    RunResult r = run_program(pole_binary(), d.path(), joined(answers));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string out = before_last_line(r.out, uses);
    // A terminal echoes the six exponents as it echoes the vectors.
    if (answers[0] == "3") out = inserted(out, kExponents, "(" + echoed(answers[5]) + ")\n");
    return {out, read_file(d.file("Zapis.txt"))};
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
    screen_ = t.shown();
    return status;
  }

  std::string zapis() const { return read_file(dir_.file("Zapis.txt")); }
  std::string held(const std::string& count) const { return lines_held(dir_.path(), count); }

  // The uniform dialogue with time 1e7 (10000002 lines, more than ten
  // million), typed up to the question asked before such a run.
  std::unique_ptr<Terminal> at_huge_question(const std::string& time = "1e7") {
    std::unique_ptr<Terminal> t = typed_uniform(time);
    EXPECT_TRUE(t->expect(kContinue)) << t->screen();
    return t;
  }
  // The uniform dialogue with this time, typed to its last answer.
  std::unique_ptr<Terminal> typed_uniform(const std::string& time) {
    auto t = std::make_unique<Terminal>(dir_.path());
    std::vector<std::string> lines = kUniform;
    lines[5] = time;
    for (const std::string& l : lines) {
      EXPECT_TRUE(t->expect(": \n")) << t->screen();
      t->type(l + "\n");
    }
    return t;
  }
  // Room for a run of 10^7 lines (540 MB), which is refused without it.
  bool room_for_ten_million_lines() const {
    struct statvfs v;
    return statvfs(dir_.path().c_str(), &v) == 0 && static_cast<long double>(v.f_bavail) * v.f_frsize >= 600e6L;
  }

  TempDir dir_;
  std::string screen_;
};

TEST_F(AtTerminal, MenuAnswerThatIsNoChoiceBringsTheMenuAgain) {
  const Clean clean = piped(kUniform, kUniformUses);
  struct Case {
    std::string typed, hint;
  };
  const Case cases[] = {
      {"abc", not_a_choice("abc")},
      {"2,5", not_a_choice("2,5")},
      {"2.5", not_a_choice("2.5")},
      {"99999999999", not_a_choice("99999999999")},
      // Nothing typed at the menu reaches a later prompt.
      {"1 1 0 0", extra("1 0 0", kChoice)},
      {"1) Однородное", extra("Однородное", kChoice)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> lines = with_lines(kUniform);
    lines.insert(lines.begin(), c.typed + "\n");
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, kMenu + c.hint + clean.out + held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  // The menu item as printed is the choice.
  for (const char* item : {"1)", "1."}) {
    SCOPED_TRACE(item);
    std::vector<std::string> lines = with_lines(kUniform);
    lines[0] = std::string(item) + "\n";
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, clean.out + held("3 строки"));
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
  };
  const std::string arrow = "\x1b[A";
  std::vector<Case> cases = {
      {&kUniform, 1, kVelocity, "1 0 x", not_read("x", kThree)},
      {&kUniform, 2, kMagnetic, "1 0,5 0", comma("1 0.5 0", "1 0,5 0")},
      {&kUniform, 5, kTime, "ten", not_read("ten", kOne)},
      {&kUniform, 6, kStep, "1e400", too_large("1e400", kOne)},
      {&kPoint, 2, kElectricPoint, "0 0 abc", not_read("abc", kThree)},
      // A vector begun on one line and mistyped on the next.
      {&kPoint, 4, kMagnetic, "0 0\nq", continued(due(1, "z"), "q") + not_read("q", kThree)},
      {&kPower, 3, kMagneticPoint, "-1e999 0 0", too_large("-1e999", kThree)},
      {&kPower, 5, kExponents, "-2 -2 -2 -2 -2 x", not_read_six("x", "шестое")},
      // Six exponents on several lines: the hint names the one refused.
      {&kPower, 5, kExponents, "-2 -2\n-2 q", continued(due(4, "c d e f"), "-2 q") + not_read_six("q", "четвёртое")},
      {&kPower, 5, kExponents, "-2\n-2\nz",
       continued(due(5, "b c d e f"), "-2") + continued(due(4, "c d e f"), "z") + not_read_six("z", "третье")},
      // Commas, semicolons and the echo's own form between the numbers.
      {&kUniform, 1, kVelocity, "1,0,0", separators("1 0 0", "1,0,0")},
      {&kUniform, 1, kVelocity, "(1;0;0)", separators("1 0 0", "(1;0;0)")},
      {&kUniform, 1, kVelocity, "1, 0, 0", separators("1 0 0", "1, 0, 0")},
      // Never a proposal that would itself be refused or misread.
      {&kUniform, 1, kVelocity, "1.0,0", not_read("1.0,0", kThree)},
      {&kUniform, 1, kVelocity, "1.0.0", not_read("1.0.0", kThree)},
      // What is left on a line is never the next answer.
      {&kUniform, 2, kMagnetic, "0 0 1 5", extra("5", kThree)},
      {&kUniform, 1, kVelocity, "1 0 0 м/с", extra("м/с", kThree)},
      {&kUniform, 5, kTime, "1 1", extra("1", kOne)},
      {&kPower, 5, kExponents, "-2 -2 -2 -2 -2 -2 0", extra("0", kSix)},
  };
  // An arrow key where nothing edits the line: shown, not obeyed.
  if (!kLineEditing) cases.push_back({&kUniform, 5, kTime, arrow, not_read("^[[A", kOne)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typo);
    const std::string& uses = c.answers == &kUniform ? kUniformUses
                              : c.answers == &kPoint ? kPointUses
                                                     : kPowerUses;
    const Clean clean = piped(*c.answers, uses);
    std::vector<std::string> lines = with_lines(*c.answers);
    lines.insert(lines.begin() + static_cast<long>(c.at), c.typo + "\n");
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, inserted(clean.out, c.prompt, c.hint + c.prompt) +
                           held(c.answers == &kUniform ? "3 строки" : "2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, LookAlikeCharactersAreReadAsMeantOrNamed) {
  // Text copied from a PDF or a messenger: a character that only looks
  // like a blank, a minus or an e is read as the plain one when the answer
  // then reads, and the screen says so at once; one whose meaning is in
  // doubt is named with its code point, and the answer asked again.  Each
  // final run is the clean run of the answers meant.
  auto read_as = [](const std::string& fixed, const std::string& list) {
    return fill(text("prochitano_kak"), {{"fixed", fixed}, {"list", list}});
  };
  auto named = [](const std::string& list) { return fill(text("pokhozhie_znaki"), {{"list", list}}); };
  const std::string nbsp = "\u00A0", minus = "\u2212", thin = "\u2009";
  struct Case {
    std::size_t at;      // the answer of kUniform typed otherwise
    std::string prompt;  // its prompt
    std::string typed;   // as copied
    std::string shown;   // what the screen shows after it, before the echo or the prompt again
    bool asked_again;
  };
  const Case cases[] = {
      {1, kVelocity, "1" + nbsp + "0" + nbsp + "0", read_as("1 0 0", "неразрывный пробел (U+00A0)"), false},
      {2, kMagnetic, "0" + thin + "0" + thin + "1", read_as("0 0 1", "особый пробел (U+2009)"), false},
      {3, kElectric, minus + "0 0" + nbsp + "0", read_as("-0 0 0", "знак минус «−» (U+2212) и неразрывный пробел (U+00A0)"), false},
      {4, kPosition, "0 \u20130 0", read_as("0 -0 0", "тире или дефис «–» (U+2013)"), false},
      {6, kStep, "1\u0435" "0", read_as("1e0", "русская буква «е» (U+0435)"), false},
      {6, kStep, "\uFF11", read_as("1", "широкий знак «１» (U+FF11)"), false},
      {0, kMenu, "\uFF11", read_as("1", "широкий знак «１» (U+FF11)"), false},
      // A one dot leader for the point, a Cyrillic о for a zero: named.
      {5, kTime, "1\u2024" "0", not_read("1\u2024" "0", kOne) + named("знак «\u2024» (U+2024)"), true},
      {5, kTime, "1\u043E", not_read("1\u043E", kOne) + named("русская буква «о» (U+043E)"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // -0 is what a minus before 0 means; the clean run has it so.
    std::vector<std::string> meant = kUniform;
    if (c.at == 3) meant[3] = "-0 0 0";
    if (c.at == 4) meant[4] = "0 -0 0";
    const Clean clean = piped(meant, kUniformUses);
    std::vector<std::string> lines = with_lines(meant);
    if (c.asked_again)
      lines.insert(lines.begin() + static_cast<long>(c.at), c.typed + "\n");
    else
      lines[c.at] = c.typed + "\n";
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(screen_, inserted(clean.out, c.prompt, c.shown + (c.asked_again ? c.prompt : "")) +
                           held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, AnIncompleteAnswerShowsWhatIsStillDue) {
  // An answer spread over lines: after each line that leaves it
  // incomplete, the screen says at once what is still due, so that nobody
  // types the next answer into it; the six exponents are echoed as the
  // vectors are.  The run is the clean run of the same values.
  struct Case {
    const std::vector<std::string>* answers;
    std::size_t at;
    std::vector<std::string> parts;  // the answer, line by line
    std::vector<std::string> dues;   // what the screen shows after each but the last
  };
  const Case cases[] = {
      {&kPoint, 1, {"0", "0 0"}, {due(2, "y z")}},
      {&kPoint, 1, {"0", "0", "0"}, {due(2, "y z"), due(1, "z")}},
      {&kUniform, 2, {"", "0 0 1"}, {due(3, "x y z")}},
      {&kPower, 5, {"-2 -2 -2", "-2 -2 -2"}, {due(3, "d e f")}},
      {&kUniform, 5, {"", "1"}, {due(1, "")}},
      {&kUniform, 0, {"", "1"}, {text("nomer_polya")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts[0] + "|" + c.parts[1]);
    const std::string& uses = c.answers == &kUniform ? kUniformUses
                              : c.answers == &kPoint ? kPointUses
                                                     : kPowerUses;
    const Clean clean = piped(*c.answers, uses);
    Terminal t(dir_.path());
    std::string shown_dues;
    for (std::size_t i = 0; i < c.answers->size(); ++i) {
      ASSERT_TRUE(t.expect(i == 0 ? kMenu : ": \n")) << t.screen();
      if (i != c.at) {
        t.type((*c.answers)[i] + "\n");
        continue;
      }
      for (std::size_t k = 0; k < c.parts.size(); ++k) {
        t.type(c.parts[k] + "\n");
        if (k + 1 < c.parts.size()) {
          ASSERT_TRUE(t.expect(c.dues[k])) << t.screen();
          shown_dues += continued(c.dues[k], c.parts[k + 1]);
        }
      }
    }
    EXPECT_EQ(t.finish(), 0);
    const std::string prompt = c.at == 0 ? kMenu : text(c.answers == &kPoint ? "polozhenie"
                                                        : c.answers == &kPower ? "stepeni"
                                                        : c.at == 2          ? "magn"
                                                                             : "vremya");
    EXPECT_EQ(t.shown(), inserted(clean.out, prompt, shown_dues) +
                             held(c.answers == &kUniform ? "3 строки" : "2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, AnAnswerOverTwoLinesIsOneAnswerInTheHistory) {
  if (!kLineEditing) GTEST_SKIP() << "built without libedit";
  const Clean clean = piped(kPoint, kPointUses);
  std::vector<std::string> lines = with_lines(kPoint);
  Terminal first(dir_.path());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(first.expect(i == 0 ? kMenu : ": \n")) << first.screen();
    if (i == 1) {
      first.type("0\n");
      ASSERT_TRUE(first.expect(due(2, "y z")));
      first.type("0 0\n");
      continue;
    }
    first.type(lines[i]);
  }
  EXPECT_EQ(first.finish(), 0);
  const std::string history = read_file(dir_.file("state/pole/history"));
  const std::string key = kPosition.substr(0, kPosition.size() - 1);
  EXPECT_NE(history.find(key + "\t0 0 0\n"), std::string::npos) << history;
  EXPECT_EQ(history.find(key + "\t0\n"), std::string::npos) << history;
  // Up at the position prompt brings back the whole answer.
  Terminal second(dir_.path());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(second.expect(i == 0 ? kMenu : ": \n")) << second.screen();
    second.type(i == 1 ? std::string("\x1b[A\n") : lines[i]);
  }
  EXPECT_EQ(second.finish(), 0);
  EXPECT_EQ(zapis(), clean.zapis);
  EXPECT_NE(second.screen().find("0 0 0\r\n(0;0;0)"), std::string::npos) << second.screen();
}

TEST_F(AtTerminal, TabSeparatesAndEscNeverMakesACount) {
  // Tab between the numbers, as in a piped answer; Esc, pressed to clear
  // the line as at a Windows console, and then the answer meant.  The line
  // read is the line the screen shows: with libedit Tab shows a blank and
  // Esc clears what stood before it; without, the terminal shows the Esc,
  // and the answer with it is refused and asked again.
  const Clean clean = piped(kUniform, kUniformUses);
  {
    std::vector<std::string> lines = with_lines(kUniform);
    lines[1] = "1\t0\t0\n";
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(zapis(), clean.zapis);
    EXPECT_NE(screen_.find("(1;0;0)\n" + kMagnetic), std::string::npos) << screen_;
  }
  {
    std::vector<std::string> lines = with_lines(kUniform);
    lines[1] = "5\x1b" "1 0 0\n";
    if (!kLineEditing) lines.insert(lines.begin() + 2, "1 0 0\n");
    EXPECT_EQ(typed(lines), 0);
    EXPECT_EQ(zapis(), clean.zapis);
    if (kLineEditing)
      EXPECT_EQ(screen_.find("(5;"), std::string::npos) << screen_;
    else
      EXPECT_NE(screen_.find(not_read("5^[1", kThree) + kVelocity), std::string::npos) << screen_;
  }
}

TEST_F(AtTerminal, AYesThatCouldMeanNoIsAskedAgain) {
  // At the question before a huge run, "y" is the key of «н» in the
  // Russian layout: it is asked again, and only "н" (or "нет", "n", "no")
  // says no, here, and the run is the one of the time and step then given.
  const Clean clean = piped(kUniform, kUniformUses);
  for (const char* slip : {"y", "Y"}) {
    SCOPED_TRACE(slip);
    const std::unique_ptr<Terminal> t = at_huge_question();
    t->type(std::string(slip) + "\n");
    ASSERT_TRUE(t->expect(fill(text("y_neodnoznachno"), {{"typed", slip}}) + kContinue)) << t->screen();
    t->type("н\n");
    ASSERT_TRUE(t->expect(kTime)) << t->screen();
    t->type("1\n");
    ASSERT_TRUE(t->expect(kStep)) << t->screen();
    t->type("1\n");
    EXPECT_EQ(t->finish(), 0);
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, FollowingAHintGivesTheMeantRun) {
  // The text a hint proposes, typed as it stands, makes the run that was
  // meant: the same as a piped run of the meant answers.
  struct Case {
    std::size_t at;      // the answer of kUniform replaced
    std::string prompt;
    std::string typo;
    std::string meant;
    std::string uses;
    std::string hint;
  };
  const Case cases[] = {
      {1, kVelocity, "1,0,0", "1 0 0", kUniformUses, separators("1 0 0", "1,0,0")},
      {1, kVelocity, "(1;0;0)", "1 0 0", kUniformUses, separators("1 0 0", "(1;0;0)")},
      {1, kVelocity, "1,5 0 0", "1.5 0 0", kUniformUses, comma("1.5 0 0", "1,5 0 0")},
      {2, kMagnetic, "0;0;1,5", "0 0 1.5", kUniformUses, comma("0 0 1.5", "0;0;1,5")},
      {6, kStep, "0,5", "0.5", used("1", "0.5", "3", "216 Б"), comma("0.5", "0,5")},
  };
  // The proposal of either hint.
  const std::regex proposal(pattern(text("zapyataya"), {{"fixed", "([^»]*)"}, {"typed", ".*"}}) + "|" +
                            pattern(text("razdeliteli"), {{"fixed", "([^»]*)"}, {"typed", ".*"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typo);
    std::vector<std::string> meant = kUniform;
    meant[c.at] = c.meant;
    const Clean clean = piped(meant, c.uses);
    Terminal t(dir_.path());
    std::vector<std::string> lines = meant;
    lines[c.at] = c.typo;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_TRUE(t.expect(": \n")) << t.screen();
      t.type(lines[i] + "\n");
      if (i != c.at) continue;
      ASSERT_TRUE(t.expect(".\n")) << t.screen();
      std::smatch m;
      const std::string s = t.shown();
      ASSERT_TRUE(std::regex_search(s, m, proposal)) << s;
      const std::string fixed = m[1].matched ? m[1].str() : m[2].str();
      EXPECT_EQ(fixed, c.meant);
      ASSERT_TRUE(t.expect(": \n")) << t.screen();
      t.type(fixed + "\n");
    }
    EXPECT_EQ(t.finish(), 0);
    const std::string s = t.shown();
    EXPECT_EQ(s, inserted(clean.out, c.prompt, c.hint + c.prompt) + held(c.at == 6 ? "4 строки" : "3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, PastedBlockWithABadLineIsDroppedAfterIt) {
  // The whole dialogue pasted at once, its second vector mistyped: the
  // lines after it were meant for the later prompts, and go.
  const Clean clean = piped(kUniform, kUniformUses);
  Terminal t(dir_.path());
  ASSERT_TRUE(t.expect(": \n"));
  t.type("1\n1 0 0\n0 0 x\n0 0 0\n0 0 0\n1\n1\n");
  ASSERT_TRUE(t.expect(kDropped + kMagnetic)) << t.screen();
  for (std::size_t i = 2; i < kUniform.size(); ++i) {
    if (i > 2) {
      ASSERT_TRUE(t.expect(": \n")) << t.screen();
    }
    t.type(kUniform[i] + "\n");
  }
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(t.shown(), inserted(clean.out, kMagnetic, not_read("x", kThree) + kDropped + kMagnetic) +
                            held("3 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
}

TEST_F(AtTerminal, TimeAndStepThatCannotMakeARunAreAskedAgain) {
  // Time 1, step 0.1: 11 steps.
  std::vector<std::string> good = kUniform;
  good[6] = "0.1";
  const Clean clean = piped(good, used("1", "0.1", "11", "648 Б"));
  struct Case {
    std::vector<std::string> tail;  // typed from the time prompt on
    std::string extra;              // shown after the first step prompt
  };
  const Case cases[] = {
      {{"1", "0,1", "0.1"}, comma("0.1", "0,1") + kStep},
      {{"1", "0", "0.1"}, kBadStep + kStep},
      {{"1", "-0.1", "0.1"}, kBadStep + kStep},
      {{"1", "-0", "0.1"}, kBadStep + kStep},
      // No proposal of a step that would be refused: its reason instead.
      {{"1", "-0,1", "0.1"}, kBadStep + kStep},
      {{"1", "0,0", "0.1"}, kBadStep + kStep},
      {{"1e9", "1e-9", "1", "0.1"}, kTooManySteps + kTime + kStep},
      {{"1", "1e-300", "1", "0.1"}, kTooManySteps + kTime + kStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail[1]);
    std::vector<std::string> lines(kUniform.begin(), kUniform.begin() + 5);
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(typed(with_lines(lines)), 0);
    EXPECT_EQ(screen_, inserted(clean.out, kStep, c.extra) + held("12 строк"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  // A time below zero is asked again before the step, typed with a
  // decimal comma as well.
  for (const char* bad : {"-1", "-1,5"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> lines(kUniform.begin(), kUniform.begin() + 5);
    lines.insert(lines.end(), {bad, "1", "0.1"});
    EXPECT_EQ(typed(with_lines(lines)), 0);
    EXPECT_EQ(screen_, inserted(clean.out, kTime, kBadTime + kTime) + held("12 строк"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, PositionOnTheSourcePointIsExplained) {
  {
    const Clean clean = piped(kPoint, kPointUses);
    std::vector<std::string> lines = kPoint;
    lines.insert(lines.begin() + 1, {"1 1 1", "1 1 1"});
    EXPECT_EQ(typed(with_lines(lines)), 0);
    const std::string first = "(1;1;1)\n" + kElectricPoint + "(1;1;1)\n" + kOnSource + kPosition;
    EXPECT_EQ(screen_, inserted(clean.out, kPosition, first) + held("2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  {
    // On the magnetic source point this time.
    const Clean clean = piped(kPower, kPowerUses);
    std::vector<std::string> lines = kPower;
    lines.insert(lines.begin() + 1, {"1 1 1", "0 0 0", "1 1 1"});
    EXPECT_EQ(typed(with_lines(lines)), 0);
    const std::string first = "(1;1;1)\n" + kElectricPoint + "(0;0;0)\n" + kMagneticPoint +
                              "(1;1;1)\n" + kOnSource + kPosition;
    EXPECT_EQ(screen_, inserted(clean.out, kPosition, first) + held("2 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, ASecondRunInTheSameFolderIsRefusedBeforeAsking) {
  // A run typed at a terminal holds the file from its start: a second one
  // started meanwhile in the same folder, piped or typed, asks nothing,
  // writes nothing and says who holds the file; the first then completes
  // as if alone.
  const std::string earlier = "1                   2                   3\n";
  write_file(dir_.file("Zapis.txt"), earlier);
  const Clean clean = piped(kUniform, kUniformUses);
  Terminal first(dir_.path());
  ASSERT_TRUE(first.expect(kMenu));
  first.type("1\n");
  ASSERT_TRUE(first.expect(kVelocity));
  const std::string busy =
      fill(text("fail_zanyat"), {{"file", "Zapis.txt"}, {"pid", std::to_string(first.pid())}});
  const RunResult second = run_program(pole_binary(), dir_.path(), joined(kUniform));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, busy);
  {
    Terminal also(dir_.path());
    EXPECT_EQ(also.finish(), 1);
    EXPECT_EQ(also.shown(), busy);
  }
  EXPECT_EQ(zapis(), earlier);
  first.type(kUniform[1] + "\n");
  for (std::size_t i = 2; i < kUniform.size(); ++i) {
    ASSERT_TRUE(first.expect(": \n")) << first.screen();
    first.type(kUniform[i] + "\n");
  }
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(first.shown(), kMenu + clean.out.substr(kMenu.size()) + held("3 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
  // Once it has ended, the folder is free again.
  EXPECT_EQ(run_program(pole_binary(), dir_.path(), joined(kUniform)).status, 0);
}

TEST_F(AtTerminal, ASecondRunWhileTheFirstIsStoppedSaysHowToGoOn) {
  // The first run stopped at a prompt (Ctrl-Z in a shell with job
  // control; SIGSTOP here, where the test's terminal is the program's own
  // session and a stop from the keyboard does not stop): a second start is
  // told that it waits for a stopped run, and how to bring that back or
  // end it.  Continued, the first completes as if alone.
  const std::string earlier = "1                   2                   3\n";
  write_file(dir_.file("Zapis.txt"), earlier);
  const Clean clean = piped(kUniform, kUniformUses);
  Terminal first(dir_.path());
  ASSERT_TRUE(first.expect(kMenu));
  first.type("1\n");
  ASSERT_TRUE(first.expect(kVelocity));
  first.send(SIGSTOP);
  const std::string stat_path = "/proc/" + std::to_string(first.pid()) + "/stat";
  bool stopped = false;
  for (int i = 0; i < 500 && !stopped; ++i) {
    const std::string st = read_file(stat_path);
    const std::size_t close = st.rfind(')');
    stopped = close != std::string::npos && close + 2 < st.size() && st[close + 2] == 'T';
    if (!stopped) usleep(10000);
  }
  ASSERT_TRUE(stopped);
  const std::string told = fill(text("fail_zanyat_ostanovlen"),
                                {{"file", "Zapis.txt"}, {"pid", std::to_string(first.pid())}});
  const RunResult second = run_program(pole_binary(), dir_.path(), joined(kUniform));
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, told);
  EXPECT_EQ(zapis(), earlier);
  first.send(SIGCONT);
  first.type(kUniform[1] + "\n");
  for (std::size_t i = 2; i < kUniform.size(); ++i) {
    ASSERT_TRUE(first.expect(": \n")) << first.screen();
    first.type(kUniform[i] + "\n");
  }
  EXPECT_EQ(first.finish(), 0);
  const std::string s = first.shown();
  const std::string tail = held("3 строки");
  EXPECT_EQ(s.substr(s.size() - std::min(s.size(), tail.size())), tail);
  EXPECT_EQ(zapis(), clean.zapis);
}

TEST_F(AtTerminal, LeavingBeforeTheRunKeepsTheLastResult) {
  const std::string earlier = "1                   2                   3\n";
  // Choice 0, Ctrl-D at the menu: status 0, the file as it was, and the
  // screen says so.
  for (const char* leave : {"0\n", "-3\n", "\x04"}) {
    SCOPED_TRACE(leave);
    write_file(dir_.file("Zapis.txt"), earlier);
    EXPECT_EQ(typed({leave}), 0);
    EXPECT_EQ(screen_, kMenu + (leave[0] == '\x04' ? kAfterCtrlD : "") + kKept);
    EXPECT_EQ(zapis(), earlier);
  }
  // Ctrl-D after a model is chosen: the message, nothing computed, status
  // 1; a refused answer before makes no difference.
  write_file(dir_.file("Zapis.txt"), earlier);
  EXPECT_EQ(typed({"1\n", "1 0 0\n", "x\n", "\x04"}), 1);
  EXPECT_EQ(screen_, kMenu + kVelocity + "(1;0;0)\n" + kMagnetic + not_read("x", kThree) +
                         kMagnetic + kAfterCtrlD + input_ended(text("chto_magn")) +
                         kKept);
  EXPECT_EQ(zapis(), earlier);
  // Half a vector, then Ctrl-D twice: the first hands over the half line,
  // and what is still due follows on a row of its own; the second ends the
  // input, and the message starts on a line of its own.  (With line
  // editing Ctrl-D ends the input on an empty line only.)
  if (!kLineEditing) {
    EXPECT_EQ(typed({"2\n", "1 2\x04\x04"}), 1);
    EXPECT_EQ(screen_, kMenu + kPosition + "\n" + due(1, "z") + "\n" + input_ended(text("chto_polozhenie")) + kKept);
    EXPECT_EQ(zapis(), earlier);
  }
  // Without an earlier result there is nothing to keep and nothing to say.
  write_file(dir_.file("Zapis.txt"), "");
  EXPECT_EQ(typed({"0\n"}), 0);
  EXPECT_EQ(screen_, kMenu);
}

TEST_F(AtTerminal, CtrlCAtAPromptKeepsTheLastResult) {
  const std::string earlier = "1                   2                   3\n";
  write_file(dir_.file("Zapis.txt"), earlier);
  Terminal t(dir_.path());
  ASSERT_TRUE(t.expect(": \n"));
  t.type("1\n");
  ASSERT_TRUE(t.expect(kVelocity));
  t.type("\x03");
  EXPECT_EQ(t.finish(), -1);
  EXPECT_EQ(t.ended_by(), SIGINT);
  EXPECT_EQ(t.shown(), kMenu + kVelocity + kStoppedKept);
  EXPECT_EQ(zapis(), earlier);
}

TEST_F(AtTerminal, HugeRunAsksFirst) {
  // Step 1 and time 1e7: 10000002 lines, more than ten million; time
  // 9999999: 10000001, one line more than the most that start without a
  // question (the test below).
  const Clean clean = piped(kUniform, kUniformUses);
  struct Case {
    const char* time;
    const char* lines;
  };
  for (const Case& c : {Case{"1e7", "10000002"}, Case{"9999999", "10000001"}}) {
    SCOPED_TRACE(c.time);
    const std::unique_ptr<Terminal> at_question = at_huge_question(c.time);
    Terminal& t = *at_question;
    t.type("может быть\n");
    ASSERT_TRUE(t.expect(kYesOrNo + kContinue)) << t.screen();
    t.type("н\n");
    // No: time and step again.
    ASSERT_TRUE(t.expect(kTime)) << t.screen();
    t.type("1\n");
    ASSERT_TRUE(t.expect(kStep)) << t.screen();
    t.type("1\n");
    EXPECT_EQ(t.finish(), 0);
    const std::regex question(pattern(
        text("bolshoi_raschet"), {{"lines", c.lines}, {"size", "541 МБ"}, {"duration", kDuration}}));
    std::string s = t.shown();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, question)) << s;
    s.replace(static_cast<std::size_t>(m.position()), static_cast<std::size_t>(m.length()), "(question)\n");
    EXPECT_EQ(s, inserted(clean.out, kStep, "(question)\n" + kContinue + kYesOrNo + kContinue + kTime + kStep) +
                     held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
}

TEST_F(AtTerminal, TenMillionLinesStartWithoutAQuestion) {
  // Step 1 and time 9999998: 9999999 steps and 10000000 lines, the most
  // that start without a question.  The run is stopped once it begins.
  if (!room_for_ten_million_lines()) GTEST_SKIP() << "less than 600 MB free: such a run is refused before the question";
  const std::unique_ptr<Terminal> at_run = typed_uniform("9999998");  // echoed to six digits, 1e+007
  Terminal& t = *at_run;
  ASSERT_TRUE(t.expect(used("1e+007", "1", "9999999", "540 МБ"))) << t.screen();
  t.type("\x03", false);
  EXPECT_EQ(t.finish(120), -1);
  EXPECT_EQ(t.ended_by(), SIGINT);
  EXPECT_EQ(t.shown().find(kContinue), std::string::npos) << t.shown();
}

TEST_F(AtTerminal, AtTheHugeRunQuestionLookAlikeSpacesAreBlanks) {
  // "нет" copied with a no-break space is a no, said so as for a number;
  // a character that no yes or no holds is named.  The run that follows
  // is the clean one.
  const Clean clean = piped(kUniform, kUniformUses);
  const std::unique_ptr<Terminal> at_question = at_huge_question();
  Terminal& t = *at_question;
  const std::string named = fill(text("pokhozhie_znaki"), {{"list", "знак «\u2024» (U+2024)"}});
  const std::string read_as =
      fill(text("prochitano_kak"), {{"fixed", "нет"}, {"list", "неразрывный пробел (U+00A0)"}});
  t.type("н\u2024\n");
  ASSERT_TRUE(t.expect(kYesOrNo + named + kContinue)) << t.screen();
  t.type("нет\u00A0\n");
  ASSERT_TRUE(t.expect(read_as + kTime)) << t.screen();
  t.type("1\n");
  ASSERT_TRUE(t.expect(kStep)) << t.screen();
  t.type("1\n");
  EXPECT_EQ(t.finish(), 0);
  const std::regex question(pattern(
      text("bolshoi_raschet"), {{"lines", "10000002"}, {"size", "541 МБ"}, {"duration", kDuration}}));
  std::string s = t.shown();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, question)) << s;
  s.replace(static_cast<std::size_t>(m.position()), static_cast<std::size_t>(m.length()), "(question)\n");
  EXPECT_EQ(s, inserted(clean.out, kStep,
                        "(question)\n" + kContinue + kYesOrNo + named + kContinue + read_as + kTime + kStep) +
                   held("3 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
}

TEST_F(AtTerminal, RunThatCannotFitIsRefused) {
  // Time 2e9, step 1: up to 108 GB.
  struct statvfs v;
  ASSERT_EQ(statvfs(dir_.path().c_str(), &v), 0);
  const long double free = static_cast<long double>(v.f_bavail) * v.f_frsize;
  if (free > 108000000054.0L) GTEST_SKIP() << "the disk has room for 108 GB";
  const Clean clean = piped(kUniform, kUniformUses);
  std::vector<std::string> lines = kUniform;
  lines[5] = "2e9";
  lines.insert(lines.end(), {"1", "1"});
  EXPECT_EQ(typed(with_lines(lines)), 0);
  const std::regex refusal(
      pattern(text("ne_pomestitsya"), {{"size", "109 ГБ"}, {"free", "[0-9]+ (Б|КБ|МБ|ГБ)"}}));
  std::string s = screen_;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, refusal)) << s;
  s.replace(static_cast<std::size_t>(m.position()), static_cast<std::size_t>(m.length()), "(refused)\n");
  EXPECT_EQ(s, inserted(clean.out, kStep, "(refused)\n" + kTime + kStep) + held("3 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
}

// A run long enough for the status line: time T, step 0.001.
std::vector<std::string> long_run(const std::string& time) {
  std::vector<std::string> lines = kUniform;
  lines[5] = time;
  lines[6] = "0.001";
  return lines;
}

// The first lines of a long run's file against a short piped run of the
// same values (by default those of long_run(), 2001 steps).
void expect_same_start(const std::string& z, std::size_t lines,
                       const std::vector<std::string>& short_run = long_run("2")) {
  TempDir d;
  RunResult r = run_program(pole_binary(), d.path(), joined(short_run));
  const std::string clean = read_file(d.file("Zapis.txt"));
  const std::string steps = clean.substr(0, clean.rfind('\n', clean.size() - 2) + 1);
  std::size_t n = 0, pos = 0;
  for (; n < lines && pos < steps.size(); ++n) pos = steps.find('\n', pos) + 1;
  EXPECT_EQ(z.substr(0, pos), steps.substr(0, pos));
}

TEST_F(AtTerminal, LongRunShowsItsProgressAndWhereTheResultIs) {
  // Time 2000, step 0.001: 2000001 steps, about two seconds on a quiet
  // machine, more under load.
  const std::vector<std::string> lines = long_run("2000");
  Terminal t(dir_.path());
  for (const std::string& l : lines) {
    ASSERT_TRUE(t.expect(": \n"));
    t.type(l + "\n");
  }
  ASSERT_EQ(t.finish(600), 0);
  const std::string s = t.shown();

  // The dialogue, what the run uses, the step count, then the status line
  // drawn in place, erased, and the line count.
  const std::string count = kStep + used("2000", "0.001", "2000001", "109 МБ") + "2000001\n";
  const std::size_t after = s.find(count);
  ASSERT_NE(after, std::string::npos) << s;
  const std::string status = s.substr(after + count.size());
  const std::regex drawn(
      "\r" +
      pattern(text("progress"),
              {{"done", "([0-9]+)"}, {"total", "2000001"}, {"percent", "([0-9]+)"}, {"left", kDuration}}) +
      "\x1b\\[K");
  std::vector<long> steps;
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
  }
  // A run of at least a second, redrawn a few times a second.
  ASSERT_GE(steps.size(), 2u) << status;
  EXPECT_LT(steps.back(), 2000001);
  EXPECT_EQ(status.substr(end), "\r\x1b[K" + held("2000002 строки"));

  // The file: every step and the final position once more.
  const std::string z = zapis();
  EXPECT_EQ(count_lines(z), 2000002u);
  EXPECT_EQ(z.back(), '\n');
  expect_same_start(z, 2001);
  const std::size_t last = z.rfind('\n', z.size() - 2) + 1;
  const std::size_t before_last = z.rfind('\n', last - 2) + 1;
  EXPECT_EQ(z.substr(before_last, last - before_last), z.substr(last));
}

TEST_F(AtTerminal, StatusLineFitsANarrowWindowAndItsChanges) {
  // A 30-column window, narrowed to 20 during the run.
  Terminal t(dir_.path(), {}, "", 30);
  for (const std::string& l : long_run("4000")) {
    ASSERT_TRUE(t.expect(": \n"));
    t.type(l + "\n");
  }
  ASSERT_TRUE(t.expect("4000001\n"));
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << t.screen();
  t.resize(20);
  ASSERT_EQ(t.finish(600), 0);
  const std::string s = t.shown();
  const std::size_t from = s.find("4000001\n") + 8;
  const std::size_t to = s.find("В файле");
  ASSERT_NE(to, std::string::npos);
  const std::string status = s.substr(from, to - from);
  // Every draw within one row, and none left on the screen: what is
  // drawn is erased, without a wrap.
  int wraps = -1;
  const std::vector<std::string> rows = rendered(status, 30, &wraps);
  EXPECT_EQ(wraps, 0);
  EXPECT_EQ(rows, std::vector<std::string>{""});
  // A line of 27 columns, narrowed under to 20: a terminal that reflows
  // has wrapped it over two rows, and the program goes up one to erase
  // both, once (this terminal does not reflow: it loses the row above).
  const std::string up = "\r\x1b[1A\x1b[J";
  const std::size_t back = status.find(up);
  EXPECT_NE(back, std::string::npos);
  EXPECT_EQ(status.find(up, back + 1), std::string::npos);
  // Each draw cut to the width less one; after the narrowing, to 19.
  std::size_t draws = 0, narrow = 0;
  for (std::size_t at = 0; (at = status.find('\r', at)) != std::string::npos; ++at) {
    if (status.compare(at, up.size(), up) == 0) continue;
    const std::size_t end = status.find("\x1b[K", at);
    ASSERT_NE(end, std::string::npos);
    const std::string text = status.substr(at + 1, end - at - 1);
    if (text.empty()) continue;  // the erase
    ++draws;
    EXPECT_LE(columns(text), 29u) << text;
    EXPECT_EQ(text.rfind(kStepWord, 0), 0u) << text;
    if (columns(text) <= 19) ++narrow;
  }
  EXPECT_GE(draws, 2u);
  EXPECT_GE(narrow, 1u) << "no draw after the window narrowed";
  ASSERT_NE(last_draw(status), "");
  EXPECT_LE(columns(last_draw(status)), 19u);
  EXPECT_EQ(count_lines(zapis()), 4000002u);
}

TEST_F(AtTerminal, CtrlZDuringARunRedrawsTheStatusLine) {
  // The test's terminal is the program's own session, where a stop from
  // the keyboard does not stop (an orphaned process group): what is seen
  // is the erase before the stop and the draw after it.
  Terminal t(dir_.path());
  for (const std::string& l : long_run("4000")) {
    ASSERT_TRUE(t.expect(": \n"));
    t.type(l + "\n");
  }
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << t.screen();
  t.type("\x1a", false);
  ASSERT_EQ(t.finish(600), 0);
  const std::string s = t.shown();
  EXPECT_NE(s.find("\x1b[K\r\x1b[K\r" + text("progress").substr(0, text("progress").find(' ') + 1)),
            std::string::npos)
      << "no erase and redraw";
  EXPECT_EQ(s.substr(s.rfind('\r')), "\r\x1b[K" + held("4000002 строки"));
  const std::string z = zapis();
  EXPECT_EQ(count_lines(z), 4000002u);
  expect_same_start(z, 2001);
}

// Each status line drawn in s, as its text, in order.
std::vector<std::string> draws(const std::string& s) {
  std::vector<std::string> d;
  for (std::size_t at = 0; (at = s.find('\r', at)) != std::string::npos; ++at) {
    const std::size_t end = s.find("\x1b[K", at);
    if (end == std::string::npos) break;
    const std::string text = s.substr(at + 1, end - at - 1);
    if (text.rfind(kStepWord, 0) == 0 && text.find('\r') == std::string::npos) d.push_back(text);
  }
  return d;
}

// The time left that a status line says, in seconds; -1 when it says none.
long seconds_left(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("([0-9]+) мин ([0-9]+) с$"))) {
    if (!std::regex_search(line, m, std::regex("([0-9]+) с$"))) return -1;
    return std::stol(m[1]);
  }
  return std::stol(m[1]) * 60 + std::stol(m[2]);
}

TEST_F(AtTerminal, ATerminalThatCannotEraseGetsNoStatusLine) {
  // TERM=dumb (an editor's shell buffer) or no TERM at all: no escape
  // sequence, no status line; the rest is as on any terminal.
  const std::vector<std::string> run = long_run("2000");
  const Clean clean = piped(run, used("2000", "0.001", "2000001", "109 МБ"));
  write_file(dir_.file("answers.txt"), joined(run));
  for (const std::string& term : {std::string("dumb"), std::string(kUnset)}) {
    SCOPED_TRACE(term == kUnset ? "unset" : term);
    Terminal t(dir_.path(), {}, dir_.file("answers.txt"), 120, {{"TERM", term}});
    ASSERT_EQ(t.finish(600), 0);
    EXPECT_EQ(t.screen().find('\x1b'), std::string::npos);
    EXPECT_EQ(t.screen(), clean.out + held("2000002 строки"));
    EXPECT_TRUE(zapis() == clean.zapis) << "Zapis.txt differs from the clean run's";
  }
}

// The program run by a shell with job control (bash) at the terminal, its
// answers from a file: Ctrl-Z, bg and fg as a person types them.
class UnderAShell : public AtTerminal {
 protected:
  void SetUp() override {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    write_file(dir_.file("answers.txt"), joined(long_run("6000")));
    // No line editing, no start-up files: the prompt "$ " and what the
    // jobs write, nothing else.
    shell_ = std::make_unique<Terminal>(dir_.path(),
                                        std::vector<std::string>{"--norc", "--noprofile", "--noediting", "-i"},
                                        "", 120, std::map<std::string, std::string>{{"PS1", "$ "}}, "/bin/bash");
    ASSERT_TRUE(shell_->expect("$ ")) << shell_->screen();
    command_ = pole_binary() + " < answers.txt";
    shell_->type(command_ + "\n", false);
  }
  // Ctrl-Z: the line erased, the job stopped.
  void stop() {
    shell_->type("\x1a", false);
    ASSERT_TRUE(shell_->expect("Stopped")) << tail();
    ASSERT_TRUE(shell_->expect("$ ")) << tail();
  }
  // The end of the run in the foreground, its status, and the file.
  void expect_the_end() {
    ASSERT_TRUE(shell_->expect(held("6000002 строки"), 600)) << tail();
    shell_->type("echo status=$?\n", false);
    ASSERT_TRUE(shell_->expect("status=0\n")) << tail();
    const std::string z = zapis();
    EXPECT_EQ(count_lines(z), 6000002u);
    expect_same_start(z, 2001);
  }
  std::string tail() const {
    const std::string& s = shell_->screen();
    return s.substr(s.size() > 400 ? s.size() - 400 : 0);
  }

  std::unique_ptr<Terminal> shell_;
  std::string command_;
};

TEST_F(UnderAShell, TheTimeItWasStoppedIsNoTimeOfTheRun) {
  Terminal& t = *shell_;
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << tail();
  stop();
  const std::string before = t.screen();
  t.read_for(8);
  t.type("fg\n", false);
  ASSERT_TRUE(t.expect(command_ + "\n")) << tail();
  const std::size_t back = t.screen().size();
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << tail();
  t.read_for(0.1);
  const std::vector<std::string> old = draws(before), anew = draws(t.screen().substr(back));
  ASSERT_FALSE(old.empty());
  ASSERT_FALSE(anew.empty());
  // Drawn again at once after fg, at the rate the run ran: what was said
  // before the stop, give or take the second of rounding and the load of
  // the machine, where counting the 8 s stopped would add at least as
  // much again.
  const long was = seconds_left(old.back()), is = seconds_left(anew.front());
  ASSERT_GE(was, 0) << old.back();
  ASSERT_GE(is, 0) << anew.front();
  EXPECT_LE(is, was + 4) << old.back() << " / " << anew.front();
  expect_the_end();
}

TEST_F(UnderAShell, InTheBackgroundTheStatusLineIsNotDrawn) {
  Terminal& t = *shell_;
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << tail();
  stop();
  // Erased before the stop: the shell's "Stopped" on a clean row.
  const std::string at_stop = t.screen();
  const std::size_t stopped = at_stop.rfind("Stopped");
  EXPECT_NE(at_stop.rfind("\r\x1b[K", stopped), std::string::npos);
  t.type("bg\n", false);
  ASSERT_TRUE(t.expect(command_ + " &\n")) << tail();
  const std::size_t in_background = t.screen().size();
  t.read_for(1.5);
  // The run goes on in the background and draws nothing over the shell's
  // prompt, nor erases it.
  EXPECT_EQ(t.screen().substr(in_background).find('\x1b'), std::string::npos) << tail();
  t.type("fg\n", false);
  ASSERT_TRUE(t.expect(command_ + "\n")) << tail();
  const std::size_t in_foreground = t.screen().size();
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << "not drawn again after fg: " << tail();
  expect_the_end();
  EXPECT_FALSE(draws(t.screen().substr(in_foreground)).empty());
}

// The rows of a tmux window, its lines joined where tmux wrapped them, each
// without its trailing blanks, the blank rows at the end left out.
std::vector<std::string> tmux_lines(const std::string& server) {
  FILE* p = popen(("tmux -L " + server + " capture-pane -p -J -S - -t pole").c_str(), "r");
  std::string all;
  if (p != nullptr) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    pclose(p);
  }
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < all.size();) {
    std::size_t nl = all.find('\n', from);
    if (nl == std::string::npos) nl = all.size();
    std::string l = all.substr(from, nl - from);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
    from = nl + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST_F(AtTerminal, AWindowNarrowedUnderTheLineThatReflowsKeepsNone) {
  // A terminal that reflows its rows when the window narrows (tmux here)
  // wraps the drawn line over several: 100 columns narrowed to 20 during
  // the run, and no row of it may stay.
  if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> run = long_run("4000");
  // A clean run of the same values but a shorter time shows the same
  // dialogue; the numbers of this run's own line and count put in.
  const Clean clean = piped(long_run("2"), used("4000", "0.001", "4000001", "217 МБ"));
  write_file(dir_.file("answers.txt"), joined(run));
  const std::string server = "pole-test-" + std::to_string(getpid());
  const std::string start = "tmux -L " + server + " -f /dev/null new-session -d -s pole -x 100 -y 50 'cd " +
                            dir_.path() + " && " + pole_binary() + " < answers.txt; echo status $?; sleep 600'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  struct Server {
    std::string name;
    ~Server() { std::system(("tmux -L " + name + " kill-server 2>/dev/null").c_str()); }
  } kill_at_end{server};
  auto shows = [&](const std::string& begin, double timeout) {
    for (int i = 0; i < timeout * 10; ++i) {
      for (const std::string& l : tmux_lines(server))
        if (l.rfind(begin, 0) == 0) return true;
      usleep(100000);
    }
    return false;
  };
  ASSERT_TRUE(shows(kStepWord, 120)) << "no status line";
  ASSERT_EQ(std::system(("tmux -L " + server + " resize-window -t pole -x 20").c_str()), 0);
  ASSERT_TRUE(shows("status ", 600)) << "the run did not end";
  std::vector<std::string> lines = tmux_lines(server);
  std::string shown;
  for (const std::string& l : lines) shown += l + "\n";
  // The clean screen, with the count of this run, each line without the
  // blank after a prompt, which the window does not keep.
  const std::string out = clean.out.substr(0, clean.out.rfind("2001\n")) + "4000001\n" + held("4000002 строки");
  std::string expected;
  for (std::size_t from = 0, nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1) {
    std::string l = out.substr(from, nl - from);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    expected += l + "\n";
  }
  EXPECT_EQ(shown, expected + "status 0\n");
  const std::string z = zapis();
  EXPECT_EQ(count_lines(z), 4000002u);
  expect_same_start(z, 2001);
}

TEST_F(AtTerminal, CtrlCDuringARunSaysWhatTheFileKeeps) {
  if (!room_for_ten_million_lines()) GTEST_SKIP() << "less than 600 MB free";
  const std::unique_ptr<Terminal> at_question = at_huge_question();
  Terminal& t = *at_question;
  t.type("да\n");
  ASSERT_TRUE(t.expect("\x1b[K", 120)) << t.screen();
  t.type("\x03", false);
  EXPECT_EQ(t.finish(120), -1);
  EXPECT_EQ(t.ended_by(), SIGINT);
  const std::string s = t.shown();
  const std::regex note("\r\x1b\\[K" +
                        pattern(text("prervan_raschet"), {{"done", "([0-9]+)"},
                                                         {"total", "10000001"},
                                                         {"file", "Zapis.txt"}}) +
                        "$");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, note)) << s.substr(s.size() > 300 ? s.size() - 300 : 0);
  EXPECT_EQ(m[1].str(), m[2].str());
  const std::string z = zapis();
  EXPECT_EQ(std::to_string(count_lines(z)), m[2].str());
  EXPECT_EQ(z.back(), '\n');
  std::vector<std::string> short_run = kUniform;
  short_run[5] = "3000";
  expect_same_start(z, 2001, short_run);
}

TEST_F(AtTerminal, FileRenamedDuringARunTheEndSaysWhatTheNameHolds) {
  // Each append opens the file by its name: renamed during the run, the
  // first lines are in the renamed file and the rest in a new Zapis.txt.
  // The end says how many lines that one holds, of how many the run wrote.
  // Time 300, step 0.001: 300002 lines.
  const std::vector<std::string> lines = long_run("300");
  TempDir d;
  ASSERT_EQ(run_program(pole_binary(), d.path(), joined(lines)).status, 0);
  const std::string clean = read_file(d.file("Zapis.txt"));
  const std::string path = dir_.file("Zapis.txt"), moved = dir_.file("moved.txt");
  Terminal t(dir_.path());
  for (const std::string& l : lines) {
    ASSERT_TRUE(t.expect(": \n"));
    t.type(l + "\n");
  }
  bool renamed = false;
  for (int i = 0; i < 60000 && !renamed; ++i) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 200000)
      renamed = rename(path.c_str(), moved.c_str()) == 0;
    else
      usleep(1000);
  }
  ASSERT_TRUE(renamed);
  ASSERT_EQ(t.finish(600), 0);
  const std::string rest = zapis(), first = read_file(moved);
  ASSERT_LT(first.size(), clean.size());
  EXPECT_EQ(first + rest, clean);
  const std::string s = t.shown();
  const std::string told =
      fill(text("fail_izmenen"),
           {{"file", dir_.path() + "/Zapis.txt"}, {"lines", std::to_string(count_lines(rest))}, {"count", "300002"}});
  EXPECT_EQ(s.substr(s.size() - std::min(s.size(), told.size())), told) << s;
}

TEST_F(AtTerminal, UpRecallsTheAnswersToTheSamePromptFromAnEarlierRun) {
  if (!kLineEditing) GTEST_SKIP() << "built without libedit";
  // Time 2, step 1: the two one-number prompts have answers of their own.
  std::vector<std::string> answers = kUniform;
  answers[5] = "2";
  const Clean clean = piped(answers, used("2", "1", "3", "216 Б"));
  EXPECT_EQ(typed(with_lines(answers)), 0);
  const std::string history = read_file(dir_.file("state/pole/history"));
  // One answer a line: the prompt, a tab, the answer.
  auto entry = [](const std::string& prompt, const std::string& answer) {
    return prompt.substr(0, prompt.size() - 1) + "\t" + answer + "\n";
  };
  EXPECT_NE(history.find(entry(kTime, "2")), std::string::npos) << history;
  EXPECT_NE(history.find(entry(kStep, "1")), std::string::npos) << history;
  // The second run: Up and Enter at every prompt.
  Terminal t(dir_.path());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(t.expect(": \n")) << t.screen();
    t.type("\x1b[A\n");
  }
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(without_echo(t.screen(), joined(answers)), clean.out + held("4 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
}

TEST_F(AtTerminal, ArrowKeysEditTheLine) {
  if (!kLineEditing) GTEST_SKIP() << "built without libedit";
  const Clean clean = piped(kUniform, kUniformUses);
  std::vector<std::string> lines = with_lines(kUniform);
  // "1 9 0", two to the left, Backspace over the 9, a 0: "1 0 0".
  lines[1] = "1 9 0\x1b[D\x1b[D\x7f" "0\n";
  Terminal t(dir_.path());
  for (const std::string& l : lines) {
    ASSERT_TRUE(t.expect(": \n")) << t.screen();
    t.type(l);
  }
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(zapis(), clean.zapis);
  const std::string s = without_echo(t.screen(), joined(kUniform));
  EXPECT_NE(s.find(kVelocity), std::string::npos);
  EXPECT_NE(s.find("(1;0;0)\n" + kMagnetic), std::string::npos) << s;
}

TEST_F(AtTerminal, AHistoryThatCannotBeWrittenCostsOnlyTheHistory) {
  if (!kLineEditing) GTEST_SKIP() << "built without libedit";
  // The state folder is a file: no history folder can be made in it.
  write_file(dir_.file("state"), "not a folder\n");
  const Clean clean = piped(kUniform, kUniformUses);
  EXPECT_EQ(typed(with_lines(kUniform)), 0);
  EXPECT_EQ(screen_, clean.out + held("3 строки"));
  EXPECT_EQ(zapis(), clean.zapis);
  EXPECT_EQ(read_file(dir_.file("state")), "not a folder\n");
}

TEST_F(AtTerminal, AHistoryFileIsKeptShort) {
  if (!kLineEditing) GTEST_SKIP() << "built without libedit";
  // 4500 earlier answers to the time prompt: the file is written anew with
  // its last 2000, and this run's seven answers follow.
  const std::string time_key = kTime.substr(0, kTime.size() - 1) + "\t";
  std::string earlier;
  for (int i = 0; i < 4500; ++i) earlier += time_key + std::to_string(i) + "\n";
  ASSERT_EQ(mkdir(dir_.file("state").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir_.file("state/pole").c_str(), 0700), 0);
  write_file(dir_.file("state/pole/history"), earlier);
  const Clean clean = piped(kUniform, kUniformUses);
  EXPECT_EQ(typed(with_lines(kUniform)), 0);
  EXPECT_EQ(screen_, clean.out + held("3 строки"));
  const std::string history = read_file(dir_.file("state/pole/history"));
  EXPECT_EQ(count_lines(history), 2007u);
  EXPECT_EQ(history.rfind(time_key + "2500\n", 0), 0u);
  EXPECT_NE(history.find(time_key + "4499\n" + kMenu.substr(0, kMenu.find('\n'))), std::string::npos);
}

TEST_F(AtTerminal, AnswersFromAFileKeepTheirRules) {
  // pole < answers.txt typed at a shell: the piped rules, and the lines
  // before and after the run on the terminal.
  const Clean clean = piped(kUniform, kUniformUses);
  write_file(dir_.file("answers.txt"), joined(kUniform));
  {
    Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.shown(), clean.out + held("3 строки"));
    EXPECT_EQ(zapis(), clean.zapis);
  }
  // The line count in the words of its number; a run of no step (time
  // below zero, which a file may give) still leaves the final line.
  struct Case {
    const char* time;
    std::string uses, held;
  };
  const Case counts[] = {{"19", used("19", "1", "20", "2 КБ"), "21 строка"},
                         {"-5", used("-5", "1", "0", "54 Б"), "1 строка"}};
  for (const Case& c : counts) {
    std::vector<std::string> answers = kUniform;
    answers[5] = c.time;
    const Clean other = piped(answers, c.uses);
    write_file(dir_.file("answers.txt"), joined(answers));
    Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
    EXPECT_EQ(t.finish(), 0);
    EXPECT_EQ(t.shown(), other.out + held(c.held));
    EXPECT_EQ(zapis(), other.zapis);
  }
  // A word at the menu still ends the program quietly, and the file is
  // emptied at the start, as piped input has it.
  write_file(dir_.file("Zapis.txt"), "a line from an earlier run\n");
  write_file(dir_.file("answers.txt"), "abc\n1\n");
  Terminal t(dir_.path(), {}, dir_.file("answers.txt"));
  EXPECT_EQ(t.finish(), 0);
  EXPECT_EQ(t.shown(), kMenu);
  EXPECT_EQ(zapis(), "");
}

TEST(CommandLine, OptionsLeaveTheTrajectoryFileAlone) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // exactly
  };
  auto refused = [](const std::string& arg) {
    return fill(text("neizvestnyi"), {{"arg", arg}});
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"-x"}, 2, refused("-x")},
      // A word that is no option names a file of answers, here none.
      {{"help"}, 2, fill(text("otvety_ne_otkryty"), {{"arg", "help"}, {"reason", text("net_faila")}})},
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
      EXPECT_EQ(r.out.rfind(text("spravka"), 0), 0u) << r.out;
      for (const char* part : {"pole < answers.txt", "pole answers.txt", "перетащенный", "«Zapis.txt»", "очищает",
                               "PRINTF_EXPONENT_DIGITS", "Код завершения: 0, когда", "\n1, когда", " 2 при ",
                               "«0,01»", "с подсказкой и кодом 1",
                               "с кодом 0", "Продолжить? [д/н]", "plot-trajectory Zapis.txt",
                               "view-trajectory Zapis.txt", "стрелка вверх"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
  }
}

TEST(CommandLine, AFileOfAnswersAsTheArgument) {
  // pole answers.txt is pole < answers.txt, the way a file dropped on the
  // program starts it: the same output, status and trajectory.  The
  // trajectory file itself, by its name or a link to it, is refused before
  // anything is touched, and so is a file that cannot be read.
  TempDir dir;
  write_file(dir.file("answers.txt"), joined(kUniform));
  const RunResult piped = run_program(pole_binary(), dir.path(), joined(kUniform));
  const std::string clean = read_file(dir.file("Zapis.txt"));
  ASSERT_EQ(piped.status, 0);
  std::remove(dir.file("Zapis.txt").c_str());
  const RunResult given = run_program(pole_binary(), {"answers.txt"}, dir.path(), "");
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.out, piped.out);
  EXPECT_EQ(given.err, "");
  EXPECT_EQ(read_file(dir.file("Zapis.txt")), clean);
  // Answers waiting on standard input are not read instead.
  const RunResult both = run_program(pole_binary(), {dir.file("answers.txt")}, dir.path(), "0\n");
  EXPECT_EQ(both.out, piped.out);
  ASSERT_EQ(symlink("Zapis.txt", dir.file("link.txt").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  struct Case {
    std::string arg, err;
  };
  const Case refusals[] = {
      {"Zapis.txt", fill(text("otvety_v_zapisi"), {{"arg", "Zapis.txt"}, {"file", "Zapis.txt"}})},
      {"./link.txt", fill(text("otvety_v_zapisi"), {{"arg", "./link.txt"}, {"file", "Zapis.txt"}})},
      {"folder", fill(text("otvety_ne_otkryty"), {{"arg", "folder"}, {"reason", text("eto_papka")}})},
      {"нет.txt", fill(text("otvety_ne_otkryty"), {{"arg", "нет.txt"}, {"reason", text("net_faila")}})},
      {"answers.txt/x", fill(text("otvety_ne_otkryty"), {{"arg", "answers.txt/x"}, {"reason", text("ne_papka")}})},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.arg);
    const RunResult r = run_program(pole_binary(), {c.arg}, dir.path(), "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.file("Zapis.txt")), clean);
  }
}

}  // namespace
