// SETUP B: the 28 feature switches in seven groups, the modem speed, data bits and parity, the
// stop bits, port, printer and identity shown, and the answerback message entry.
#include <array>
#include <string>
#include <string_view>

#include "display/screen.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "setup/settings.h"
#include "setup/setup_screens.h"

namespace zarin {

namespace {

constexpr ScreenLine kSetupBText[] = {
    {0, "ZARIN SETUP B"},
    {1, "To exit press ESC"},
    {5, "Menu:"},
    {6, " 5     Go To SETUP A"},
    {7, " 6     Toggle Feature 1/0 at Cursor Position"},
    {8, " 7     Select Modem Speed"},
    {9, " Shift P       Select Data/Parity Bits"},
    {10, " Shift A       Set Answerback Message"},
};

constexpr int kIdentityRow = 12;
// The prefix is 14 characters long, so the terminal number follows it directly and can be
// rewritten without the prefix.
constexpr int kIdentityCol = 14;
constexpr std::string_view kIdentityPrefix = "Emulating a VT";
constexpr std::string_view kIdentitySuffix = " Terminal";
// The trailing blank makes this as long as "102" and "100", so a change of identity overwrites the
// old text completely.
constexpr std::string_view kIdentityVt52 = "52 ";
constexpr std::string_view kIdentityVt102 = "102";
constexpr std::string_view kIdentityVt100 = "100";

constexpr int kPortRow = 18;
constexpr int kPortCol = 27;
constexpr std::string_view kPortLine = "     V7.X      MODEM :  COM1           PRINTER";
constexpr int kLineRow = 20;
constexpr int kDataParityCol = 3;
constexpr int kStopBitsCol = 5;
constexpr int kSpeedCol = 14;
constexpr int kPrinterCol = 44;
constexpr std::string_view kLineLine = " P=--1    T/R=----    FDXA               LPT1";
// The dashes are placeholders at the columns in kGroupStartCols; changing this layout means
// changing those columns too.
constexpr std::string_view kSwitchLine = " 1 ---- 2 ---- 3 ---- 4 ---- 5 ---- 6 ---- 7 ----";

// Speeds in cycling order, four characters each, indexed by line_setting bits 7-5.
constexpr std::string_view kSpeedNames = " 110 150 300 6001200240048009600";
constexpr int kSpeedNameLength = 4;
constexpr int kSpeedCount = 8;
// Covers the three speed bits, which gives the eight values the name table has entries for.
constexpr uint8_t kSpeedMask = 0xE0;

// Data bits and parity in cycling order, matched against line_setting AND 1Bh.
constexpr std::string_view kDataParityNames = "7O7E7N8O8E8N";
constexpr int kDataParityNameLength = 2;
constexpr std::array<uint8_t, 6> kDataParityCodes = {0x0A, 0x1A, 0x02, 0x0B, 0x1B, 0x03};
constexpr uint8_t kDataParityMask = 0x1B;
// The complement of kDataParityMask: it keeps the speed in bits 7-5 and also bit 2, which the data
// and parity choice must not disturb.
constexpr uint8_t kKeepButDataParity = 0xE4;

// Switch groups of row 23: the first column of each, four switches per group.
constexpr std::array<int, 7> kGroupStartCols = {3, 10, 17, 24, 31, 38, 45};
constexpr int kSwitchesPerGroup = 4;
constexpr int kSwitchAreaEnd = 49;  // TAB stops here; "6" beeps from column 50 on
constexpr int kNoSwitchHere = -1;

// Switches whose toggling shows or does more than the switch itself.
constexpr int kAnsiModeSwitch = 0x06;
constexpr int kUkSetSwitch = 0x08;
constexpr int kTwoStopBitsSwitch = 0x0E;
constexpr int kPrinterSwitch = 0x14;
constexpr int kIdentitySwitch = 0x16;
constexpr int kPortSwitch = 0x17;

constexpr int kAnswerbackCol = 3;
constexpr std::string_view kAnswerbackPrompt = "A= ";

// What "?" shows on row 22.
constexpr std::string_view kAboutLine = "ZARIN: VT102 and VT52 terminal, setup and XMODEM.";
static_assert(kAboutLine.size() == 49);

// The record offset of the switch shown in column col of row 23, or kNoSwitchHere.
int switch_at_column(int col) {
  // The gaps between the groups belong to no switch. Column 12 is in the second group, which
  // starts at 10, so it gives 1 * 4 + 2 = 6, kAnsiModeSwitch; column 14 gives kNoSwitchHere.
  for (std::size_t g = 0; g < kGroupStartCols.size(); ++g) {
    const int from = kGroupStartCols[g];
    if (col >= from && col < from + kSwitchesPerGroup)
      return static_cast<int>(g) * kSwitchesPerGroup + (col - from);
  }
  return kNoSwitchHere;
}

// Turns a 0/1 flag into the number of a device: port_com2 = 0 shows as COM1, and 1 as COM2.
uint8_t digit_from_one(uint8_t v) { return static_cast<uint8_t>('1' + v); }
uint8_t switch_char(uint8_t v) { return v == kNoSwitch ? 'X' : static_cast<uint8_t>('0' + v); }

// A setting of E3h has 7 in its top three bits, so the name starts at 7 * 4 = 28 and reads "9600".
// A byte has no larger value in those bits, so the lookup stays inside the table.
std::string_view speed_name(uint8_t line_setting) {
  return kSpeedNames.substr((line_setting >> kLineSpeedShift) * kSpeedNameLength, kSpeedNameLength);
}

// The index of line_setting's data and parity bits in the cycle, or -1.
int data_parity_index(uint8_t line_setting) {
  // Only six of the possible bit patterns are in the cycle. E3h AND 1Bh is 03h, index 5, "8N"; a
  // pattern such as 00h matches nothing, and callers must test for -1 before asking for a name.
  for (std::size_t i = 0; i < kDataParityCodes.size(); ++i)
    if (kDataParityCodes[i] == (line_setting & kDataParityMask)) return static_cast<int>(i);
  return -1;
}

std::string_view data_parity_name(int index) {
  return kDataParityNames.substr(index * kDataParityNameLength, kDataParityNameLength);
}

}  // namespace

// Builds rows 18, 20 and 23 by patching copies of the fixed lines at the value columns, then
// writes each in one go. The later partial updates use the same columns.
void SetupScreens::draw_setup_b() {
  const SettingsRecord& s = settings_.record();
  screen_.clear_page();
  put_lines(kSetupBText);
  put_text(kIdentityRow, 0, kIdentityPrefix, kScreenTextNormal);
  show_identity();

  std::string port(kPortLine);
  port[kPortCol] = static_cast<char>(digit_from_one(s.port_com2));
  std::string line(kLineLine);
  const int dp = data_parity_index(s.line_setting);
  // With a pattern outside the cycle the two dashes of the template stay on the screen.
  if (dp >= 0) data_parity_name(dp).copy(&line[kDataParityCol], kDataParityNameLength);
  line[kStopBitsCol] = static_cast<char>(digit_from_one(s.two_stop_bits));
  speed_name(s.line_setting).copy(&line[kSpeedCol], kSpeedNameLength);
  line[kPrinterCol] = static_cast<char>(digit_from_one(s.printer_lpt2));
  std::string switches(kSwitchLine);
  // The switches are the first bytes of the record, so a record offset gives its column directly:
  // offset 9 is in group 9 / 4 = 2, which starts at 17, plus 9 % 4 = 1, so column 18. This is the
  // inverse of switch_at_column.
  for (int offset = 0; offset < static_cast<int>(kSwitchCount); ++offset) {
    const int col = kGroupStartCols[offset / kSwitchesPerGroup] + offset % kSwitchesPerGroup;
    switches[col] = static_cast<char>(switch_char(s.bytes()[offset]));
  }
  put_text(kPortRow, 0, port, kScreenTextNormal);
  put_text(kLineRow, 0, line, kScreenTextNormal);
  put_text(kSetupSwitchRow, 0, switches, kScreenTextNormal);
  screen_.set_cursor(kSetupCursorRow, 0);
}

void SetupScreens::show_identity() {
  const SettingsRecord& s = settings_.record();
  // VT52 mode decides first: vt100_identity only matters while ansi_mode is on.
  const std::string_view id =
      s.ansi_mode == 0 ? kIdentityVt52 : (s.vt100_identity == 0 ? kIdentityVt102 : kIdentityVt100);
  put_text(kIdentityRow, kIdentityCol, std::string(id) + std::string(kIdentitySuffix),
           kScreenTextNormal);
}

SetupScreens::Next SetupScreens::setup_b_loop() {
  static constexpr Binding kKeys[] = {
      {'5', &SetupScreens::go_to_setup_a},
      {'6', &SetupScreens::toggle_switch},
      {'7', &SetupScreens::select_speed},
      {'P', &SetupScreens::select_data_parity},
      {'A', &SetupScreens::enter_answerback},
      {menu_key::kTab, &SetupScreens::tab_to_next_group},
      {'?', &SetupScreens::show_about_line},
  };
  return key_loop(kKeys);
}

SetupScreens::Next SetupScreens::go_to_setup_a() { return Next::kSetupA; }

SetupScreens::Next SetupScreens::toggle_switch() {
  const CursorPos at = screen_.cursor();
  const int offset = switch_at_column(at.col);
  uint8_t* switches = settings_.record().bytes();
  // A byte holding kNoSwitch is shown as X and must keep that value, so it is refused like a
  // column between the groups.
  if (offset == kNoSwitchHere || switches[offset] == kNoSwitch) {
    waits_.beep();
    return Next::kStay;
  }
  uint8_t& sw = switches[offset];
  // Any value other than 0 counts as on and goes to 0.
  sw = sw != 0 ? 0 : 1;
  // The cursor picks the switch by column only; the glyph goes on the switch row below it.
  screen_.set_cursor(kSetupSwitchRow, at.col);
  screen_.write_glyph(switch_char(sw), kScreenTextReverse);
  // Runs after the new value is stored, because it reads the record to decide what to show. It can
  // move the cursor, so the position is put back afterwards.
  show_switch_side_effect(offset);
  screen_.set_cursor(at.row, at.col);
  return Next::kStay;
}

void SetupScreens::show_switch_side_effect(int offset) {
  Settings& settings = settings_;
  const SettingsRecord& s = settings.record();
  TerminalState& t = term_;
  auto show_digit = [&](int row, int col, uint8_t value) {
    screen_.set_cursor(row, col);
    screen_.write_glyph(digit_from_one(value), kScreenTextNormal);
  };
  switch (offset) {
    case kTwoStopBitsSwitch:
      settings.sync_stop_bits();
      show_digit(kLineRow, kStopBitsCol, s.two_stop_bits);
      break;
    case kPrinterSwitch: show_digit(kLineRow, kPrinterCol, s.printer_lpt2); break;
    case kPortSwitch: show_digit(kPortRow, kPortCol, s.port_com2); break;
    case kAnsiModeSwitch:
    case kIdentitySwitch: show_identity(); break;
    // This switch also acts on the running terminal: both character sets change at once, without
    // waiting for the screens to be left.
    case kUkSetSwitch: t.g0_set = t.g1_set = settings.uk_character_set() ? kUkSet : kAsciiSet; break;
    default: break;
  }
}

SetupScreens::Next SetupScreens::select_speed() {
  SettingsRecord& s = settings_.record();
  // The last speed wraps to the first: from E3h, 7 + 1 modulo 8 is 0, which makes the setting 03h
  // and shows " 110". The lower five bits are kept.
  const int next = ((s.line_setting >> kLineSpeedShift) + 1) % kSpeedCount;
  const uint8_t code = static_cast<uint8_t>(next << kLineSpeedShift);
  s.line_setting = static_cast<uint8_t>((s.line_setting & ~kSpeedMask) | code);
  put_text(kLineRow, kSpeedCol, speed_name(s.line_setting), kScreenTextReverse);
  return cursor_to_start();
}

SetupScreens::Next SetupScreens::select_data_parity() {
  SettingsRecord& s = settings_.record();
  const int index = data_parity_index(s.line_setting);
  // A pattern outside the cycle has no successor, so the setting is left unchanged and only the
  // cursor moves.
  if (index < 0) return cursor_to_start();
  const int next = (index + 1) % static_cast<int>(kDataParityCodes.size());
  put_text(kLineRow, kDataParityCol, data_parity_name(next), kScreenTextReverse);
  // From E3h, index 5 wraps to 0: E3h AND E4h is E0h, and 0Ah added to it gives EAh, "7O" at the
  // same speed.
  s.line_setting = static_cast<uint8_t>((s.line_setting & kKeepButDataParity) | kDataParityCodes[next]);
  return cursor_to_start();
}

std::optional<uint8_t> SetupScreens::read_answerback_char() {
  for (;;) {
    const MenuKey key = screen_.read_menu_key();
    // Tested before the character is returned, so Ctrl-C can be neither the delimiter nor part of
    // the message. Extended keys carry no character to store; they beep and the wait goes on.
    if (key.is_char(kCtrlC)) return std::nullopt;
    if (!key.extended()) return key.ch;
    waits_.beep();
  }
}

// Ctrl-C gives up the entry and leaves the message and its delimiter as they were.
SetupScreens::Next SetupScreens::enter_answerback() {
  SettingsRecord& s = settings_.record();
  // Copies are needed because take_answerback writes into the record with each key, before it is
  // known whether the entry will be completed.
  const uint8_t delimiter = s.answerback_delimiter;
  const auto text = s.answerback_text;
  if (!take_answerback()) {
    s.answerback_delimiter = delimiter;
    s.answerback_text = text;
  }
  // The entry has overwritten the cursor row, so the whole screen is drawn again, after a
  // cancelled entry too.
  draw_setup_b();
  return Next::kStay;
}

// The first key sets the delimiter, and the message ends when that key comes again or
// kAnswerbackLength characters are in. Typing /AB/ stores "/" as delimiter and "AB/" as text.
bool SetupScreens::take_answerback() {
  SettingsRecord& s = settings_.record();
  put_text(kSetupCursorRow, 0, kAnswerbackPrompt, kScreenTextBlinkReverse);
  int col = kAnswerbackCol;
  auto show = [&](uint8_t ch) {
    screen_.set_cursor(kSetupCursorRow, col);
    screen_.write_glyph(ch, kScreenTextReverse);
    screen_.set_cursor(kSetupCursorRow, ++col);
  };
  const std::optional<uint8_t> delimiter = read_answerback_char();
  if (!delimiter) return false;
  s.answerback_delimiter = *delimiter;
  show(*delimiter);
  for (std::size_t i = 0; i < kAnswerbackLength; ++i) {
    const std::optional<uint8_t> ch = read_answerback_char();
    if (!ch) return false;
    s.answerback_text[i] = *ch;
    show(*ch);
    // The check follows the store, so the closing delimiter is part of the text; bytes behind it
    // keep their earlier contents. A message of full length may have no closing delimiter.
    if (*ch == *delimiter) break;
  }
  return true;
}

SetupScreens::Next SetupScreens::tab_to_next_group() {
  const CursorPos at = screen_.cursor();
  if (at.col >= kSwitchAreaEnd) return Next::kStay;
  // Preset for the case that no group starts further right: from column 5 the cursor goes to 10,
  // from column 45 to 49.
  int col = kSwitchAreaEnd;
  for (int start : kGroupStartCols) {
    if (start > at.col) {
      col = start;
      break;
    }
  }
  screen_.set_cursor(at.row, col);
  return Next::kStay;
}

SetupScreens::Next SetupScreens::show_about_line() {
  // Writing the line moves the cursor, so its place is noted first and restored; the text itself
  // stays on the cursor row.
  const CursorPos at = screen_.cursor();
  put_text(kSetupCursorRow, 0, kAboutLine, kScreenTextNormal);
  screen_.set_cursor(at.row, at.col);
  return Next::kStay;
}

}  // namespace zarin
