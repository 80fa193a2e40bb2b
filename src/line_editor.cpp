#include "line_editor.h"

#include <cstdlib>

#ifdef POLE_HAVE_LIBEDIT
#error not yet
#else

struct line_editor::impl {};

std::unique_ptr<line_editor> line_editor::open(std::FILE*, std::FILE*, std::FILE*) { return nullptr; }
line_editor::line_editor(std::unique_ptr<impl> p) : p_(std::move(p)) {}
line_editor::~line_editor() = default;
bool line_editor::read(const char*, std::string&) { return false; }
bool line_editor::drop_typed_ahead() { return false; }

#endif

std::string line_editor::history_path() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/pole/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/pole/history";
  return "";
}
