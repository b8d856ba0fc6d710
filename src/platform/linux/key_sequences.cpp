// The sequences of xterm (CSI and SS3 letter forms, CSI n ~, modifiers as a second parameter),
// rxvt (Shift-F1 sent as F11, $ ^ @ suffixes, lower-case cursor finals) and the Linux console
// (ESC [ [ A-E for F1-F5), and the PC keys they stand for.
#include "platform/linux/key_sequences.h"

#include <array>
#include <string_view>

namespace zarin {

namespace {

using enum TermKey;
using I = Introducer;

constexpr SequenceRow kSequences[] = {
    // Letter forms, CSI or SS3, also with a modifier parameter.
    {I::kCsi, 0, 'A', kUp, 0, kAllFamilies},
    {I::kCsi, 0, 'B', kDown, 0, kAllFamilies},
    {I::kCsi, 0, 'C', kRight, 0, kAllFamilies},
    {I::kCsi, 0, 'D', kLeft, 0, kAllFamilies},
    {I::kCsi, 0, 'E', kBegin, 0, kAllFamilies},
    {I::kCsi, 0, 'F', kEnd, 0, kAllFamilies},
    {I::kCsi, 0, 'H', kHome, 0, kAllFamilies},
    {I::kCsi, 0, 'P', kF1, 0, kAllFamilies},
    {I::kCsi, 0, 'Q', kF2, 0, kAllFamilies},
    {I::kCsi, 0, 'R', kF3, 0, kAllFamilies},
    {I::kCsi, 0, 'S', kF4, 0, kAllFamilies},
    {I::kCsi, 0, 'Z', kBackTab, 0, kAllFamilies},
    {I::kSs3, 0, 'A', kUp, 0, kAllFamilies},
    {I::kSs3, 0, 'B', kDown, 0, kAllFamilies},
    {I::kSs3, 0, 'C', kRight, 0, kAllFamilies},
    {I::kSs3, 0, 'D', kLeft, 0, kAllFamilies},
    {I::kSs3, 0, 'E', kBegin, 0, kAllFamilies},
    {I::kSs3, 0, 'F', kEnd, 0, kAllFamilies},
    {I::kSs3, 0, 'H', kHome, 0, kAllFamilies},
    {I::kSs3, 0, 'P', kF1, 0, kAllFamilies},
    {I::kSs3, 0, 'Q', kF2, 0, kAllFamilies},
    {I::kSs3, 0, 'R', kF3, 0, kAllFamilies},
    {I::kSs3, 0, 'S', kF4, 0, kAllFamilies},
    // rxvt: Shift with the cursor keys in CSI, Ctrl in SS3, by lower-case finals.
    {I::kCsi, 0, 'a', kUp, kModShift, kAllFamilies},
    {I::kCsi, 0, 'b', kDown, kModShift, kAllFamilies},
    {I::kCsi, 0, 'c', kRight, kModShift, kAllFamilies},
    {I::kCsi, 0, 'd', kLeft, kModShift, kAllFamilies},
    {I::kSs3, 0, 'a', kUp, kModCtrl, kAllFamilies},
    {I::kSs3, 0, 'b', kDown, kModCtrl, kAllFamilies},
    {I::kSs3, 0, 'c', kRight, kModCtrl, kAllFamilies},
    {I::kSs3, 0, 'd', kLeft, kModCtrl, kAllFamilies},
    // The Linux console's F1-F5.
    {I::kConsole, 0, 'A', kF1, 0, kAllFamilies},
    {I::kConsole, 0, 'B', kF2, 0, kAllFamilies},
    {I::kConsole, 0, 'C', kF3, 0, kAllFamilies},
    {I::kConsole, 0, 'D', kF4, 0, kAllFamilies},
    {I::kConsole, 0, 'E', kF5, 0, kAllFamilies},
    // CSI n ~ (rxvt's $ ^ @ finals are taken as ~ with Shift, Ctrl, Ctrl-Shift).
    {I::kCsi, 1, '~', kHome, 0, kAllFamilies},
    {I::kCsi, 2, '~', kIns, 0, kAllFamilies},
    {I::kCsi, 3, '~', kDel, 0, kAllFamilies},
    {I::kCsi, 4, '~', kEnd, 0, kAllFamilies},
    {I::kCsi, 5, '~', kPgUp, 0, kAllFamilies},
    {I::kCsi, 6, '~', kPgDn, 0, kAllFamilies},
    {I::kCsi, 7, '~', kHome, 0, kAllFamilies},
    {I::kCsi, 8, '~', kEnd, 0, kAllFamilies},
    {I::kCsi, 11, '~', kF1, 0, kAllFamilies},
    {I::kCsi, 12, '~', kF2, 0, kAllFamilies},
    {I::kCsi, 13, '~', kF3, 0, kAllFamilies},
    {I::kCsi, 14, '~', kF4, 0, kAllFamilies},
    {I::kCsi, 15, '~', kF5, 0, kAllFamilies},
    {I::kCsi, 17, '~', kF6, 0, kAllFamilies},
    {I::kCsi, 18, '~', kF7, 0, kAllFamilies},
    {I::kCsi, 19, '~', kF8, 0, kAllFamilies},
    {I::kCsi, 20, '~', kF9, 0, kAllFamilies},
    {I::kCsi, 21, '~', kF10, 0, kAllFamilies},
    // rxvt and the console send Shift-F1 and Shift-F2 as F11 and F12 (their F11 and F12 keys
    // are the same keys then); Shift-F3 to Shift-F10 come as F13 to F20 everywhere.
    {I::kCsi, 23, '~', kF1, kModShift, kFamilyRxvt | kFamilyConsole},
    {I::kCsi, 24, '~', kF2, kModShift, kFamilyRxvt | kFamilyConsole},
    {I::kCsi, 23, '~', kF11, 0, kAllFamilies},
    {I::kCsi, 24, '~', kF12, 0, kAllFamilies},
    {I::kCsi, 25, '~', kF3, kModShift, kAllFamilies},
    {I::kCsi, 26, '~', kF4, kModShift, kAllFamilies},
    {I::kCsi, 28, '~', kF5, kModShift, kAllFamilies},
    {I::kCsi, 29, '~', kF6, kModShift, kAllFamilies},
    {I::kCsi, 31, '~', kF7, kModShift, kAllFamilies},
    {I::kCsi, 32, '~', kF8, kModShift, kAllFamilies},
    {I::kCsi, 33, '~', kF9, kModShift, kAllFamilies},
    {I::kCsi, 34, '~', kF10, kModShift, kAllFamilies},
};

// The PC/XT keyboard's extended codes. Where it has no code (Ctrl-Up, Alt-Home, F11 ...)
// the BIOS delivers nothing, and so do we. F12 with Shift and Ctrl stand in for the two keys
// no terminal sends: Scroll Lock and Ctrl-PrtSc. Shift-PgUp, which the PC gives as PgUp, has
// a code of its own for the history view.
constexpr auto kPcKeyCodes = std::to_array<PcKeyCodes>({
    /* F1 */ {0x3B, 0x54, 0x5E, 0x68},
    /* F2 */ {0x3C, 0x55, 0x5F, 0x69},
    /* F3 */ {0x3D, 0x56, 0x60, 0x6A},
    /* F4 */ {0x3E, 0x57, 0x61, 0x6B},
    /* F5 */ {0x3F, 0x58, 0x62, 0x6C},
    /* F6 */ {0x40, 0x59, 0x63, 0x6D},
    /* F7 */ {0x41, 0x5A, 0x64, 0x6E},
    /* F8 */ {0x42, 0x5B, 0x65, 0x6F},
    /* F9 */ {0x43, 0x5C, 0x66, 0x70},
    /* F10 */ {0x44, 0x5D, 0x67, 0x71},
    /* F11 */ {kNoPcKey, kNoPcKey, kNoPcKey, kNoPcKey},
    /* F12 */ {kNoPcKey, kToggleScrollLock, 0x72, kNoPcKey},
    /* Up */ {0x48, 0x48, kNoPcKey, kNoPcKey},
    /* Down */ {0x50, 0x50, kNoPcKey, kNoPcKey},
    /* Right */ {0x4D, 0x4D, 0x74, kNoPcKey},
    /* Left */ {0x4B, 0x4B, 0x73, kNoPcKey},
    /* Home */ {0x47, 0x47, 0x77, kNoPcKey},
    /* End */ {0x4F, 0x4F, 0x75, kNoPcKey},
    /* PgUp */ {0x49, 0xFE, 0x84, kNoPcKey},
    /* PgDn */ {0x51, 0x51, 0x76, kNoPcKey},
    /* Ins */ {0x52, 0x52, kNoPcKey, kNoPcKey},
    /* Del */ {0x53, 0x53, kNoPcKey, kNoPcKey},
    /* Shift-Tab */ {0x0F, 0x0F, kNoPcKey, kNoPcKey},
    /* keypad 5 */ {kNoPcKey, kNoPcKey, kNoPcKey, kNoPcKey},
});
static_assert(kPcKeyCodes.size() == static_cast<std::size_t>(TermKey::kCount));

// Alt with a character: each row's characters take consecutive codes.
struct AltRow {
  std::string_view chars;
  uint8_t first_code;
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C},
    {"1234567890", 0x78}, {"-", 0x82},         {"=", 0x83},
};

}  // namespace

std::span<const SequenceRow> key_sequences() { return kSequences; }

const PcKeyCodes& pc_key_codes(TermKey key) { return kPcKeyCodes[static_cast<std::size_t>(key)]; }

uint8_t alt_key_code(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch - 'A' + 'a');
  for (const AltRow& row : kAltRows) {
    const std::size_t at = row.chars.find(static_cast<char>(ch));
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first_code + at);
  }
  return 0;
}

}  // namespace zarin
