// The session log on the sim machine: each line as the screen last showed it, stamped with the
// time its first byte was interpreted, written in runs, and stopped by a failing disk.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "display/status_line.h"
#include "started_system.h"

namespace zarin::test {
namespace {

constexpr std::string_view kStamp = "2027-01-02 12:00:00.000 ";

// The file outlives the system, whose log writes what it holds when it goes.
struct LogFileFirst {
  SimAppendFile log;
};

struct LoggedTerminal : LogFileFirst, StartedSystem {
  LoggedTerminal() { sys.emulator.session_log.start(log); }
  // What the log has written, every line's stamp taken off.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(log.text);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(kStamp.size()));
    return out;
  }
  // Lines held until now reach the file, as they do once they have waited.
  void pass_time() {
    sim.clock.advance_us(kLogWriteMs * 1000);
    sys.emulator.session_log.run_when_due();
  }
};

TEST(SessionLog, KeepsEachLineAsTheScreenLastShowedIt) {
  struct Case {
    const char* what;
    bool utf8;
    std::string host;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lines end at LF, VT and FF; CR LF and LF alike", false, "one\r\ntwo\nthree\x0b" "four\x0c",
       {"one", "two", "three", "four"}},
      {"an empty line is a line", false, "a\r\n\r\nb\n", {"a", "", "b"}},
      {"CR overwrites from the start, the rest stays", false, "downloading 10%\rdownloading 100%\r\n"
       "abcdef\rXY\n", {"downloading 100%", "XYcdef"}},
      {"BS steps back over the line, not past its start", false, "abc\b\bX\n\b\b\bY\n", {"aXc", "Y"}},
      {"tabs move to the next multiple of eight", false, "a\tb\n\tc\t\n12345678\tx\n",
       {"a       b", "        c", "12345678        x"}},
      {"escape and control sequences are taken out", false,
       "\x1b[1;31mred\x1b[0m \x1b[2J\x1b[10;5Hthere\x1b(0q\x1b(B\x07\x0e!\x0f\r\n",
       {"red there\xe2\x94\x80!"}},
      {"line drawing in UTF-8", false, "\x1b(0lqk\x1b(B\n", {"┌─┐"}},
      {"UTF-8 characters as the PC shows them", true, "caf\xc3\xa9 \xe2\x82\xac \xe2\x94\x82\n",
       {"café ▒ │"}},
      {"eight-bit bytes without --utf8: 7-bit as the screen shows them", false, "\xc1\xe2\n",
       {"Ab"}},
  };
  for (const Case& c : cases) {
    LoggedTerminal s;
    s.sys.emulator.set_host_utf8(c.utf8);
    s.feed(c.host);
    s.pass_time();
    EXPECT_EQ(s.lines(), c.lines) << c.what;
  }
}

TEST(SessionLog, ShowsPcCharactersOfEightBitDisplayInUtf8) {
  LoggedTerminal s;
  s.sys.settings().record().eight_bit_display = 1;
  s.feed("\x81\xe0\xdb\x01\n");  // ü α █, and a control code that the screen does not show
  s.pass_time();
  EXPECT_EQ(s.lines(), std::vector<std::string>{"üα█"});
}

// DEL reaches the screen only when received data is taken transparently; it shows as the house.
TEST(SessionLog, TheHouseOfTransparentReceiveInUtf8) {
  LoggedTerminal s;
  s.sys.serial.set_transparent_receive(true);
  s.feed("a\x7f" "b\r\n");
  s.pass_time();
  EXPECT_EQ(s.cell(0, 1).ch, 0x7F);
  EXPECT_EQ(s.lines(), std::vector<std::string>{"a⌂b"});
}

TEST(SessionLog, StampsEachLineWithTheTimeOfItsFirstByteToTheMillisecond) {
  LoggedTerminal s;
  s.sim.clock.set_time(14, 3, 5, 12);
  s.sim.clock.advance_us(3000);  // 14:03:05.123
  s.feed("first ");
  s.sim.clock.advance_us(400'000);
  s.feed("line\r\n");
  s.sim.clock.advance_us(1'500'000);
  s.feed("second\r\n");
  s.sim.clock.set_time(14, 3, 5, 0);  // the clock set back
  s.feed("third\r\n");
  s.pass_time();
  EXPECT_EQ(s.log.text,
            "2027-01-02 14:03:05.123 first line\n"
            "2027-01-02 14:03:07.023 second\n"
            "2027-01-02 14:03:07.023 third\n");
}

TEST(SessionLog, WritesLinesInRunsNoLaterThanTheirTimeAndNeverAPartLine) {
  LoggedTerminal s;
  s.feed("one\r\ntwo\r\npartly");
  EXPECT_EQ(s.log.writes, 0) << "a line is held for a moment";
  EXPECT_EQ(s.sys.emulator.session_log.hundredths_until_due(100), kLogWriteMs / 10);
  s.pass_time();
  EXPECT_EQ(s.log.writes, 1);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(s.sys.emulator.session_log.hundredths_until_due(100), 100u) << "a line in progress wakes nobody";
  s.pass_time();
  EXPECT_EQ(s.log.writes, 1);
  s.feed(" ends\r\n");
  s.pass_time();
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"one", "two", "partly ends"}));

  // A flood fills runs of at most the write size, each of whole lines.
  const std::string line(70, 'x');
  for (int i = 0; i < 3000; ++i) s.feed(line + "\r\n");
  EXPECT_GE(s.log.writes, 4);
  EXPECT_LE(s.log.largest, kLogWriteBytes + line.size() + kStamp.size() + 1);
  EXPECT_EQ(s.log.text.back(), '\n');
}

TEST(SessionLog, WritesWhatItHoldsWhenTheSystemGoes) {
  SimAppendFile file;
  {
    StartedSystem s;
    s.sys.emulator.session_log.start(file);
    s.feed("whole\r\nhalf");
    EXPECT_EQ(file.writes, 0);
  }
  const std::string stamp = file.text.substr(0, kStamp.size());
  EXPECT_EQ(file.text, stamp + "whole\n" + stamp + "half\n");
}

TEST(SessionLog, LogsNothingThatThePrinterTakes) {
  LoggedTerminal s;
  s.sys.facts.printer_count = 1;
  s.sim.printers.configured = 1;
  s.sim.printers.status_byte[0] = 0x90;  // ready
  s.feed("shown\r\n\x1b[5inot shown\r\n\x1b[4ishown again\r\n");
  s.pass_time();
  EXPECT_EQ(s.sim.printers.output[0], "not shown\r\n");
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"shown", "shown again"}));
}

TEST(SessionLog, AVeryLongLineIsLoggedInPieces) {
  LoggedTerminal s;
  s.feed(std::string(kLogLineColumns + 5, 'y') + "\r\n");
  s.pass_time();
  EXPECT_EQ(s.lines(), (std::vector<std::string>{std::string(kLogLineColumns, 'y'), "yyyyy"}));
}

TEST(SessionLog, ADiskErrorStopsTheLogWithOneMessageAndChangesNothingElse) {
  LoggedTerminal s, plain;
  s.feed("before\r\n");
  s.pass_time();
  s.log.full = true;
  const std::string rest = "lost\r\n\x1b[7mmore\r\nand more\r\n";
  s.feed(rest);
  s.pass_time();
  s.feed("after\r\n");
  s.pass_time();
  EXPECT_EQ(s.lines(), std::vector<std::string>{"before"});
  EXPECT_EQ(s.log.writes, 2) << "no write after the failed one";
  EXPECT_FALSE(s.sys.emulator.session_log.on());
  EXPECT_EQ(s.row(kStatusRow).substr(status_col::kCaps, kLogStoppedText.size()), kLogStoppedText);

  // The screen is the one a terminal without a log shows (its status line but for the message).
  plain.feed("before\r\n" + rest + "after\r\n");
  for (int r = 0; r <= kLastEmulationRow; ++r) EXPECT_EQ(s.row_text(r), plain.row_text(r)) << r;
  EXPECT_EQ(s.cursor(), plain.cursor());
  EXPECT_EQ(s.sys.term(), plain.sys.term());
}

}  // namespace
}  // namespace zarin::test
