// The program frame: start-up, the main loop, restart, the orderly end, and the one place the
// system waits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/control_flow.h"

namespace zarin {

class System;

inline constexpr std::size_t kScreenSaveBytes = 4096;

namespace frame_text {
inline constexpr std::string_view kTitle = "*****  ZARIN  VT100/102 Emulator  *****";
inline constexpr std::string_view kPressAnyKey = "Press any key to continue....";
inline constexpr std::string_view kNeeds80Columns = "Emulator Requires an 80 Column Display";
inline constexpr std::string_view kOldVersion1 = "Found old version of PARAMS.DAT file.";
inline constexpr std::string_view kOldVersion2 = "Delete it and restart ZARIN";
inline constexpr std::string_view kTerminated = "ZARIN Terminated...";
}  // namespace frame_text

class Frame {
 public:
  explicit Frame(System& sys) : sys_(sys) {}

  // Start-up, the main loop and every re-entry, until the orderly end; returns the exit status.
  int run();

  [[noreturn]] void restart_terminal() { throw ReentryRequest{Reentry::kRestart}; }
  [[noreturn]] void reinstall_and_redraw() { throw ReentryRequest{Reentry::kReinstall}; }
  [[noreturn]] void redraw_help_screen() { throw ReentryRequest{Reentry::kRedrawHelp}; }
  [[noreturn]] void terminate_program() { throw TerminationRequest{}; }

  void select_mode_key_table();
  void apply_flow_levels();
  void install_handlers();

  // Sleeps until one of wake_on happens or hundredths pass; a termination signal ends the
  // program from here.
  void idle_wait(unsigned wake_on, unsigned hundredths);
  // DOS 07h: the next key byte, waiting for it.
  uint8_t read_key_waiting();

  // Frame variables.
  uint8_t machine_model = 0;
  uint8_t dos_major_version = 0;
  uint16_t exit_cursor_shape = 0x0607;
  std::string command_processor_path;
  std::string data_directory;
  uint8_t printer_count = 0;
  uint8_t video_mode_code = 0;
  std::vector<uint8_t> screen_save_block;  // empty: no block
  bool handlers_installed = false;

 private:
  void start_up();
  void read_environment();
  void show_banner();
  void run_from(Reentry point);
  void restart_steps();
  void reinstall_steps();
  void help_screen_steps();
  [[noreturn]] void main_loop();
  void early_exit();
  void termination_steps();
  void write_dos_line(std::string_view text);
  unsigned hundredths_to_next_clock();

  System& sys_;
};

}  // namespace zarin
