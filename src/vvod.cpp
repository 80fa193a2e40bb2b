#include "vvod.h"

namespace {

using traits = std::char_traits<char>;

}  // namespace

// No get area is ever set, so every byte the reader looks at comes through
// underflow() and every byte it takes through uflow().
vvod::int_type vvod::underflow() {
  if (!back_.empty()) return traits::to_int_type(back_.back());
  return source_->sgetc();
}

vvod::int_type vvod::uflow() {
  int_type c;
  if (!back_.empty()) {
    c = traits::to_int_type(back_.back());
    back_.pop_back();
  } else {
    c = source_->sbumpc();
    if (traits::eq_int_type(c, traits::eof())) return c;
  }
  if (recording_) taken_ += traits::to_char_type(c);
  if (answer_recording_) answer_ += traits::to_char_type(c);
  return c;
}

// unget() and putback(): the byte goes back in front of the rest.
vvod::int_type vvod::pbackfail(int_type c) {
  if (traits::eq_int_type(c, traits::eof())) return traits::eof();
  back_ += traits::to_char_type(c);
  if (recording_ && !taken_.empty()) taken_.pop_back();
  if (answer_recording_ && !answer_.empty()) answer_.pop_back();
  return c;
}

// The steps: take bytes while they are a prefix of one of the marks; a whole
// UTF-8 mark stays taken, a UTF-16 mark is reported and the input goes no
// further, and a prefix of a mark that does not go on is put back as it was.
vvod::encoding vvod::start() {
  if (started_) return start_;
  started_ = true;
  static const unsigned char kUtf8[] = {0xEF, 0xBB, 0xBF};
  const int_type first = sgetc();
  if (traits::eq_int_type(first, traits::eof())) return start_;
  const unsigned b0 = static_cast<unsigned char>(traits::to_char_type(first));
  if (b0 == 0xFF || b0 == 0xFE) {
    sbumpc();
    const int_type second = sgetc();
    const unsigned want = b0 == 0xFF ? 0xFE : 0xFF;
    if (!traits::eq_int_type(second, traits::eof()) &&
        static_cast<unsigned char>(traits::to_char_type(second)) == want) {
      sbumpc();
      start_ = encoding::utf16;
      return start_;
    }
    put_back(static_cast<char>(b0));
    return start_;
  }
  std::string seen;
  for (unsigned char b : kUtf8) {
    const int_type c = sgetc();
    if (traits::eq_int_type(c, traits::eof()) ||
        static_cast<unsigned char>(traits::to_char_type(c)) != b) {
      for (auto i = seen.rbegin(); i != seen.rend(); ++i) put_back(*i);
      return start_;
    }
    seen += traits::to_char_type(sbumpc());
  }
  start_ = encoding::utf8_bom;
  return start_;
}
