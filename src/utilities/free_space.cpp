// The free-space line of the directory display.
#include <string>

#include "frame/beep_wait.h"
#include "platform/files.h"
#include "utilities/disk_commands.h"

namespace zarin {

// A full disk, at 0 bytes, gets blanks instead of a digit. Other values are right-aligned: five
// digits in a field of ten would get five spaces in front.
std::string free_space_field(uint64_t bytes) {
  if (bytes == 0) return std::string(kFreeSpaceField, ' ');
  const std::string digits = std::to_string(bytes);
  // Returning here also keeps the unsigned subtraction below from wrapping.
  if (digits.size() >= kFreeSpaceField) return digits;  // a larger disk widens the field
  return std::string(kFreeSpaceField - digits.size(), ' ') + digits;
}

void DiskCommands::show_free_space() {
  FileSystem& files = files_;
  const std::string dir = files.current_directory();
  const DosResult<uint64_t> free = files.free_space(dir);
  BeepWait& w = waits_;
  w.show_text(disk_text::kDrive);
  w.show_text(files.mount_point(dir));
  w.show_text(": ");
  // Only a failed query ends in the error text; a successful 0 still prints its blank field.
  if (!free.ok()) {
    w.show_text(disk_text::kInvalidDrive);
  } else {
    w.show_text(free_space_field(free.value));
    w.show_text(" ");
    w.show_text(disk_text::kBytesFree);
  }
  w.show_text("\r\n");
}

}  // namespace zarin
