// What a stop signal does to the program: it never ends it in the middle
// of an appended line, and it may leave a last word on standard error.
//
// On POSIX systems a stop signal (SIGINT from Ctrl-C, SIGTERM, SIGHUP,
// SIGQUIT, SIGXCPU) that arrives while a line is being appended waits for
// the append to finish and then ends the program the way it would have
// anyway; outside an append it does so at once.  Before it ends the
// program it writes the note set here.  Signals that are ignored, or have
// a handler of their own, when the program starts stay as they are.
//
// On Windows a console control handler does the same for Ctrl-C,
// Ctrl-Break and the closing of the console: it waits for the append, no
// other append starts, before_stop (when given) runs in the handler's
// thread, and the program ends with STATUS_CONTROL_C_EXIT (0xC000013A),
// the status Ctrl-C gives any console program there.
//
//   finish_appends_before_stop_signals();
//   set_stop_note("Расчёт прерван после шага {done} из 100; целых строк в файле "
//                 "«Zapis.txt»: {done}.\n", 100);
//   // Ctrl-C after 42 appended lines: "Расчёт прерван после шага 42 из 100;
//   // целых строк в файле «Zapis.txt»: 42.\n" on standard error, and the
//   // program ends by SIGINT.
#ifndef POLE_STOP_SIGNALS_H
#define POLE_STOP_SIGNALS_H

// Installs the handlers described above.
void finish_appends_before_stop_signals(void (*before_stop)() = nullptr);

// What a stop signal writes on standard error before it ends the program:
// prefix (the status line's erase; POSIX only, before_stop does it on
// Windows), then note with every "{done}" in it replaced by the lines
// appended (lines_appended(), append.h), at most limit.  nullptr writes
// nothing.  The texts must stay in place until they are replaced; they
// are UTF-8, written as they are on POSIX systems and as the program's
// other texts on Windows (through the console, or in Windows-1251).
void set_stop_note(const char* note, long long limit);
void set_stop_prefix(const char* prefix);

// For the appender: the file is about to be opened for an append, and it
// has been closed again.  A stop signal between the two is held until the
// second call (POSIX); on Windows, once a stop has begun, the first call
// waits for the handler to end the program instead of returning.
void stop_signals_hold();
void stop_signals_release();

#endif
