// A list kept in its data file with its own editor screen, and whose lines go to the line: what
// the macro keys and the dialing directory have in common.
#pragma once

#include "macros/list_editor.h"
#include "macros/list_file.h"
#include "macros/list_send.h"

namespace zarin {

class FileSystem;
class Screen;
class Serial;
class StatusLine;
struct StartUpFacts;

class KeptList {
 public:
  KeptList(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
           StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting, const ListKind& kind,
           const ListBuffer& defaults);

  // Start-up and restart: reads the file, or creates it when it is missing.
  LoadResult load() { return list.load_list_file(); }

  ListFile list;

 protected:
  // The list's screen, until the user leaves it or sends a line with F1.
  EditorResult edit_with(ListEditor::Hooks hooks);
  void send_line(int line, SendVariant variant);

  Serial& serial_;
  BeepWait& waits_;

 private:
  TextVideo& video_;
  Keyboard& keyboard_;
  StartUpFacts& facts_;
  Screen& screen_;
  StatusLine& status_;
  Waiting& waiting_;
};

}  // namespace zarin
