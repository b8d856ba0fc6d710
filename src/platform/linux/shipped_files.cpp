#include "platform/linux/shipped_files.h"

#include <filesystem>
#include <system_error>

// The share directory as seen from the bin directory; set by the build from the install layout.
#ifndef ZARIN_SHIPPED_FROM_BINARY
#define ZARIN_SHIPPED_FROM_BINARY "../share/zarin"
#endif

namespace zarin {

std::string shipped_file_path(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The binary itself, wherever it was started from and by whatever name.
  const fs::path binary = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path bin_dir = binary.parent_path();
  for (const fs::path& candidate : {bin_dir / ZARIN_SHIPPED_FROM_BINARY / name, bin_dir / name}) {
    if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
  }
  return {};
}

}  // namespace zarin
