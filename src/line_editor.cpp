#include "line_editor.h"

#include <cstdlib>

#include "konsol.h"

#ifdef POLE_HAVE_LIBEDIT

#include <histedit.h>
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace {

// The answers kept for each prompt, and the lines of the history file.
constexpr int kPerPrompt = 100;
constexpr std::size_t kFileMax = 4000;
constexpr std::size_t kFileKeep = 2000;

// The text shown before the line: what is still due of the answer.
const char* shown_prompt(EditLine* el);

// Tab: a blank, the separator it is in piped answers, where the editor
// would beep and drop it.
unsigned char tab_blank(EditLine* el, int) {
  return el_insertstr(el, " ") == 0 ? CC_REFRESH : CC_ERROR;
}

// Esc and then a character of a number: the line cleared, as Esc clears
// it at a Windows console, and the character typed; the editor would
// otherwise take Esc and a digit as a repeat count for the next key.
unsigned char escape_clears(EditLine* el, int ch) {
  const LineInfo* li = el_line(el);
  const int after = static_cast<int>(li->lastchar - li->cursor);
  el_cursor(el, after);
  el_deletestr(el, static_cast<int>(li->lastchar - li->buffer));
  const char typed[2] = {static_cast<char>(ch), '\0'};
  el_insertstr(el, typed);
  return CC_REFRESH;
}

// Makes the folders of path, as mkdir -p does; errors are left for the
// write to meet.
void make_parents(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    ::mkdir(path.substr(0, at).c_str(), 0700);
}

}  // namespace

struct line_editor::impl {
  EditLine* el = nullptr;
  std::FILE* in = nullptr;
  std::string shown;  // the prompt function's text
  std::map<std::string, History*> histories;  // by prompt text
  std::string path;

  ~impl() {
    for (auto& h : histories) history_end(h.second);
    if (el != nullptr) el_end(el);
  }

  // A prompt of several lines (the menu) is one key.
  static std::string key(std::string prompt) {
    for (char& c : prompt)
      if (c == '\n' || c == '\t') c = ' ';
    return prompt;
  }

  History* of(const std::string& prompt) {
    History*& h = histories[key(prompt)];
    if (h == nullptr) {
      h = history_init();
      HistEvent ev;
      history(h, &ev, H_SETSIZE, kPerPrompt);
      history(h, &ev, H_SETUNIQUE, 1);
    }
    return h;
  }

  // The file holds one answer a line: the prompt, a tab, the answer.  It
  // only grows between two starts; one that has grown past kFileMax lines
  // is written anew with its last kFileKeep.
  void load() {
    std::vector<std::string> lines;
    {
      std::ifstream f(path);
      std::string line;
      while (std::getline(f, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab + 1 >= line.size()) continue;
        HistEvent ev;
        history(of(line.substr(0, tab)), &ev, H_ENTER, line.c_str() + tab + 1);
        lines.push_back(line);
      }
    }
    if (lines.size() <= kFileMax) return;
    const std::string fresh = path + ".new";
    {
      std::ofstream f(fresh, std::ios::trunc);
      for (std::size_t i = lines.size() - kFileKeep; i < lines.size(); ++i) f << lines[i] << '\n';
      if (!f.flush()) {
        std::remove(fresh.c_str());
        return;
      }
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) std::remove(fresh.c_str());
  }

  // Appended at once, so that a run stopped later keeps it; a history that
  // cannot be written is only a history lost.
  void save(const std::string& prompt, const std::string& answer) {
    if (path.empty()) return;
    make_parents(path);
    std::ofstream f(path, std::ios::app);
    f << key(prompt) << '\t' << answer << '\n';
  }
};

namespace {
const char* shown_prompt(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return data != nullptr ? static_cast<const std::string*>(data)->c_str() : "";
}
}  // namespace

std::unique_ptr<line_editor> line_editor::open(std::FILE* in, std::FILE* out, std::FILE* err) {
  if (!konsol_is_terminal(fileno(in)) || !konsol_is_terminal(fileno(out))) return nullptr;
  // The terminal's characters are those of the user's locale (UTF-8 for
  // Cyrillic letters); only the character type is taken from it, numbers
  // are read and written without the C locale.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || (std::strstr(ctype, "UTF-8") == nullptr && std::strstr(ctype, "utf8") == nullptr))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  auto p = std::make_unique<impl>();
  p->in = in;
  p->el = el_init("pole", in, out, err);
  if (p->el == nullptr) return nullptr;
  el_set(p->el, EL_EDITOR, "emacs");
  // The terminal is put back in order before a signal's own action.
  el_set(p->el, EL_SIGNAL, 1);
  el_set(p->el, EL_CLIENTDATA, &p->shown);
  el_set(p->el, EL_PROMPT, shown_prompt);
  // The functions by wide names: the narrow el_set() keeps a wide copy of
  // a function's name and help that el_end() never frees.
  el_wset(p->el, EL_ADDFN, L"pole-tab", L"Tab types a blank", tab_blank);
  el_set(p->el, EL_BIND, "^I", "pole-tab", nullptr);
  el_wset(p->el, EL_ADDFN, L"pole-escape", L"Esc clears the line", escape_clears);
  for (const char* key : {"\0330", "\0331", "\0332", "\0333", "\0334", "\0335", "\0336", "\0337",
                          "\0338", "\0339", "\033-", "\033+", "\033."})
    el_set(p->el, EL_BIND, key, "pole-escape", nullptr);
  p->path = history_path();
  if (!p->path.empty()) p->load();
  return std::unique_ptr<line_editor>(new line_editor(std::move(p)));
}

line_editor::line_editor(std::unique_ptr<impl> p) : p_(std::move(p)) {}
line_editor::~line_editor() = default;

bool line_editor::read(const char* prompt, const char* shown, std::string& line) {
  History* h = p_->of(prompt);
  el_set(p_->el, EL_HIST, history, h);
  p_->shown = shown;
  int n = 0;
  const char* s = el_gets(p_->el, &n);
  p_->shown.clear();
  if (s == nullptr || n <= 0) return false;
  line.assign(s, static_cast<std::size_t>(n));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line)
    if (c == '\t') c = ' ';
  return true;
}

void line_editor::remember(const char* prompt, const std::string& answer) {
  HistEvent ev;
  history(p_->of(prompt), &ev, H_ENTER, answer.c_str());
  p_->save(prompt, answer);
}

bool line_editor::drop_typed_ahead() { return konsol_drop_typed_ahead(fileno(p_->in)); }

#else

struct line_editor::impl {};

std::unique_ptr<line_editor> line_editor::open(std::FILE*, std::FILE*, std::FILE*) { return nullptr; }
line_editor::line_editor(std::unique_ptr<impl> p) : p_(std::move(p)) {}
line_editor::~line_editor() = default;
bool line_editor::read(const char*, const char*, std::string&) { return false; }
void line_editor::remember(const char*, const std::string&) {}
bool line_editor::drop_typed_ahead() { return false; }

#endif

std::string line_editor::history_path() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/pole/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/pole/history";
  return "";
}
