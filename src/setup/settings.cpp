/*
 * Holds the changes to the settings record that touch more than one field or must report whether
 * anything changed. They keep paired bytes in step: the ANSI switch with the mode code, shown
 * escapes with auto wrap, the stop bits switch with its line setting bit. They work on the stored
 * bytes, so a damaged value stays until a change overwrites it.
 */
#include "setup/settings.h"

#include <algorithm>

namespace zarin {

namespace {

constexpr uint8_t kModeCodeAnsi = 0;
constexpr uint8_t kModeCodeVt52 = 2;

// The single bytes the general default puts back.
struct ByteDefault {
  uint8_t SettingsRecord::*field;
  uint8_t value;
};
constexpr ByteDefault kGeneralDefault[] = {
    {&SettingsRecord::line_setting, kDefaultLineSetting},
    {&SettingsRecord::answerback_delimiter, '.'},
    {&SettingsRecord::turnaround_char, '$'},
    {&SettingsRecord::mode_code, kModeCodeAnsi},
    {&SettingsRecord::show_escapes, 0},
    {&SettingsRecord::transparent_receive, 0},
};

}  // namespace

// Raw bytes on both sides: a damaged byte changed to another damaged byte is a change too.
SettingsDiff diff(const SettingsRecord& before, const SettingsRecord& after) {
  // Only a 1 counts as flow control being on: 1 to 0 or 1 to 5 sets the last flag, 5 to 0 does
  // not.
  return {
      .line_changed = after.line_setting != before.line_setting,
      .screen_reverse_changed = after.screen_reverse != before.screen_reverse,
      .mode_changed = after.ansi_mode != before.ansi_mode,
      .flow_level_changed = after.high_xoff_level != before.high_xoff_level,
      .flow_control_switched_off = before.auto_xon_xoff == 1 && after.auto_xon_xoff != 1,
  };
}

bool Settings::set_screen_reverse(bool on) {
  const uint8_t b = on ? 1 : 0;
  // The byte is compared, not the reading: with 5 stored, turning reverse off writes 0 and returns
  // true, although screen_reverse() was false before too.
  if (r_.screen_reverse == b) return false;
  r_.screen_reverse = b;
  return true;
}

void Settings::set_mode(TerminalMode mode) {
  const bool ansi = mode == TerminalMode::kAnsi;
  r_.ansi_mode = ansi ? 1 : 0;
  r_.mode_code = ansi ? kModeCodeAnsi : kModeCodeVt52;
}

// Leaves the switch alone; a damaged switch of 5 reads as VT52 and gives code 2.
void Settings::sync_mode_code() { r_.mode_code = mode() == TerminalMode::kAnsi ? kModeCodeAnsi : kModeCodeVt52; }

// The saved byte goes back as it was, whatever it holds.
void Settings::toggle_show_escapes() {
  if (show_escapes()) {
    r_.show_escapes = 0;
    r_.auto_wrap = r_.saved_auto_wrap;
  } else {
    // Saved before the next line forces the wrap on, or the old value would be lost.
    r_.saved_auto_wrap = r_.auto_wrap;
    r_.auto_wrap = 1;
    r_.show_escapes = 1;
  }
}

void Settings::sync_stop_bits() {
  if (two_stop_bits()) r_.line_setting |= kLineTwoStopBits;
  else r_.line_setting &= static_cast<uint8_t>(~kLineTwoStopBits);
}

void Settings::restore_general_default() {
  // Relies on the 28 switches being the first bytes of the record, in the order of
  // default_switches.
  std::copy(r_.default_switches.begin(), r_.default_switches.end(), r_.bytes());
  for (const ByteDefault& d : kGeneralDefault) r_.*d.field = d.value;
  r_.answerback_text[0] = '.';
}

}  // namespace zarin
