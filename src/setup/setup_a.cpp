// SETUP A: the menu, the tab stops on a ruler, the line turnaround character, and the keys that
// set tabs, store and recall the user memory and select the defaults.
#include <array>
#include <string_view>

#include "display/screen.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "setup/settings.h"
#include "setup/setup.h"
#include "setup/setup_screens.h"

namespace zarin {

namespace {

constexpr int kTurnaroundRow = 14;
constexpr int kTurnaroundValueCol = 54;
constexpr int kTurnaroundCharCol = 67;
constexpr uint8_t kNoGlyph = 0xFF;  // shown as a blank, like the control characters
constexpr int kRulerGroup = 10;

constexpr ScreenLine kSetupAText[] = {
    {0, "ZARIN SETUP A"},
    {1, "To exit press ESC"},
    {5, "Menu:"},
    {6, " 0     Reset and Return To Emulator"},
    {7, " 2     Set/Clear Tab At Cursor Position"},
    {8, " 3     Clear All Tabs"},
    {9, " 5     Go To SETUP B"},
    {10, " Shift S       Store SETUP Data Into USER MEMORY"},
    {11, " Shift R       Reset (Read SETUP Data From USER MEMORY)"},
    {12, " Shift D       Select General Default"},
    {13, " Shift T       Select Tab Default"},
};

// Row 14 up to the turnaround value; a NUL cell stands between the two.
constexpr std::string_view kTurnaroundLabel = " Shift L/K     Incr/Decr Line Turnaround Character = ";
// The label fills columns 0 to 52, so the NUL cell written after it lands in column 53 and the
// value starts at kTurnaroundValueCol, 54.
static_assert(kTurnaroundLabel.size() == 53);
// The explicit length is needed: built from the literal alone, the view would stop at the NUL and
// be empty.
constexpr std::string_view kNulCell{"\0", 1};
// The first three blanks take the decimal value. The blank at index 13, between the colon and the
// bracket, is column 54 + 13 = 67, kTurnaroundCharCol.
constexpr std::string_view kTurnaroundTemplate = "    (ASCII :  )\r\n";
constexpr std::string_view kRuler = "1234567890";

}  // namespace

void format_decimal3(uint8_t value, std::span<char, 3> field) {
  // The tests look at the whole value, not at the digit, so a zero inside a number is still shown:
  // 105 gives "105", 7 gives two blanks and "7", and 0 gives two blanks and "0".
  field[0] = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
  field[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
  field[2] = static_cast<char>('0' + value % 10);
}

void SetupScreens::draw_setup_a() {
  screen_.clear_page();
  put_lines(kSetupAText);
  put_text(kTurnaroundRow, 0, kTurnaroundLabel, kScreenTextNormal);
  screen_.write_screen_text(kNulCell);
  show_turnaround();
  // Every second group of ten is in reverse, starting with columns 10 to 19. The digits count from
  // one, so column 0 shows 1 and column 9 shows 0.
  for (int col = 0; col < kColumns; col += kRulerGroup) {
    const bool odd_group = col / kRulerGroup % 2 == 1;
    put_text(kSetupRulerRow, col, kRuler, odd_group ? kScreenTextReverse : kScreenTextNormal);
  }
  draw_tab_row();
}

// The tab row is also the row where the cursor stands and messages appear, so this redraw wipes a
// message as well. It leaves the cursor in column 0.
void SetupScreens::draw_tab_row() {
  const auto& tabs = settings_.record().tab_stops;
  screen_.clear_row(kSetupTabRow);
  for (int col = 0; col < kColumns; ++col) {
    if (tabs[col] == 0) continue;
    screen_.set_cursor(kSetupTabRow, col);
    screen_.write_glyph('T', kScreenTextNormal);
  }
  screen_.set_cursor(kSetupCursorRow, 0);
}

void SetupScreens::show_turnaround() {
  const uint8_t c = settings_.turnaround_char();
  std::array<char, kTurnaroundTemplate.size()> text{};
  kTurnaroundTemplate.copy(text.data(), text.size());
  // The digits replace the template's first three blanks in place; the span has to stay exactly
  // three long to leave the rest of the text alone.
  format_decimal3(c, std::span<char, 3>(text.data(), 3));
  put_text(kTurnaroundRow, kTurnaroundValueCol, std::string_view(text.data(), text.size()),
           kScreenTextNormal);
  screen_.set_cursor(kTurnaroundRow, kTurnaroundCharCol);
  // The glyph is written after the text because the text has a blank in this column and would
  // erase it. Code 13, for example, shows as " 13" with a blank between colon and bracket.
  screen_.write_glyph(c < ' ' || c == kNoGlyph ? ' ' : c, kScreenTextNormal);
  screen_.set_cursor(kSetupCursorRow, 0);
}

SetupScreens::Next SetupScreens::setup_a_loop() {
  static constexpr Binding kKeys[] = {
      {'5', &SetupScreens::go_to_setup_b},
      {'2', &SetupScreens::toggle_tab_stop},
      {'3', &SetupScreens::clear_all_tabs},
      {'0', &SetupScreens::recall_and_leave},
      {'S', &SetupScreens::store},
      {'R', &SetupScreens::recall},
      {'D', &SetupScreens::general_default},
      {'T', &SetupScreens::tab_default},
      {'L', &SetupScreens::increment_turnaround},
      {'K', &SetupScreens::decrement_turnaround},
      {menu_key::kTab, &SetupScreens::tab_to_next_stop},
  };
  return key_loop(kKeys);
}

SetupScreens::Next SetupScreens::go_to_setup_b() { return Next::kSetupB; }

SetupScreens::Next SetupScreens::toggle_tab_stop() {
  // The cursor column is the index into the tab stops, so this relies on the cursor keys never
  // moving past the last column.
  uint8_t& stop = settings_.record().tab_stops[screen_.cursor().col];
  const bool was_set = stop == kTabStop;
  stop = was_set ? 0 : kTabStop;
  // The changed cell is shown in reverse until draw_tab_row next paints the row in normal text.
  screen_.write_glyph(was_set ? ' ' : 'T', kScreenTextReverse);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::clear_all_tabs() {
  settings_.clear_all_tab_stops();
  draw_tab_row();
  return Next::kStay;
}

// The screens are left whether or not the recall succeeded; no result is checked here.
SetupScreens::Next SetupScreens::recall_and_leave() {
  setup_.recall_user_memory();
  return Next::kLeave;
}

SetupScreens::Next SetupScreens::store() {
  const StoreResult result = setup_.store_user_memory();
  // The message covers the tab stops, so the row is cleared first and drawn again once the wait is
  // over.
  screen_.clear_row(kSetupCursorRow);
  put_text(kSetupCursorRow, 0, result == StoreResult::kOk ? setup_text::kCreated : setup_text::kNotWritten,
           kScreenTextNormal);
  waits_.timed_wait(kMessageHundredths);
  draw_tab_row();
  return Next::kStay;
}

SetupScreens::Next SetupScreens::recall() {
  setup_.recall_user_memory();
  draw_tab_row();
  show_turnaround();
  return Next::kStay;
}

// tab_default runs second and redraws both the tab row and the turnaround character, so the
// general default needs no drawing of its own.
SetupScreens::Next SetupScreens::general_default() {
  setup_.select_general_default();
  return tab_default();
}

SetupScreens::Next SetupScreens::tab_default() {
  setup_.select_tab_default();
  draw_tab_row();
  show_turnaround();
  return Next::kStay;
}

// The character is a single byte and wraps: 255 is followed by 0, and decrementing 0 gives 255.
SetupScreens::Next SetupScreens::increment_turnaround() {
  ++settings_.record().turnaround_char;
  show_turnaround();
  return Next::kStay;
}

SetupScreens::Next SetupScreens::decrement_turnaround() {
  --settings_.record().turnaround_char;
  show_turnaround();
  return Next::kStay;
}

SetupScreens::Next SetupScreens::tab_to_next_stop() {
  const CursorPos at = screen_.cursor();
  if (at.col >= kLastColumn) return Next::kStay;
  const Settings& s = settings_;
  // The search starts one column on, so a cursor already on a stop moves to the next one. With no
  // stop ahead it ends in the last column.
  int col = at.col + 1;
  while (col < kLastColumn && !s.tab_stop_at(col)) ++col;
  screen_.set_cursor(at.row, col);
  return Next::kStay;
}

}  // namespace zarin
