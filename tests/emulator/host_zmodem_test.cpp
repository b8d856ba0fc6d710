// The host's ZMODEM header in what it sends: found whole, split across reads, in VT52 mode,
// from a UTF-8 host and during a capture; its "**" never shown, and bytes that turn out to be
// text shown exactly as they came, a lone "*" too once its short wait is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/zmodem_start.h"
#include "transfer/transfer_fixture.h"

namespace zarin::test {
namespace {

const std::string kZrqinit = "**\x18" "B00000000000000\r\x8a\x11";
const std::string kZrinit = "**\x18" "B0100000023be50\r\x8a\x11";

// What runs ZMODEM, as far as the emulator sees it: the headers it was handed. Like a real
// receiver or sender it takes what the host sends from then on.
struct RecordingZmodem : ZmodemStart {
  explicit RecordingZmodem(Serial& serial) : serial_(serial) {}
  void host_offers_files() override {
    calls.push_back("ZRQINIT");
    serial_.rx_flush();
  }
  void host_asks_for_files() override {
    calls.push_back("ZRINIT");
    serial_.rx_flush();
  }
  std::vector<std::string> calls;

 private:
  Serial& serial_;
};

struct HostZmodem : Transfers {
  RecordingZmodem zmodem{sys.serial};
  HostZmodem() { sys.transfers.set_zmodem(zmodem); }
  // The host's bytes as separate reads of the given sizes (0: all in one). Once a header
  // started a transfer, the transfer takes what comes.
  void feed_in_pieces(const std::string& bytes, std::size_t piece) {
    if (piece == 0) piece = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (zmodem.calls.empty()) {
        host(bytes.substr(at, piece));
        while (sys.emulator.process_received_byte()) {
        }
      } else {
        host(bytes.substr(at, piece));
        sys.serial.rx_flush();
      }
    }
  }
  // The main loop with nothing received, for at most `hundredths`, or until nothing is held.
  void quiet_for(unsigned hundredths) {
    const uint64_t until = sim.clock.now_us + hundredths * 10'000ull;
    Emulator& e = sys.emulator;
    while (sim.clock.now_us < until) {
      if (e.process_received_byte()) continue;
      e.end_overdue_sequence();
      if (e.zmodem_header_held() == 0) return;
      sys.frame.wait(kWakeOnReceive, e.hundredths_to_sequence_deadline(kHundredthsPerSecond));
    }
  }
};

TEST(HostZmodem, TheHeadersStartTheTransferWithoutShowingTheirStars) {
  struct Case {
    const char* name;
    std::string before;
    std::string header;
    const char* call;
  };
  const Case kCases[] = {
      {"sz offers files", "rz\r", kZrqinit, "ZRQINIT"},
      {"rz waits for files", "rz waiting to receive.", kZrinit, "ZRINIT"},
      {"a third star is text", "***", kZrinit.substr(2), "ZRINIT"},
      // The run writer takes sixteen bytes at a time: the stars at each place of a block.
      {"after 14 bytes", "a*b*c*d*e*f*g*", kZrqinit, "ZRQINIT"},
      {"after 15 bytes", std::string(15, 'x'), kZrqinit, "ZRQINIT"},
      {"after 16 bytes", std::string(16, '*').replace(0, 1, "a").replace(2, 1, "b"), kZrinit, "ZRINIT"},
      {"after 31 bytes", std::string(31, '-'), kZrqinit, "ZRQINIT"},
  };
  for (const Case& c : kCases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(piece));
      HostZmodem s;
      s.feed_in_pieces(c.before + c.header, piece);
      EXPECT_EQ(s.zmodem.calls, std::vector<std::string>{c.call});
      std::string shown = c.before;
      if (shown.back() == '\r') shown.pop_back();
      if (shown == "***") shown = "*";
      EXPECT_EQ(s.row(0), shown);
      EXPECT_EQ(s.sys.emulator.zmodem_header_held(), 0);
    }
  }
}

// Bytes that begin like a header and are none are shown exactly as a terminal without the
// search shows them, whatever comes after the stars.
TEST(HostZmodem, StarsThatBeginNoHeaderAreShownAsTheyCame) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case kCases[] = {
      {"a*b", "a*b"},
      {"**x", "**x"},
      {"ls *.c **/x", "ls *.c **/x"},
      {"**\x18x", "**x"},                  // CAN does nothing, as ever outside a sequence
      {"**\x18" "B02", "**B02"},           // a header of another type
      {"**\x18" "B1", "**B1"},
      {"*\r\n**", "*"},                    // the second row's stars still wait
      {"**\x1b[7m*", "***"},               // a sequence after the stars
      {"****\x18" "B0Z", "****B0Z"},
  };
  for (const Case& c : kCases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE(c.bytes + ", reads of " + std::to_string(piece));
      HostZmodem s;
      s.feed_in_pieces(c.bytes, piece);
      s.quiet_for(10);
      EXPECT_EQ(s.row(0), c.shown);
      EXPECT_TRUE(s.zmodem.calls.empty());
    }
  }
  HostZmodem s;
  s.feed("**\x1b[7m*");
  s.quiet_for(10);
  EXPECT_EQ(s.cell(0, 1).attr, kAttrNormal);
  EXPECT_EQ(s.cell(0, 2).attr, kAttrReverse) << "the sequence acts between the stars";
}

// A star at the end of what was received waits a moment for what may follow: shown with the
// next byte, or once the line has been quiet for the wait, and never twice.
TEST(HostZmodem, ALoneStarIsShownWhenTheNextByteComesOrTheWaitIsOver) {
  HostZmodem s;
  s.feed("ls *");
  EXPECT_EQ(s.row(0), "ls");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 3}));
  const uint64_t start = s.sim.clock.now_us;
  s.quiet_for(100);
  EXPECT_EQ(s.row(0), "ls *");
  EXPECT_LE(s.sim.clock.now_us - start, (kZmodemHoldHundredths + 3) * 10'000ull) << "the echo stays prompt";
  s.feed(" **");
  EXPECT_EQ(s.row(0), "ls *");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 5}));
  s.feed("y");
  EXPECT_EQ(s.row(0), "ls * **y");
  s.quiet_for(100);
  EXPECT_EQ(s.row(0), "ls * **y");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 8}));
}

TEST(HostZmodem, TheHeaderIsFoundInEveryReceiveMode) {
  struct Case {
    const char* name;
    std::function<void(HostZmodem&)> set_up;
    std::string before;
    std::string shown;
  };
  const Case kCases[] = {
      {"VT52 mode", [](HostZmodem& s) { s.feed("\x1b[?2l"); }, "a*b ", "a*b"},
      {"VT52 mode, stars as ESC Y's address", [](HostZmodem& s) { s.feed("\x1b[?2l"); }, "\x1bY**", ""},
      {"a UTF-8 host", [](HostZmodem& s) { s.sys.emulator.set_host_utf8(true); }, "caf\xc3\xa9 *", "caf\x82 *"},
      {"a UTF-8 character broken off by the star",
       [](HostZmodem& s) { s.sys.emulator.set_host_utf8(true); }, "\xc3", "\xb1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HostZmodem s;
    c.set_up(s);
    s.feed(c.before + kZrqinit);
    EXPECT_EQ(s.zmodem.calls, std::vector<std::string>{"ZRQINIT"});
    EXPECT_EQ(s.row(0), c.shown);
  }
}

// The capture takes the bytes as they were received, the stars held back and the header too.
TEST(HostZmodem, ACaptureGetsEveryByteAsReceived) {
  HostZmodem s;
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  ASSERT_EQ(s.sys.capture.capture_active, 1);
  s.feed("\r\nnot ** a header*");
  s.quiet_for(10);
  s.feed("\r\n" + kZrinit.substr(0, 6));
  s.idle();
  s.key(PcKey::kCtrlF3);
  EXPECT_EQ(s.zmodem.calls, std::vector<std::string>{"ZRINIT"});
  EXPECT_EQ(s.file("cap.txt"), records("not ** a header*\r\n" + kZrinit.substr(0, 6)));
}

// In printer controller mode the printer gets the stars as they come.
TEST(HostZmodem, PrinterControllerModePrintsTheStars) {
  HostZmodem s;
  s.sys.term().printer_controller = 1;
  s.feed("**x*" + kZrqinit);
  EXPECT_EQ(s.sys.emulator.zmodem_header_held(), 0);
  EXPECT_TRUE(s.zmodem.calls.empty());
}

}  // namespace
}  // namespace zarin::test
