// Texts the program writes, as the tests expect them: read from
// tests/texts.txt, the one test-side statement of what the program prints
// (the shell and wine scripts read the same file).
//
//   text("vremya")                                  "Введите время: \n"
//   fill(text("oshibka_chteniya"), {{"what", "время"}})
//     "pole: не удалось прочитать «время» (ввод закончился или это не
//     число), расчёт не выполнен.\n"
#ifndef POLE_TESTS_TEXTS_H
#define POLE_TESTS_TEXTS_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifndef POLE_TEXTS_FILE
#error "POLE_TEXTS_FILE names tests/texts.txt"
#endif

// The text of that name; a name the file lacks stops the test program.
inline const std::string& text(const std::string& name) {
  static const std::map<std::string, std::string> texts = [] {
    std::map<std::string, std::string> all;
    std::ifstream in(POLE_TEXTS_FILE);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", POLE_TEXTS_FILE);
      std::abort();
    }
    std::string l;
    while (std::getline(in, l)) {
      if (l.empty() || l[0] == '#') continue;
      const std::size_t eq = l.find(" = ");
      if (eq == std::string::npos) continue;
      std::string v;
      const std::string raw = l.substr(eq + 3);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
          v += '\n';
          ++i;
        } else {
          v += raw[i];
        }
      }
      all[l.substr(0, eq)] = v;
    }
    return all;
  }();
  const auto it = texts.find(name);
  if (it == texts.end()) {
    std::fprintf(stderr, "no text \"%s\" in %s\n", name.c_str(), POLE_TEXTS_FILE);
    std::abort();
  }
  return it->second;
}

// The text with each {name} replaced by its value.
inline std::string fill(std::string t,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string place = "{" + name + "}";
    for (std::size_t at; (at = t.find(place)) != std::string::npos;)
      t.replace(at, place.size(), value);
  }
  return t;
}

inline const std::string kMenu = text("menu");

// The prompts, each on a line of its own.
inline const std::string kVelocity = text("skorost");
inline const std::string kMagnetic = text("magn");
inline const std::string kElectric = text("elektr");
inline const std::string kPosition = text("polozhenie");
inline const std::string kElectricPoint = text("elektr_tochka");
inline const std::string kMagneticPoint = text("magn_tochka");
inline const std::string kExponents = text("stepeni");
inline const std::string kTime = text("vremya");
inline const std::string kStep = text("shag");

// The message of a read that failed or met the end of input.
inline std::string read_failure(const std::string& what) {
  return fill(text("oshibka_chteniya"), {{"what", what}});
}

// The message of an append that failed, with the system's error text.
inline std::string write_failure(const std::string& reason) {
  return fill(text("oshibka_zapisi"), {{"file", "Zapis.txt"}, {"reason", reason}});
}

// A decimal comma in piped answers: the number as typed and with a point.
inline std::string decimal_comma_message(const std::string& point, const std::string& typed) {
  return fill(text("zapyataya_v_otvetah"), {{"fixed", point}, {"typed", typed}});
}

// One trajectory line: X, then Y and Z right-aligned in 20 columns.
inline std::string line(const std::string& x, const std::string& y, const std::string& z) {
  return x + std::string(20 - y.size(), ' ') + y + std::string(20 - z.size(), ' ') + z + "\n";
}

#endif
