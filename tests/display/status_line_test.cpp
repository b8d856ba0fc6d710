// Row 24: the full redraw, the lock-key field, the clock and the modem signals, each redrawn
// only when its source changed.
#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

constexpr int kRow = 24;

// Marks a cell so a later redraw of it can be seen.
void mark(SimSystem& s, int col) { s.sim.video.set_cell(kRow, col, Cell{'#', 0x07}); }
// Tells a redraw by the character alone, so a field that writes blanks over the mark counts as
// redrawn too.
bool redrawn(const SimSystem& s, int col) { return s.sim.video.cell(kRow, col).ch != '#'; }

TEST(StatusLine, FullRedrawWithEverythingOn) {
  SimSystem s;
  s.sys.settings().record().screen_reverse = 1;  // the status row keeps 07h regardless
  s.sys.term().keyboard_locked = 1;
  test::set_host_xoff(s.sys.serial, s.sys.settings().record(), 1);
  s.sys.term().auto_print = 1;
  s.sys.term().led_state = 0x05;  // L1 and L3
  s.sys.term().key_table = KeyTableId::kVt52Keypad;
  s.sys.capture.capture_active = 1;
  // A held shift key goes in with the three locks, and the expected row has no text for it.
  s.sim.keyboard.set_shift(kCapsLock | kNumLock | kScrollLock | kShiftLeft);
  s.sim.serial.ports[0].msr = kMsrCd | kMsrDsr | kMsrCts | kMsrDeltaCts;
  s.sim.clock.set_time(13, 7, 42);
  s.sim.video.set_cell(kRow, 79, Cell{'z', 0x70});  // a full redraw clears the row first
  s.sim.video.video_set_cursor(11, 33);

  s.sys.status.status_line_redraw();

  // Columns count from 0: KBD LOCKED at 14, the lock keys at 25, the XOFF mark's X at 41, the
  // clock at 50, the signals at 59 and the LEDs at 70. State 05h has bits 0 and 2 set, which gives
  // L1 and L3 with L2's place left blank.
  std::string expected =
      "ON LINE  V8.1 KBD LOCKED CAP  NUM  SCR  "
      "\xE0XP  RCV  13:07:42 DSR CTS CD L1  L3    ";
  ASSERT_EQ(expected.size(), 80u);
  EXPECT_EQ(s.row_text(kRow), expected);
  for (int c = 0; c < kColumns; ++c) EXPECT_EQ(s.sim.video.cell(kRow, c).attr, 0x07) << c;
  EXPECT_EQ(s.cursor(), (CursorPos{11, 33}));
}

TEST(StatusLine, FullRedrawWithEverythingOffShowsTheLabelOnly) {
  SimSystem s;
  s.sys.settings().record().show_clock = 0;
  // Carrier is up, so a missing CD below is due to show_clock and not to an idle line.
  s.sim.serial.ports[0].msr = kMsrCd;
  s.sys.status.write_text(status_col::kLabel, kLocalLabel);
  // Stale text in the clock's columns: the redraw has to remove it even though it draws no clock
  // there.
  s.sys.status.write_text(status_col::kClock, "99:99:99");
  s.sys.status.status_line_redraw();
  // No clock and no modem signals without show_clock.
  EXPECT_EQ(s.row(kRow), "ON LINE  V8.1");
}

TEST(StatusLine, LockKeyFieldRedrawsOnlyOnChange) {
  SimSystem s;
  s.sys.status.status_line_redraw();
  s.sim.keyboard.set_shift(kCapsLock | kNumLock | kShiftCtrl);
  s.sys.status.status_update_keyboard();
  EXPECT_EQ(s.row_text(kRow).substr(25, 15), "CAP  NUM       ");

  // Column 25 holds the C of CAP, so any rewrite of the field replaces the mark.
  mark(s, 25);
  s.sim.keyboard.set_shift(kCapsLock | kNumLock);  // shift keys alone are not shown
  s.sys.status.status_update_keyboard();
  EXPECT_FALSE(redrawn(s, 25));

  // The mark is still in column 25, so the blanks expected there also show that a lock switched
  // off is overwritten.
  s.sim.keyboard.set_shift(kNumLock);
  s.sys.status.status_update_keyboard();
  EXPECT_EQ(s.row_text(kRow).substr(25, 15), "     NUM       ");

  s.sim.keyboard.set_shift(kScrollLock);
  s.sys.status.status_update_keyboard();
  EXPECT_EQ(s.row_text(kRow).substr(25, 15), "          SCR  ");
}

TEST(StatusLine, ClockShowsLeadingZeros) {
  SimSystem s;
  s.sim.clock.set_time(1, 5, 9);
  s.sys.status.status_line_redraw();
  EXPECT_EQ(s.row_text(kRow).substr(50, 8), "01:05:09");
}

TEST(StatusLine, ClockRedrawsEvery16Ticks) {
  SimSystem s;
  s.sim.clock.set_time(10, 0, 0);
  s.sys.status.status_line_redraw();
  std::vector<uint64_t> redraws;
  // A tick is about 54.9 ms, so 16 take about 879 ms. Seen in 10 ms steps, that is a gap of 870 or
  // 880 ms, and the 10 s of the loop hold about 11 redraws.
  constexpr uint64_t kStepUs = 10'000;
  for (int i = 0; i < 1000; ++i) {
    s.sim.clock.advance_us(kStepUs);
    // Marked anew on each pass, after the time moves and before the update, so a changed cell is
    // the work of this one call.
    mark(s, 50);
    s.sys.status.status_update_clock_modem();
    if (redrawn(s, 50)) redraws.push_back(s.sim.clock.now_us);
  }
  ASSERT_GE(redraws.size(), 10u);
  for (std::size_t i = 1; i < redraws.size(); ++i) {
    const uint64_t gap = redraws[i] - redraws[i - 1];
    EXPECT_GE(gap, 870'000u);
    EXPECT_LE(gap, 890'000u);
  }
  // The last periodic redraw may be most of a second old and the mark may still stand, so the
  // field is brought up to date before it is compared.
  s.sys.status.status_line_redraw();
  EXPECT_EQ(s.row_text(kRow).substr(50, 8), "10:00:10");

  // The tick count starts again at midnight; the clock follows.
  s.sim.clock.set_time(23, 59, 59, 90);
  s.sys.status.status_update_clock_modem();
  // 200 ms is under four ticks, so this redraw cannot come from 16 ticks having passed since the
  // call before.
  s.sim.clock.advance_us(200'000);
  s.sys.status.status_update_clock_modem();
  EXPECT_EQ(s.row_text(kRow).substr(50, 8), "00:00:00");
}

TEST(StatusLine, ModemSignalsFollowTheWholeStatusByte) {
  SimSystem s;
  SimPort& port = s.sim.serial.ports[0];
  s.sys.status.status_line_redraw();
  EXPECT_EQ(s.row_text(kRow).substr(59, 11), "           ");

  port.msr = kMsrCd | kMsrDsr | kMsrCts;
  s.sys.status.status_update_clock_modem();
  EXPECT_EQ(s.row_text(kRow).substr(59, 11), "DSR CTS CD ");

  // CTS and CD have to be blanked in place, as each signal keeps its own columns.
  port.msr = kMsrDsr;
  s.sys.status.status_update_clock_modem();
  EXPECT_EQ(s.row_text(kRow).substr(59, 11), "DSR        ");

  // Unchanged: nothing drawn. A change bit alone is a change.
  mark(s, 59);
  s.sys.status.status_update_clock_modem();
  EXPECT_FALSE(redrawn(s, 59));
  port.msr = kMsrDsr | kMsrDeltaDsr;
  s.sys.status.status_update_clock_modem();
  EXPECT_TRUE(redrawn(s, 59));

  // Without show_clock neither the clock nor the signals are touched.
  s.sys.settings().record().show_clock = 0;
  port.msr = kMsrCts;
  mark(s, 50);
  // Two seconds are well over 16 ticks, so the clock would be due if it were shown.
  s.sim.clock.advance_us(2'000'000);
  s.sys.status.status_update_clock_modem();
  EXPECT_FALSE(redrawn(s, 50));
  EXPECT_EQ(s.row_text(kRow).substr(59, 11), "DSR        ");
}

TEST(StatusLine, FieldWritersKeepTheCursorAndTheMarksKeepTheCellAttribute) {
  SimSystem s;
  s.sim.video.video_set_cursor(5, 6);
  s.sim.video.set_cell(kRow, status_col::kXoff, Cell{' ', 0x0F});
  s.sys.status.show_xoff_mark(true);
  s.sys.status.show_keyboard_locked(true);
  s.sys.status.show_leds(0x0A);
  EXPECT_EQ(s.sim.video.cell(kRow, status_col::kXoff), (Cell{'X', 0x0F}));
  EXPECT_EQ(s.row_text(kRow).substr(14, 10), "KBD LOCKED");
  EXPECT_EQ(s.row_text(kRow).substr(70, 8), "  L2  L4");
  s.sys.status.show_keyboard_locked(false);
  s.sys.status.show_leds(0);
  // Switching off blanks both fields, while the X stays at column 41 because nothing cleared it.
  EXPECT_EQ(s.row(kRow), std::string(41, ' ') + "X");
  EXPECT_EQ(s.cursor(), (CursorPos{5, 6}));
}

}  // namespace
}  // namespace zarin::test
