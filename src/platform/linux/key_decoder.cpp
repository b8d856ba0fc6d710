// First form: every byte is a typed character. Escape sequences of function and cursor keys
// are decoded by the full key decoder.
#include "platform/linux/key_decoder.h"

namespace zarin {

void KeyDecoder::feed(const uint8_t* data, std::size_t n, std::deque<uint8_t>& out) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(data[i]);
}

void KeyDecoder::timeout(std::deque<uint8_t>&) { pending_ = 0; }

}  // namespace zarin
