// The keyboard as DOS console input sees it: one byte per read, a key without a character
// arriving as 0 followed by its extended key code, plus the BIOS shift state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pc_keys.h"

namespace zarin {

// BIOS shift-state bits.
inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;
inline constexpr uint8_t kShiftCtrl = 0x04;
inline constexpr uint8_t kShiftAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsertState = 0x80;

// Ctrl-C as a typed character. The program's own prompts, screens and transfers take it as
// their cancel key; on the terminal screen it goes to the host like any other character.
inline constexpr uint8_t kCtrlC = 0x03;

// A character typed outside ASCII arrives as 0 and PcKey::kTypedCharacter; typed_character()
// then says which character it was. The platforms queue it in their type-ahead as those two
// bytes and the character in three more, which reading the code takes with it.
void queue_typed_character(std::deque<uint8_t>& queue, char32_t ch);

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // DOS 0Bh / 06h: is a byte waiting? Never blocks. The main loop asks on every pass, so this
  // is a plain read of the type-ahead count the keyboard keeps (as the BIOS buffer pointers
  // are); the device itself is looked at only on every kLookEvery-th ask that finds none.
  bool key_available() {
    if (type_ahead_.load(std::memory_order_relaxed) != 0) return true;
    if (++asks_ % kLookEvery != 0) return false;
    look();
    return type_ahead_.load(std::memory_order_relaxed) != 0;
  }
  // DOS 07h / 08h: the next byte, waiting (without spinning) until there is one. An extended
  // key gives 0 on one call and its code on the next.
  virtual uint8_t read_key() = 0;
  // BIOS shift state (the bits above). Like the BIOS data area's flags byte it is a plain
  // byte that the keyboard keeps current: the screen writer reads it for every character.
  uint8_t shift_state() const { return shift_flags_.load(std::memory_order_relaxed); }
  // Throws away everything typed ahead.
  virtual void flush_type_ahead() = 0;
  // The character of the PcKey::kTypedCharacter key read last.
  char32_t typed_character() const { return typed_character_; }

 protected:
  static constexpr unsigned kLookEvery = 64;
  // Takes in, without waiting, what the device has for the type-ahead buffer.
  virtual void look() {}
  void set_type_ahead(std::size_t bytes) { type_ahead_.store(bytes, std::memory_order_relaxed); }
  void set_shift_state(uint8_t flags) { shift_flags_.store(flags, std::memory_order_relaxed); }
  // read_key's take from a type-ahead queue that is not empty (with a typed character's
  // three bytes); after a flush, forget_lead().
  uint8_t take_key(std::deque<uint8_t>& queue);
  void forget_lead() { after_lead_ = false; }

 private:
  char32_t typed_character_ = 0;
  bool after_lead_ = false;  // the byte taken last was the 0 before an extended code
  std::atomic<std::size_t> type_ahead_{0};
  std::atomic<uint8_t> shift_flags_{0};
  unsigned asks_ = 0;
};

}  // namespace zarin
