// The key-string tables as data: one entry per extended key code 00h-84h. In the keypad tables
// the VT100 keypad lies over F1-F10 and their shifted forms (ESC O p .. ESC O y are keypad 0-9,
// ESC ? for ESC O in VT52 mode); some editing keys send short runs of keypad keys. A table
// with a wrong number of entries does not compile.
#include "keyboard/key_tables.h"

namespace zarin {

namespace {

constexpr KeyEntry B{KeyKind::kBeep, {}};
constexpr KeyEntry L{KeyKind::kLocal, {}};
// The view points into a string literal, which lives as long as the program, so the tables own no
// memory. Its length runs to the first NUL, so a key string written this way cannot hold a zero
// byte.
constexpr KeyEntry S(std::string_view bytes) { return KeyEntry{KeyKind::kString, bytes}; }

}  // namespace

// An entry's position is its key code, and the number before a row is the code of its first entry:
// in row 48 the fourth entry is 4Bh. Replace entries in place, since one inserted or removed
// shifts the codes behind it. Codes 10h, 11h, 15h-17h, 24h and 26h are local commands here and
// beep in the other three tables.
const KeyTable ansi_normal_table = std::to_array<KeyEntry>({
    /* 00 */ B, B, B, L, B, B, B, B,
    /* 08 */ B, B, B, B, B, B, B, L,
    /* 10 */ L, L, L, L, L, L, L, L,
    /* 18 */ B, B, B, B, B, B, B, L,
    /* 20 */ L, L, L, L, L, L, L, B,
    /* 28 */ B, B, B, B, B, L, B, B,
    /* 30 */ L, L, L, B, B, B, B, B,
    /* 38 */ B, B, B, S("\033OP"), S("\033OQ"), S("\033OR"), S("\033OS"), B,
    /* 40 */ B, B, B, B, B, B, B, B,
    /* 48 */ S("\033[A"), B, B, S("\033[D"), B, S("\033[C"), B, B,
    /* 50 */ S("\033[B"), B, B, B, B, B, B, B,
    /* 58 */ B, B, B, B, B, B, L, L,
    /* 60 */ L, L, L, L, L, L, L, L,
    /* 68 */ L, L, L, L, L, L, L, L,
    /* 70 */ L, L, L, B, B, B, B, B,
    /* 78 */ B, B, B, B, B, B, B, B,
    /* 80 */ B, B, B, L, B,
});

// An octal escape ends after three digits, so "\033A" is ESC and then A. In a hexadecimal escape
// the letters A to D would be taken as further digits.
const KeyTable vt52_normal_table = std::to_array<KeyEntry>({
    /* 00 */ B, B, B, L, B, B, B, B,
    /* 08 */ B, B, B, B, B, B, B, L,
    /* 10 */ B, B, L, L, L, B, B, B,
    /* 18 */ B, B, B, B, B, B, B, L,
    /* 20 */ L, L, L, L, B, L, B, B,
    /* 28 */ B, B, B, B, B, L, B, B,
    /* 30 */ L, L, L, B, B, B, B, B,
    /* 38 */ B, B, B, S("\033P"), S("\033Q"), S("\033R"), S("\033S"), B,
    /* 40 */ B, B, B, B, B, B, B, B,
    /* 48 */ S("\033A"), B, B, S("\033D"), B, S("\033C"), B, B,
    /* 50 */ S("\033B"), B, B, B, B, B, B, B,
    /* 58 */ B, B, B, B, B, B, L, L,
    /* 60 */ L, L, L, L, L, L, L, L,
    /* 68 */ L, L, L, L, L, L, L, L,
    /* 70 */ L, L, L, B, B, B, B, B,
    /* 78 */ B, B, B, B, B, B, B, B,
    /* 80 */ B, B, B, L, B,
});

// The cursor codes 48h, 4Bh, 4Dh and 50h are local here, not strings, because what they send also
// depends on the cursor-key mode; cursor_key_string makes that choice. An entry may hold several
// keypad keys in a row: 73h sends the six bytes ESC O u ESC O r, keypad 5 and then 2.
const KeyTable ansi_keypad_table = std::to_array<KeyEntry>({
    /* 00 */ B, B, B, L, B, B, B, B,
    /* 08 */ B, B, B, B, B, B, B, L,
    /* 10 */ B, B, L, L, L, B, B, B,
    /* 18 */ B, B, B, B, B, B, B, B,
    /* 20 */ B, L, L, L, B, L, B, B,
    /* 28 */ B, B, B, B, B, L, B, B,
    /* 30 */ B, L, L, B, B, B, B, B,
    /* 38 */ B, B, B, S("\033OP"), S("\033OQ"), S("\033Ow"), S("\033Ox"), S("\033Ot"),
    /* 40 */ S("\033Ou"), S("\033Oq"), S("\033Or"), S("\033Op"),
    /* 44 */ S("\033Op"), B, B, S("\033OP\033Ou"),
    /* 48 */ L, S("\033Ou\033Ox"), B, L,
    /* 4C */ B, L, B, S("\033OP\033Ot"),
    /* 50 */ L, S("\033Ot\033Ox"), S("\033OP\033Op"), S("\033Ol"),
    /* 54 */ S("\033OR"), S("\033OS"), S("\033Oy"), S("\033Om"),
    /* 58 */ S("\033Ov"), S("\033Ol"), S("\033Os"), S("\033OM"),
    /* 5C */ S("\033On"), S("\033OM"), L, L,
    /* 60 */ L, L, L, L, L, L, L, L,
    /* 68 */ L, L, L, L, L, L, L, L,
    /* 70 */ L, L, L, S("\033Ou\033Or"),
    /* 74 */ S("\033Ot\033Or"), S("\033Ot\033OP\033Or"), S("\033Ot\033Ow"), S("\033Ou\n"),
    /* 78 */ B, B, B, B, B, B, B, B,
    /* 80 */ B, B, B, L, S("\033Ou\033Ow"),
});

// Local commands and beeps stand at the same codes as in ansi_keypad_table; only strings differ.
// Keypad 7 changes from ESC O w to ESC ? w, but F1 just drops the O, from ESC O P to ESC P.
const KeyTable vt52_keypad_table = std::to_array<KeyEntry>({
    /* 00 */ B, B, B, L, B, B, B, B,
    /* 08 */ B, B, B, B, B, B, B, L,
    /* 10 */ B, B, L, L, L, B, B, B,
    /* 18 */ B, B, B, B, B, B, B, B,
    /* 20 */ B, L, L, L, B, L, B, B,
    /* 28 */ B, B, B, B, B, L, B, B,
    /* 30 */ B, L, L, B, B, B, B, B,
    /* 38 */ B, B, B, S("\033P"), S("\033Q"), S("\033?w"), S("\033?x"), S("\033?t"),
    /* 40 */ S("\033?u"), S("\033?q"), S("\033?r"), S("\033?p"),
    /* 44 */ S("\033?p"), B, B, S("\033P\033?u"),
    /* 48 */ L, S("\033?u\033P\033B"), B, L,
    /* 4C */ B, L, B, S("\033P\033?t"),
    /* 50 */ L, S("\033?t\033P\033B"), S("\033P\033?p"), S("\033?v"),
    /* 54 */ S("\033R"), S("\033S"), S("\033?y"), S("\033?m"),
    /* 58 */ S("\033?v"), S("\033?l"), S("\033?s"), S("\033?M"),
    /* 5C */ S("\033?n"), S("\033?M"), L, L,
    /* 60 */ L, L, L, L, L, L, L, L,
    /* 68 */ L, L, L, L, L, L, L, L,
    /* 70 */ L, L, L, S("\033?u\033?r"),
    /* 74 */ S("\033?t\033?r"), S("\033?t\033P\033?r"), S("\033?t\033?w"), S("\033?u\n"),
    /* 78 */ B, B, B, B, B, B, B, B,
    /* 80 */ B, B, B, L, S("\033?u\033?w"),
});

const KeyTable& key_string_table(KeyTableId id) {
  switch (id) {
    case KeyTableId::kAnsiKeypad: return ansi_keypad_table;
    case KeyTableId::kVt52Normal: return vt52_normal_table;
    case KeyTableId::kVt52Keypad: return vt52_keypad_table;
    // Leaves the switch for the shared return below, so a value outside the enumeration also gets
    // the ANSI normal table and the reference is valid for any id.
    case KeyTableId::kAnsiNormal: break;
  }
  return ansi_normal_table;
}

namespace {

struct CursorKeyStrings {
  PcKey key;
  std::string_view ansi_normal, ansi_application, vt52;
};

// The normal strings also stand in the normal tables at the cursor codes, so a change to one of
// them has to be made in both places.
constexpr CursorKeyStrings kCursorKeys[] = {
    {PcKey::kUp, "\033[A", "\033OA", "\033A"},
    {PcKey::kDown, "\033[B", "\033OB", "\033B"},
    {PcKey::kRight, "\033[C", "\033OC", "\033C"},
    {PcKey::kLeft, "\033[D", "\033OD", "\033D"},
};

}  // namespace

std::string_view cursor_key_string(PcKey key, bool ansi_mode, bool application) {
  for (const CursorKeyStrings& k : kCursorKeys) {
    if (k.key != key) continue;
    // VT52 mode is tested first because it has a single string for each cursor key: there the
    // application flag has no effect, and Up is ESC A either way.
    if (!ansi_mode) return k.vt52;
    return application ? k.ansi_application : k.ansi_normal;
  }
  return {};
}

}  // namespace zarin
