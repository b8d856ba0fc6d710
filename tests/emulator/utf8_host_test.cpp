// A host that speaks UTF-8: characters cut by runs, the capture getting the bytes as received,
// a character cut by printer controller mode or a reinstall (what the host's bytes alone leave
// is in cases/utf8_host.txt).
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zarin::test {
namespace {

constexpr uint8_t kSub = 0xB1;  // the substitute

struct Utf8Host : Terminal {
  Utf8Host() { sys.emulator.set_host_utf8(true); }
  // The characters of row 0 from column 0 up to the cursor.
  std::string written() const {
    std::string s = row_text(0);
    return s.substr(0, cursor().col);
  }
};

std::string pc(std::initializer_list<uint8_t> codes) { return std::string(codes.begin(), codes.end()); }

// A flood of text with characters of two and three bytes among ASCII, in pieces of every
// size: the ASCII goes in runs, and a character cut by the end of a run, of a piece or of the
// ring is still one character. The screen is what the general path makes of the same bytes.
// (No sequences: a piece that ended inside one would leave the parser waiting it out.)
TEST(Utf8Host, CharactersCutByRunsArePutTogether) {
  const std::string characters[] = {"\xC3\xA9", "\xE2\x94\x80", "\xC3\xA0", "\xE2\x95\x90", "\xC3\xBC"};
  std::string text;
  for (int line = 0; text.size() < 12'000; ++line) {
    text += std::string(static_cast<std::size_t>(line % 13), '-');
    for (int word = 0; word < 12; ++word) text += "w" + std::string(static_cast<std::size_t>(word % 5), 'o') +
                                                   characters[(line + word) % std::size(characters)];
    text += "\r\n";
  }
  const std::size_t sizes[] = {1, 2, 3, 5, 64, 79, 127, 128, 129, 1000};
  Utf8Host runs, general;
  general.sys.use_general_paths_only();
  for (Utf8Host* s : {&runs, &general}) s->settings().auto_wrap = 1;  // lines of 90 and more
  std::size_t at = 0;
  for (int piece = 0; at < text.size(); ++piece) {
    const std::string part = text.substr(at, sizes[piece % std::size(sizes)]);
    at += part.size();
    runs.feed(part);
    general.feed(part);
    for (int r = 0; r < kStatusRow; ++r) {
      ASSERT_EQ(runs.row_text(r), general.row_text(r)) << "row " << r << " after byte " << at;
      ASSERT_EQ(runs.row_text(r).find(static_cast<char>(kSub)), std::string::npos) << "row " << r << " after byte " << at;
    }
    ASSERT_EQ(runs.cursor(), general.cursor()) << "after byte " << at;
  }
}

// The tap stands where a capture takes its bytes: the ring copies each byte it takes into the
// tap's buffer.
struct Recorder : ReceiveTap {
  explicit Recorder(RxRing& ring) : ring(ring) {}
  void tap_full() override { ADD_FAILURE() << "the buffer holds all the test feeds"; }
  std::string got() const { return std::string(reinterpret_cast<const char*>(buffer),
                                               ring.tap_position() - buffer); }
  RxRing& ring;
  uint8_t buffer[256] = {};
};

TEST(Utf8Host, ACaptureGetsTheBytesAsReceived) {
  Utf8Host s;
  Recorder tap(s.sys.serial.rx);
  s.sys.serial.rx.set_tap(&tap, tap.buffer, tap.buffer + sizeof tap.buffer);
  const std::string in = "d\xC3\xA9j\xC3\xA0 \xE2\x94\x80\xC3" "x\xFF\r\n";
  s.feed(in);
  const std::string got = tap.got();
  s.sys.serial.rx.set_tap(nullptr);
  EXPECT_EQ(got, in);
  EXPECT_EQ(s.row(0), pc({'d', 0x82, 'j', 0x85, ' ', 0xC4, kSub, 'x', kSub}));
}

struct Utf8Printing : Utf8Host {
  Utf8Printing() {
    sys.facts.printer_count = 1;
    sim.printers.configured = 1;
    sim.printers.status_byte[0] = 0x90;
  }
  const std::string& printed() const { return sim.printers.output[0]; }
};

// Alt-S turns the mode on between two bytes of a character: the screen got its start, so the
// screen shows the substitute; the rest goes to the printer.
TEST(Utf8Host, ACharacterBegunBeforePrinterControllerModeShowsTheSubstitute) {
  Utf8Printing s;
  s.settings().eight_bit_display = 1;
  s.feed("X\xE2\x94");
  s.sys.local_commands.run_local_command(PcKey::kAltS);
  ASSERT_EQ(s.t().printer_controller, 1);
  s.feed("\x80Y");
  EXPECT_EQ(s.written(), pc({'X', kSub}));
  EXPECT_EQ(s.printed(), "\x80Y");
}

TEST(Utf8Host, AReinstallDropsAnUnfinishedCharacter) {
  Utf8Host s;
  s.feed("\xE2\x94");
  s.sys.frame.install_handlers();
  s.feed("ok");
  EXPECT_EQ(s.written(), "ok");
}

}  // namespace
}  // namespace zarin
