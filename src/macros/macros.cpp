/*
 * Supplies what sets the macro keys apart from any other KeptList: the headings, messages and file
 * name of their screen, and the labels they start with. The constructor hands all of it to the
 * base class, and both ways of sending, from the editor's callback and from a key in play_key, end
 * in send_line with the macro variant.
 */
#include "macros/macros.h"

#include <string>

#include "frame/beep_wait.h"
#include "serial/serial.h"

namespace zarin {

namespace {

constexpr uint8_t kLabelEnd = 0x18;  // shows as the arrow that ends every label
constexpr std::size_t kMacroLoadMessageWidth = 38;

constexpr ScreenLine kMacroHeader[] = {
    {0, "ZARIN Macro Keys"},
    {1, "To exit press ESC"},
    {2, "Menu:"},
    {3, " F1    Send the Macro Key Definition at the Cursor Line"},
    {4, " F3    Read the Macro Key File from Disk"},
    {5, " F4    Store Macro Key File onto Disk"},
    {6, " Invoke with ALT-F1 thru ALT-F10 from Emulator"},
    {7, "Macro Key File        v1.x       Use cursor keys."},
    {9, "   Key              Definition"},
    {10, "                    !"},
};

constexpr ListKind kMacroList = {
    "macro.dat",
    false,  // the labels stay as they are
    kTabTyped,
    kMacroLoadMessageWidth,
    kMacroHeader,
    {macro_text::kCreated, macro_text::kDiskFull, macro_text::kOpenError, macro_text::kAccessError,
     macro_text::kRecallPrompt, macro_text::kStored, macro_text::kNotStored},
};

}  // namespace

ListBuffer built_in_macros() {
  std::array<ListLine, kListLines> lines;
  for (int i = 0; i < kListLines; ++i) {
    std::string label = "Alt F" + std::to_string(i + 1);
    // Fills or cuts the label to one short of the name size, so that the end mark always takes the
    // last place; "Alt F10" gets one dash fewer than "Alt F1".
    label.resize(kListNameSize - 1, '-');
    label.push_back(static_cast<char>(kLabelEnd));
    lines[i] = make_list_line(label, "");
  }
  return make_list_buffer(lines);
}

Macros::Macros(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
               StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting)
    : KeptList(video, keyboard, files, facts, screen, status, serial, waits, waiting, kMacroList, built_in_macros()) {}

EditorResult Macros::edit() {
  return edit_with({[this](int line) { send_line(line, SendVariant::kMacro); }, {}});
}

void Macros::play_key(PcKey key) {
  if (key < kFirstMacroKey || key > kLastMacroKey) {
    waits_.beep();
    return;
  }
  // Lines count from 0: Alt-F1 gives 0 and Alt-F10 gives 9. The range check above keeps other keys
  // from becoming a line number.
  send_line(code_of(key) - code_of(kFirstMacroKey), SendVariant::kMacro);
}

}  // namespace zarin
