// The settings as the system uses them: typed readings and changes of the settings record,
// grouped by who may change each field, the difference setup makes, and what a reset puts
// back. The record itself stays the PARAMS.DAT image, loaded and stored as it stands.
//
// A damaged file may hold any byte in any field, and the record keeps it: each reading below
// takes a byte the one way the system has always taken it (most switches are on only for a
// 1), so an odd byte behaves as before and is stored back unchanged.
#pragma once

#include <array>
#include <cstdint>

#include "setup/settings_record.h"

namespace zarin {

enum class TerminalMode { kVt52, kAnsi };
enum class Port { kCom1, kCom2 };
enum class FlowLevel { kLow, kHigh };  // the receive ring's XOFF level

// What setup changed that the rest of the system must re-initialise for; every other setting
// is read where it is used and takes effect by itself.
struct SettingsDiff {
  bool line_changed = false;
  bool screen_reverse_changed = false;
  bool mode_changed = false;
  bool flow_level_changed = false;
  bool flow_control_switched_off = false;  // automatic XON/XOFF was on and is not any more

  bool operator==(const SettingsDiff&) const = default;
};

SettingsDiff diff(const SettingsRecord& before, const SettingsRecord& after);

class Settings {
 public:
  Settings() : r_(built_in_settings()) {}

  // The image for the file and for the byte-table editing of the setup screens.
  SettingsRecord& record() { return r_; }
  const SettingsRecord& record() const { return r_; }

  // ---- Changed by the host (modes and tab stops), and by setup.
  bool auto_wrap() const { return r_.auto_wrap == 1; }
  void set_auto_wrap(bool on) { r_.auto_wrap = on ? 1 : 0; }
  bool new_line_mode() const { return r_.new_line_mode == 1; }
  void set_new_line_mode(bool on) { r_.new_line_mode = on ? 1 : 0; }
  bool local_echo() const { return r_.local_echo == 1; }
  void set_local_echo(bool on) { r_.local_echo = on ? 1 : 0; }
  bool auto_repeat() const { return r_.auto_repeat == 1; }
  void set_auto_repeat(bool on) { r_.auto_repeat = on ? 1 : 0; }
  bool print_form_feed() const { return r_.print_form_feed == 1; }
  void set_print_form_feed(bool on) { r_.print_form_feed = on ? 1 : 0; }
  bool print_full_screen() const { return r_.print_full_screen == 1; }
  void set_print_full_screen(bool on) { r_.print_full_screen = on ? 1 : 0; }
  bool screen_reverse() const { return r_.screen_reverse == 1; }
  // False when the byte already was the one `on` stands for, so there is nothing to redraw.
  bool set_screen_reverse(bool on);

  // The parser and the key tables run in ANSI mode only for a switch of 1.
  TerminalMode mode() const { return r_.ansi_mode == 1 ? TerminalMode::kAnsi : TerminalMode::kVt52; }
  // The identity report and the cursor keys answer as VT52 only for a switch of 0: the two
  // readings part on a damaged byte alone.
  TerminalMode answering_mode() const {
    return r_.ansi_mode == 0 ? TerminalMode::kVt52 : TerminalMode::kAnsi;
  }
  // The switch and the mode code change together.
  void set_mode(TerminalMode mode);
  // The mode code again from the switch, as the key tables are chosen anew.
  void sync_mode_code();

  // Alt-J and Alt-L set and clear stops as the host does.
  bool tab_stop_at(int col) const { return r_.tab_stops[col] == kTabStop; }
  void set_tab_stop(int col) { r_.tab_stops[col] = kTabStop; }
  void clear_tab_stop(int col) { r_.tab_stops[col] = kNoTabStop; }
  void clear_all_tab_stops() { r_.tab_stops.fill(kNoTabStop); }

  // ---- Changed by a session key (and the general default): Alt-N, Alt-M, and Alt-E for the
  // local echo above. An XMODEM receive sets transparent receive for its length.
  bool show_escapes() const { return r_.show_escapes == 1; }
  bool transparent_receive() const { return r_.transparent_receive == 1; }
  void set_transparent_receive(bool on) { r_.transparent_receive = on ? 1 : 0; }
  // Any byte but 0 keeps a capture open through a SUB.
  bool sub_ends_capture() const { return r_.transparent_receive == 0; }
  // These two turn only a 0 on: any other byte turns off.
  void toggle_local_echo() { r_.local_echo = r_.local_echo == 0 ? 1 : 0; }
  void toggle_transparent_receive() { r_.transparent_receive = r_.transparent_receive == 0 ? 1 : 0; }
  // While escapes are shown auto wrap is forced on; switching back restores what it was.
  void toggle_show_escapes();

  // ---- Changed by setup only (the upload's in-memory turnaround and XMODEM's own line
  // setting for a transfer aside).
  bool block_cursor() const { return r_.block_cursor == 1; }
  bool margin_bell() const { return r_.margin_bell == 1; }
  bool auto_xon_xoff() const { return r_.auto_xon_xoff == 1; }
  FlowLevel flow_level() const { return r_.high_xoff_level != 0 ? FlowLevel::kHigh : FlowLevel::kLow; }
  bool uk_character_set() const { return r_.uk_character_set == 1; }
  bool two_stop_bits() const { return r_.two_stop_bits == 1; }
  bool mark_receive_errors() const { return r_.mark_receive_errors == 1; }
  bool backspace_sends_bs() const { return r_.backspace_sends_bs == 1; }
  bool break_with_eot() const { return r_.break_with_eot == 1; }
  bool vt100_identity() const { return r_.vt100_identity == 1; }
  Port port() const { return r_.port_com2 != 0 ? Port::kCom2 : Port::kCom1; }
  // The printer service's number, the byte as it stands.
  int printer_number() const { return r_.printer_lpt2; }
  bool show_clock() const { return r_.show_clock == 1; }
  bool eight_bit_display() const { return r_.eight_bit_display == 1; }
  bool current_version() const { return r_.record_version == kRecordVersion; }

  uint8_t line_setting() const { return r_.line_setting; }
  void set_line_setting(uint8_t setting) { r_.line_setting = setting; }
  // Bit 2 of the line setting follows the stop bits switch, so the two agree again even
  // after a file split them.
  void sync_stop_bits();

  uint8_t turnaround_char() const { return r_.turnaround_char; }
  void set_turnaround_char(uint8_t c) { r_.turnaround_char = c; }
  uint8_t answerback_delimiter() const { return r_.answerback_delimiter; }
  const std::array<uint8_t, kAnswerbackLength>& answerback_text() const { return r_.answerback_text; }

  // ---- What a reset puts back.
  // A restart (Ctrl-F10, or the host's reset to initial state) loads PARAMS.DAT again, so
  // whatever the host or a session key changed goes back to what was stored (a file gone
  // meanwhile is created anew from the settings as they stand). The general default of
  // SETUP A puts back the switches (from the default switches), the line, the answerback's
  // start, the turnaround, the mode code, shown escapes and transparent receive, and leaves
  // the rest; the tab default puts back the tab stops. The end of the program turns screen
  // reverse off, so that the screen it leaves is in normal colours.
  void restore_general_default();
  void restore_tab_default() { r_.tab_stops = tab_default_table(); }

 private:
  SettingsRecord r_;
};

}  // namespace zarin
