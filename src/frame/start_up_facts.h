// What the frame finds out at start-up (the machine model, the video mode, the printers, the
// data directory, the command processor, the block that keeps the DOS screen) and how far it
// got (handlers installed, the end begun): written by the frame, read by the parts that ask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarin {

inline constexpr std::size_t kScreenSaveBytes = 4096;

struct StartUpFacts {
  uint8_t machine_model = 0;
  uint8_t dos_major_version = 0;
  uint16_t exit_cursor_shape = 0x0607;
  std::string command_processor_path;
  std::string data_directory;
  uint8_t printer_count = 0;
  uint8_t video_mode_code = 0;
  std::vector<uint8_t> screen_save_block;  // empty: no block
  bool handlers_installed = false;
  bool ending = false;  // the orderly end (or the early exit) has begun
};

}  // namespace zarin
