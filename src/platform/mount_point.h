// The mount point of the file system that holds a directory: the longest mount point in the
// kernel's table that contains it, or, without that table, the highest directory on its device.
#pragma once

#include <string>

namespace zarin {

// dir: an absolute path of an existing directory (symbolic links are resolved here).
std::string mount_point_of(const std::string& dir);

}  // namespace zarin
