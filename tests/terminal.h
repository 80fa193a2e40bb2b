// The built program at a pseudo-terminal, driven as a person at the
// keyboard would: wait until the screen shows a text, type a line, and so
// on, each wait bounded so that a test cannot hang.
//
// The terminal is an ordinary one (canonical input, Ctrl-D ends input),
// except that it does not echo what is typed and does not turn "\n" into
// "\r\n": the screen then holds exactly the bytes the program wrote to
// standard output and standard error, in the order they came.
//
//   Terminal t(dir.path());
//   ASSERT_TRUE(t.expect("3) Произвольное.\n"));
//   t.type("1\n");
//   ...
//   EXPECT_EQ(t.finish(), 0);
//   EXPECT_EQ(t.screen(), expected);
#ifndef POLE_TESTS_TERMINAL_H
#define POLE_TESTS_TERMINAL_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class Terminal {
 public:
  // Starts the program in folder cwd with the arguments args, standard
  // output and error on the terminal, standard input on the terminal or,
  // when input_file is given, read from that file.
  //
  // The window is columns wide.  The program's history file goes to
  // cwd/state (XDG_STATE_HOME), never to the home folder of whoever runs
  // the tests; TERM is xterm, as a terminal window sets it.
  //
  // env: variables changed from that environment (kUnset removes one);
  // program: what is started instead of the program under test (a shell
  // with job control: "/bin/bash"), with args as its arguments.
  explicit Terminal(const std::string& cwd, const std::vector<std::string>& args = {},
                    const std::string& input_file = "", int columns = 120,
                    const std::map<std::string, std::string>& env = {},
                    const std::string& program = "");
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until text appears after everything expected so far; false when
  // it has not appeared after timeout_s seconds or the program has ended.
  // A line end "\r\n" on the screen matches "\n" in text.
  bool expect(const std::string& text, double timeout_s = 30);
  // Types text at the keyboard ("\x04" is Ctrl-D).  Where the program
  // edits the typed lines itself (libedit), text is typed once it reads
  // (the terminal out of canonical mode), as a person types at the prompt;
  // during a run, pass at_prompt false.
  void type(const std::string& text, bool at_prompt = true);
  // Reads what the program writes for seconds, whatever it is.
  void read_for(double seconds);
  // Reads until the program has ended and returns its exit status, or -1
  // when it was killed (by a signal or after timeout_s seconds).
  int finish(double timeout_s = 60);
  // After finish(): the signal that ended the program, or 0.
  int ended_by() const { return signal_; }

  // Changes the window's width, as dragging its edge does (SIGWINCH).
  void resize(int columns);
  // Sends sig to the program.
  void send(int sig);
  // The program's process number.
  pid_t pid() const { return pid_; }

  const std::string& screen() const { return screen_; }
  // The screen as the program wrote it: where the program edits the typed
  // lines itself (libedit), its echo of each typed line is taken out and
  // its "\r\n" line ends are "\n" again; otherwise the screen itself.
  std::string shown() const;

 private:
  // Reads what is there within timeout_s; false once the program's side
  // of the terminal is closed.
  bool read_some(double timeout_s);

  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  int signal_ = 0;
  std::string screen_;
  std::string typed_;     // everything typed
  std::size_t seen_ = 0;  // end of the last text expected
};

// The echo of what was typed taken out of screen: "\r\n" becomes "\n";
// the terminal's "^C", "^Z" and the editor's "^D" go; and a row that
// follows a prompt (or an echo) and is one of the typed lines, in order,
// goes (a line typed ahead and dropped unread is never echoed and is
// passed over).
std::string without_echo(const std::string& screen, const std::string& typed);

// The rows a terminal of the given width shows for these bytes, as an
// xterm draws them: UTF-8 characters one column each, "\r" to the row's
// start, "\n" to the next row's start (the line end a terminal's output
// processing makes of it), ESC [ K erasing to the row's end, other escape
// sequences ignored, and a character past the last column wrapping to a
// new row (counted in *wraps).
std::vector<std::string> rendered(const std::string& bytes, int columns, int* wraps = nullptr);

#endif
