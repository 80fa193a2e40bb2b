// Writes a text through konsol_write to standard output and to standard
// error, with a number and a line end through the stream after each.  It
// leaves the C locale as it is: in that locale the runtime hands bytes to a
// console as they are, so on a console whose code page is not 1251 the
// Cyrillic reads right only when it went through WriteConsoleW.
//   standard output: Проверка: Ёё «1» 2.5
//   standard error:  Ошибка: «Zapis.txt» 3
#include <iostream>

#include "konsol.h"

int main() {
  konsol_write(std::cout, "Проверка: Ёё «1»");
  std::cout << ' ' << 2.5 << '\n';
  konsol_write(std::cerr, "Ошибка: «Zapis.txt»");
  std::cerr << ' ' << 3 << std::endl;
  return 0;
}
