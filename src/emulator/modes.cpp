// Set and reset mode: the ANSI and the private tables, one entry per parameter value, some of
// which drop the parameters after them. Also the keypad modes and the reset to initial state.
#include "emulator/emulator.h"

#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/terminal_state.h"
#include "frame/control_flow.h"
#include "platform/keyboard.h"
#include "serial/serial.h"
#include "setup/settings.h"

namespace zarin {

namespace {

using E = Emulator;
constexpr uint8_t kPrivateMarker = '?';
// The set side reaches 23 and the reset side 20, so the two kinds of table differ in length and
// each lookup needs the bound of its own kind.
constexpr int kSetModes = 24;     // values 0-23
constexpr int kResetModes = 21;   // values 0-20
// Fills every value without a mode of its own, so that run_modes can call any entry in range
// without testing for null.
constexpr E::ModeEntry kNoMode{&E::ignore_sequence, false};

template <int N>
using ModeTable = std::array<E::ModeEntry, N>;

template <int N>
constexpr ModeTable<N> blank_modes() {
  ModeTable<N> t{};
  t.fill(kNoMode);
  return t;
}

constexpr ModeTable<kSetModes> make_ansi_set() {
  auto t = blank_modes<kSetModes>();
  t[2] = {&E::lock_keyboard, false};
  t[4] = {&E::insert_mode_on, false};
  t[12] = {&E::local_echo_off, false};
  t[20] = {&E::new_line_mode_on, false};
  return t;
}

constexpr ModeTable<kResetModes> make_ansi_reset() {
  auto t = blank_modes<kResetModes>();
  t[2] = {&E::unlock_keyboard, false};
  t[4] = {&E::insert_mode_off, false};
  t[12] = {&E::local_echo_on, false};
  t[20] = {&E::new_line_mode_off, false};
  return t;
}

// Values 21 and 22 drop what follows them: ESC [?21;7h asks for the transfer and never reaches
// auto wrap.
constexpr ModeTable<kSetModes> make_private_set() {
  auto t = blank_modes<kSetModes>();
  t[1] = {&E::cursor_keys_application, false};
  t[5] = {&E::screen_reverse_on, false};
  t[6] = {&E::origin_mode_on, false};
  t[7] = {&E::auto_wrap_on, false};
  t[8] = {&E::auto_repeat_on, false};
  t[18] = {&E::print_form_feed_on, false};
  t[19] = {&E::print_full_screen_on, false};
  t[21] = {&E::host_receive_file, true};
  t[22] = {&E::host_transmit_file, true};
  t[23] = {&E::acknowledge, false};
  return t;
}

constexpr ModeTable<kResetModes> make_private_reset() {
  auto t = blank_modes<kResetModes>();
  t[1] = {&E::cursor_keys_normal, false};
  t[2] = {&E::enter_vt52_mode, true};
  t[5] = {&E::screen_reverse_off, false};
  t[6] = {&E::origin_mode_off, false};
  t[7] = {&E::auto_wrap_off, false};
  t[8] = {&E::auto_repeat_off, false};
  t[18] = {&E::print_form_feed_off, false};
  t[19] = {&E::print_full_screen_off, false};
  return t;
}

constexpr ModeTable<kSetModes> kAnsiSet = make_ansi_set();
constexpr ModeTable<kResetModes> kAnsiReset = make_ansi_reset();
constexpr ModeTable<kSetModes> kPrivateSet = make_private_set();
constexpr ModeTable<kResetModes> kPrivateReset = make_private_reset();

}  // namespace

// The marker and the direction pick one of four tables, then the parameters run from left to
// right. ESC [?7;99;6h turns auto wrap on, passes over 99 and still turns origin mode on.
// stored_params caps the count, so the loop stays within the parameters kept.
void Emulator::run_modes(bool set) {
  const bool is_private = term.intermediate == kPrivateMarker;
  const E::ModeEntry* table = set ? (is_private ? kPrivateSet.data() : kAnsiSet.data())
                                  : (is_private ? kPrivateReset.data() : kAnsiReset.data());
  const int entries = set ? kSetModes : kResetModes;
  const uint16_t n = stored_params();
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t p = term.params[i];
    // Must come before the table is indexed. The bound depends on the direction: 22 has an entry
    // when setting, but is skipped when resetting, where 21 and above are out of range.
    if (p >= entries) continue;
    (this->*table[p].action)();
    if (table[p].stops_rest) return;
  }
}

void Emulator::lock_keyboard() {
  term.keyboard_locked = 1;
  status_.show_keyboard_locked(true);
}

void Emulator::unlock_keyboard() {
  term.keyboard_locked = 0;
  status_.show_keyboard_locked(false);
}

// Send-receive mode set means no local echo.
void Emulator::local_echo_off() { settings_.set_local_echo(false); }
void Emulator::local_echo_on() { settings_.set_local_echo(true); }
void Emulator::new_line_mode_on() { settings_.set_new_line_mode(true); }
void Emulator::new_line_mode_off() { settings_.set_new_line_mode(false); }

// Takes the scrolling margins as they are at this moment. The erase in display then keeps to them:
// with margins 5 and 10 and the cursor on row 7, erasing to the end clears the rest of row 7 and
// rows 8 to 10.
void Emulator::origin_mode_on() {
  term.origin_top = term.scroll_top;
  term.origin_bottom = term.scroll_bottom;
  screen_.cursor_to_top_margin();
}

// The cursor goes to the top margin, not to row 0, in this direction too.
void Emulator::origin_mode_off() {
  // Only the addressing range opens up again; scroll_top and scroll_bottom stay, so inserting and
  // deleting lines remain bound to the region.
  term.origin_top = kFirstScreenRow;
  term.origin_bottom = kLastScreenRow;
  screen_.cursor_to_top_margin();
}

void Emulator::auto_wrap_on() { settings_.set_auto_wrap(true); }
void Emulator::auto_wrap_off() { settings_.set_auto_wrap(false); }
void Emulator::auto_repeat_on() { settings_.set_auto_repeat(true); }

void Emulator::auto_repeat_off() {
  // Keys already waiting are dropped as well, which turning auto repeat on does not do.
  keyboard_.flush_type_ahead();
  settings_.set_auto_repeat(false);
}

void Emulator::print_form_feed_on() { settings_.set_print_form_feed(true); }
void Emulator::print_form_feed_off() { settings_.set_print_form_feed(false); }
void Emulator::print_full_screen_on() { settings_.set_print_full_screen(true); }
void Emulator::print_full_screen_off() { settings_.set_print_full_screen(false); }

void Emulator::acknowledge() { serial_.serial_send_byte(kCr); }

// The table is stored first because the mark is worked out from term; the other way round it would
// show the previous table's state.
void Emulator::set_key_table(KeyTableId table) {
  term.key_table = table;
  status_.show_keypad_mark(term.keypad_application());
}

// Unlike the keypad sequences, which change only the table in force, this also changes the normal
// table remembered for the mode.
void Emulator::set_mode_key_tables(KeyTableId normal_table) {
  term.mode_key_table = normal_table;
  set_key_table(normal_table);
}

void Emulator::keypad_application() { set_key_table(KeyTableId::kAnsiKeypad); }

// Also ends the application mode of the cursor keys, which keypad_application leaves as it was.
void Emulator::keypad_numeric() {
  set_key_table(KeyTableId::kAnsiNormal);
  term.cursor_key_mode = 0;
}

void Emulator::reset_to_initial_state() { restart_keeping_received(); }

// Reads the setting and not term, so it gives the right answer even just after term has been
// cleared.
KeyTableId Emulator::mode_normal_table() const {
  return settings_.mode() == TerminalMode::kAnsi ? KeyTableId::kAnsiNormal : KeyTableId::kVt52Normal;
}

void Emulator::reset_terminal_state() {
  const Settings& s = settings_;
  // Has to come first: the character sets, attributes and key tables below are laid over these
  // defaults and would be lost if it ran after them.
  term = TerminalState{};
  sequence_deadline_.reset();  // no sequence is in progress any more
  // The held count and both countdowns live outside term, so they are cleared one by one. Header
  // bytes still held are forgotten, not shown as text.
  header_held_ = 0;
  header_deadline_.reset();
  if (s.uk_character_set()) term.g0_set = term.g1_set = kUkSet;
  term.set_attributes_for_screen(s.screen_reverse());
  // Assigned directly and not through set_key_table, so the keypad mark in the status line is not
  // redrawn here.
  term.key_table = term.mode_key_table = mode_normal_table();
}

}  // namespace zarin
