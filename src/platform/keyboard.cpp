/*
 * Packs a typed character into five queue bytes and puts it together again when its code is read.
 */
#include "platform/keyboard.h"

namespace zarin {

namespace {
constexpr int kCharacterBytes = 3;  // 21 bits
constexpr int kBitsPerByte = 8;
}  // namespace

void queue_typed_character(std::deque<uint8_t>& queue, char32_t ch) {
  queue.push_back(0);
  queue.push_back(code_of(PcKey::kTypedCharacter));
  // High byte first, the order take_key shifts them back in: U+20AC is queued as 00h, 20h, ACh.
  for (int i = kCharacterBytes - 1; i >= 0; --i)
    queue.push_back(static_cast<uint8_t>(ch >> (i * kBitsPerByte)));
}

uint8_t Keyboard::take_key(std::deque<uint8_t>& queue) {
  const uint8_t k = queue.front();
  queue.pop_front();
  // Only a code right after a 0 takes the three bytes along.
  if (after_lead_ && pc_key(k) == PcKey::kTypedCharacter && queue.size() >= kCharacterBytes) {
    char32_t ch = 0;
    for (int i = 0; i < kCharacterBytes; ++i) {
      ch = ch << kBitsPerByte | queue.front();
      queue.pop_front();
    }
    typed_character_ = ch;
  }
  after_lead_ = !after_lead_ && k == 0;  // the code after a 0 may itself be 0
  return k;
}

}  // namespace zarin
