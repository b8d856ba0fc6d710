// The current directory display and Ctrl-F2. The data files do not move with the directory:
// their directory was made absolute at start-up.
#include "utilities/disk_commands.h"

#include "frame/system.h"
#include "utilities/typed_path.h"

namespace zarin {

void DiskCommands::show_current_directory() {
  sys_.waits.show_text(sys_.pc.files.current_directory());
  sys_.waits.show_text("\n\r");
  show_free_space();
}

void DiskCommands::show_directory_under(std::string_view heading) {
  BeepWait& w = sys_.waits;
  w.show_text("\n\r");
  w.show_text(heading);
  w.show_text("\n\r>");
  show_current_directory();
}

// The whole line is the new directory: a "d:" in front names no drive here and is part of the
// path, as any other character is.
void DiskCommands::change_directory() {
  LocalLabel local(sys_.status);
  BeepWait& w = sys_.waits;
  for (;;) {
    show_directory_under(disk_text::kCurrentDirectoryIs);
    w.show_text(disk_text::kEnterDirectory);
    w.show_text("\n\r");
    w.show_text(disk_text::kDirectoryFormat);
    w.show_text("\n\r>");
    const std::string line = sys_.line_input.read_answer(kFileNameLineLength);
    if (line.empty()) break;
    const std::string path = typed_path(line, sys_.pc.machine.environment());
    if (sys_.pc.files.change_directory(path) == DosError::kNone) break;
    w.show_text(disk_text::kInvalidDirectory);
    w.show_text("\n\r");
  }
  show_directory_under(disk_text::kDirectoryIsNow);
}

}  // namespace zarin
