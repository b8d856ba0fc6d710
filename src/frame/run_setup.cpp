// Ctrl-F1: the setup screens, then re-initialise exactly what the changed settings need; every
// other setting is read where it is used and takes effect by itself.
#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/terminal_state.h"
#include "frame/frame_set_up.h"
#include "frame/local_commands.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/settings_record.h"
#include "setup/setup.h"

namespace zarin {

void LocalCommands::run_setup(uint8_t) {
  SettingsRecord& s = settings_;
  TerminalState& t = term_;
  const uint8_t old_line_setting = s.line_setting;
  const uint8_t old_screen_reverse = s.screen_reverse;
  const uint8_t old_ansi_mode = s.ansi_mode;
  const uint8_t old_high_xoff_level = s.high_xoff_level;
  const uint8_t old_auto_xon_xoff = s.auto_xon_xoff;

  setup_.setup_entry(0);
  const CursorPos cursor = video_.video_get_cursor();

  if (s.screen_reverse != old_screen_reverse) {
    t.set_attributes_for_screen(s.screen_reverse);
    screen_.refresh_screen_background();
  }

  Serial& serial = serial_;
  serial.publish_handler_settings();
  if ((s.port_com2 != 0 ? 1 : 0) != serial.active_port) {
    serial.serial_release();
    serial.serial_select_port();
    serial.serial_install();
  } else if (s.line_setting != old_line_setting) {
    serial.serial_release();
    serial.serial_install();
  }

  if (s.high_xoff_level != old_high_xoff_level) {
    serial.restart_flow();
  } else if (old_auto_xon_xoff == 1 && s.auto_xon_xoff != 1) {
    serial.flow_control_switched_off();
  }

  status_.status_line_redraw();
  screen_.apply_cursor_shape();
  video_.video_set_cursor(cursor.row, cursor.col);

  if (s.ansi_mode != old_ansi_mode) {
    frame_.select_mode_key_table();
    // The status line was drawn while the keypad table may still have been in force.
    status_.show_keypad_mark(false);
  }
}

}  // namespace zarin
