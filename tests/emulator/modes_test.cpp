// Set and reset mode with several parameters, the entries that drop the rest, the keypad
// modes and the reset to initial state.
#include <gtest/gtest.h>

#include <functional>

#include "frame/control_flow.h"
#include "terminal_fixture.h"

namespace zarin::test {
namespace {

// A snapshot of all the modes under test, so one comparison also catches a sequence that changes a
// mode it should leave alone. It is filled by position, both in modes_of() and in the start value
// below, so the member order must match in all three places.
struct ModeState {
  uint8_t insert, new_line, local_echo, auto_wrap, ansi, cursor_keys, form_feed, full_screen, locked;
  bool operator==(const ModeState&) const = default;
};

// The modes live in two records: insert, cursor keys and the keyboard lock in the terminal state,
// the others in the settings.
ModeState modes_of(Terminal& s) {
  const SettingsRecord& r = s.settings();
  return {s.t().insert_mode, r.new_line_mode, r.local_echo, r.auto_wrap, r.ansi_mode,
          s.t().cursor_key_mode, r.print_form_feed, r.print_full_screen, s.t().keyboard_locked};
}

// GoogleTest uses this to print a mismatch. The int casts matter because uint8_t would be written
// as a character, and 0 or 1 would be unreadable.
std::ostream& operator<<(std::ostream& o, const ModeState& m) {
  return o << "insert " << int(m.insert) << " lnm " << int(m.new_line) << " echo " << int(m.local_echo)
           << " wrap " << int(m.auto_wrap) << " ansi " << int(m.ansi) << " ckm " << int(m.cursor_keys)
           << " pff " << int(m.form_feed) << " pex " << int(m.full_screen) << " kam " << int(m.locked);
}

// Start: everything 0 except ANSI mode, print form feed and full screen (the defaults) and
// local echo 1, so that each mode's change shows.
TEST(Modes, TablesWithSeveralParameters) {
  // after is the complete expected state, sent the bytes answered to the host, and beeps the
  // expected number of beeps.
  struct Case { std::string in; ModeState after; std::string sent; int beeps; };
  const ModeState start{0, 0, 1, 0, 1, 0, 1, 1, 0};
  // Copies start and applies the change to the copy, so a case names just the modes that differ
  // from it.
  auto with = [&](std::function<void(ModeState&)> f) { ModeState m = start; f(m); return m; };
  // Order matters where an entry drops the rest. In ?2;7l the 2 resets ANSI mode and the 7 is
  // lost, so auto wrap stays 1; in ?7;2l both take effect. 23 drops nothing: ?23;7;23h answers one
  // CR for each 23 and still sets auto wrap. In the last case 18 comes after the 2, so form feed
  // stays 1.
  const Case cases[] = {
      {csi("4;20h"), with([](ModeState& m) { m.insert = m.new_line = 1; }), "", 0},
      {csi("23;4h"), with([](ModeState& m) { m.insert = 1; }), "", 0},     // 23 is private only
      {csi("4h") + csi("4l"), start, "", 0},
      {csi("12h"), with([](ModeState& m) { m.local_echo = 0; }), "", 0},
      {csi("2h"), with([](ModeState& m) { m.locked = 1; }), "", 0},
      {csi("24;255;4h"), with([](ModeState& m) { m.insert = 1; }), "", 0},
      {csi("?4h"), start, "", 0},                                           // no private 4
      {csi(">4h"), with([](ModeState& m) { m.insert = 1; }), "", 0},       // not "?": ANSI table
      {csi("?1;7h"), with([](ModeState& m) { m.cursor_keys = m.auto_wrap = 1; }), "", 0},
      {csi("?18;19l"), with([](ModeState& m) { m.form_feed = m.full_screen = 0; }), "", 0},
      {csi("?2h"), start, "", 0},
      {csi("?7h") + csi("?2;7l"), with([](ModeState& m) { m.auto_wrap = 1; m.ansi = 0; }), "", 0},
      {csi("?7h") + csi("?7;2l"), with([](ModeState& m) { m.ansi = 0; }), "", 0},
      {csi("?21;7h"), start, "\x19", 0},  // the rest is dropped; the empty name refuses with EM
      {csi("?22;7h"), start, "\x19", 0},
      {csi("?23;7;23h"), with([](ModeState& m) { m.auto_wrap = 1; }), "\r\r", 0},
      {csi("?21l") + csi("?23l"), start, "", 0},
      {csi("?1;2;3;4;5;6;7;8;9;10;11;12;13;20;18l"), with([](ModeState& m) { m.ansi = 0; }), "", 0},
  };
  for (const Case& c : cases) {
    Terminal s;
    s.settings().local_echo = 1;
    s.sim.keyboard.type("\r");  // an empty name for the transfer dialogues
    // Checks the fixture's defaults first, so a changed default fails here and not as a puzzling
    // result of a sequence.
    ASSERT_EQ(modes_of(s), start);
    s.feed(c.in);
    EXPECT_EQ(modes_of(s), c.after) << testing::PrintToString(c.in);
    EXPECT_EQ(s.sent(), c.sent) << testing::PrintToString(c.in);
    EXPECT_EQ(s.beeps(), c.beeps) << testing::PrintToString(c.in);
  }
}

TEST(Modes, KeyboardActionShowsTheLock) {
  Terminal s;
  s.at(6, 6);
  s.feed(csi("2h"));
  EXPECT_EQ(s.row(24).substr(14, 10), "KBD LOCKED");
  EXPECT_EQ(s.cell(24, 14).attr, 0x07);
  // The notice is written on row 24, yet the cursor must be back where the host left it.
  EXPECT_EQ(s.cursor(), (CursorPos{6, 6}));
  s.feed(csi("2l"));
  // row_text() keeps the blanks that row() drops. On a row trimmed to fewer than 14 characters,
  // substr(14, 10) would throw.
  EXPECT_EQ(s.row_text(24).substr(14, 10), std::string(10, ' '));
  EXPECT_EQ(s.t().keyboard_locked, 0);
}

TEST(Modes, OriginModeGoesToTheTopMarginBothWays) {
  Terminal s;
  s.feed(csi("6;21r"));
  s.at(12, 12);
  s.feed(csi("?6h"));
  EXPECT_EQ(s.cursor(), (CursorPos{5, 0}));
  EXPECT_EQ(s.t().origin_top, 5);
  EXPECT_EQ(s.t().origin_bottom, 20);
  // The margins are now rows 9-14, but the origin range is still 5-20, so H goes to row 5.
  s.feed(csi("10;15r") + csi("H"));
  EXPECT_EQ(s.cursor(), (CursorPos{5, 0})) << "the range keeps the old margins";
  // Setting the mode again, though it is already set, takes over the current margins and homes the
  // cursor to row 9.
  s.feed(csi("?6h"));
  EXPECT_EQ(s.cursor(), (CursorPos{9, 0}));
  s.at(12, 12);
  // Reset also moves the cursor to the top margin, row 9, and not to row 0, although the range is
  // the full screen again.
  s.feed(csi("?6l"));
  EXPECT_EQ(s.cursor(), (CursorPos{9, 0}));
  EXPECT_EQ(s.t().origin_top, 0);
  EXPECT_EQ(s.t().origin_bottom, 23);
}

TEST(Modes, AutoRepeatResetEmptiesTheTypeAhead) {
  Terminal s;
  // The keys must be waiting before the sequence arrives, or the empty queue below would prove
  // nothing.
  s.sim.keyboard.type("abc");
  s.feed(csi("?8l"));
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
  EXPECT_EQ(s.settings().auto_repeat, 0);
  s.feed(csi("?8h"));
  EXPECT_EQ(s.settings().auto_repeat, 1);
}

TEST(Modes, KeypadModesAndTheirMark) {
  Terminal s;
  s.at(3, 3);
  s.feed(csi("?1h"));
  EXPECT_EQ(s.t().key_table, KeyTableId::kAnsiNormal) << "cursor keys alone change no table";
  s.feed(esc("="));
  EXPECT_EQ(s.t().key_table, KeyTableId::kAnsiKeypad);
  // The keypad mark is a single cell of the status line, and drawing it must not move the cursor.
  EXPECT_EQ(s.cell(24, 40).ch, 0xE0);
  EXPECT_EQ(s.cursor(), (CursorPos{3, 3}));
  s.feed(esc(">"));
  EXPECT_EQ(s.t().key_table, KeyTableId::kAnsiNormal);
  // No ?1l was sent: ESC > itself clears the cursor key mode set by ?1h above.
  EXPECT_EQ(s.t().cursor_key_mode, 0);
  EXPECT_EQ(s.cell(24, 40).ch, ' ');
}

TEST(Modes, ResetToInitialStateRestarts) {
  Terminal s;
  s.host(esc("c") + "x");
  // The restart arrives as an exception out of drain(). FAIL() is reached if drain() returns
  // normally, and the handler then checks which re-entry point was asked for.
  try {
    s.drain();
    FAIL() << "no restart requested";
  } catch (const ReentryRequest& r) {
    EXPECT_EQ(r.point, Reentry::kRestart);
  }
}

}  // namespace
}  // namespace zarin::test
