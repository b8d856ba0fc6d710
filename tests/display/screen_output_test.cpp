// screen_put_char and the line-feed step: wrap, margins, insert mode, margin bell, diversions.
#include <gtest/gtest.h>

#include "sim_system.h"

namespace zarin::test {
namespace {

// Hands the bytes straight to the screen, one at a time.
void put(SimSystem& s, const std::string& text) {
  for (char c : text) s.sys.screen.screen_put_char(static_cast<uint8_t>(c));
}

struct LineFeedCase {
  const char* name;
  int top, bottom;      // scrolling region
  int start_row;
  int feeds;
  int end_row;
  bool scrolled;
};

// Line feeds stop at the bottom margin or at row 23, and only a feed on the bottom margin scrolls.
// With region 5 to 20, three feeds from row 2 reach row 4 and stay there.
TEST(ScreenOutput, LineFeedFollowsTheRegion) {
  const LineFeedCase cases[] = {
      {"inside the region moves down", 0, 23, 3, 2, 5, false},
      {"at the bottom margin scrolls", 0, 23, 23, 1, 23, true},
      {"above the region stops short of it", 5, 20, 2, 3, 4, false},
      {"just above the region stays", 5, 20, 4, 1, 4, false},
      {"below the region stops at row 23", 5, 20, 22, 3, 23, false},
      {"bottom of a short region scrolls", 5, 20, 20, 1, 20, true},
  };
  for (const LineFeedCase& c : cases) {
    SimSystem s;
    s.sys.term().scroll_top = static_cast<uint8_t>(c.top);
    s.sys.term().scroll_bottom = static_cast<uint8_t>(c.bottom);
    // The marker sits on the region's top row, the first to be lost in a scroll, so its absence
    // shows that one happened. Column 7 below shows that a feed keeps the column.
    s.sim.video.video_set_cursor(c.top, 0);
    put(s, "TOP");
    s.sim.video.video_set_cursor(c.start_row, 7);
    for (int i = 0; i < c.feeds; ++i) s.sys.screen.screen_put_char('\n');
    EXPECT_EQ(s.cursor(), (CursorPos{static_cast<uint8_t>(c.end_row), 7})) << c.name;
    EXPECT_EQ(s.row(c.top) != "TOP", c.scrolled) << c.name;
  }
}

TEST(ScreenOutput, WrapIsImmediateWithAutoWrapAndPinnedWithout) {
  SimSystem s;
  s.sys.settings().record().auto_wrap = 1;
  put(s, std::string(80, 'x'));
  EXPECT_EQ(s.cursor(), (CursorPos{1, 0}));

  // The 80th character on the bottom margin scrolls the region at once.
  s.sim.video.video_set_cursor(23, 0);
  // The scroll lifts the full y row from 23 to 22 and leaves the cursor on the fresh bottom row.
  put(s, std::string(80, 'y'));
  EXPECT_EQ(s.cursor(), (CursorPos{23, 0}));
  EXPECT_EQ(s.row(22), std::string(80, 'y'));
  EXPECT_EQ(s.row(0), "");  // the x line scrolled away

  SimSystem n;
  n.sys.settings().record().auto_wrap = 0;
  n.sim.video.video_set_cursor(5, 79);
  // A fills column 79 and the cursor stays, so B overwrites it and row 6 remains blank.
  put(n, "AB");
  EXPECT_EQ(n.cursor(), (CursorPos{5, 79}));
  EXPECT_EQ(n.sim.video.cell(5, 79).ch, 'B');
  EXPECT_EQ(n.sim.video.cell(6, 0).ch, ' ');
}

// The written character keeps the current attribute 0x0F as it moves up to row 22, but the new
// blank row gets 0x70 from the reversed screen setting. The status row is cleared to 0x07
// regardless of that setting.
TEST(ScreenOutput, ScrolledAndClearedBlanksTakeTheScreenBackground) {
  SimSystem s;
  s.sys.settings().record().screen_reverse = 1;
  s.sys.term().current_attr = 0x0F;
  s.sim.video.video_set_cursor(23, 0);
  put(s, "bold\n");
  EXPECT_EQ(s.sim.video.cell(22, 0), (Cell{'b', 0x0F}));
  EXPECT_EQ(s.sim.video.cell(23, 0), (Cell{' ', 0x70}));
  s.sys.screen.clear_status_row();
  EXPECT_EQ(s.sim.video.cell(24, 10), (Cell{' ', 0x07}));
}

TEST(ScreenOutput, ControlBytesMoveTheCursorOnly) {
  SimSystem s;
  s.sim.video.video_set_cursor(4, 0);
  put(s, "\b");
  EXPECT_EQ(s.cursor(), (CursorPos{4, 0}));
  // After "abc" the backspace goes to column 2 and the return to column 0, neither erasing
  // anything, so Z replaces only the a.
  put(s, "abc\b\rZ");
  EXPECT_EQ(s.row(4), "Zbc");
  put(s, std::string("\x01\x1b\x7f", 3));  // other controls do nothing; DEL is a character
  // The cursor was at column 1 after the Z, so finding DEL there shows that the two bytes before
  // it took no cell.
  EXPECT_EQ(s.sim.video.cell(4, 1).ch, 0x7F);
  put(s, "\a");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
}

TEST(ScreenOutput, InsertModeShiftsTheRestOfTheLineWithItsAttributes) {
  SimSystem s;
  // Digits repeat every ten columns and attributes alternate, so a shifted cell shows which column
  // it came from. After the insert at column 10, column 11 must hold the old column 10: a '0' with
  // 0x0F.
  for (int c = 0; c < 80; ++c) s.sim.video.set_cell(2, c, Cell{static_cast<uint8_t>('0' + c % 10), static_cast<uint8_t>(c % 2 ? 0x70 : 0x0F)});
  s.sys.term().insert_mode = 1;
  s.sys.term().current_attr = 0x07;
  s.sim.video.video_set_cursor(2, 10);
  put(s, "I");
  EXPECT_EQ(s.sim.video.cell(2, 10), (Cell{'I', 0x07}));
  for (int c = 11; c < 80; ++c) {
    const int from = c - 1;
    EXPECT_EQ(s.sim.video.cell(2, c), (Cell{static_cast<uint8_t>('0' + from % 10), static_cast<uint8_t>(from % 2 ? 0x70 : 0x0F)})) << c;
  }
  // In column 79 the character simply replaces the last one.
  s.sim.video.video_set_cursor(2, 79);
  put(s, "L");
  EXPECT_EQ(s.sim.video.cell(2, 79).ch, 'L');
  // The '7' came from column 77 in the first insert; a second shift would have changed it.
  EXPECT_EQ(s.sim.video.cell(2, 78).ch, '7');
}

TEST(ScreenOutput, MarginBellRingsOnEveryWriteIntoColumn72) {
  SimSystem s;
  s.sys.settings().record().margin_bell = 1;
  // Columns count from 0 here, so the 72nd is column 71: the a at 70 is silent and the b rings.
  // The count is cumulative, so the later write to the same column makes it 2.
  s.sim.video.video_set_cursor(0, 70);
  put(s, "ab");  // columns 70 and 71
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
  s.sim.video.video_set_cursor(0, 71);
  put(s, "c");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 2);
}

TEST(ScreenOutput, PrinterControllerTakesEverythingAndAutoPrintEchoes) {
  SimSystem s;
  s.sys.frame.printer_count = 1;
  s.sim.printers.configured = 1;
  s.sys.term().printer_controller = 1;
  s.sim.video.video_set_cursor(3, 3);
  // The return, line feed and bell go to the printer as well, which is why the cursor stays and
  // the speaker is silent.
  put(s, "x\r\n\a");
  EXPECT_EQ(s.sim.printers.output[0], "x\r\n\a");
  EXPECT_EQ(s.cursor(), (CursorPos{3, 3}));
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 0);

  s.sys.term().printer_controller = 0;
  s.sys.term().auto_print = 1;
  s.sim.printers.output[0].clear();
  put(s, "ok\r");
  EXPECT_EQ(s.sim.printers.output[0], "ok\r");
  // The three leading blanks come from the cursor still being at column 3 after the printer-only
  // output.
  EXPECT_EQ(s.row(3), "   ok");
}

TEST(ScreenOutput, HoldScreenWaitsWhileScrollLockIsOnAndTheClockRuns) {
  SimSystem s;
  s.sim.keyboard.set_shift(kScrollLock);
  // Scheduled before the write because put() does not return until Scroll Lock is released, three
  // simulated seconds in.
  s.sim.machine.at(3'000'000, [&] { s.sim.keyboard.set_shift(0); });
  const uint64_t start = s.sim.clock.now_us;
  put(s, "H");
  EXPECT_GE(s.sim.clock.now_us - start, 3'000'000u);
  EXPECT_EQ(s.row(0), "H");
  // The first seven characters match and the eighth is not 0, so the clock reads between 12:00:01
  // and 12:00:09.
  EXPECT_EQ(s.row_text(24).substr(50, 7), "12:00:0");  // the clock ran while output was held
  EXPECT_NE(s.row_text(24).substr(50, 8), "12:00:00");
}

// Only the bits 0x08 and 0x80 survive, joined with the new background 0x70: 0x8F keeps 0x88 and
// becomes 0xF8, while 0x01 keeps nothing and becomes 0x70.
TEST(ScreenOutput, RefreshBackgroundKeepsBoldAndBlinkOnly) {
  SimSystem s;
  s.sim.video.set_cell(0, 0, Cell{'b', 0x78});
  s.sim.video.set_cell(0, 1, Cell{'u', 0x01});
  s.sim.video.set_cell(0, 2, Cell{'k', 0x8F});
  s.sim.video.video_set_cursor(7, 9);
  s.sys.settings().record().screen_reverse = 1;
  s.sys.screen.refresh_screen_background();
  EXPECT_EQ(s.sim.video.cell(0, 0).attr, 0x78);
  EXPECT_EQ(s.sim.video.cell(0, 1).attr, 0x70);
  EXPECT_EQ(s.sim.video.cell(0, 2).attr, 0xF8);
  EXPECT_EQ(s.sim.video.cell(23, 79).attr, 0x70);
  EXPECT_EQ(s.cursor(), (CursorPos{7, 9}));
}

}  // namespace
}  // namespace zarin::test
