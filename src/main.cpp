// The console dialogue: empties the trajectory file, shows the field menu,
// reads the chosen model's inputs with an echo of every vector, builds the
// record, runs it and appends the final position once more.
//
// Input that fails (a word where a number is due, a number too large for
// its type) or ends is never taken for a zero: at the menu it ends the
// program as choice 0 does; after a model is chosen it stops the dialogue
// with a message on standard error, nothing is computed and the exit status
// is 1.  At a terminal an answer that cannot be read, or a time or step
// that cannot make a run, is asked again instead, with a hint on standard
// error (the policy is in answers.h); only the end of input stops there.
//
// When standard error is a terminal, a run that lasts more than a second
// shows a status line there, and the end of the run says how many lines
// the trajectory file holds.
//
// Command line: --help (-h) and --version print and leave; any other
// argument is refused with status 2.  Both happen before the trajectory
// file is touched.

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "answers.h"
#include "append.h"
#include "format.h"
#include "konsol.h"
#include "pole.h"
#include "x87.h"

#ifndef POLE_VERSION
#define POLE_VERSION "unknown"
#endif

namespace {

// Every text of the program, in UTF-8; konsol_write() writes them as the
// platform's console expects.
namespace tekst {
const char* const menu = "Выберете поле, в которое вы хотите поместить частицу: ";
const char* const menu1 = "1) Однородное;";
const char* const menu2 = "2) Стандартное;";
const char* const menu3 = "3) Произвольное.";
const char* const skorost = "Введите начальные координаты скорости: ";
const char* const magn = "Введите начальные координаты магнитного поля: ";
const char* const elektr = "Введите начальные координаты электрического поля: ";
const char* const polozhenie = "Введите начальное положение частицы: ";
const char* const elektr_tochka =
    "Введите начальные координаты электрического поля, не равные начальному "
    "положению частицы: ";
const char* const magn_tochka =
    "Введите начальные координаты магнитного поля, не равные начальному "
    "положению частицы: ";
const char* const stepeni = "Введите степени a, b, c, d, e, f: ";
const char* const vremya = "Введите время: ";
const char* const shag = "Введите шаг по времени: ";

// What a failed read names, after "не удалось прочитать".
const char* const chto_skorost = "начальные координаты скорости";
const char* const chto_magn = "начальные координаты магнитного поля";
const char* const chto_elektr = "начальные координаты электрического поля";
const char* const chto_polozhenie = "начальное положение частицы";
const char* const chto_stepeni = "степени a, b, c, d, e, f";
const char* const chto_vremya = "время";
const char* const chto_shag = "шаг по времени";

const char* const oshibka_chteniya = "Ошибка: не удалось прочитать «";
const char* const oshibka_chteniya2 =
    "» (ввод закончился или это не число), расчёт не выполнен.";
const char* const oshibka_sozdaniya =
    "Ошибка: не удалось создать или очистить файл «";
const char* const oshibka_zapisi = "Ошибка записи в файл «";
const char* const oshibka_zapisi2 = ". Расчёт остановлен.";
const char* const kavychka_dvoetochie = "»: ";

// Hints at a terminal, one line each on standard error; the typed text
// stands between a pair of guillemets.
const char* const ne_prochitano = "Не удалось прочитать «";
const char* const slishkom_veliko = "Число «";
const char* const slishkom_veliko2 = "» слишком велико: ";
const char* const kak_vektor =
    "введите три числа через пробел (десятичный разделитель: точка).";
const char* const kak_chislo = "введите одно число (десятичный разделитель: точка).";
const char* const kak_stepeni =
    "введите шесть чисел через пробел (десятичный разделитель: точка).";
const char* const zapyataya = "Десятичный разделитель: точка. Введите «";
const char* const zapyataya2 = "» вместо «";
const char* const zapyataya3 = "».";
const char* const ne_punkt = "«";
const char* const ne_punkt2 = "» не номер поля: выберите 1, 2 или 3 (0 или меньше завершает программу).";
const char* const vremya_neverno = "Время должно быть неотрицательным числом.";
const char* const shag_neveren = "Шаг по времени должен быть больше нуля.";
const char* const mnogo_shagov =
    "При таком времени и шаге больше 2147483647 шагов: введите время и шаг ещё раз.";
const char* const v_istochnike =
    "Начальное положение совпадает с источником поля, где поле не определено: "
    "введите их ещё раз.";

// The status line of a long run, and the line after the run.
const char* const progress_shag = "Шаг ";
const char* const progress_iz = " из ";
const char* const progress_ostalos = " %), осталось ";
const char* const chasov = " ч ";
const char* const minut = " мин";
const char* const sekund = " с";
const char* const v_faile = "В файле «";
const char* const v_faile2 = "» теперь ";
const char* const stroka = " строка.";
const char* const stroki = " строки.";
const char* const strok = " строк.";

// The command line.
const char* const spravka =
    "Использование: pole [--help | --version]\n"
    "\n"
    "Моделирует движение заряженной частицы в электрическом и магнитном полях\n"
    "и записывает траекторию, по строке на каждый шаг, в файл «Zapis.txt»\n"
    "в текущей папке. Каждый запуск сначала очищает этот файл.\n"
    "\n"
    "Ответы вводятся с клавиатуры или подаются из файла: pole < answers.txt\n"
    "Вектор: три числа через пробел; десятичный разделитель: точка.\n"
    "С клавиатуры неверный ответ запрашивается снова; из файла первый\n"
    "неверный ответ останавливает программу.\n"
    "\n"
    "Код завершения: 0, когда расчёт выполнен или выбран выход из меню;\n"
    "1, когда после выбора поля ответ не прочитан или ввод закончился, либо\n"
    "файл не удалось записать; 2 при неверном аргументе командной строки.\n"
    "\n"
    "Переменная окружения PRINTF_EXPONENT_DIGITS, начинающаяся с 0, 1 или 2,\n"
    "печатает порядок числа двумя цифрами (1e+06) вместо трёх (1e+006).\n"
    "\n"
    "  -h, --help   эта справка\n"
    "  --version    версия программы\n";
const char* const neizvestnyi = "pole: неизвестный аргумент «";
const char* const neizvestnyi2 = "». Справка: pole --help";
}  // namespace tekst

void put(std::ostream& out, const char* text) { konsol_write(out, text); }

// "1 строка", "2 строки", "5 строк", "21 строка", "11 строк".
const char* lines_word(long long n) {
  const long long last = n % 10, last2 = n % 100;
  if (last == 1 && last2 != 11) return tekst::stroka;
  if (last >= 2 && last <= 4 && (last2 < 12 || last2 > 14)) return tekst::stroki;
  return tekst::strok;
}

// The status line of a run on a terminal's standard error: steps done of
// the total, the percentage and the time left, redrawn in place a few
// times a second once the run has lasted a second, and erased at the end.
// The run calls tick() only every pole::kProgressEvery steps, so the clock
// is read there and nowhere else.
class progress_line {
 public:
  using clock = std::chrono::steady_clock;

  progress_line(std::ostream& out, std::ostream& err, std::int32_t total)
      : out_(out), err_(err), total_(total), start_(clock::now()),
        next_(start_ + std::chrono::seconds(1)) {}

  static void tick(void* self, std::int32_t done) {
    static_cast<progress_line*>(self)->at(done);
  }

  // Blanks over the last line drawn, the cursor back at its start.
  void erase() {
    if (width_ == 0) return;
    err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
  }

 private:
  void at(std::int32_t done) {
    const clock::time_point now = clock::now();
    if (now < next_ || done <= 0) return;
    next_ = now + std::chrono::milliseconds(250);
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const long long left = std::llround(elapsed * (static_cast<double>(total_) - done) / done);
    std::string text = std::string(tekst::progress_shag) + std::to_string(done) +
                       tekst::progress_iz + std::to_string(total_) + " (" +
                       std::to_string(static_cast<long long>(done) * 100 / total_) +
                       tekst::progress_ostalos + duration(left);
    // Columns, not bytes: the texts are UTF-8 here.
    std::size_t width = 0;
    for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (width_ == 0) out_.flush();  // the step count above the line
    err_ << '\r';
    put(err_, text.c_str());
    if (width < width_) err_ << std::string(width_ - width, ' ');
    err_ << std::flush;
    width_ = width > width_ ? width : width_;
  }

  // "42 с", "3 мин 05 с", "2 ч 03 мин".
  static std::string duration(long long s) {
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (s < 60) return std::to_string(s) + tekst::sekund;
    if (s < 3600) return std::to_string(s / 60) + tekst::minut + " " + two(s % 60) + tekst::sekund;
    return std::to_string(s / 3600) + tekst::chasov + two(s / 60 % 60) + tekst::minut;
  }

  std::ostream& out_;
  std::ostream& err_;
  const std::int32_t total_;
  const clock::time_point start_;
  clock::time_point next_;
  std::size_t width_ = 0;  // columns of the widest line drawn so far
};

class dialog {
 public:
  dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
         bool err_terminal)
      : in_(in, typed), out_(out), err_(err), err_terminal_(err_terminal),
        exp_digits_(exponent_digits()) {}

  int run();

 private:
  enum class kind { vector, number, exponents };

  // A prompt on a line of its own; the answer follows on the next line.
  void prompt(const char* text) {
    put(out_, text);
    out_ << '\n';
  }

  // Prompt and count numbers into v, the prompt again after each refused
  // answer.  False, with the message on standard error, when the input
  // failed or ended.
  bool ask(const char* text, const char* what, kind k, double* v, int count) {
    for (;;) {
      prompt(text);
      const answers::outcome o = in_.numbers(v, count);
      if (o == answers::outcome::ok) return true;
      if (o == answers::outcome::ended) return failed(what);
      refused(k);
    }
  }

  // Prompt, three doubles x, y, z, echo line "(x;y;z)".
  bool triple(const char* text, const char* what, double& x, double& y, double& z) {
    double v[3];
    if (!ask(text, what, kind::vector, v, 3)) return false;
    x = v[0];
    y = v[1];
    z = v[2];
    char buf[kNumberMax];
    out_ << '(';
    out_.write(buf, format_number(x, buf, exp_digits_));
    out_ << ';';
    out_.write(buf, format_number(y, buf, exp_digits_));
    out_ << ';';
    out_.write(buf, format_number(z, buf, exp_digits_));
    out_ << ")\n";
    return true;
  }

  // Prompt and one double, no echo.
  bool scalar(const char* text, const char* what, double& v) {
    return ask(text, what, kind::number, &v, 1);
  }

  // The hint for an answer refused at a terminal.
  void refused(kind k) {
    out_.flush();
    if (in_.why() == answers::reason::decimal_comma) {
      put(err_, tekst::zapyataya);
      err_ << in_.corrected();
      put(err_, tekst::zapyataya2);
      err_ << in_.typed_text();
      put(err_, tekst::zapyataya3);
    } else {
      put(err_, in_.why() == answers::reason::too_large ? tekst::slishkom_veliko
                                                        : tekst::ne_prochitano);
      err_ << in_.typed_text();
      put(err_, in_.why() == answers::reason::too_large ? tekst::slishkom_veliko2
                                                        : tekst::kavychka_dvoetochie);
      put(err_, k == kind::vector   ? tekst::kak_vektor
                : k == kind::number ? tekst::kak_chislo
                                    : tekst::kak_stepeni);
    }
    err_ << std::endl;
  }

  // One line on standard error, at a terminal only.
  void hint(const char* text) {
    if (!in_.typed()) return;
    out_.flush();
    put(err_, text);
    err_ << std::endl;
  }

  bool failed(const char* what) {
    out_.flush();
    put(err_, tekst::oshibka_chteniya);
    put(err_, what);
    put(err_, tekst::oshibka_chteniya2);
    err_ << std::endl;
    return false;
  }

  int menu();
  bool time_and_step();
  void simulate(pole& p, void (pole::*model)());
  int finish(pole& p);

  int odnorodnoe();
  int standartnoe();
  int proizvolnoe();

  answers in_;
  std::ostream& out_;
  std::ostream& err_;
  const bool err_terminal_;
  const int exp_digits_;

  // The dialogue's inputs; those a choice does not ask for stay zero and are
  // never read by its run.
  double V_x = 0, V_y = 0, V_z = 0;
  double B_x = 0, B_y = 0, B_z = 0;
  double E_x = 0, E_y = 0, E_z = 0;
  double X = 0, Y = 0, Z = 0;
  double time = 0, step = 0;
  double E_xo = 0, E_yo = 0, E_zo = 0;
  double B_xo = 0, B_yo = 0, B_zo = 0;
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

int dialog::run() {
  // Empty the trajectory file; a file that cannot be created or emptied
  // would lose every line of the run, so say so before asking anything.
  {
    errno = 0;
    std::ofstream Zapis(kZapis, std::ios::out | std::ios::trunc);
    if (!Zapis) {
      int err = errno;
      put(err_, tekst::oshibka_sozdaniya);
      err_ << kZapis;
      put(err_, tekst::kavychka_dvoetochie);
      err_ << (err != 0 ? std::strerror(err) : "unknown error") << std::endl;
      return 1;
    }
  }
  // Fails harmlessly where there is no such locale; the number format and
  // the number reading do not depend on the C locale either way.
  std::setlocale(LC_ALL, "RUS");

  const int n = menu();
  if (n == 1) return odnorodnoe();
  if (n == 2) return standartnoe();
  if (n == 3) return proizvolnoe();
  return 0;
}

// The menu until the choice is 3 or less.  An answer that is not a number,
// too large, or missing ends the program like choice 0 (instead of showing
// the menu for ever); at a terminal only the end of input does, and any
// other unreadable answer brings a hint and the menu again.
int dialog::menu() {
  int n = 0;
  for (;;) {
    prompt(tekst::menu);
    prompt(tekst::menu1);
    prompt(tekst::menu2);
    prompt(tekst::menu3);
    const answers::outcome o = in_.whole(n);
    if (o == answers::outcome::ended) return 0;
    if (o == answers::outcome::refused) {
      out_.flush();
      put(err_, tekst::ne_punkt);
      err_ << in_.typed_text();
      put(err_, tekst::ne_punkt2);
      err_ << std::endl;
      continue;
    }
    if (n <= 3) return n;
  }
}

// Time, then step.  At a terminal a time below zero, a step that is not
// above zero, and a pair that would make more steps than the step counter
// holds are asked again, each with its reason; piped input takes any
// value (the step count rule says what a run then does).
bool dialog::time_and_step() {
  for (;;) {
    for (;;) {
      if (!scalar(tekst::vremya, tekst::chto_vremya, time)) return false;
      if (!in_.typed() || (time >= 0 && std::isfinite(time))) break;
      hint(tekst::vremya_neverno);
    }
    for (;;) {
      if (!scalar(tekst::shag, tekst::chto_shag, step)) return false;
      if (!in_.typed() || (step > 0 && std::isfinite(step))) break;
      hint(tekst::shag_neveren);
    }
    // With both positive and finite, the most negative count means that
    // the quotient left the 32-bit range.
    if (!in_.typed() || step_count(amount_double(time, step)) != INT32_MIN) return true;
    hint(tekst::mnogo_shagov);
  }
}

// The model's run, with the status line when standard error is a terminal.
void dialog::simulate(pole& p, void (pole::*model)()) {
  if (!err_terminal_ || p.amount <= 0) {
    (p.*model)();
    return;
  }
  progress_line line(out_, err_, p.amount);
  p.progress = &progress_line::tick;
  p.progress_context = &line;
  (p.*model)();
  p.progress = nullptr;
  line.erase();
}

// The final append; 0 when every append went well, otherwise 1 after the
// message.  At a terminal the last line says where the result is.
int dialog::finish(pole& p) {
  if (p.oshibka == 0) p.zapis(kZapis);
  if (p.oshibka == 0) {
    if (err_terminal_) {
      const long long lines = (p.amount > 0 ? static_cast<long long>(p.amount) : 0) + 1;
      out_.flush();
      put(err_, tekst::v_faile);
      err_ << kZapis;
      put(err_, tekst::v_faile2);
      err_ << lines;
      put(err_, lines_word(lines));
      err_ << std::endl;
    }
    return 0;
  }
  out_.flush();
  put(err_, tekst::oshibka_zapisi);
  err_ << kZapis;
  put(err_, tekst::kavychka_dvoetochie);
  err_ << std::strerror(p.oshibka);
  put(err_, tekst::oshibka_zapisi2);
  err_ << std::endl;
  return 1;
}

int dialog::odnorodnoe() {
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!triple(tekst::elektr, tekst::chto_elektr, E_x, E_y, E_z)) return 1;
  if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
  if (!time_and_step()) return 1;
  out_.flush();
  pole odno(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
            E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  simulate(odno, &pole::odnorodnoe);
  return finish(odno);
}

int dialog::standartnoe() {
  // The field of a point source is undefined on the point itself, so the
  // pair is asked again until the two differ (a nan makes them differ).
  for (;;) {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
    if (!(X == E_xo && Y == E_yo && Z == E_zo)) break;
    hint(tekst::v_istochnike);
  }
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!time_and_step()) return 1;
  out_.flush();
  pole stand(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
             E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  simulate(stand, &pole::standartnoe);
  return finish(stand);
}

int dialog::proizvolnoe() {
  // The position may lie on neither source point; the two points may
  // coincide with each other.
  for (;;) {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
    if (!triple(tekst::magn_tochka, tekst::chto_magn, B_xo, B_yo, B_zo))
      return 1;
    if (!((X == E_xo && Y == E_yo && Z == E_zo) || (X == B_xo && Y == B_yo && Z == B_zo)))
      break;
    hint(tekst::v_istochnike);
  }
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  // Six exponents, on one line or several, not echoed.
  double n[6];
  if (!ask(tekst::stepeni, tekst::chto_stepeni, kind::exponents, n, 6)) return 1;
  a = n[0];
  b = n[1];
  c = n[2];
  d = n[3];
  e = n[4];
  f = n[5];
  if (!time_and_step()) return 1;
  out_.flush();
  pole proiz(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
             E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  simulate(proiz, &pole::proizvolnoe);
  return finish(proiz);
}


}  // namespace

// The whole program on given streams, with the answers read as piped input
// and no status line, so that a fuzzer can drive it.
int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err) {
  dialog dlg(in, out, err, false, false);
  return dlg.run();
}

// The same, with answers typed at a terminal (typed) and standard error on
// a terminal (err_terminal) as the caller found them.
int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err, bool typed,
                bool err_terminal) {
  dialog dlg(in, out, err, typed, err_terminal);
  return dlg.run();
}

// The arguments of a start with any: --help, --version or a refusal; the
// trajectory file is not touched.
int pole_command_line(int argc, char** argv) {
  const std::string arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    put(std::cout, tekst::spravka);
    std::cout << std::flush;
    return std::cout ? 0 : 1;
  }
  if (argc == 2 && arg == "--version") {
    std::cout << "pole " << POLE_VERSION << std::endl;
    return std::cout ? 0 : 1;
  }
  const bool known = arg == "--help" || arg == "-h" || arg == "--version";
  put(std::cerr, tekst::neizvestnyi);
  std::cerr << argv[known ? 2 : 1];
  put(std::cerr, tekst::neizvestnyi2);
  std::cerr << std::endl;
  return 2;
}

#ifndef POLE_NO_MAIN
namespace {

namespace tekst {
const char* const oshibka_vyvoda = "Ошибка записи в стандартный вывод: ";
}  // namespace tekst

// Passes every output on to the stream's own buffer unchanged (stdio keeps
// doing the buffering) and notes the error number of the first output that
// failed, which the stream itself forgets.
class noted_output : public std::streambuf {
 public:
  explicit noted_output(std::ostream& s) : s_(s), to_(s.rdbuf(this)) {}
  ~noted_output() override { s_.rdbuf(to_); }
  noted_output(const noted_output&) = delete;
  noted_output& operator=(const noted_output&) = delete;
  int error() const { return err_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const int saved = errno;
    errno = 0;
    const int_type r = to_->sputc(traits_type::to_char_type(c));
    note(traits_type::eq_int_type(r, traits_type::eof()), saved);
    return r;
  }
  std::streamsize xsputn(const char* p, std::streamsize n) override {
    const int saved = errno;
    errno = 0;
    const std::streamsize r = to_->sputn(p, n);
    note(r != n, saved);
    return r;
  }
  int sync() override {
    const int saved = errno;
    errno = 0;
    const int r = to_->pubsync();
    note(r != 0, saved);
    return r;
  }

 private:
  void note(bool failed, int saved) {
    if (failed && err_ == 0) err_ = errno != 0 ? errno : EIO;
    errno = saved;
  }
  std::ostream& s_;
  std::streambuf* to_;
  int err_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // A Windows process may start with the x87 set to 53 bits.
  x87_mend();
  if (argc > 1) return pole_command_line(argc, argv);
#ifdef SIGXFSZ
  // Past a file size limit (ulimit -f) the append then fails with EFBIG and
  // ends the run with a message, instead of the signal killing the program
  // with half a line in the file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  finish_appends_before_stop_signals();
  int status;
  int err;
  {
    noted_output out(std::cout);
    // Whether a person types the answers is decided once, here.
    status = pole_dialog(std::cin, std::cout, std::cerr, input_is_terminal(),
                         errors_go_to_terminal());
    // Standard output is tested once, at the end, as the standard tools do:
    // a full disk or a closed descriptor must not pass for success.
    std::cout.flush();
    err = out.error();
    if (err == 0 && !std::cout) err = EIO;
  }
  if (err == 0) return status;
  put(std::cerr, tekst::oshibka_vyvoda);
  std::cerr << std::strerror(err) << '.' << std::endl;
  return 1;
}
#endif
