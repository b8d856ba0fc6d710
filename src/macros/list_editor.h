// The full-screen editor of a list: the header, the ten lines on rows 12-21, overtyping with
// every character stored, Ins and Del within a field, reading back and storing the file, and
// F1, which leaves the editor and sends the line of the cursor row.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "macros/list_file.h"
#include "setup/local_screen.h"

namespace zarin {

class System;

// Rows and columns of the editor screen: line i stands on row 12 + i, its byte c in column c.
inline constexpr int kListFirstRow = 12;
inline constexpr int kListLastRow = kListFirstRow + kListLines - 1;
inline constexpr int kListLastColumn = kListNameSize + kListTextSize - 1;  // 69
inline constexpr int kListMessageRow = 24;

// How an editor was left.
enum class EditorResult : uint8_t {
  kLeft,      // ESC or Ctrl-F9: back to the caller
  kLineSent,  // F1: a line went out; straight back to the emulator
};

class ListEditor {
 public:
  // What a list adds to the editor.
  struct Hooks {
    std::function<void(int line)> send_line;  // F1, once the terminal screen is back
    std::function<void(ListEditor&)> function_key_5;  // empty: F5 beeps
  };

  ListEditor(System& sys, ListFile& list, Hooks hooks);

  EditorResult run_list_editor();
  void draw_list_screen();
  // A message at row 24, column 0, over what stood there; the cursor comes back.
  void show_message(std::string_view text);

  LocalScreen& screen() { return screen_; }

 private:
  enum class Next { kStay, kLeave, kSend };
  using Action = Next (ListEditor::*)(MenuKey key);
  struct Binding {
    MenuKey key;
    Action action;
  };

  Next key_loop();

  Next left(MenuKey key);
  Next right(MenuKey key);
  Next up(MenuKey key);
  Next down(MenuKey key);
  Next home(MenuKey key);
  Next end(MenuKey key);
  Next carriage_return(MenuKey key);
  Next insert_blank(MenuKey key);
  Next delete_char(MenuKey key);
  Next send(MenuKey key);
  Next recall(MenuKey key);
  Next store(MenuKey key);
  Next leave(MenuKey key);
  Next tab(MenuKey key);
  Next back_tab(MenuKey key);
  Next function_key_5(MenuKey key);
  Next beep(MenuKey key);
  Next type(MenuKey key);
  Next type_character(MenuKey key);

  int first_column() const;
  // The last column of the field that holds column col: Ins and Del stop there.
  int field_end(int col) const;
  // Cells c to e of the cursor row drawn anew from the buffer.
  void redraw_cells(int row, int c, int e);
  uint8_t& byte_at(int row, int col) { return list_.buffer.at(row - kListFirstRow, col); }

  System& sys_;
  ListFile& list_;
  Hooks hooks_;
  LocalScreen screen_;
  int send_row_ = kListFirstRow;
};

}  // namespace zarin
