// The program's entry points, for main() and for the programs that drive
// the dialogue themselves (the fuzz target and its replay).
//
//   std::istringstream in("1\n0 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n1\n");
//   std::ostringstream out, err;
//   int status = pole_dialog(in, out, err, false, false);
//     // status 0; out holds the menu, the prompts, the echoes and "2\n";
//     // Zapis.txt in the working directory holds three lines
#ifndef POLE_MAIN_H
#define POLE_MAIN_H

#include <iosfwd>

#include "host.h"

// The whole dialogue on the given streams: empties the trajectory file,
// shows the menu, reads the answers, runs the chosen model and appends the
// last position once more.  typed: the answers are typed at a terminal
// (asked again after a hint); err_terminal: err is a terminal (the status
// line of a long run and the line after it).  Returns the exit status: 0
// for a run or a choice to leave, 1 for an answer that could not be read
// or a file that could not be written.  keyboard: the descriptor of the
// terminal typed answers come from (standard input, 0), for dropping what
// was typed ahead of a refused answer and for line editing; -1 for none.
// room: how the free room of the disk is asked (a typed run that cannot
// fit is refused), the system's or a test's.  When in is std::cin, a read
// that fails (not the end of the input) is said with its reason, status 1.
int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
                bool err_terminal, int keyboard = -1,
                const host::room_calls& room = host::system_room_calls());

// A start with arguments: --help (-h) and --version print and return 0;
// one argument that is no option names a file of answers, read as piped
// answers are (pole answers.txt as pole < answers.txt), and 2 when it
// cannot be opened or is the trajectory file itself; anything else is
// refused with one line on standard error and 2.  Only the dialogue of a
// file of answers touches the trajectory file.  argc > 1.
int pole_command_line(int argc, char** argv);

// The program as main() runs it: the start-up (the x87's precision, the
// signals), the command line or the dialogue on the standard streams, the
// check of standard output on every path, and in a console window of its
// own (a double-click, a file dropped on pole.exe) the wait for Enter.
int pole_main(int argc, char** argv);

#endif
