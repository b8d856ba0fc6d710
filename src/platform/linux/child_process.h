// What every program this one starts (a printer command, an exec: host, the command
// processor) begins with: descriptors 0-2 only and every signal at its default, none blocked.
#pragma once

namespace zarin {

// In a child between fork and exec; async-signal-safe. keep_fd, when not -1, stays open as
// well (a close-on-exec pipe that reports a failed exec).
void prepare_child(int keep_fd = -1);

}  // namespace zarin
