// ZARIN's own terminal description: the terminfo source built into the program (printed by
// --terminfo) and the entries compiled from it at build and install time, found beside the
// program, which a program run as the host is told to use.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarin {

inline constexpr std::string_view kWrappingEntry = "zarin";
inline constexpr std::string_view kNonWrappingEntry = "zarin-nam";
inline constexpr std::string_view kColourEntry = "zarin-color";  // --color
inline constexpr std::string_view kNonWrappingColourEntry = "zarin-color-nam";
inline constexpr std::string_view kFallbackEntry = "vt102";  // when ours was not compiled

std::string_view terminfo_source();

// What a program on a line is told of its terminal: the entry's name and the directory that
// holds it (empty: the system's own database).
struct HostTerminal {
  std::string term;
  std::string terminfo_dir;
};

// The entry for the auto-wrap setting (with colours under --color), compiled beside the
// running program.
HostTerminal host_terminal(bool auto_wrap, bool colour = false);
// The same for a program at `program`: its build tree (terminfo/ beside it) or its
// installation (../share/zarin/terminfo).
HostTerminal host_terminal(bool auto_wrap, const std::filesystem::path& program, bool colour = false);

}  // namespace zarin
