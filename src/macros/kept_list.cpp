/*
 * Joins one list in memory to its editor screen and to the serial line. The editor and the sender
 * both work on the same list member, so a line goes out as last edited, stored or not.
 */
#include "macros/kept_list.h"

#include "display/screen.h"
#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text_video.h"
#include "serial/serial.h"
#include "setup/local_screen.h"

namespace zarin {

KeptList::KeptList(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
                   StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting, const ListKind& kind,
                   const ListBuffer& defaults)
    : list(files, facts, video, waits, waiting, kind, defaults),
      serial_(serial),
      waits_(waits),
      video_(video),
      keyboard_(keyboard),
      facts_(facts),
      screen_(screen),
      status_(status),
      waiting_(waiting) {}

// The editor lives for this one call: each visit starts with a fresh cursor and new hooks, while
// the edits remain in the list.
EditorResult KeptList::edit_with(ListEditor::Hooks hooks) {
  ListEditor editor(keyboard_, video_, waits_, list, std::move(hooks),
                    LocalScreen(video_, screen_, status_, facts_, waiting_, list.page));
  return editor.run_list_editor();
}

// The line number is an unchecked index into the list, so it must be 0 to 9.
void KeptList::send_line(int line, SendVariant variant) {
  send_list_line(serial_, keyboard_, waits_, waiting_, list.line(line), variant);
}

}  // namespace zarin
