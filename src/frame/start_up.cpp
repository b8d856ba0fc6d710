// Start-up, re-entry and termination of the program.
#include <algorithm>

#include "frame/system.h"
#include "platform/dos_console.h"

namespace zarin {

namespace {

constexpr std::string_view kComspec = "COMSPEC=";
constexpr std::string_view kDataDirVar = "ZARIN=";
constexpr std::string_view kShellVar = "SHELL=";
constexpr std::string_view kDefaultShell = "/bin/sh";

constexpr std::string_view kNotice[] = {
    "A VT102 and VT52 terminal with a status line, setup screens and file transfer,",
    "for serial lines, modems, ptys and TCP connections.",
};

constexpr std::string_view kHelpBox[] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\r\n",
    "\xB3 Press Ctrl F8 to Exit   \xB3\r\n",
    "\xB3 Press Ctrl F1 for SETUP \xB3\r\n",
    "\xB3 Press Alt H for HELP    \xB3\r\n",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\r\n",
};

// The value of the first entry that begins with `name` (its "=" included), compared from the
// entry's first byte and case-sensitively; the whole value, however long, as paths here are.
// found is false when no entry begins with it.
std::string find_variable(const std::vector<std::string>& env, std::string_view name, bool& found) {
  for (const std::string& entry : env) {
    if (entry.compare(0, name.size(), name) == 0) {
      found = true;
      return entry.substr(name.size());
    }
  }
  found = false;
  return {};
}

}  // namespace

void Frame::write_dos_line(std::string_view text) {
  TextVideo& v = sys_.pc.video;
  dos_write_text(v, "\n\r");
  dos_write_text(v, text);
  dos_write_text(v, "\n\r");
}

void Frame::read_environment() {
  const std::vector<std::string> env = sys_.pc.machine.environment();
  bool found = false;
  command_processor_path = find_variable(env, kShellVar, found);
  if (!found || command_processor_path.empty()) command_processor_path = kDefaultShell;
  std::string comspec = find_variable(env, kComspec, found);
  if (found) command_processor_path = comspec;

  // Fixed here as an absolute path: a change of directory (Ctrl-F2) must not move the data
  // files. Without ZARIN= they are in the platform's own place, if it has one; a relative (or
  // empty) directory is taken from the directory current at start-up.
  data_directory = find_variable(env, kDataDirVar, found);
  if (!found) data_directory = sys_.pc.machine.data_directory_default();
  if (!data_directory.starts_with('/')) {
    std::string here = sys_.pc.files.current_directory();
    if (here.empty() || here.back() != '/') here += '/';
    data_directory = here + data_directory;
  }
  if (data_directory.back() != '/') data_directory += '/';
}

void Frame::show_banner() {
  TextVideo& v = sys_.pc.video;
  dos_write_text(v, std::string(20, ' '));
  dos_write_text(v, frame_text::kTitle);
  dos_write_text(v, "\r\n\r\n");
  for (std::string_view line : kNotice) {
    dos_write_text(v, line);
    dos_write_text(v, "\r\n");
  }
  dos_write_text(v, "\r\n");
  dos_write_text(v, frame_text::kPressAnyKey);
  // The key is discarded whole: a key without a character brings its code after the 0.
  if (read_key_waiting() == 0) read_key_waiting();
}

void Frame::start_up() {
  Machine& m = sys_.pc.machine;
  machine_model = m.machine_model();
  dos_major_version = m.dos_major_version();
  screen_save_block.assign(kScreenSaveBytes, 0);
  const CursorShape shape = sys_.pc.video.cursor_shape();
  exit_cursor_shape = static_cast<uint16_t>(shape.first << 8 | shape.last);
  read_environment();
  sys_.screen.clear_status_row();
  sys_.screen.clear_screen_area();
  sys_.screen.cursor_home();
  show_banner();
}

// The margins and the addressing range of this step are the terminal state's reset, which
// follows the load.
void Frame::restart_steps() {
  const uint16_t equipment = sys_.pc.machine.equipment_list();
  printer_count = static_cast<uint8_t>(equipment >> kEquipPrinterShift & 3);
  video_mode_code = static_cast<uint8_t>(equipment >> kEquipVideoShift & 3);
  if (video_mode_code == kVideoModeMono) {
    sys_.screen.block_cursor_shape = 0x000C;
    sys_.screen.underline_cursor_shape = 0x0B0C;
  }
  if (video_mode_code == kVideoMode40Colour) {
    write_dos_line(frame_text::kNeeds80Columns);
    throw EarlyExitRequest{};
  }
  if (sys_.setup.load_user_memory() == LoadResult::kFailed) throw EarlyExitRequest{};
  if (!sys_.settings().current_version()) {
    dos_write_text(sys_.pc.video, "\n\r");
    dos_write_text(sys_.pc.video, frame_text::kOldVersion1);
    write_dos_line(frame_text::kOldVersion2);
    throw EarlyExitRequest{};
  }
  sys_.serial.serial_select_port();
  apply_flow_levels();
  if (sys_.dialer.load() == LoadResult::kFailed) throw EarlyExitRequest{};
  if (sys_.macros.load() == LoadResult::kFailed) throw EarlyExitRequest{};
}

void Frame::reinstall_steps(bool keep_received) {
  select_mode_key_table();
  install_handlers(keep_received);
  if (!keep_received) sys_.serial.rx_flush();
}

void Frame::help_screen_steps() {
  sys_.screen.clear_screen_area();
  sys_.screen.cursor_home();
  for (std::string_view line : kHelpBox) sys_.waits.show_message(line);
}

void Frame::start() {
  start_up();
  enter(ReentryRequest{Reentry::kRestart});
}

void Frame::run_from(const ReentryRequest& entry) {
  enter(entry);
  main_loop();
}

void Frame::enter(const ReentryRequest& entry) {
  const Reentry point = entry.point;
  if (point == Reentry::kRestart) restart_steps();
  // Every re-entry starts the emulator afresh (after the settings are loaded, which its
  // start-up values follow): nothing the host or a command set up before outlives it, and
  // the help box is drawn on the whole emulation area in plain text.
  sys_.emulator.reset_terminal_state();
  if (point == Reentry::kRedrawHelp) sys_.status.status_line_redraw();
  else reinstall_steps(entry.keep_received);
  help_screen_steps();
}

void Frame::select_mode_key_table() {
  sys_.settings().sync_mode_code();
  sys_.emulator.set_mode_key_tables(sys_.emulator.mode_normal_table());
}

void Frame::apply_flow_levels() { sys_.serial.apply_flow_levels(); }

void Frame::install_handlers(bool keep_received) {
  TerminalState& t = sys_.term();
  t.insert_mode = 0;
  sys_.pc.files.set_critical_error_exit(&sys_.critical_errors);
  if (handlers_installed) sys_.serial.serial_release();
  sys_.serial.serial_install();
  handlers_installed = true;
  if (!keep_received) {
    sys_.serial.rx_flush();
    sys_.emulator.drop_partial_character();
  }
  sys_.status.status_line_redraw();
  t.set_attributes_for_screen(sys_.settings().screen_reverse());
}

void Frame::early_exit() {
  ending = true;
  // A load that fails during a restart ends the program with the port released; the message
  // stays on the screen.
  if (handlers_installed) {
    InterruptsOff off(sys_.pc.serial);
    sys_.serial.serial_release();
    handlers_installed = false;
  }
  sys_.capture.close_at_end();
  sys_.pc.video.video_set_cursor_shape(static_cast<uint8_t>(exit_cursor_shape >> 8),
                                       static_cast<uint8_t>(exit_cursor_shape));
}

void Frame::termination_steps() {
  ending = true;
  {
    InterruptsOff off(sys_.pc.serial);
    if (handlers_installed) sys_.serial.serial_release();
    handlers_installed = false;
    sys_.pc.video.video_set_page(0);
  }
  sys_.capture.close_at_end();
  sys_.settings().set_screen_reverse(false);
  sys_.emulator.reset_terminal_state();  // the whole emulation area is cleared, from row 0
  sys_.screen.clear_screen_area();
  sys_.screen.clear_status_row();
  sys_.screen.cursor_home();
  sys_.pc.video.video_set_cursor_shape(static_cast<uint8_t>(exit_cursor_shape >> 8),
                                       static_cast<uint8_t>(exit_cursor_shape));
  write_dos_line(frame_text::kTerminated);
}

int Frame::run() {
  ReentryRequest entry{Reentry::kRestart};
  try {
    start_up();
  } catch (const TerminationRequest&) {
    termination_steps();
    return 0;
  }
  for (;;) {
    try {
      run_from(entry);
    } catch (const ReentryRequest& r) {
      entry = r;
    } catch (const TerminationRequest&) {
      termination_steps();
      return 0;
    } catch (const EarlyExitRequest&) {
      early_exit();
      return 1;
    }
  }
}

}  // namespace zarin
