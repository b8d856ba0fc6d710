// The four key-string tables, indexed by the code of a PcKey: what each PC key without a
// character sends in ANSI or VT52 mode, with the keypad numeric or in application mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "emulator/terminal_state.h"
#include "platform/pc_keys.h"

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

// The string a cursor key sends through its local command in the keypad tables; empty for any
// other key.
std::string_view cursor_key_string(PcKey key, bool ansi_mode, bool application);

}  // namespace zarin
