/*
 * Turns a data file's name into a path with the spelling found in the directory, passing over
 * subdirectories.
 */
#include "platform/data_file_name.h"

namespace zarin {

std::string data_file_path(FileSystem& files, const std::string& dir, std::string_view name) {
  const DosResult<std::vector<DirEntry>> found = files.find(dir, std::string(name));
  std::string spelled(name);
  for (const DirEntry& e : found.value) {
    if (e.is_directory) continue;
    if (e.name == name) return dir + spelled;
    // Later matches change nothing once `spelled` differs from `name`.
    if (spelled == name) spelled = e.name;
  }
  return dir + spelled;
}

}  // namespace zarin
