// The directory and free-space commands: where a typed file name lands, and Ctrl-F2, which
// changes the current directory. There are no drive letters here: the mount point of the
// current directory's file system stands where a drive would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarin {

class System;

namespace disk_text {
inline constexpr std::string_view kCurrentDirectoryIs = "Current default directory is";
inline constexpr std::string_view kDirectoryIsNow = "Default directory is now";
inline constexpr std::string_view kEnterDirectory = "Enter new default directory";
inline constexpr std::string_view kDirectoryFormat = "[[d:][\\][dirname][\\dirname[...]]]";
inline constexpr std::string_view kInvalidDirectory = "Invalid directory entered - not changed";
inline constexpr std::string_view kDrive = "Drive ";
inline constexpr std::string_view kBytesFree = " bytes free";
inline constexpr std::string_view kInvalidDrive = " Invalid Drive";
}  // namespace disk_text

inline constexpr std::size_t kFreeSpaceField = 9;

// The free bytes right-aligned in the nine-character field, which grows to fit a longer
// number; nine blanks for none.
std::string free_space_field(uint64_t bytes);

class DiskCommands {
 public:
  explicit DiskCommands(System& sys) : sys_(sys) {}

  // The current directory, absolute, then the free-space line.
  void show_current_directory();
  void show_free_space();
  // heading on a new line, ">" at the start of the next, then show_current_directory.
  void show_directory_under(std::string_view heading);
  // Ctrl-F2.
  void change_directory();

 private:
  System& sys_;
};

}  // namespace zarin
