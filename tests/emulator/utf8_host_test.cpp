// A host that speaks UTF-8: its characters shown as the PC's glyphs or the substitute, never
// as control characters, malformed input costing nothing after it; the capture and the
// printer getting the bytes as without the option.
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

TEST(Utf8Host, CharactersThePcHasShowAsItsGlyphsOthersAsTheSubstitute) {
  struct Case { const char* what; std::string in; std::string shown; } cases[] = {
      {"accented letters", "d\xC3\xA9j\xC3\xA0 \xC3\xBC\xC3\x91", "d\x82j\x85 \x81\xA5"},
      {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x95\x97\xE2\x94\x82", pc({0xDA, 0xC4, 0xBB, 0xB3})},
      {"blocks and shades", "\xE2\x96\x88\xE2\x96\x84\xE2\x96\x91", pc({0xDB, 0xDC, 0xB0})},
      {"Greek and mathematics", "\xCE\xB1\xCF\x80\xE2\x89\xA4\xC2\xB0", pc({0xE0, 0xE3, 0xF3, 0xF8})},
      {"a glyph of a control code is no control", "\xE2\x86\x92\xE2\x86\x90\xE2\x98\xBA\xE2\x86\x91",
       pc({0x1A, 0x1B, 0x01, 0x18})},
      {"the house is not translated", "\x1b(0\xE2\x8C\x82", pc({0x7F})},
      {"look-alikes", "\xCE\xB2\xE2\x95\xAD", pc({0xE1, 0xDA})},
      {"characters the PC lacks", "\xE2\x82\xAC\xE2\x80\x94\xF0\x9F\x98\x80" "A", pc({kSub, kSub, kSub, 'A'})},
      {"ASCII as before", "plain text", "plain text"},
  };
  for (const Case& c : cases) {
    Utf8Host s;
    s.feed(c.in);
    EXPECT_EQ(s.written(), c.shown) << c.what;
    EXPECT_EQ(s.cursor().row, 0) << c.what;
  }
}

// C1 controls as UTF-8 (C2h 80h-9Fh) and bytes that would be controls without bit 7.
TEST(Utf8Host, NoByteOfACharacterActsAsAControl) {
  for (int c1 = 0x80; c1 <= 0x9F; ++c1) {
    Utf8Host s;
    s.feed("X\xC2" + std::string(1, static_cast<char>(c1)) + "[2J");
    EXPECT_EQ(s.written(), pc({'X', kSub, '[', '2', 'J'})) << std::hex << c1;
  }
  for (uint8_t eight_bit : {0, 1}) {
    Utf8Host s;
    s.settings().eight_bit_display = eight_bit;
    s.feed("\x9B" "A\x8D\x8A\x85");
    EXPECT_EQ(s.written(), pc({kSub, 'A', kSub, kSub, kSub})) << "eight-bit display " << int(eight_bit);
  }
}

TEST(Utf8Host, MalformedInputShowsTheSubstituteAndLosesNothingAfterIt) {
  struct Case { const char* what; std::string in; std::string shown; } cases[] = {
      {"a continuation byte alone", "\xA9" "ok", pc({kSub, 'o', 'k'})},
      {"a lead without its continuation", "\xC3" "ok", pc({kSub, 'o', 'k'})},
      {"two of three bytes", "\xE2\x94" "ok", pc({kSub, 'o', 'k'})},
      {"three of four bytes", "\xF0\x9F\x98" "ok", pc({kSub, 'o', 'k'})},
      {"a lead broken off by a lead", "\xC3\xC3\xA9" "ok", pc({kSub, 0x82, 'o', 'k'})},
      {"an overlong slash", "\xC0\xAF" "ok", pc({kSub, kSub, 'o', 'k'})},
      {"an overlong form of three", "\xE0\x80\xAF" "ok", pc({kSub, kSub, kSub, 'o', 'k'})},
      {"a surrogate", "\xED\xA0\x80" "ok", pc({kSub, kSub, kSub, 'o', 'k'})},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80" "ok", pc({kSub, kSub, kSub, kSub, 'o', 'k'})},
      {"bytes that begin nothing", "\xF8\xFE\xFF" "ok", pc({kSub, kSub, kSub, 'o', 'k'})},
      {"broken off by a control sequence", "\xE2\x94\x1b[3Cok", pc({kSub, ' ', ' ', ' ', 'o', 'k'})},
  };
  for (const Case& c : cases) {
    Utf8Host s;
    s.feed(c.in);
    EXPECT_EQ(s.written(), c.shown) << c.what;
  }
  Utf8Host s;
  s.feed("\xE2\x94\r\nnext");
  EXPECT_EQ(s.row(0), pc({kSub}));
  EXPECT_EQ(s.row(1), "next") << "the CR and LF that broke the character off acted";
}

TEST(Utf8Host, ACharacterSplitAcrossArrivalsIsOneCharacter) {
  Utf8Host s;
  for (char b : std::string("\xE2\x95\x94\xF0\x9F\x98\x80")) s.feed(std::string(1, b));
  EXPECT_EQ(s.written(), pc({0xC9, kSub}));
}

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

TEST(Utf8Host, GlyphsWrapAndInsertLikeAnyCharacter) {
  Utf8Host s;
  s.settings().auto_wrap = 1;
  s.at(0, 78);
  s.feed("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80");
  EXPECT_EQ(s.cell(0, 79).ch, 0xC4);
  EXPECT_EQ(s.cell(1, 0).ch, 0xC4);
  EXPECT_EQ(s.cursor(), (CursorPos{1, 1}));
  s.feed("\x1b[4h\r\xC3\xA9");
  EXPECT_EQ(s.row(1), pc({0x82, 0xC4}));
}

TEST(Utf8Host, WithoutTheOptionBytesAreAsBefore) {
  for (uint8_t eight_bit : {0, 1}) {
    Terminal s;
    s.settings().eight_bit_display = eight_bit;
    s.feed("\xC3\xA9\xE2\x94\x80");
    const std::string shown = eight_bit ? "\xC3\xA9\xE2\x94\x80" : "C)b  ";  // 14h and 00h ignored
    EXPECT_EQ(s.row_text(0).substr(0, 5), shown) << int(eight_bit);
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

TEST(Utf8Host, AutoPrintEchoesThePcCharacters) {
  Utf8Printing s;
  s.feed("\x1b[?5i\xC3\xA9\xE2\x82\xAC\r\n");
  EXPECT_EQ(s.printed(), pc({0x82, kSub, '\r', '\n'}));
}

TEST(Utf8Host, PrinterControllerModeGetsTheBytesUndecoded) {
  for (uint8_t eight_bit : {0, 1}) {
    Utf8Printing s;
    s.settings().eight_bit_display = eight_bit;
    s.feed("\x1b[5i\xC3\xA9\xE2\x94\x80\x1b[4i\xC3\xA9");
    EXPECT_EQ(s.printed(), eight_bit ? "\xC3\xA9\xE2\x94\x80" : "C)b") << int(eight_bit);
    EXPECT_EQ(s.written(), pc({0x82})) << "decoded again once the mode ended";
  }
}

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
