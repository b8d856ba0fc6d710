// The settings record: the 165 bytes that SETUP edits and PARAMS.DAT stores unchanged, field
// by field at its file offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarin {

inline constexpr std::size_t kSettingsSize = 165;
// Seven groups of four positions.
inline constexpr std::size_t kSwitchCount = 28;
inline constexpr std::size_t kAnswerbackLength = 20;
inline constexpr uint8_t kRecordVersion = 0x81;
inline constexpr uint8_t kNoSwitch = 0xFF;   // a switch position that does not exist
inline constexpr uint8_t kTabStop = 0xFF;
inline constexpr uint8_t kNoTabStop = 0;
inline constexpr uint8_t kDefaultLineSetting = 0x83;  // 1200 bit/s, no parity, 1 stop, 8 bits

// line_setting fields (the BIOS serial initialisation byte).
inline constexpr uint8_t kLineSpeedShift = 5;
// Parity in bits 4-3, stop bits in bit 2 and word length in bits 1-0 leave bits 7-5 for the speed.
inline constexpr uint8_t kLineParityMask = 0x18;
inline constexpr uint8_t kLineTwoStopBits = 0x04;
inline constexpr uint8_t kLineWordMask = 0x03;
inline constexpr uint8_t kLineSpeedBits = 0x07;  // after the shift
// The speed code of a line setting (bits 7-5) and the speed it stands for.
inline constexpr unsigned line_speed_code(uint8_t line_setting) {
  // The shift binds tighter than the mask: 0x83 >> 5 is 4, and 4 & 7 stays 4. The result is 0 to
  // 7, so it can index kLineBitsPerSecond without a check.
  return line_setting >> kLineSpeedShift & kLineSpeedBits;
}
// Indexed by the speed code; code 4, from the default 0x83, gives 1200.
inline constexpr unsigned kLineBitsPerSecond[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

#pragma pack(push, 1)
// Memory image and file image are the same bytes, so the order and width of the fields are the
// file format. Every field is a byte or an array of bytes, which leaves no byte order to convert
// and lets any loaded value be kept. Inserting, moving or resizing a field shifts those after it,
// and the assertions below then stop the build.
struct SettingsRecord {
  // Group 1 to 7 of SETUP B, four positions each.
  uint8_t spare_switch_1_1;
  uint8_t auto_repeat;
  uint8_t screen_reverse;
  uint8_t block_cursor;
  uint8_t margin_bell;
  uint8_t spare_switch_2_2;
  // Settings reads this in two ways, which agree for 0 and 1 but differ for any other byte.
  uint8_t ansi_mode;
  uint8_t auto_xon_xoff;
  uint8_t uk_character_set;
  uint8_t auto_wrap;
  uint8_t new_line_mode;
  uint8_t local_echo;
  uint8_t print_form_feed;
  uint8_t print_full_screen;
  uint8_t two_stop_bits;
  uint8_t mark_receive_errors;
  uint8_t backspace_sends_bs;
  uint8_t break_with_eot;
  uint8_t spare_switch_5_3;
  uint8_t spare_switch_5_4;
  // Passed on as a number by printer_number(), not tested for 1 like most switches.
  uint8_t printer_lpt2;
  // Any byte but 0 selects the high level.
  uint8_t high_xoff_level;
  uint8_t vt100_identity;
  // Any byte but 0 selects COM2.
  uint8_t port_com2;
  uint8_t spare_switch_7_1;
  uint8_t spare_switch_7_2;
  uint8_t show_clock;
  uint8_t eight_bit_display;
  // Same layout as the 28 switches above. The general default copies it over them, so the values
  // put back are those of the loaded record, not the built-in ones.
  std::array<uint8_t, kSwitchCount> default_switches;
  uint8_t answerback_delimiter;
  std::array<uint8_t, kAnswerbackLength> answerback_text;
  uint8_t answerback_spare;
  // Indexed by column from 0. Only kTabStop marks a stop, and the accessors in Settings do not
  // check the column, so it must be 0 to 79.
  std::array<uint8_t, 80> tab_stops;
  uint8_t line_setting;
  // Derived from ansi_mode: 0 for ANSI, 2 for VT52. A direct write to the switch leaves it stale
  // until sync_mode_code() runs.
  uint8_t mode_code;
  uint8_t record_version;
  uint8_t show_escapes;
  // Meaningful while show_escapes is 1: it holds the auto_wrap byte to put back when escapes are
  // hidden again.
  uint8_t saved_auto_wrap;
  uint8_t transparent_receive;
  uint8_t turnaround_char;

  // The switch of SETUP B group g, position p (both from 1).
  uint8_t& switch_at(int group, int position) { return bytes()[4 * (group - 1) + (position - 1)]; }
  // Gives access by file offset, which switch_at builds on: group 3, position 2 is 4 * 2 + 1 = 9,
  // the offset of auto_wrap. No index is checked.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
#pragma pack(pop)

// The sum is 28 switches, 28 defaults, 1 + 20 + 1 for the answerback, 80 tab stops and 7 single
// bytes: 165.
static_assert(sizeof(SettingsRecord) == kSettingsSize);
static_assert(offsetof(SettingsRecord, spare_switch_1_1) == 0x00);
static_assert(offsetof(SettingsRecord, auto_repeat) == 0x01);
static_assert(offsetof(SettingsRecord, screen_reverse) == 0x02);
static_assert(offsetof(SettingsRecord, block_cursor) == 0x03);
static_assert(offsetof(SettingsRecord, margin_bell) == 0x04);
static_assert(offsetof(SettingsRecord, spare_switch_2_2) == 0x05);
static_assert(offsetof(SettingsRecord, ansi_mode) == 0x06);
static_assert(offsetof(SettingsRecord, auto_xon_xoff) == 0x07);
static_assert(offsetof(SettingsRecord, uk_character_set) == 0x08);
static_assert(offsetof(SettingsRecord, auto_wrap) == 0x09);
static_assert(offsetof(SettingsRecord, new_line_mode) == 0x0A);
static_assert(offsetof(SettingsRecord, local_echo) == 0x0B);
static_assert(offsetof(SettingsRecord, print_form_feed) == 0x0C);
static_assert(offsetof(SettingsRecord, print_full_screen) == 0x0D);
static_assert(offsetof(SettingsRecord, two_stop_bits) == 0x0E);
static_assert(offsetof(SettingsRecord, mark_receive_errors) == 0x0F);
static_assert(offsetof(SettingsRecord, backspace_sends_bs) == 0x10);
static_assert(offsetof(SettingsRecord, break_with_eot) == 0x11);
static_assert(offsetof(SettingsRecord, spare_switch_5_3) == 0x12);
static_assert(offsetof(SettingsRecord, spare_switch_5_4) == 0x13);
static_assert(offsetof(SettingsRecord, printer_lpt2) == 0x14);
static_assert(offsetof(SettingsRecord, high_xoff_level) == 0x15);
static_assert(offsetof(SettingsRecord, vt100_identity) == 0x16);
static_assert(offsetof(SettingsRecord, port_com2) == 0x17);
static_assert(offsetof(SettingsRecord, spare_switch_7_1) == 0x18);
static_assert(offsetof(SettingsRecord, spare_switch_7_2) == 0x19);
static_assert(offsetof(SettingsRecord, show_clock) == 0x1A);
static_assert(offsetof(SettingsRecord, eight_bit_display) == 0x1B);
// 0x1C is 28, so the defaults start right after the last switch.
static_assert(offsetof(SettingsRecord, default_switches) == 0x1C);
static_assert(offsetof(SettingsRecord, answerback_delimiter) == 0x38);
static_assert(offsetof(SettingsRecord, answerback_text) == 0x39);
static_assert(offsetof(SettingsRecord, answerback_spare) == 0x4D);
static_assert(offsetof(SettingsRecord, tab_stops) == 0x4E);
// 0x4E + 80 is 0x9E, the first byte after the tab stops.
static_assert(offsetof(SettingsRecord, line_setting) == 0x9E);
static_assert(offsetof(SettingsRecord, mode_code) == 0x9F);
static_assert(offsetof(SettingsRecord, record_version) == 0xA0);
static_assert(offsetof(SettingsRecord, show_escapes) == 0xA1);
static_assert(offsetof(SettingsRecord, saved_auto_wrap) == 0xA2);
static_assert(offsetof(SettingsRecord, transparent_receive) == 0xA3);
// 0xA4 is 164, the last byte of the image.
static_assert(offsetof(SettingsRecord, turnaround_char) == 0xA4);

// The built-in defaults: the record until a file is loaded, and what a new PARAMS.DAT holds.
const SettingsRecord& built_in_settings();
// Tab stops at columns 8, 16, ..., 72: the tab default table.
const std::array<uint8_t, 80>& tab_default_table();

}  // namespace zarin
