// The four key-string tables, indexed by extended key code: what each PC key without a
// character sends in ANSI or VT52 mode, with the keypad numeric or in application mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "emulator/terminal_state.h"
#include "frame/local_commands.h"

namespace zarin {

enum class KeyKind : uint8_t {
  kString,  // send `bytes`
  kLocal,   // run the local command table's entry for the code
  kBeep,    // refuse the key
};

struct KeyEntry {
  KeyKind kind;
  std::string_view bytes;  // the key string when kind is kString
};

using KeyTable = std::array<KeyEntry, kKeyCodes>;

extern const KeyTable ansi_normal_table;
extern const KeyTable ansi_keypad_table;
extern const KeyTable vt52_normal_table;
extern const KeyTable vt52_keypad_table;

const KeyTable& key_string_table(KeyTableId id);

// Extended codes of the four cursor keys.
namespace key_code {
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kDown = 0x50;
}  // namespace key_code

// The string a cursor key sends through its local command in the keypad tables; empty for any
// other code.
std::string_view cursor_key_string(uint8_t code, bool ansi_mode, bool application);

}  // namespace zarin
