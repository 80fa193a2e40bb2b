// The console dialogue: empties the trajectory file, shows the field menu,
// reads the chosen model's inputs with an echo of every vector, builds the
// record, runs it and appends the final position once more.
//
// Input that fails (a word where a number is due, a number too large for
// its type) or ends is never taken for a zero: at the menu it ends the
// program as choice 0 does; after a model is chosen it stops the dialogue
// with a message on standard error, nothing is computed and the exit status
// is 1.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "append.h"
#include "format.h"
#include "pole.h"

namespace {

// Every text of the program, in UTF-8; written as Windows-1251 on Windows.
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
}  // namespace tekst

#ifdef _WIN32
// UTF-8 to Windows-1251 for the few characters the texts use: Cyrillic
// letters, Ё/ё and the guillemets; anything else is ASCII and passes as it is.
std::string to_cp1251(const char* s) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p != 0) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    unsigned cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    p += 2;
    unsigned char c = '?';
    if (cp >= 0x410 && cp <= 0x44F) c = static_cast<unsigned char>(cp - 0x410 + 0xC0);
    else if (cp == 0x401) c = 0xA8;
    else if (cp == 0x451) c = 0xB8;
    else if (cp == 0xAB) c = 0xAB;
    else if (cp == 0xBB) c = 0xBB;
    out += static_cast<char>(c);
  }
  return out;
}
#endif

void put(std::ostream& out, const char* text) {
#ifdef _WIN32
  out << to_cp1251(text);
#else
  out << text;
#endif
}

class dialog {
 public:
  dialog(std::istream& in, std::ostream& out, std::ostream& err)
      : in_(in), out_(out), err_(err), exp_digits_(exponent_digits()) {}

  // A prompt on a line of its own; the answer follows on the next line.
  void prompt(const char* text) {
    put(out_, text);
    out_ << '\n';
  }

  // Prompt, three doubles x, y, z, echo line "(x;y;z)".  False, with the
  // message on standard error, when the input failed or ended.
  bool triple(const char* text, const char* what, double& x, double& y,
              double& z) {
    prompt(text);
    if (!(in_ >> x >> y >> z)) return failed(what);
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
    prompt(text);
    if (!(in_ >> v)) return failed(what);
    return true;
  }

  bool failed(const char* what) {
    out_.flush();
    put(err_, tekst::oshibka_chteniya);
    put(err_, what);
    put(err_, tekst::oshibka_chteniya2);
    err_ << std::endl;
    return false;
  }

  // 0 when every append went well, otherwise 1 after the message.
  int finish(pole& p) {
    if (p.oshibka == 0) p.zapis(kZapis);
    if (p.oshibka == 0) return 0;
    out_.flush();
    put(err_, tekst::oshibka_zapisi);
    err_ << kZapis;
    put(err_, tekst::kavychka_dvoetochie);
    err_ << std::strerror(p.oshibka);
    put(err_, tekst::oshibka_zapisi2);
    err_ << std::endl;
    return 1;
  }

  int run();

 private:
  int odnorodnoe();
  int standartnoe();
  int proizvolnoe();

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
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

  int n = 0;
  do {
    prompt(tekst::menu);
    prompt(tekst::menu1);
    prompt(tekst::menu2);
    prompt(tekst::menu3);
    // A menu answer that is not a number, too large, or missing ends the
    // program like choice 0, instead of showing the menu for ever.
    if (!(in_ >> n)) return 0;
  } while (n > 3);

  if (n == 1) return odnorodnoe();
  if (n == 2) return standartnoe();
  if (n == 3) return proizvolnoe();
  return 0;
}

int dialog::odnorodnoe() {
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!triple(tekst::elektr, tekst::chto_elektr, E_x, E_y, E_z)) return 1;
  if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
  if (!scalar(tekst::vremya, tekst::chto_vremya, time)) return 1;
  if (!scalar(tekst::shag, tekst::chto_shag, step)) return 1;
  out_.flush();
  pole odno(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
            E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  odno.odnorodnoe();
  return finish(odno);
}

int dialog::standartnoe() {
  // The field of a point source is undefined on the point itself, so the
  // pair is asked again until the two differ (a nan makes them differ).
  do {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
  } while (X == E_xo && Y == E_yo && Z == E_zo);
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  if (!triple(tekst::magn, tekst::chto_magn, B_x, B_y, B_z)) return 1;
  if (!scalar(tekst::vremya, tekst::chto_vremya, time)) return 1;
  if (!scalar(tekst::shag, tekst::chto_shag, step)) return 1;
  out_.flush();
  pole stand(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
             E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  stand.standartnoe();
  return finish(stand);
}

int dialog::proizvolnoe() {
  // The position may lie on neither source point; the two points may
  // coincide with each other.
  do {
    if (!triple(tekst::polozhenie, tekst::chto_polozhenie, X, Y, Z)) return 1;
    if (!triple(tekst::elektr_tochka, tekst::chto_elektr, E_xo, E_yo, E_zo))
      return 1;
    if (!triple(tekst::magn_tochka, tekst::chto_magn, B_xo, B_yo, B_zo))
      return 1;
  } while ((X == E_xo && Y == E_yo && Z == E_zo) ||
           (X == B_xo && Y == B_yo && Z == B_zo));
  if (!triple(tekst::skorost, tekst::chto_skorost, V_x, V_y, V_z)) return 1;
  // Six exponents, on one line or several, not echoed.
  prompt(tekst::stepeni);
  if (!(in_ >> a >> b >> c >> d >> e >> f)) {
    failed(tekst::chto_stepeni);
    return 1;
  }
  if (!scalar(tekst::vremya, tekst::chto_vremya, time)) return 1;
  if (!scalar(tekst::shag, tekst::chto_shag, step)) return 1;
  out_.flush();
  pole proiz(E_x, E_y, E_z, V_x, V_y, V_z, B_x, B_y, B_z, X, Y, Z, step, time,
             E_xo, E_yo, E_zo, B_xo, B_yo, B_zo, a, b, c, d, e, f);
  proiz.proizvolnoe();
  return finish(proiz);
}

}  // namespace

// The whole program on given streams, so that a fuzzer can drive it.
int pole_dialog(std::istream& in, std::ostream& out, std::ostream& err) {
  dialog dlg(in, out, err);
  return dlg.run();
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

int main() {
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
    status = pole_dialog(std::cin, std::cout, std::cerr);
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
