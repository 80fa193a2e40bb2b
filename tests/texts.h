// Texts the program writes, as the end-to-end tests expect them.
#ifndef POLE_TESTS_TEXTS_H
#define POLE_TESTS_TEXTS_H

#include <string>

inline const std::string kMenu =
    "Выберете поле, в которое вы хотите поместить частицу: \n"
    "1) Однородное;\n"
    "2) Стандартное;\n"
    "3) Произвольное.\n";

// The message of a read that failed or met the end of input.
inline std::string read_failure(const std::string& what) {
  return "Ошибка: не удалось прочитать «" + what +
         "» (ввод закончился или это не число), расчёт не выполнен.\n";
}

// One trajectory line: X, then Y and Z right-aligned in 20 columns.
inline std::string line(const std::string& x, const std::string& y, const std::string& z) {
  return x + std::string(20 - y.size(), ' ') + y + std::string(20 - z.size(), ' ') + z + "\n";
}

#endif
