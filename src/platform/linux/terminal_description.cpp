/*
 * Chooses the TERM name and terminfo directory to announce to a program run on a line. The running
 * program's path comes from the kernel, and the entry that suits the wrap and colour settings is
 * looked for in the build tree, then in the installation. When neither directory holds it, the
 * fallback entry goes out with an empty directory.
 */
#include "platform/linux/terminal_description.h"

#include <cstdio>
#include <system_error>

#include "terminfo_build.h"

namespace zarin {

namespace {

constexpr const char* kOwnProgram = "/proc/self/exe";
constexpr std::string_view kBuildTreeDir = "terminfo";

bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// ncurses files an entry under its first letter, or under the letter's code in hex on file
// systems that do not tell case apart.
bool holds_entry(const std::filesystem::path& dir, std::string_view name) {
  // Two hex digits and the NUL: "zarin" is tried as z/zarin, then as 7a/zarin. The name must not
  // be empty, since its first character is read.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name.front()));
  return is_file(dir / std::string(1, name.front()) / name) || is_file(dir / hex / name);
}

}  // namespace

std::string_view terminfo_source() { return kTerminfoSourceText; }

HostTerminal host_terminal(bool auto_wrap, const std::filesystem::path& program, bool colour) {
  // Colour picks the row and wrapping the column, so colour without wrapping gives
  // "zarin-color-nam".
  static constexpr std::string_view kEntries[2][2] = {{kNonWrappingEntry, kWrappingEntry},
                                                      {kNonWrappingColourEntry, kColourEntry}};
  const std::string_view entry = kEntries[colour][auto_wrap];
  const std::filesystem::path beside = program.parent_path();
  for (const std::filesystem::path& dir : {beside / kBuildTreeDir, (beside / kInstalledTerminfoDir).lexically_normal()}) {
    if (holds_entry(dir, entry)) return {std::string(entry), dir.string()};
  }
  return {std::string(kFallbackEntry), {}};
}

HostTerminal host_terminal(bool auto_wrap, bool colour) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink(kOwnProgram, ec);
  if (ec) return {std::string(kFallbackEntry), {}};
  return host_terminal(auto_wrap, program, colour);
}

}  // namespace zarin
