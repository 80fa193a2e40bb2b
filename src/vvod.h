// The bytes of the answers on their way to the reader of the dialogue: a
// stream buffer over the one the answers come from, which
//   - looks at the first bytes of the input once (start()): a UTF-8
//     byte-order mark (EF BB BF, as Notepad writes it) is skipped, a UTF-16
//     one (FF FE or FE FF, as PowerShell 5.1's `>` writes it) is reported
//     and the input is not read any further; anything else is left as it
//     was, byte for byte;
//   - takes back any number of bytes (put_back()), so that a reader may
//     look past the end of a number and leave the stream as it found it;
//   - records the bytes taken since mark(), so that a refused number can
//     be quoted as it was written, and since mark_answer(), so that an
//     answer of several numbers can.
// Bytes pass through one at a time, straight from the source's sgetc()
// and sbumpc(): nothing is read ahead of what the reader asks for, so a
// pipe that is still being written is read as it arrives.
//
//   std::istringstream file("\xEF\xBB\xBF" "1\n2,5\n");
//   vvod in(file.rdbuf());
//   in.start();                 // vvod::encoding::utf8_bom, the mark skipped
//   std::istream s(&in);
//   int n; s >> n;              // 1
//   in.mark(); double v; s >> v; in.sbumpc();
//   in.since_mark();            // "\n2,"
#ifndef POLE_VVOD_H
#define POLE_VVOD_H

#include <streambuf>
#include <string>

class vvod : public std::streambuf {
 public:
  enum class encoding {
    plain,     // no byte-order mark (or the input is empty)
    utf8_bom,  // EF BB BF, now skipped
    utf16,     // FF FE (little-endian) or FE FF (big-endian)
  };

  explicit vvod(std::streambuf* source) : source_(source) {}

  // The first bytes of the input, looked at once: later calls give the same
  // answer and read nothing.
  encoding start();
  bool started() const { return started_; }

  // c is the next byte read; bytes put back are read last put back first.
  // A byte put back right after it was taken is no longer recorded.
  void put_back(char c) {
    back_ += c;
    if (recording_ && !taken_.empty() && taken_.back() == c) taken_.pop_back();
    if (!answer_.empty() && answer_.back() == c) answer_.pop_back();
  }

  // Starts recording the bytes taken; since_mark() is what was taken since.
  void mark() {
    recording_ = true;
    taken_.clear();
  }
  const std::string& since_mark() const { return taken_; }
  // The same for a whole answer, independent of mark().
  void mark_answer() {
    answer_recording_ = true;
    answer_.clear();
  }
  const std::string& since_answer() const { return answer_; }

 protected:
  int_type underflow() override;
  int_type uflow() override;
  int_type pbackfail(int_type c) override;

 private:
  std::streambuf* source_;
  std::string back_;   // bytes put back, the next one last
  std::string taken_;  // bytes taken since mark()
  std::string answer_;  // bytes taken since mark_answer()
  bool recording_ = false;
  bool answer_recording_ = false;
  bool started_ = false;
  encoding start_ = encoding::plain;
};

#endif
