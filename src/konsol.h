// The console of a platform: how the program's texts, kept in UTF-8 in the
// sources, reach standard output and standard error.
//
// On POSIX systems the UTF-8 bytes go to the stream as they are: that is
// what a terminal expects.
//
// On Windows a text goes one of two ways:
//   - when the stream is std::cout or std::cerr and its handle is a console
//     (GetConsoleMode succeeds on it), the text is written with
//     WriteConsoleW in UTF-16, so that it reads right whatever the
//     console's code page is (866 on Russian Windows, 437 elsewhere); the
//     stream is flushed first, so the text keeps its place among the
//     numbers and line ends written through the stream;
//   - otherwise (redirected to a file or a pipe, or any other stream) the
//     stream receives the text's Windows-1251 bytes.
// Numbers and line ends are ASCII and the caller writes them through the
// stream either way; answers are read as always.
//
//   konsol_write(std::cout, "Введите время: ");
//     Linux:                   the UTF-8 bytes D0 92 D0 B2 ...
//     Windows, redirected:     C2 E2 E5 E4 E8 F2 E5 20 E2 F0 E5 EC FF 3A 20
//     Windows, console:        WriteConsoleW(L"Введите время: ")
#ifndef POLE_KONSOL_H
#define POLE_KONSOL_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// Writes the UTF-8 text to out as described above.
void konsol_write(std::ostream& out, const char* utf8);

// Whether the descriptor (0, 1, 2: standard input, output, error) is a
// person's terminal: the one test of the program for "a person is
// typing" and "a person reads this".  On POSIX systems isatty(); on
// Windows a console, GetConsoleMode succeeding on the descriptor's handle,
// so that NUL and the other character devices, which _isatty() takes for
// terminals, are not (pole.exe < NUL reads NUL as a file).
//   konsol_is_terminal(0)    // true at a terminal, false for < file or a pipe
bool konsol_is_terminal(int fd);

// Drops what was typed at the terminal of fd and not read yet (the rest of
// a pasted block); true when there was some.  POSIX only: false elsewhere.
bool konsol_drop_typed_ahead(int fd);

// Where the answers' bytes come from for the stream in: on Windows, when in
// is std::cin and standard input is a console, a reader of that console
// through ReadConsoleW, which gives the typed text as UTF-8 whatever the
// console's input code page (866, 1251, 65001, ...), with "\r\n" as "\n"
// and Ctrl-Z (U+001A) as the end of input, as the C runtime reads it;
// otherwise in.rdbuf(), bytes as they are.
std::streambuf* konsol_input(std::istream& in);

// Whether the program owns its console alone with input from it: on
// Windows, standard input is a console and GetConsoleProcessList lists
// this process only, as when pole.exe was started by a double-click and
// the window closes when it ends.  False when it was started from a
// console (cmd, PowerShell, a terminal), with input redirected, and on
// POSIX systems.
bool konsol_own_window();

// Waits until Enter is pressed at the console of standard input (or its
// input fails).  Windows only; nothing elsewhere.
void konsol_wait_enter();

// On Windows, when standard error is a console and its cursor is not at
// the start of a line (the status line of a run stands there), blanks that
// line and puts the cursor at its start.  Nothing elsewhere.  Safe to call
// from the console control handler's thread.
void konsol_erase_line();

// The command line's arguments after the program's name, in UTF-8 on
// Windows (from the wide command line, so that a path in Cyrillic dropped
// on pole.exe arrives whole in every code page), as given elsewhere.
std::vector<std::string> konsol_arguments(int argc, char** argv);

#ifdef __EMSCRIPTEN__
// The WebAssembly builds: the width in characters of the console of
// standard error (node's window, the page's console pane), 0 when it is
// not known.
std::size_t konsol_columns();
#endif
#ifdef POLE_WEB_PAGE
// The page: a run of that many trajectory lines starts (the page shows its
// progress from the lines written).
void konsol_page_run_starts(long long lines);
// The page: the next answer is for the question prompt (its text in the
// catalogue).  A question asked again voids every answer taken since it
// was first asked (the dialogue asks again only what it did not take), so
// that the page keeps, for its Run, the answers the program took:
//   menu "1"; velocity "2O" refused, asked again; "2 0 0"  -> "1", "2 0 0"
void konsol_page_question(const char* prompt);
// The page: what a stop would write now (the note of stop_signals.h, with
// its limit of {done}; nullptr: nothing).  The page's Stop ends the
// program at once, where it is, and writes the note in its place.
void konsol_page_stop_note(const char* note, long long limit);
#endif

// The Windows-1251 form of a UTF-8 text: ASCII as it is, the Cyrillic
// letters and the other characters of the code page as their byte, any
// other character (or a malformed sequence) as one '?'.
//   to_cp1251("Ёж «1»") == "\xA8\xE6 \xAB" "1\xBB"
std::string to_cp1251(const char* utf8);

#endif
