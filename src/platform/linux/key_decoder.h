// Turns what the user's terminal sends into the PC's console input: character bytes, and
// 0 followed by the extended key code for keys without a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace zarin {

class KeyDecoder {
 public:
  // Bytes read from the terminal; decoded console bytes are appended to `out`.
  void feed(const uint8_t* data, std::size_t n, std::deque<uint8_t>& out);
  // True while an incomplete sequence (a lone ESC, say) waits for more bytes.
  bool pending() const { return pending_ != 0; }
  // No more bytes came within the ESC delay: what is pending is taken as typed keys.
  void timeout(std::deque<uint8_t>& out);
  // BIOS lock-key bits (10h Scroll, 20h Num, 40h Caps) as far as the terminal lets us know.
  uint8_t lock_state() const { return locks_; }

 private:
  int pending_ = 0;
  uint8_t locks_ = 0;
};

}  // namespace zarin
