// Standard output checked once, at the end, on every path of the program,
// as the standard tools do it: a full disk (pole > /dev/full) or a closed
// descriptor (pole >&-) must not pass for success.
//
//   int main() {
//     stdout_check check;              // from here on every output is noted
//     int status = ...;                // the program writes to std::cout
//     return check.close(status);      // flushes; on a failed output writes
//   }                                  // "pole: ошибка записи в стандартный
//                                      // вывод: на диске нет места." to
//                                      // std::cerr and returns 1
//
// The stream itself only knows that some output failed; the check also
// keeps the error number of the first failure, for the message.
#ifndef POLE_STDOUT_CHECK_H
#define POLE_STDOUT_CHECK_H

#include <streambuf>

class stdout_check {
 public:
  stdout_check();
  ~stdout_check();
  stdout_check(const stdout_check&) = delete;
  stdout_check& operator=(const stdout_check&) = delete;

  // Flushes std::cout; returns status when every output went well, else
  // 1 after the message on std::cerr.
  int close(int status);

 private:
  // Passes every output on to std::cout's own buffer unchanged (stdio
  // keeps doing the buffering) and notes the error number of the first
  // output that failed.
  class noted : public std::streambuf {
   public:
    explicit noted(std::streambuf* to) : to_(to) {}
    int error() const { return err_; }
    std::streambuf* to() const { return to_; }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* p, std::streamsize n) override;
    int sync() override;

   private:
    void note(bool failed, int saved);
    std::streambuf* to_;
    int err_ = 0;
  };

  noted buf_;
};

#endif
