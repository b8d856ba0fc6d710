/*
 * Runs a full-screen editor directly on a list's buffer: a cell on the screen and a byte in memory
 * share one position, and the screen's cursor is the only record of where the user is. The key
 * loop looks each key up in a table of handlers, and a handler's result tells it to stay, leave or
 * send. Handlers change the buffer and the screen together, so what is shown matches what would be
 * sent or stored. Edits reach the file only through the store key; leaving neither saves nor
 * undoes them.
 */
#include "macros/list_editor.h"

#include <algorithm>

#include "frame/system.h"
#include "platform/cp437_unicode.h"

namespace zarin {

namespace {

constexpr int kPromptRow = 22;
// Line feed, which Ctrl-Enter gives on a PC keyboard, moves down in the same column, unlike CR.
constexpr uint8_t kLineFeed = 0x0A;

}  // namespace

ListEditor::ListEditor(System& sys, ListFile& list, Hooks hooks)
    : sys_(sys), list_(list), hooks_(std::move(hooks)), screen_(sys, list.page) {}

int ListEditor::first_column() const { return list_.kind.names_editable ? 0 : kListNameSize; }

// With editable names, column 5 gives 19 and column 25 gives 69. With fixed names the result is 69
// for any column.
int ListEditor::field_end(int col) const {
  return list_.kind.names_editable && col < kListNameSize ? kListNameSize - 1 : kListLastColumn;
}

EditorResult ListEditor::run_list_editor() {
  SavedScreen terminal = screen_.enter_local_screen();
  draw_list_screen();
  screen_.set_cursor(kListFirstRow, first_column());
  const Next next = key_loop();
  terminal.restore();
  if (next != Next::kSend) return EditorResult::kLeft;
  hooks_.send_line(send_row_ - kListFirstRow);
  return EditorResult::kLineSent;
}

void ListEditor::draw_list_screen() {
  screen_.clear_page();
  for (const ScreenLine& line : list_.kind.header) {
    screen_.set_cursor(line.row, 0);
    screen_.write_screen_text(line.text);
  }
  // Each line cell by cell, so that a "$" or a CR in a field shows as its glyph and the rest
  // of the list still stands where it belongs.
  for (int row = kListFirstRow; row <= kListLastRow; ++row) redraw_cells(row, 0, kListLastColumn);
  screen_.clear_row(kPromptRow);
}

void ListEditor::redraw_cells(int row, int c, int e) {
  // The cursor also marks the place of editing, so it is put back after the cells are drawn.
  const CursorPos at = screen_.cursor();
  for (int col = c; col <= e; ++col) {
    screen_.set_cursor(row, col);
    screen_.write_glyph(byte_at(row, col), kScreenTextNormal);
  }
  screen_.set_cursor(at.row, at.col);
}

void ListEditor::show_message(std::string_view text) {
  const CursorPos at = screen_.cursor();
  screen_.set_cursor(kListMessageRow, 0);
  screen_.screen_text_attr = kScreenTextNormal;
  screen_.write_screen_text(text);
  screen_.set_cursor(at.row, at.col);
}

ListEditor::Next ListEditor::key_loop() {
  static constexpr Binding kKeys[] = {
      {PcKey::kLeft, &ListEditor::left},
      {PcKey::kRight, &ListEditor::right},
      {PcKey::kUp, &ListEditor::up},
      {PcKey::kDown, &ListEditor::down},
      {kLineFeed, &ListEditor::down},
      {PcKey::kHome, &ListEditor::home},
      {PcKey::kEnd, &ListEditor::end},
      {menu_key::kCr, &ListEditor::carriage_return},
      {PcKey::kIns, &ListEditor::insert_blank},
      {PcKey::kDel, &ListEditor::delete_char},
      {PcKey::kF1, &ListEditor::send},
      {PcKey::kF3, &ListEditor::recall},
      {PcKey::kF4, &ListEditor::store},
      {menu_key::kEsc, &ListEditor::leave},
      {kCtrlC, &ListEditor::leave},
      {PcKey::kCtrlF9, &ListEditor::leave},
      {menu_key::kTab, &ListEditor::tab},
      {PcKey::kShiftTab, &ListEditor::back_tab},
      {PcKey::kF5, &ListEditor::function_key_5},
      {PcKey::kTypedCharacter, &ListEditor::type_character},
  };
  for (;;) {
    const MenuKey key = screen_.read_menu_key();
    const auto bound =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Binding& b) { return b.key == key; });
    // A key without a binding beeps if it is extended and is typed otherwise. That is how control
    // characters other than the bound ones get into a field.
    Action action = key.extended() ? &ListEditor::beep : &ListEditor::type;
    if (bound != std::end(kKeys)) action = bound->action;
    const Next next = (this->*action)(key);
    if (next != Next::kStay) return next;
  }
}

ListEditor::Next ListEditor::left(MenuKey) {
  const CursorPos at = screen_.cursor();
  if (at.col <= first_column()) sys_.waits.beep();
  else screen_.set_cursor(at.row, at.col - 1);
  return Next::kStay;
}

ListEditor::Next ListEditor::right(MenuKey) {
  const CursorPos at = screen_.cursor();
  if (at.col >= kListLastColumn) sys_.waits.beep();
  else screen_.set_cursor(at.row, at.col + 1);
  return Next::kStay;
}

ListEditor::Next ListEditor::up(MenuKey) {
  const CursorPos at = screen_.cursor();
  if (at.row <= kListFirstRow) sys_.waits.beep();
  else screen_.set_cursor(at.row - 1, at.col);
  return Next::kStay;
}

ListEditor::Next ListEditor::down(MenuKey) {
  const CursorPos at = screen_.cursor();
  if (at.row >= kListLastRow) sys_.waits.beep();
  else screen_.set_cursor(at.row + 1, at.col);
  return Next::kStay;
}

ListEditor::Next ListEditor::home(MenuKey) {
  screen_.set_cursor(kListFirstRow, first_column());
  return Next::kStay;
}

ListEditor::Next ListEditor::end(MenuKey) {
  screen_.set_cursor(kListLastRow, first_column());
  return Next::kStay;
}

ListEditor::Next ListEditor::carriage_return(MenuKey key) {
  // The column is reset before the move down, so on the last row CR beeps but still returns to the
  // first column.
  screen_.set_cursor(screen_.cursor().row, first_column());
  return down(key);
}

// The field's characters from the cursor on move one column right; the last one is lost.
ListEditor::Next ListEditor::insert_blank(MenuKey) {
  const CursorPos at = screen_.cursor();
  const int e = field_end(at.col);
  uint8_t* field = &byte_at(at.row, at.col);
  // Copies from the right end because source and target overlap. At column 60 with the field
  // ending at 69, bytes 60-68 move to 61-69. In the field's last column nothing moves and the
  // blank simply replaces the character.
  std::copy_backward(field, field + (e - at.col), field + (e - at.col) + 1);
  *field = ' ';
  redraw_cells(at.row, at.col, e);
  return Next::kStay;
}

// The field's characters behind the cursor move one column left; its last becomes a blank.
ListEditor::Next ListEditor::delete_char(MenuKey) {
  const CursorPos at = screen_.cursor();
  const int e = field_end(at.col);
  uint8_t* field = &byte_at(at.row, at.col);
  // Here the target lies to the left, so a forward copy is right: at column 60, bytes 61-69 move
  // to 60-68 and column 69 is blanked.
  std::copy(field + 1, field + (e - at.col) + 1, field);
  byte_at(at.row, e) = ' ';
  redraw_cells(at.row, at.col, e);
  return Next::kStay;
}

ListEditor::Next ListEditor::send(MenuKey) {
  send_row_ = screen_.cursor().row;
  return Next::kSend;
}

ListEditor::Next ListEditor::recall(MenuKey) {
  const CursorPos at = screen_.cursor();
  list_.recall_list_file();
  // The whole screen is drawn again whether or not the file could be read; after a failed read it
  // shows the unchanged list.
  draw_list_screen();
  screen_.set_cursor(at.row, at.col);
  return Next::kStay;
}

ListEditor::Next ListEditor::store(MenuKey) {
  const ListTexts& texts = list_.kind.texts;
  show_message(list_.store_list_file() == StoreResult::kOk ? texts.stored : texts.not_stored);
  return Next::kStay;
}

ListEditor::Next ListEditor::leave(MenuKey) { return Next::kLeave; }

ListEditor::Next ListEditor::tab(MenuKey key) {
  if (list_.kind.tab_column == kTabTyped) return type(key);
  // Only the column changes, and it is not checked here: tab_column has to lie within 0 to 69,
  // since the next key typed goes to that byte of the buffer.
  screen_.set_cursor(screen_.cursor().row, list_.kind.tab_column);
  return Next::kStay;
}

ListEditor::Next ListEditor::back_tab(MenuKey key) {
  if (list_.kind.tab_column == kTabTyped) return beep(key);
  screen_.set_cursor(screen_.cursor().row, list_.kind.tab_column);
  return Next::kStay;
}

ListEditor::Next ListEditor::function_key_5(MenuKey key) {
  // Calling an empty std::function throws, so the hook is tested first. It gets the editor itself
  // and can redraw the list or show a message; the key loop then goes on.
  if (!hooks_.function_key_5) return beep(key);
  hooks_.function_key_5(*this);
  return Next::kStay;
}

ListEditor::Next ListEditor::beep(MenuKey) {
  sys_.waits.beep();
  return Next::kStay;
}

// Overtype: every byte the keyboard gives as a character is stored, control characters too.
ListEditor::Next ListEditor::type(MenuKey key) {
  const CursorPos at = screen_.cursor();
  sys_.pc.video.video_write_char(key.ch, 1, screen_.page());
  byte_at(at.row, at.col) = key.ch;
  // In column 69 the character is stored first, then the beep sounds and the cursor stays, so the
  // next one overwrites it. The CR and LF in columns 70 and 71 are thus out of reach. Column 19
  // has no such stop: typing runs on from the name into the text.
  if (at.col >= kListLastColumn) sys_.waits.beep();
  else screen_.set_cursor(at.row, at.col + 1);
  return Next::kStay;
}

// A character typed outside ASCII is the byte the keyboard gives for it, as the host gets it.
ListEditor::Next ListEditor::type_character(MenuKey key) {
  const int pc = typed_cp437(sys_.pc.keyboard.typed_character());
  // A character with no code page 437 byte beeps and leaves the buffer as it was.
  if (pc == kNoCp437) return beep(key);
  return type(MenuKey(static_cast<uint8_t>(pc)));
}

}  // namespace zarin
