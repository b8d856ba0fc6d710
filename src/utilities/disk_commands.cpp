// The current directory display and Ctrl-F2. The data files do not move with the directory:
// their directory was made absolute at start-up.
#include "utilities/disk_commands.h"

#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "utilities/typed_path.h"

namespace zarin {

void DiskCommands::show_current_directory() {
  waits_.show_text(files_.current_directory());
  waits_.show_text("\n\r");
  show_free_space();
}

void DiskCommands::show_directory_under(std::string_view heading) {
  BeepWait& w = waits_;
  w.show_text("\n\r");
  w.show_text(heading);
  w.show_text("\n\r>");
  show_current_directory();
}

// The whole line is the new directory: a "d:" in front names no drive here and is part of the
// path, as any other character is.
void DiskCommands::change_directory() {
  LocalLabel local(status_);
  BeepWait& w = waits_;
  for (;;) {
    show_directory_under(disk_text::kCurrentDirectoryIs);
    w.show_text(disk_text::kEnterDirectory);
    w.show_text("\n\r");
    w.show_text(disk_text::kDirectoryFormat);
    w.show_text("\n\r>");
    const std::string line = line_input_.read_answer(kFileNameLineLength);
    if (line.empty()) break;
    const std::string path = typed_path(line, machine_.environment());
    if (files_.change_directory(path) == DosError::kNone) break;
    w.show_text(disk_text::kInvalidDirectory);
    w.show_text("\n\r");
  }
  show_directory_under(disk_text::kDirectoryIsNow);
}

}  // namespace zarin
