// The program's command line: lines, printers, the monochrome adapter, help and version.
#pragma once

#include <string>
#include <string_view>

#include "platform/linux/linux_platform.h"

namespace zarin {

inline constexpr std::string_view kVersionText = "zarin 0.1\n";

struct CommandLine {
  LinuxOptions options;
  bool help = false;
  bool version = false;
  std::string error;  // set: what was wrong, for a message on stderr
};

CommandLine parse_command_line(int argc, const char* const* argv);
std::string help_text();

}  // namespace zarin
