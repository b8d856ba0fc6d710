#include "macros/macros.h"

#include <string>

#include "frame/system.h"
#include "macros/list_editor.h"
#include "macros/list_send.h"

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
    label.resize(kListNameSize - 1, '-');
    label.push_back(static_cast<char>(kLabelEnd));
    lines[i] = make_list_line(label, "");
  }
  return make_list_buffer(lines);
}

Macros::Macros(System& sys) : list(sys, kMacroList, built_in_macros()), sys_(sys) {}

LoadResult Macros::load() { return list.load_list_file(); }

EditorResult Macros::edit() {
  ListEditor editor(sys_, list, {[this](int line) { play_macro(line); }, {}});
  return editor.run_list_editor();
}

void Macros::play_key(PcKey key) {
  if (key < kFirstMacroKey || key > kLastMacroKey) {
    sys_.waits.beep();
    return;
  }
  play_macro(code_of(key) - code_of(kFirstMacroKey));
}

void Macros::play_macro(int line) { send_list_line(sys_, list.line(line), SendVariant::kMacro); }

}  // namespace zarin
