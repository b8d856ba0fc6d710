// The program's command line: lines, printers, the monochrome adapter, the terminal
// description, help and version.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "display/scrollback.h"
#include "platform/linux/linux_platform.h"

namespace zarin {

inline constexpr std::string_view kVersionText = "zarin 0.1\n";

struct CommandLine {
  LinuxOptions options;
  bool help = false;
  bool version = false;
  bool terminfo = false;  // print the terminal description's source
  std::size_t scrollback_lines = kDefaultScrollbackLines;
  std::string error;  // set: what was wrong, for a message on stderr
};

CommandLine parse_command_line(int argc, const char* const* argv);
std::string help_text();

}  // namespace zarin
