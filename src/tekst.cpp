/*
 * Holds every message of the program as UTF-8 text with named places in braces, and the functions
 * that fill and write them. write(), line() and fill() all go through walk(), which splits a
 * message into literal runs and filled places. write() sends the runs and the catalogue texts line
 * by line through text_out() to konsol_write(), while raw values go to the stream as bytes; fill()
 * only joins bytes into a string. prichina() turns an error number into a text for {reason}, and
 * lines_message(), duration_text() and size_text() choose or build pieces that other messages
 * embed. No state is shared between calls, since every text here is a constant.
 */
#include "tekst.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "konsol.h"

namespace tekst {

// The line breaks sit inside the one text: text_out() passes each of the four lines to
// konsol_write() separately and writes every '\n' as the stream's own line end.
const char* const menu =
    "Выберете поле, в которое вы хотите поместить частицу: \n"
    "1) Однородное;\n"
    "2) Стандартное;\n"
    "3) Произвольное.";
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

const char* const chto_skorost = "начальные координаты скорости";
const char* const chto_magn = "начальные координаты магнитного поля";
const char* const chto_elektr = "начальные координаты электрического поля";
const char* const chto_polozhenie = "начальное положение частицы";
const char* const chto_stepeni = "степени a, b, c, d, e, f";
const char* const chto_vremya = "время";
const char* const chto_shag = "шаг по времени";
const char* const chto_prodolzhit = "продолжить ли расчёт";

const char* const oshibka_chteniya =
    "pole: не удалось прочитать «{what}» (ввод закончился или это не число), "
    "расчёт не выполнен.";
const char* const oshibka_sozdaniya = "pole: не удалось создать или очистить файл «{file}»: {reason}.";
const char* const oshibka_zapisi = "pole: ошибка записи в файл «{file}»: {reason}. Расчёт остановлен.";
const char* const oshibka_vyvoda = "pole: ошибка записи в стандартный вывод: {reason}.";
const char* const oshibka_vvoda = "pole: ошибка чтения стандартного ввода: {reason}. Расчёт не выполнен.";
const char* const fail_zanyat =
    "pole: файл «{file}» сейчас записывает другой запуск программы (процесс {pid}); "
    "дождитесь его конца или запустите программу в другой папке. Расчёт не выполнен.";
const char* const fail_zanyat_bez_nomera =
    "pole: файл «{file}» сейчас записывает другой запуск программы; "
    "дождитесь его конца или запустите программу в другой папке. Расчёт не выполнен.";
// {pid} stands twice. walk() fills every occurrence of a named place, so one raw("pid", ...) fills
// both the process number and the kill command.
const char* const fail_zanyat_ostanovlen =
    "pole: файл «{file}» держит другой запуск программы (процесс {pid}), но он остановлен (Ctrl-Z) "
    "и сам не закончится: верните его командой fg в окне, где он запущен, или завершите командой "
    "kill -9 {pid}. Расчёт не выполнен.";
const char* const ne_obychnyi_fail =
    "pole: «{file}» — не обычный файл, а именованный канал (FIFO) или сокет: траекторию в него "
    "не записать; удалите его или запустите программу в другой папке. Расчёт не выполнен.";
// {fixed} stands before {typed}. walk() fills places in the order they appear in the message, not
// in the order of the call's list, so callers may pass the places in any order.
const char* const zapyataya_v_otvetah =
    "pole: десятичный разделитель — точка: «{fixed}» вместо «{typed}». Расчёт не выполнен.";
const char* const razdeliteli_v_otvetah =
    "pole: числа разделяются пробелами: «{fixed}» вместо «{typed}». Расчёт не выполнен.";
const char* const razdeliteli_v_otvetah_bez =
    "pole: числа разделяются пробелами, а не запятыми, точками с запятой или скобками: «{typed}». "
    "Расчёт не выполнен.";
const char* const kodirovka_utf16 =
    "pole: ответы записаны в кодировке UTF-16; сохраните их в кодировке ANSI или UTF-8, "
    "расчёт не выполнен.";

const char* const ne_prochitan_vektor =
    "Не удалось прочитать «{typed}»: введите три числа через пробел "
    "(десятичный разделитель: точка).";
const char* const ne_prochitano_chislo =
    "Не удалось прочитать «{typed}»: введите одно число (десятичный разделитель: точка).";
const char* const ne_prochitany_stepeni =
    "Не удалось прочитать «{typed}», {which} из шести чисел: введите все шесть "
    "заново, через пробел (десятичный разделитель: точка).";
const char* const veliko_vektor =
    "Число «{typed}» слишком велико: введите три числа через пробел "
    "(десятичный разделитель: точка).";
const char* const veliko_chislo =
    "Число «{typed}» слишком велико: введите одно число (десятичный разделитель: точка).";
const char* const veliko_stepeni =
    "Число «{typed}», {which} из шести, слишком велико: введите все шесть "
    "заново, через пробел (десятичный разделитель: точка).";
const char* const zapyataya = "Десятичный разделитель: точка. Введите «{fixed}» вместо «{typed}».";
const char* const ne_punkt =
    "«{typed}» не номер поля: выберите 1, 2 или 3 (0 или меньше завершает программу).";
const char* const vremya_neverno = "Время должно быть неотрицательным числом.";
const char* const shag_neveren = "Шаг по времени должен быть больше нуля.";
const char* const mnogo_shagov =
    "При таком времени и шаге больше 2147483647 шагов: введите время и шаг ещё раз.";
const char* const v_istochnike =
    "Начальное положение совпадает с источником поля, где поле не определено: "
    "введите их ещё раз.";

const char* const lishnee_vektor =
    "Лишнее в строке: «{typed}». Введите только три числа через пробел.";
const char* const lishnee_chislo = "Лишнее в строке: «{typed}». Введите только одно число.";
const char* const lishnee_stepeni =
    "Лишнее в строке: «{typed}». Введите только шесть чисел через пробел.";
const char* const lishnee_punkt =
    "Лишнее в строке: «{typed}». Введите только номер поля: 1, 2 или 3.";
const char* const razdeliteli = "Числа разделяются пробелами. Введите «{fixed}» вместо «{typed}».";
// Indexed 0 to 5 for the first to the sixth exponent; the index must stay below 6 because the
// array has no guard.
const char* const ordinal[6] = {"первое", "второе", "третье", "четвёртое", "пятое", "шестое"};
const char* const znak_nerazryvnyi = "неразрывный пробел ({code})";
const char* const znak_uzkii = "узкий неразрывный пробел ({code})";
const char* const znak_probel = "особый пробел ({code})";
const char* const znak_nevidimyi = "невидимый знак ({code})";
const char* const znak_minus = "знак минус «{glyph}» ({code})";
const char* const znak_tire = "тире или дефис «{glyph}» ({code})";
const char* const znak_bukva = "русская буква «{glyph}» ({code})";
const char* const znak_shirokii = "широкий знак «{glyph}» ({code})";
const char* const znak_drugoi = "знак «{glyph}» ({code})";
// Has a blank on each side, so it joins the last two names directly, e.g. "A и B".
const char* const i_eshche = " и ";
const char* const prochitano_kak = "Прочитано как «{fixed}»: вместо обычных знаков в ответе {list}.";
const char* const pokhozhie_znaki =
    "В ответе {list}: они только похожи на обычные знаки. Наберите ответ с клавиатуры.";
// {word} and {names} touch with no blank between them, because the names carry their own leading
// blank or are empty.
const char* const eshche = "ещё {count} {word}{names}: ";
const char* const chislo_1 = "число";
const char* const chisla_2_4 = "числа";
const char* const chisel_5 = "чисел";
const char* const nomer_polya = "номер поля (1, 2 или 3): ";
const char* const y_neodnoznachno =
    "«{typed}» — это и «yes», и «н» в русской раскладке: ответьте «да» или «нет».";
const char* const otbrosheno =
    "Строки, введённые после него, отброшены: ответьте на этот вопрос заново.";
const char* const konec_vvoda =
    "pole: ввод закончился ({key}) до ответа «{what}», расчёт не выполнен.";
#ifdef _WIN32
// Chosen at compile time so that the message names the key that ends console input on that
// platform.
const char* const klavisha_konca = "Ctrl-Z";
#else
const char* const klavisha_konca = "Ctrl-D";
#endif
const char* const fail_sokhranen = "Файл «{file}» не изменён: в нём результат прошлого запуска.";
const char* const prervano_fail_sokhranen =
    "Программа прервана; файл «{file}» не изменён: в нём результат прошлого запуска.";

const char* const raschet =
    "Расчёт: время {time}, шаг {step}{exponents}; число шагов {count}, файл до {size}.";
// Starts with ", " so that it follows {step} in raschet directly; when {exponents} is filled with
// nothing, raschet reads on to "; число шагов" with no gap.
const char* const stepeni_v_stroke = ", степени {list}";
// The four sizes are kept in this order in size_text()'s units array, which its unit counter u
// indexes from 0 to 3.
const char* const bait = "{n} Б";
const char* const kilobait = "{n} КБ";
const char* const megabait = "{n} МБ";
const char* const gigabait = "{n} ГБ";
const char* const bolshoi_raschet =
    "Большой расчёт: строк в файле {lines}, до {size}, время около {duration}.";
const char* const prodolzhit = "Продолжить? [д/н]";
const char* const da_ili_net = "Ответьте «д» (да) или «н» (нет).";
const char* const ne_pomestitsya =
    "Расчёт не поместится на диск: нужно до {size}, свободно {free}. "
    "Введите время и шаг ещё раз.";
// The page (the program in a browser): the file is in the browser's
// memory, not on a disk, and the page names where it is kept.
const char* const bolshoi_raschet_v_pamyati =
    "Большой расчёт: строк в файле {lines}, до {size}, в памяти браузера до {memory}, "
    "время около {duration}.";
const char* const ne_pomestitsya_v_pamyat =
    "Расчёт не поместится в память браузера: странице нужно до {size}, а ей доступно "
    "около {free}. Введите время и шаг ещё раз.";
// {done} is used twice, for the steps finished and for the whole lines in the file, so one place
// fills both.
const char* const prervan_raschet =
    "Расчёт прерван после шага {done} из {total}; целых строк в файле «{file}»: {done}.";
const char* const smotret_oba =
    "Посмотреть: plot-trajectory {file} (рисунок PNG) или view-trajectory {file} (в браузере).";
const char* const smotret_plot = "Посмотреть: plot-trajectory {file} (рисунок PNG).";
const char* const smotret_view = "Посмотреть: view-trajectory {file} (в браузере).";
const char* const smotret_stranitsa = "Посмотреть: откройте в браузере {page} и выберите в нём файл «{file}».";

const char* const progress = "Шаг {done} из {total} ({percent} %), осталось {left}";
const char* const sekundy = "{s} с";
const char* const minuty = "{min} мин {s} с";
const char* const chasy = "{h} ч {min} мин";

// One of the three forms is picked by lines_message() from the count's last digits.
const char* const v_faile_stroka = "В файле «{file}» теперь {count} строка.";
const char* const v_faile_stroki = "В файле «{file}» теперь {count} строки.";
const char* const v_faile_strok = "В файле «{file}» теперь {count} строк.";
const char* const fail_izmenen =
    "Файл «{file}» изменён во время расчёта (переименован, удалён или дописан другой программой): "
    "строк в нём сейчас {lines}, строк расчёта {count}.";

// Parallel to v_faile_stroka, _stroki and _strok; page_lines_message() maps each of those to its
// page form.
const char* const v_stranitse_stroka =
    "В файле «{file}» теперь {count} строка; он хранится в этой странице, "
    "«Скачать Zapis.txt» сохраняет его на компьютер.";
const char* const v_stranitse_stroki =
    "В файле «{file}» теперь {count} строки; он хранится в этой странице, "
    "«Скачать Zapis.txt» сохраняет его на компьютер.";
const char* const v_stranitse_strok =
    "В файле «{file}» теперь {count} строк; он хранится в этой странице, "
    "«Скачать Zapis.txt» сохраняет его на компьютер.";

const char* const zakryt_okno = "Нажмите Enter, чтобы закрыть окно.";

// The keys, the line editing and the tools of the help differ between
// the platforms; the rest is the same.
#ifdef _WIN32
#define POLE_HELP_KEYS "Ctrl-C и Ctrl-Z"
// These macros are spliced as string literals into spravka below and are undefined right after it,
// so only that text uses them; each one ends in its own '\n'.
#define POLE_HELP_EDITING                                                          \
  "Стрелки вверх и вниз в окне консоли возвращают прежние строки.\n"
#define POLE_HELP_LOOK                                                             \
  "Посмотреть результат: откройте pole-viewer.html (он лежит рядом с pole.exe)\n" \
  "в браузере и выберите в нём файл Zapis.txt.\n"
#else
#define POLE_HELP_KEYS "Ctrl-C и Ctrl-D"
#define POLE_HELP_EDITING                                                          \
  "Со сборкой с libedit стрелки редактируют строку, а стрелка вверх\n"            \
  "возвращает прежние ответы на тот же вопрос.\n"
#define POLE_HELP_LOOK                                                             \
  "Посмотреть результат: plot-trajectory Zapis.txt (рисунок PNG) или\n"           \
  "view-trajectory Zapis.txt (в браузере).\n"
#endif
// One text built by joining adjacent literals and the platform macros. It has no named places, so
// a call with no places writes it unchanged.
const char* const spravka =
    "Использование: pole [ФАЙЛ_ОТВЕТОВ | --help | --version]\n"
    "\n"
    "Моделирует движение заряженной частицы в электрическом и магнитном полях\n"
    "и записывает траекторию, по строке на каждый шаг, в файл «Zapis.txt»\n"
    "в текущей папке. Ответы вводятся с клавиатуры или подаются из файла:\n"
    "pole < answers.txt или pole answers.txt (так же и файл, перетащенный\n"
    "на программу). Вектор: три числа через пробел; десятичный разделитель:\n"
    "точка.\n"
    "\n"
    "С клавиатуры в строке стоит только ответ (числа вектора можно ввести и\n"
    "на нескольких строках: программа пишет, сколько ещё чисел нужно). Неверный\n"
    "ответ запрашивается снова с подсказкой, а строки, вставленные после него,\n"
    "отбрасываются. Расчёт больше чем на 10000000 строк начинается только\n"
    "после вопроса «Продолжить? [д/н]», а тот, которому не хватит места\n"
    "на диске, не начинается: время и шаг запрашиваются снова. Файл\n"
    "«Zapis.txt» очищается, только когда введены все ответы: выход из меню,\n"
    POLE_HELP_KEYS " до этого оставляют в нём результат прошлого запуска.\n"
    POLE_HELP_EDITING
    "\n"
    "Запуск с ответами из файла сразу очищает «Zapis.txt». Ответы читаются\n"
    "подряд, через любые пробелы и концы строк, и ничего не переспрашивается.\n"
    "Число читается до первого знака, который не может его продолжить:\n"
    "«1x» читается как 1, а «x» остаётся следующему ответу. Десятичная\n"
    "запятая сразу после числа («0,01», «1,5 0 0») и запятые между числами\n"
    "вектора («1,0,0») останавливают программу с подсказкой и кодом 1, ничего\n"
    "не рассчитав. Ответ, который прочитать нельзя (слово, «, 01», конец\n"
    "файла), тоже останавливает программу: в меню молча, с кодом 0, после\n"
    "выбора поля с сообщением и кодом 1.\n"
    "\n"
    "Пока программа работает, файл «Zapis.txt» занят ею: второй запуск в той же\n"
    "папке сразу завершается с сообщением и кодом 1.\n"
    "\n"
    POLE_HELP_LOOK
    "\n"
    "Код завершения: 0, когда расчёт выполнен или выбран выход из меню;\n"
    "1, когда после выбора поля ответ не прочитан или ввод закончился, либо\n"
    "файл не удалось записать или он занят; 2 при неверном аргументе командной\n"
    "строки или файле ответов, который не открывается.\n"
    "\n"
    "Переменная окружения PRINTF_EXPONENT_DIGITS, начинающаяся с 0, 1 или 2,\n"
    "печатает порядок числа двумя цифрами (1e+06) вместо трёх (1e+006).\n"
    "\n"
    "  -h, --help   эта справка\n"
    "  --version    версия программы";
#undef POLE_HELP_KEYS
#undef POLE_HELP_EDITING
#undef POLE_HELP_LOOK
const char* const versiya = "pole {version}";
const char* const neizvestnyi = "pole: неизвестный аргумент «{arg}». Справка: pole --help.";
const char* const otvety_ne_otkryty = "pole: не удалось открыть файл ответов «{arg}»: {reason}.";
// Filled with {arg} as typed on the command line and {file} as the trajectory file's name.
const char* const otvety_v_zapisi =
    "pole: «{arg}» — это файл траектории «{file}»: он очищается при запуске, ответы из него "
    "не читаются. Расчёт не выполнен.";

const char* const net_mesta = "на диске нет места";
const char* const slishkom_bolshoi = "файл больше, чем позволено";
const char* const kvota = "исчерпана дисковая квота";
const char* const tolko_chtenie = "диск доступен только для чтения";
const char* const oshibka_vvoda_vyvoda = "ошибка ввода-вывода";
const char* const eto_papka = "это папка";
const char* const net_faila = "нет такого файла или папки";
const char* const ne_papka = "часть пути — не папка";
const char* const potok_zakryt = "поток закрыт";
const char* const kanal_zakryt = "читающая сторона канала закрыта";
const char* const net_chitatelya = "канал никто не читает";
const char* const tolko_zapis = "открыт только для записи";
const char* const mnogo_failov = "открыто слишком много файлов";
const char* const net_dostupa =
    "нет доступа: файл открыт в другой программе (закройте её) или защищён от записи";
const char* const net_prav = "нет прав на запись";
const char* const ne_razresheno = "действие не разрешено";

// Maps the listed error numbers to the catalogue's texts; any other number gets std::strerror's
// text, which is in the C library's own language, not the catalogue's.
const char* prichina(int err) {
  switch (err) {
    case ENOSPC: return net_mesta;
    case EFBIG: return slishkom_bolshoi;
#ifdef EDQUOT
    // Compiled only where the C library defines EDQUOT (and, below, ENXIO); on other platforms
    // such a number goes to the default case.
    case EDQUOT: return kvota;
#endif
    case EROFS: return tolko_chtenie;
    case EIO: return oshibka_vvoda_vyvoda;
    case EISDIR: return eto_papka;
    case ENOENT: return net_faila;
    case ENOTDIR: return ne_papka;
    case EBADF: return potok_zakryt;
    case EPIPE: return kanal_zakryt;
#ifdef ENXIO
    case ENXIO: return net_chitatelya;
#endif
    case EMFILE: return mnogo_failov;
#ifdef _WIN32
    // A Windows program that holds a file without letting others write
    // (a spreadsheet program, a viewer) gives this as well.
    case EACCES: return net_dostupa;
#else
    case EACCES: return net_prav;
#endif
    case EPERM: return ne_razresheno;
    // The pointer returned here belongs to the C library, not to the catalogue, so it is used as
    // raw bytes rather than as a converted text.
    default: return std::strerror(err);
  }
}

// Any kind other than vektor and chislo, which is shest, gives the exponents' text;
// slishkom_veliko() and lishnee() below follow the same rule.
const char* ne_prochitano(otvet k) {
  return k == otvet::vektor ? ne_prochitan_vektor : k == otvet::chislo ? ne_prochitano_chislo : ne_prochitany_stepeni;
}
const char* slishkom_veliko(otvet k) {
  return k == otvet::vektor ? veliko_vektor : k == otvet::chislo ? veliko_chislo : veliko_stepeni;
}
const char* lishnee(otvet k) {
  return k == otvet::vektor ? lishnee_vektor : k == otvet::chislo ? lishnee_chislo : lishnee_stepeni;
}

namespace {

// Calls literal(begin, end) for each run of the message's own text and
// value(place) for each named place that is filled, in order.
template <class Literal, class Value>
void walk(const char* message, std::initializer_list<place> places, Literal literal,
          Value value) {
  const std::string_view m(message);
  std::size_t from = 0;  // start of the literal run not yet passed on
  std::size_t i = 0;
  // Each '{' is paired with the first '}' after it, so "{a{b}" gives the name "a{b". A '{' with no
  // '}' after it ends the search, and the rest goes out as one literal.
  while ((i = m.find('{', i)) != std::string_view::npos) {
    const std::size_t close = m.find('}', i);
    if (close == std::string_view::npos) break;
    const std::string_view name = m.substr(i + 1, close - i - 1);
    // The loop does not stop at the first match, so if two places share a name, the last one in
    // the list fills it.
    const place* filled = nullptr;
    for (const place& p : places)
      if (name == p.name) filled = &p;
    if (filled == nullptr) {
      // from is not moved, so the unfilled "{name}" stays in the literal run. For "a {x} b {y}"
      // with only x filled, the calls are literal "a ", value x, then literal " b {y}".
      i = close + 1;  // not a place of this call: stays in the text
      continue;
    }
    // Can be an empty run, when a place opens the message or two places are adjacent; text_out()
    // writes nothing for empty text.
    literal(m.substr(from, i - from));
    value(*filled);
    from = i = close + 1;
  }
  // Always called, even with an empty tail, so each call ends with a literal.
  literal(m.substr(from));
}

// A text through the console, its line ends through the stream as a
// line end is written everywhere else: a Windows console gets each line's
// text in one WriteConsoleW call and the line end as the stream's own, so
// that a line ending in a blank keeps it on the screen.
void text_out(std::ostream& out, std::string_view utf8) {
  // Splits at each '\n'. For "a\n\nb" it writes "a", a line end, a second line end with no call
  // for the empty line, and then "b".
  for (;;) {
    const std::size_t end = utf8.find('\n');
    const std::string_view one = utf8.substr(0, end);
    // The copy into std::string gives konsol_write() a null-terminated text, which a string_view
    // slice does not have.
    if (!one.empty()) konsol_write(out, std::string(one).c_str());
    if (end == std::string_view::npos) return;
    out << '\n';
    utf8.remove_prefix(end + 1);
  }
}

}  // namespace

void write(std::ostream& out, const char* message, std::initializer_list<place> places) {
  walk(
      message, places, [&](std::string_view s) { text_out(out, s); },
      [&](const place& p) {
        // Catalogue texts pass through text_out() for the console's conversion; raw values skip
        // konsol_write() and reach the stream as bytes.
        if (p.is_text)
          text_out(out, p.value);
        else
          out << p.value;
      });
}

void line(std::ostream& out, const char* message, std::initializer_list<place> places) {
  write(out, message, places);
  // std::endl writes the line end and flushes, so a message reaches the terminal before the
  // program waits for input or exits.
  out << std::endl;
}

std::string fill(const char* message, std::initializer_list<place> places) {
  std::string s;
  // Joins literal runs and values as bytes and ignores is_text, so no console conversion happens
  // here. The result stays UTF-8 and is written later through part().
  walk(
      message, places, [&](std::string_view v) { s += v; },
      [&](const place& p) { s += p.value; });
  return s;
}

const char* lines_message(long long count) {
  // Russian plural agreement: a count ending in 1 (but not 11) takes the singular, and one ending
  // in 2 to 4 (but not 12 to 14) takes the few-form. So 21 gives stroka and 112 gives strok. A
  // negative count has a remainder of 0 or less in C++, so it always gives strok.
  const long long last = count % 10, last2 = count % 100;
  if (last == 1 && last2 != 11) return v_faile_stroka;
  if (last >= 2 && last <= 4 && (last2 < 12 || last2 > 14)) return v_faile_stroki;
  return v_faile_strok;
}

const char* page_lines_message(long long count) {
  const char* const m = lines_message(count);
  // Compares pointers, not contents: it relies on lines_message() returning one of the three
  // catalogue constants.
  return m == v_faile_stroka ? v_stranitse_stroka : m == v_faile_stroki ? v_stranitse_stroki : v_stranitse_strok;
}

std::string duration_text(long long seconds) {
  // Pads values under 10 with a leading zero, so 5 becomes "05"; this pad is applied only to the
  // fields after the first.
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // The std::to_string temporaries that the places view last until the end of the full expression,
  // which covers the fill() that reads them. A place kept beyond that expression would view a
  // destroyed string. Negative seconds also take this form.
  if (seconds < 60) return fill(sekundy, {raw("s", std::to_string(seconds))});
  if (seconds < 3600)
    return fill(minuty, {raw("min", std::to_string(seconds / 60)), raw("s", two(seconds % 60))});
  // Seconds are dropped, not rounded, in this form: 3661 gives 1 h and 3661 / 60 % 60 = 1 min,
  // written "1 ч 01 мин".
  return fill(chasy, {raw("h", std::to_string(seconds / 3600)), raw("min", two(seconds / 60 % 60))});
}

std::string size_text(long long bytes) {
  const char* const units[] = {bait, kilobait, megabait, gigabait};
  long long n = bytes;
  int u = 0;
  // Stops at u = 3, so sizes beyond gigabytes stay in ГБ: 5000000000000 bytes give "5000 ГБ". A
  // negative size skips the loop and is written in bytes.
  while (n >= 1000 && u < 3) {
    // Rounds up at every division, which can carry into the next unit. 999500 becomes (999500 +
    // 999) / 1000 = 1000 КБ, then (1000 + 999) / 1000 = 1, giving "1 МБ".
    n = (n + 999) / 1000;
    ++u;
  }
  return fill(units[u], {raw("n", std::to_string(n))});
}

}  // namespace tekst
