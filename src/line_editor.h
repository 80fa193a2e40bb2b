// Line editing and history for typed answers, through libedit where the
// program is built with it (POLE_HAVE_LIBEDIT): the arrow keys move in the
// line and Up brings back the earlier answers to the same prompt, those of
// earlier runs included.  The history is one file a user,
// $XDG_STATE_HOME/pole/history (else ~/.local/state/pole/history), read
// when the editor opens and written after every answer; a history that
// cannot be read or written costs only the history, never the run.
//
// The keys do what the line shows: Tab puts a blank (a separator, as in
// piped answers), and Esc, which a Windows user presses to clear the line,
// clears it when a character of a number follows, instead of turning the
// digits after it into a repeat count.
//
//   std::unique_ptr<line_editor> e = line_editor::open(stdin, stdout, stderr);
//   std::string line;
//   if (e && e->read(tekst::vremya, "", line)) ...   // "1e-3", as typed
//   e->remember(tekst::vremya, line);
//
// Without libedit, open() returns nullptr and the answers are read with
// std::getline, the terminal's own line editing (Backspace) only.
#ifndef POLE_LINE_EDITOR_H
#define POLE_LINE_EDITOR_H

#include <cstdio>
#include <memory>
#include <string>

class line_editor {
 public:
  // The editor on the terminal of in; nullptr without libedit or when the
  // terminal cannot be edited on.
  static std::unique_ptr<line_editor> open(std::FILE* in, std::FILE* out, std::FILE* err);
  ~line_editor();
  line_editor(const line_editor&) = delete;
  line_editor& operator=(const line_editor&) = delete;

  // One edited line, without its line end, for the prompt (a text of the
  // catalogue: the key of its history), with shown before it on the line
  // (what is still due of the answer, or ""); false at the end of input
  // (Ctrl-D on an empty line).
  bool read(const char* prompt, const char* shown, std::string& line);

  // Adds a whole answer (all its lines, joined) to the prompt's history,
  // and to the history file.
  void remember(const char* prompt, const std::string& answer);

  // Drops what was typed ahead and not read yet; true when there was some.
  bool drop_typed_ahead();

  // The history file: $XDG_STATE_HOME/pole/history when the variable is an
  // absolute path, else $HOME/.local/state/pole/history; "" without either.
  static std::string history_path();

 private:
  struct impl;
  explicit line_editor(std::unique_ptr<impl> p);
  std::unique_ptr<impl> p_;
};

#endif
