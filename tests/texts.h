// Texts the program writes, as the end-to-end tests expect them.
#ifndef POLE_TESTS_TEXTS_H
#define POLE_TESTS_TEXTS_H

#include <string>

inline const std::string kMenu =
    "Выберете поле, в которое вы хотите поместить частицу: \n"
    "1) Однородное;\n"
    "2) Стандартное;\n"
    "3) Произвольное.\n";

// The prompts, each on a line of its own.
inline const std::string kVelocity = "Введите начальные координаты скорости: \n";
inline const std::string kMagnetic = "Введите начальные координаты магнитного поля: \n";
inline const std::string kElectric = "Введите начальные координаты электрического поля: \n";
inline const std::string kPosition = "Введите начальное положение частицы: \n";
inline const std::string kElectricPoint =
    "Введите начальные координаты электрического поля, не равные начальному "
    "положению частицы: \n";
inline const std::string kMagneticPoint =
    "Введите начальные координаты магнитного поля, не равные начальному "
    "положению частицы: \n";
inline const std::string kExponents = "Введите степени a, b, c, d, e, f: \n";
inline const std::string kTime = "Введите время: \n";
inline const std::string kStep = "Введите шаг по времени: \n";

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
