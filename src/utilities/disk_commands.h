// The directory and free-space commands: where a typed file name lands, and Ctrl-F2, which
// changes the current directory. There are no drive letters here: the mount point of the
// current directory's file system stands where a drive would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarin {

class BeepWait;
class FileSystem;
class LineInput;
class Machine;
class StatusLine;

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
  DiskCommands(FileSystem& files, Machine& machine, StatusLine& status, LineInput& line_input,
               BeepWait& waits)
      : files_(files), machine_(machine), status_(status), line_input_(line_input), waits_(waits) {}

  // The current directory, absolute, then the free-space line.
  void show_current_directory();
  void show_free_space();
  // heading on a new line, ">" at the start of the next, then show_current_directory.
  void show_directory_under(std::string_view heading);
  // Ctrl-F2.
  void change_directory();

 private:
  FileSystem& files_;
  Machine& machine_;
  StatusLine& status_;
  LineInput& line_input_;
  BeepWait& waits_;
};

}  // namespace zarin
