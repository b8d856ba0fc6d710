#include "setup/settings_record.h"

#include <algorithm>

namespace zarin {

namespace {

// Group 1 .. 7, positions 1 .. 4.
constexpr std::array<uint8_t, kSwitchCount> kDefaultSwitches = {
    kNoSwitch, 1, 0, 0,          // -, auto repeat, screen reverse, block cursor
    0, kNoSwitch, 1, 1,          // margin bell, -, ANSI mode, auto XON/XOFF
    0, 0, 0, 0,                  // UK set, auto wrap, new-line mode, local echo
    1, 1, 0, 0,                  // print form feed, full screen, two stop bits, mark errors
    0, 0, kNoSwitch, kNoSwitch,  // backspace sends BS, break with EOT, -, -
    0, 1, 0, 0,                  // LPT2, high XOFF level, VT100 identity, COM2
    kNoSwitch, kNoSwitch, 1, 0,  // -, -, show clock, eight-bit display
};

constexpr std::array<uint8_t, 80> make_tab_default() {
  std::array<uint8_t, 80> t{};
  for (int c = 8; c < 80; c += 8) t[c] = kTabStop;
  return t;
}
constexpr std::array<uint8_t, 80> kTabDefault = make_tab_default();

SettingsRecord make_defaults() {
  SettingsRecord r{};
  std::copy(kDefaultSwitches.begin(), kDefaultSwitches.end(), r.bytes());
  r.default_switches = kDefaultSwitches;
  r.answerback_delimiter = '.';
  r.answerback_text.fill('.');
  r.answerback_spare = '.';
  r.tab_stops = kTabDefault;
  r.line_setting = kDefaultLineSetting;
  r.mode_code = 0;
  r.record_version = kRecordVersion;
  r.show_escapes = 0;
  r.saved_auto_wrap = 0;
  r.transparent_receive = 0;
  r.turnaround_char = '$';
  return r;
}

}  // namespace

const SettingsRecord& built_in_settings() {
  static const SettingsRecord defaults = make_defaults();
  return defaults;
}

const std::array<uint8_t, 80>& tab_default_table() { return kTabDefault; }

}  // namespace zarin
