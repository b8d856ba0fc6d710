// The progress box of a transfer on the sim video: what it shows and covers, how often it is
// drawn by the sim clock, the status line's mark and the end line.
#include <gtest/gtest.h>

#include <string>

#include "started_system.h"
#include "transfer/transfer_figures.h"

namespace zarin::test {
namespace {

namespace box = progress_box;

struct ProgressSim : StartedSystem {
  TransferProgress& p = sys.progress;
  void pass(uint64_t hundredths) { sim.clock.advance_us(hundredths * 10'000); }
  // The emulation area with the cells of every row, trailing blanks dropped.
  std::string screen() const {
    std::string s;
    for (int r = 0; r <= kLastEmulationRow; ++r) s += row(r) + "\n";
    return s;
  }
  // A row inside the box as it must read: the text between the two sides.
  static std::string inside(const std::string& text) { return "\xb3" + text + std::string(box::kWidth - 2 - text.size(), ' ') + "\xb3"; }
  std::string box_row(int r) const { return row_text(box::kTop + r).substr(box::kLeft, box::kWidth); }
  std::string mark() const { return row_text(kStatusRow).substr(status_col::kKbdLocked, 10); }
};

TEST(TransferFigures, SummariesReadInTheUnitTheSizeWarrants) {
  struct Case {
    unsigned files;
    uint64_t bytes;
    uint64_t hundredths;
    const char* text;
  };
  const Case kCases[] = {
      {0, 0, 0, "0 files, 0 B in 0:00, 0 B/s"},
      {1, 0, 3, "1 file, 0 B in 0:00, 0 B/s"},
      {1, 999, 100, "1 file, 999 B in 0:01, 999 B/s"},
      {1, 1000, 100, "1 file, 1.0 kB in 0:01, 1.0 kB/s"},
      {2, 999'949, 1000, "2 files, 999.9 kB in 0:10, 100.0 kB/s"},
      {2, 999'950, 50, "2 files, 1.0 MB in 0:01, 2.0 MB/s"},
      {3, 4'100'000, 205, "3 files, 4.1 MB in 0:02, 2.0 MB/s"},
      {1, 3'000'000'000ull, 6'000 * 100 + 149, "1 file, 3000.0 MB in 100:01, 499.9 kB/s"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(summary_text(c.files, c.bytes, c.hundredths), c.text);
  }
}

TEST(TransferFigures, NamesFromTheFarEndShowOnlyCharacters) {
  struct Case {
    std::string name;
    std::size_t width;
    std::string shown;
  };
  const Case kCases[] = {
      {"plain.bin", 20, "plain.bin"},
      {"a\x1b[2Jb\r\n\x07\x7f", 20, "a?[2Jb????"},
      {"caf\xc3\xa9.txt", 20, "caf\x82.txt"},       // UTF-8 é is the PC's 82h
      {"bad\xc3(\xff", 20, "bad?(?"},                // a broken and an impossible byte
      {"cut\xe2\x82", 20, "cut?"},                    // a character the name ends inside
      {"0123456789abcdefghij", 11, "0123...ghij"},   // start and end kept
      {std::string(300, 'x'), 5, "x...x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown_text(c.name, c.width), c.shown);
  }
}

// The box covers the top rows; what stood there is back at the end, and what the transfer
// wrote meanwhile scrolled below it.
TEST(TransferProgress, TheBoxShowsTheTransferAndPutsBackWhatItCovered) {
  ProgressSim s;
  s.feed("line 1\r\nline 2\r\nline 3");
  const TextVideo::Page before = s.page0();
  s.p.begin("ZMODEM", true);
  EXPECT_EQ(s.cursor(), (CursorPos{box::kFirstRowBelow, 0})) << "the cursor went below the box";
  s.p.file("a\x1b" "b.bin", 3'000'000);
  s.pass(100);
  s.p.advance(1'000'000);
  s.p.error("CRC error");
  s.pass(100);
  s.p.advance(1'500'000);
  EXPECT_EQ(s.box_row(0).substr(0, 19), "\xda\xc4 ZMODEM receive \xc4");
  EXPECT_EQ(s.box_row(1), s.inside(" File        a?b.bin"));
  EXPECT_EQ(s.box_row(2), s.inside(" Done        1,500,000 of 3,000,000 bytes  50%"));
  EXPECT_EQ(s.box_row(3), s.inside(" Rate        750.0 kB/s    Time left  0:02"));
  EXPECT_EQ(s.box_row(4), s.inside(" Errors      1"));
  EXPECT_EQ(s.box_row(5), s.inside(" Last error  CRC error"));
  EXPECT_NE(s.box_row(6).find("Ctrl-X or Ctrl-C cancels"), std::string::npos);
  EXPECT_EQ(s.cell(box::kTop, box::kLeft).attr, kAttrReverse);
  EXPECT_EQ(s.mark(), "ZM\x19 50%   ");
  EXPECT_EQ(s.p.error_count(), 1u);

  for (int i = 0; i < 30; ++i) s.sys.waits.show_text("scrolling under the box\r\n");
  s.p.file_done(true);
  s.p.end("");
  for (int r = 0; r < box::kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      EXPECT_EQ(s.cell(box::kTop + r, c), before[(box::kTop + r) * kColumns + c]) << r << "," << c;
  EXPECT_EQ(s.sys.term().scroll_top, 0);
  EXPECT_EQ(s.sys.term().scroll_bottom, 23);
  EXPECT_EQ(s.row(22), "ZMODEM receive: 1 file, 1.5 MB in 0:02, 750.0 kB/s");
  EXPECT_EQ(s.cursor(), (CursorPos{23, 0}));
  EXPECT_EQ(s.mark(), std::string(10, ' '));
  EXPECT_FALSE(s.p.running());
}

// The host's keyboard lock comes back in its field after the transfer's mark.
TEST(TransferProgress, TheStatusMarkGivesTheKeyboardLockFieldBack) {
  ProgressSim s;
  s.sys.term().keyboard_locked = 1;
  s.sys.status.status_line_redraw();
  s.p.begin("XMODEM-1K", false);
  s.p.file("out.bin", std::nullopt);
  s.pass(20);
  s.p.advance(20480);
  EXPECT_EQ(s.mark(), "1K\x18 20 kB ");
  s.sys.status.status_line_redraw();
  EXPECT_EQ(s.mark(), "1K\x18 20 kB ") << "a redraw keeps the mark";
  s.p.end("");
  EXPECT_EQ(s.mark(), "KBD LOCKED");
}

// However often a transfer reports, the box is drawn at most once in a tenth of a second of
// the clock; reports in between are drawn with the next one.
TEST(TransferProgress, TheBoxIsDrawnAtMostTenTimesASecond) {
  ProgressSim s;
  s.p.begin("YMODEM", true);
  s.p.file("f", 100'000'000);
  const uint32_t at_start = s.p.draws();
  uint64_t done = 0;
  for (int hundredth = 0; hundredth < 300; ++hundredth) {  // three seconds
    for (int block = 0; block < 50; ++block) s.p.advance(done += 1024);
    s.pass(1);
  }
  const uint32_t draws = s.p.draws() - at_start;
  EXPECT_LE(draws, 30u);
  EXPECT_GE(draws, 25u) << "the box keeps up with the transfer";
  std::string drawn;
  for (char c : s.box_row(2).substr(0, s.box_row(2).find(" of ")))
    if (c >= '0' && c <= '9') drawn += c;
  EXPECT_LE(done - std::stoull(drawn), 1024u * 50 * box::kRedrawHundredths) << s.box_row(2);
}

TEST(TransferProgress, TheEndLineSaysWhyATransferStopped) {
  struct Case {
    const char* name;
    std::function<void(TransferProgress&)> run;
    const char* why;
    const char* line;
  };
  const Case kCases[] = {
      {"nothing came", [](TransferProgress&) {}, "No answer from the sender",
       "YMODEM receive stopped: No answer from the sender (0 files, 0 B in 0:01, 0 B/s)"},
      {"an empty file", [](TransferProgress& p) { p.file("empty", 0); p.file_done(true); }, "",
       "YMODEM receive: 1 file, 0 B in 0:01, 0 B/s"},
      {"cancelled in the second file",
       [](TransferProgress& p) {
         p.file("one", 2000);
         p.advance(2000);
         p.file_done(true);
         p.file("two", 5000);
         p.advance(1000);
         p.file_done(false);
       },
       "Cancelled\x1b[H", "YMODEM receive stopped: Cancelled?[H (1 file, 3.0 kB in 0:01, 3.0 kB/s)"},
      {"a resumed file counts what moved",
       [](TransferProgress& p) {
         p.file("big", 10'000, 4'000);
         p.advance(10'000);
         p.file_done(true);
       },
       "", "YMODEM receive: 1 file, 6.0 kB in 0:01, 6.0 kB/s"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgressSim s;
    s.p.begin("YMODEM", true);
    c.run(s.p);
    s.pass(100);
    s.p.end(c.why);
    EXPECT_NE(s.screen().find(std::string(c.line) + "\n"), std::string::npos) << s.screen();
  }
}

// A transfer that stalls after a fast start is shown as it goes: the frame's waits redraw the
// box, however many bytes the last look expected before the next one.
TEST(TransferProgress, AStalledTransferIsShownAsItGoes) {
  ProgressSim s;
  s.p.begin("ZMODEM", true);
  s.p.file("f", 10'000'000);
  for (uint64_t done = 1024; done <= 1'000'000; done += 1024) s.p.advance(done);
  s.pass(1);
  s.p.advance(1'000'448);  // a hundredth of a second for a megabyte: the next look is far off
  s.p.advance(1'001'472);
  const uint32_t before = s.p.draws();
  const uint64_t until = s.sim.clock.now_us + 5'000'000;
  while (s.sim.clock.now_us < until) s.sys.frame.wait(0, 50);  // five seconds with nothing done
  EXPECT_GE(s.p.draws() - before, 40u) << "ten a second";
  EXPECT_LE(s.p.draws() - before, 51u);
  EXPECT_NE(s.box_row(2).find("1,001,472 of 10,000,000"), std::string::npos) << s.box_row(2);
  EXPECT_NE(s.box_row(3).find("Rate        19"), std::string::npos) << s.box_row(3);  // 1 MB in 5 s
  s.p.end("");
  const uint32_t after_end = s.p.draws();
  s.sys.frame.wait(0, 50);
  EXPECT_EQ(s.p.draws(), after_end) << "no draws once it ended";
}

}  // namespace
}  // namespace zarin::test
