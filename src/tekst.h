// The text catalogue: every message of the program, whole, in UTF-8, with
// named places such as {file} for what is filled in when it is written.
//
// A message reaches the console through konsol_write(), which converts it
// for the platform (UTF-8 on POSIX, WriteConsoleW or Windows-1251 on
// Windows).  What fills a place is either
//   - raw bytes (raw()): what the user typed, a system's error text, a
//     number or a file name, written to the stream exactly as they are; or
//   - another text of the catalogue (part()), converted like the message.
// A place the call does not fill is written as it stands ("{file}"), so a
// missing value shows in every test that compares the output.
//
//   tekst::line(std::cerr, tekst::oshibka_zapisi,
//               {tekst::raw("file", "Zapis.txt"), tekst::raw("reason", "File too large")});
//     writes "pole: ошибка записи в файл «Zapis.txt»: File too large. Расчёт
//     остановлен.\n"
//   tekst::line(std::cerr, tekst::oshibka_chteniya, {tekst::part("what", tekst::chto_vremya)});
//     writes "pole: не удалось прочитать «время» (ввод закончился или это не
//     число), расчёт не выполнен.\n"
#ifndef POLE_TEKST_H
#define POLE_TEKST_H

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tekst {

// The menu (four lines) and the prompts; each is followed by a line end.
extern const char* const menu;
extern const char* const skorost;
extern const char* const magn;
extern const char* const elektr;
extern const char* const polozhenie;
extern const char* const elektr_tochka;
extern const char* const magn_tochka;
extern const char* const stepeni;
extern const char* const vremya;
extern const char* const shag;

// What a failed read names, in {what} of oshibka_chteniya.
extern const char* const chto_skorost;
extern const char* const chto_magn;
extern const char* const chto_elektr;
extern const char* const chto_polozhenie;
extern const char* const chto_stepeni;
extern const char* const chto_vremya;
extern const char* const chto_shag;
extern const char* const chto_prodolzhit;

// Errors that end the program, all of one shape: the program's name, a
// colon, what went wrong and, where it matters, what was not done, each
// sentence ending in a full stop.  {what}, {file}, {reason}.
extern const char* const oshibka_chteniya;
extern const char* const oshibka_sozdaniya;
extern const char* const oshibka_zapisi;
extern const char* const oshibka_vyvoda;
// Standard input that cannot be read (a folder, closed, a failed read),
// not its end: {reason}.
extern const char* const oshibka_vvoda;
// Another program holds the trajectory file: with its process number
// ({pid}) where it is known, and without; and one that is stopped
// (Ctrl-Z) and will not end by itself, with how to go on or end it.
extern const char* const fail_zanyat;
extern const char* const fail_zanyat_bez_nomera;
extern const char* const fail_zanyat_ostanovlen;
// A FIFO or a socket in the trajectory file's place ({file}).
extern const char* const ne_obychnyi_fail;
// A decimal comma in piped answers: {fixed} is the number with a point;
// commas, semicolons or brackets between the numbers of a vector, with
// the answer in blanks ({fixed}) where it reads so, and without.
extern const char* const zapyataya_v_otvetah;
extern const char* const razdeliteli_v_otvetah;
extern const char* const razdeliteli_v_otvetah_bez;
// Answers in UTF-16 (a file saved so by a Windows tool): nothing is read.
extern const char* const kodirovka_utf16;

// Hints at a terminal, the typed text in {typed}: an answer that is not a
// number, or a number too large, for a vector, a single number and the six
// exponents ({which}: the number of the six that was refused); a decimal
// comma ({fixed} is the answer with points); a menu
// answer that is no choice.
extern const char* const ne_prochitan_vektor;
extern const char* const ne_prochitano_chislo;
extern const char* const ne_prochitany_stepeni;
extern const char* const veliko_vektor;
extern const char* const veliko_chislo;
extern const char* const veliko_stepeni;
extern const char* const zapyataya;
extern const char* const ne_punkt;
extern const char* const vremya_neverno;
extern const char* const shag_neveren;
extern const char* const mnogo_shagov;
extern const char* const v_istochnike;

// Hints for a typed line that holds more than the answer ({typed} is what
// was extra): at a vector, a single number, the six exponents and the menu.
extern const char* const lishnee_vektor;
extern const char* const lishnee_chislo;
extern const char* const lishnee_stepeni;
extern const char* const lishnee_punkt;

// What an answer is: the hints above by the kind of answer refused.
enum class otvet { vektor, chislo, shest };  // shest: the six exponents
//   ne_prochitano(otvet::vektor) == ne_prochitan_vektor
const char* ne_prochitano(otvet k);
const char* slishkom_veliko(otvet k);
const char* lishnee(otvet k);
// Commas, semicolons or brackets between the numbers: {fixed} is the
// answer with blanks.
extern const char* const razdeliteli;
// The six exponents: {which} is one of the ordinals below.
extern const char* const ordinal[6];
// Characters that look like those of a number and are others
// (lookalikes.h): the names, {glyph} the character and {code} its code
// point; the conjunction before the last of several; the note when the
// answer was read in plain characters ({fixed}, {list}); the hint when it
// cannot be ({list}).
extern const char* const znak_nerazryvnyi;
extern const char* const znak_uzkii;
extern const char* const znak_probel;
extern const char* const znak_nevidimyi;
extern const char* const znak_minus;
extern const char* const znak_tire;
extern const char* const znak_bukva;
extern const char* const znak_shirokii;
extern const char* const znak_drugoi;
extern const char* const i_eshche;
extern const char* const prochitano_kak;
extern const char* const pokhozhie_znaki;
// An answer left incomplete at a terminal: what is still due, {count}
// numbers in the word for that count ({word}) and their names
// ({names}, " (y z)" or nothing); the menu after an empty line.
extern const char* const eshche;
extern const char* const chislo_1;
extern const char* const chisla_2_4;
extern const char* const chisel_5;
extern const char* const nomer_polya;
// A yes-or-no answer that could mean either: "y" is the key of «н» in the
// Russian layout.
extern const char* const y_neodnoznachno;
// What was typed after a refused answer was dropped.
extern const char* const otbrosheno;
// The end of input at a terminal, {what} as in oshibka_chteniya and
// {key} the keys that end it (klavisha_konca).
extern const char* const konec_vvoda;
extern const char* const klavisha_konca;
// The last result is kept: on leaving the program, and on Ctrl-C at a
// prompt ({file}).
extern const char* const fail_sokhranen;
extern const char* const prervano_fail_sokhranen;

// Before a run at a terminal: what is used ({time}, {step}, the exponents
// in {exponents} as stepeni_v_stroke with {list}, {count} steps, {size}).
extern const char* const raschet;
extern const char* const stepeni_v_stroke;
// A size of {n} bytes, kilobytes, megabytes, gigabytes (powers of 1000).
extern const char* const bait;
extern const char* const kilobait;
extern const char* const megabait;
extern const char* const gigabait;
// A run of many lines: {lines}, {size}, {duration}; the question; the hint
// for an answer that is neither yes nor no; a run that cannot fit ({size},
// {free}).
extern const char* const bolshoi_raschet;
extern const char* const prodolzhit;
extern const char* const da_ili_net;
extern const char* const ne_pomestitsya;
// The same in the page, where the file is held in the browser's memory:
// the question with the {memory} the page needs as well; a run the page
// cannot hold ({size}: the memory needed, {free}: what the page has).
extern const char* const bolshoi_raschet_v_pamyati;
extern const char* const ne_pomestitsya_v_pamyat;
// A run stopped by a signal: {done} of {total} steps, the file's {file}.
extern const char* const prervan_raschet;
// After a run at a terminal, when the tools are installed: both, or one;
// on Windows the viewer page beside pole.exe ({page}).
extern const char* const smotret_oba;
extern const char* const smotret_plot;
extern const char* const smotret_view;
extern const char* const smotret_stranitsa;

// The status line of a long run ({done}, {total}, {percent}, {left}) and
// the time left in it ({h}, {min}, {s}, minutes and seconds after the
// first field in two digits).
extern const char* const progress;
extern const char* const sekundy;
extern const char* const minuty;
extern const char* const chasy;

// The line after a run at a terminal, {file} and {count}, for a count
// ending in 1 (but not 11), in 2 to 4 (but not 12 to 14), and any other.
extern const char* const v_faile_stroka;
extern const char* const v_faile_stroki;
extern const char* const v_faile_strok;
// Instead of it, when the file of that name no longer holds just the
// run's lines (renamed, deleted or written to by another program during
// the run): {file}, the lines it holds now ({lines}) and the run's
// ({count}), 0 when there is no such file any more.
extern const char* const fail_izmenen;

// The same in the page, which names where it keeps the file ({file} the
// file's name alone) and its button that saves it.
extern const char* const v_stranitse_stroka;
extern const char* const v_stranitse_stroki;
extern const char* const v_stranitse_strok;

// At the end of a program that has its console window to itself (started
// by a double-click), before it waits for Enter.
extern const char* const zakryt_okno;

// The command line: the help (the one of the platform: its keys and its
// tools), the version ({version}), an argument that is refused ({arg}),
// and a file of answers given as the argument that cannot be read
// ({arg}, {reason}) or is the trajectory file itself ({arg}, {file}).
extern const char* const spravka;
extern const char* const versiya;
extern const char* const neizvestnyi;
extern const char* const otvety_ne_otkryty;
extern const char* const otvety_v_zapisi;

// The system's reasons for a failed file call in the messages' language,
// and the one for an error number: prichina(ENOSPC) == net_mesta; the
// system's own text for a reason not in the catalogue.  EACCES is net_prav
// on POSIX systems, net_dostupa on Windows, where a program that holds the
// file gives it too.
extern const char* const net_mesta;
extern const char* const slishkom_bolshoi;
extern const char* const kvota;
extern const char* const tolko_chtenie;
extern const char* const oshibka_vvoda_vyvoda;
extern const char* const eto_papka;
extern const char* const net_faila;
extern const char* const ne_papka;
extern const char* const potok_zakryt;
extern const char* const kanal_zakryt;
extern const char* const net_chitatelya;
extern const char* const tolko_zapis;
extern const char* const mnogo_failov;
extern const char* const net_dostupa;
extern const char* const net_prav;
extern const char* const ne_razresheno;
const char* prichina(int err);

// What fills one named place.
struct place {
  const char* name;
  std::string_view value;
  bool is_text;  // a catalogue text, converted for the console
};
inline place raw(const char* name, std::string_view value) { return {name, value, false}; }
// Text of the catalogue, or made from it by fill(), size_text() or
// duration_text(): UTF-8 that the console of a platform converts.
inline place part(const char* name, std::string_view text) { return {name, text, true}; }
// What the user typed: raw bytes on POSIX systems, where they reach the
// terminal as they came from it; on Windows, where typed text is read from
// the console as UTF-8 (konsol_input()), converted like a catalogue text.
inline place typed(const char* name, std::string_view value) {
#ifdef _WIN32
  return {name, value, true};
#else
  return {name, value, false};
#endif
}

// A file name from the system: raw bytes on POSIX systems, as the file
// system has them; on Windows UTF-8 (host::full_path()), converted like a
// catalogue text, so that a folder named in Cyrillic reads right in any
// code page.
inline place path(const char* name, std::string_view value) { return typed(name, value); }

// Writes the message with its places filled.
void write(std::ostream& out, const char* message, std::initializer_list<place> places = {});
// The same, then a line end, and the stream flushed.
void line(std::ostream& out, const char* message, std::initializer_list<place> places = {});
// The message with its places filled, as UTF-8 (for a text whose width is
// measured before it is written).
std::string fill(const char* message, std::initializer_list<place> places = {});

// A duration in whole seconds as sekundy, minuty or chasy, minutes and
// seconds after the first field in two digits:
//   duration_text(42) -> "42 с", (185) -> "3 мин 05 с", (7380) -> "2 ч 03 мин".
std::string duration_text(long long seconds);

// The message for a count of lines: v_faile_stroka, _stroki or _strok.
//   lines_message(1), (21) -> v_faile_stroka; (3) -> v_faile_stroki;
//   (11), (5), (0) -> v_faile_strok.
const char* lines_message(long long count);

// The page's message for a count of lines: v_stranitse_stroka, _stroki
// or _strok, by the same rule.
const char* page_lines_message(long long count);

// A size in bytes as bait ... gigabait, rounded up in powers of 1000:
//   size_text(842) -> "842 Б", size_text(42001) -> "43 КБ",
//   size_text(999999999) -> "1 ГБ".
std::string size_text(long long bytes);

}  // namespace tekst

#endif
