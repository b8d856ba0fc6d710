// The typed settings: how each reading takes any byte a damaged file may hold, the toggles of
// the session keys, the difference setup makes, and what the defaults put back.
#include <gtest/gtest.h>

#include <functional>

#include "setup/settings.h"

namespace zarin {
namespace {

// Names which byte values a reading takes as true. The three rules differ only on bytes outside 0
// and 1: a 2 is false under kOne, true under kAnyButZero and false under kZero.
enum class OnFor { kOne, kAnyButZero, kZero };

// One row of the table: the byte to damage, named by a pointer to member, and the reading to try
// on it. A field may stand in several rows when more than one reading looks at the same byte.
struct Reading {
  const char* name;
  uint8_t SettingsRecord::*field;
  // std::function lets a row hold either a member function of Settings that returns bool or a
  // lambda that compares an enum reading with one of its values.
  std::function<bool(const Settings&)> read;
  OnFor on_for;
};

TEST(Settings, EachReadingTakesAnyByteAsTheSystemAlwaysHas) {
  // Two bytes appear twice because their readings disagree on odd values. An ansi_mode of 2 is not
  // ANSI to mode() but is ANSI to answering_mode(), and a transparent_receive of 2 turns on
  // neither transparent receive nor the SUB ending of a capture.
  const Reading kReadings[] = {
      {"auto wrap", &SettingsRecord::auto_wrap, &Settings::auto_wrap, OnFor::kOne},
      {"new line", &SettingsRecord::new_line_mode, &Settings::new_line_mode, OnFor::kOne},
      {"local echo", &SettingsRecord::local_echo, &Settings::local_echo, OnFor::kOne},
      {"auto repeat", &SettingsRecord::auto_repeat, &Settings::auto_repeat, OnFor::kOne},
      {"print form feed", &SettingsRecord::print_form_feed, &Settings::print_form_feed, OnFor::kOne},
      {"print full screen", &SettingsRecord::print_full_screen, &Settings::print_full_screen, OnFor::kOne},
      {"screen reverse", &SettingsRecord::screen_reverse, &Settings::screen_reverse, OnFor::kOne},
      {"show escapes", &SettingsRecord::show_escapes, &Settings::show_escapes, OnFor::kOne},
      {"transparent receive", &SettingsRecord::transparent_receive, &Settings::transparent_receive, OnFor::kOne},
      {"sub ends capture", &SettingsRecord::transparent_receive, &Settings::sub_ends_capture, OnFor::kZero},
      {"block cursor", &SettingsRecord::block_cursor, &Settings::block_cursor, OnFor::kOne},
      {"margin bell", &SettingsRecord::margin_bell, &Settings::margin_bell, OnFor::kOne},
      {"auto XON/XOFF", &SettingsRecord::auto_xon_xoff, &Settings::auto_xon_xoff, OnFor::kOne},
      {"UK set", &SettingsRecord::uk_character_set, &Settings::uk_character_set, OnFor::kOne},
      {"two stop bits", &SettingsRecord::two_stop_bits, &Settings::two_stop_bits, OnFor::kOne},
      {"mark errors", &SettingsRecord::mark_receive_errors, &Settings::mark_receive_errors, OnFor::kOne},
      {"backspace sends BS", &SettingsRecord::backspace_sends_bs, &Settings::backspace_sends_bs, OnFor::kOne},
      {"break with EOT", &SettingsRecord::break_with_eot, &Settings::break_with_eot, OnFor::kOne},
      {"VT100 identity", &SettingsRecord::vt100_identity, &Settings::vt100_identity, OnFor::kOne},
      {"show clock", &SettingsRecord::show_clock, &Settings::show_clock, OnFor::kOne},
      {"eight-bit display", &SettingsRecord::eight_bit_display, &Settings::eight_bit_display, OnFor::kOne},
      {"ANSI mode", &SettingsRecord::ansi_mode,
       [](const Settings& s) { return s.mode() == TerminalMode::kAnsi; }, OnFor::kOne},
      {"answering ANSI", &SettingsRecord::ansi_mode,
       [](const Settings& s) { return s.answering_mode() == TerminalMode::kAnsi; }, OnFor::kAnyButZero},
      {"COM2", &SettingsRecord::port_com2,
       [](const Settings& s) { return s.port() == Port::kCom2; }, OnFor::kAnyButZero},
      {"high XOFF level", &SettingsRecord::high_xoff_level,
       [](const Settings& s) { return s.flow_level() == FlowLevel::kHigh; }, OnFor::kAnyButZero},
  };
  for (const Reading& r : kReadings) {
    // 0 and 1 are the ordinary values. The other three tell "equal to 1" from "not zero", and 0x80
    // and 0xFF also have the top bit set, which would turn negative if a reading went through a
    // signed byte.
    for (const int b : {0, 1, 2, 0x80, 0xFF}) {
      // A fresh Settings for each byte keeps the damage to the one field under test.
      Settings s;
      s.record().*r.field = static_cast<uint8_t>(b);
      const bool expected = r.on_for == OnFor::kOne ? b == 1 : r.on_for == OnFor::kZero ? b == 0 : b != 0;
      EXPECT_EQ(r.read(s), expected) << r.name << " with byte " << b;
    }
  }
}

TEST(Settings, TogglesAndSettersOverOddBytes) {
  Settings s;
  SettingsRecord& r = s.record();
  // A 2 reads as off, yet the toggle takes it to 0 and not to 1, since it looks for a 0 byte and
  // does not flip the reading. From then on the byte alternates between 0 and 1.
  r.local_echo = 2;
  s.toggle_local_echo();
  EXPECT_EQ(r.local_echo, 0) << "only a 0 toggles on";
  s.toggle_local_echo();
  EXPECT_EQ(r.local_echo, 1);

  r.transparent_receive = 0xFF;
  s.toggle_transparent_receive();
  EXPECT_EQ(r.transparent_receive, 0);
  s.toggle_transparent_receive();
  EXPECT_EQ(r.transparent_receive, 1);

  // A 7 is planted because it is neither 0 nor 1: if the toggle kept just an on/off state while
  // escapes show, it could not bring this byte back.
  r.auto_wrap = 7;
  r.show_escapes = 0;
  s.toggle_show_escapes();
  EXPECT_EQ(r.show_escapes, 1);
  EXPECT_EQ(r.auto_wrap, 1) << "forced on while escapes show";
  s.toggle_show_escapes();
  EXPECT_EQ(r.show_escapes, 0);
  EXPECT_EQ(r.auto_wrap, 7) << "the byte before comes back as it was";

  // The return value tells whether the byte changed, not whether the reading did: 2 to 0 reports a
  // change although both read as off, and a second call with false reports none.
  r.screen_reverse = 2;
  EXPECT_TRUE(s.set_screen_reverse(false)) << "an odd byte is not off";
  EXPECT_EQ(r.screen_reverse, 0);
  EXPECT_FALSE(s.set_screen_reverse(false));
  EXPECT_TRUE(s.set_screen_reverse(true));
  EXPECT_EQ(r.screen_reverse, 1);

  // mode_code is derived from ansi_mode, so a direct write to ansi_mode leaves it stale until
  // sync_mode_code runs. set_mode writes both, as the two checks after it show.
  r.ansi_mode = 2;
  s.sync_mode_code();
  EXPECT_EQ(r.mode_code, 2) << "VT52's code for anything but a 1";
  s.set_mode(TerminalMode::kAnsi);
  EXPECT_EQ(r.ansi_mode, 1);
  EXPECT_EQ(r.mode_code, 0);

  // Bit 2 of line_setting follows the switch, and a switch of 2 counts as one stop bit: 0x87 loses
  // 0x04 and becomes 0x83, then a switch of 1 sets the bit again. The other bits stay.
  r.two_stop_bits = 2;
  r.line_setting = 0x87;
  s.sync_stop_bits();
  EXPECT_EQ(r.line_setting, 0x83);
  r.two_stop_bits = 1;
  s.sync_stop_bits();
  EXPECT_EQ(r.line_setting, 0x87);
}

TEST(Settings, DiffTellsWhatSetupChanged) {
  // The before step edits the built-in settings and the after step edits a copy of that result, so
  // a case with none for after compares two equal records.
  struct Case {
    const char* name;
    std::function<void(SettingsRecord&)> before;
    std::function<void(SettingsRecord&)> after;
    SettingsDiff expected;
  };
  const auto none = [](SettingsRecord&) {};
  // Screen reverse is compared by byte, so 2 to 3 counts as a change. Flow control is compared by
  // its reading: going from on to 2 switches it off, while 2 to 0 is off on both sides and reports
  // nothing.
  const Case kCases[] = {
      {"nothing", none, none, {}},
      {"line", none, [](SettingsRecord& r) { r.line_setting = 0xA3; }, {.line_changed = true}},
      {"screen reverse", none, [](SettingsRecord& r) { r.screen_reverse = 1; }, {.screen_reverse_changed = true}},
      {"screen reverse odd to odd", [](SettingsRecord& r) { r.screen_reverse = 2; },
       [](SettingsRecord& r) { r.screen_reverse = 3; }, {.screen_reverse_changed = true}},
      {"mode", none, [](SettingsRecord& r) { r.ansi_mode = 0; }, {.mode_changed = true}},
      {"flow level", none, [](SettingsRecord& r) { r.high_xoff_level = 0; }, {.flow_level_changed = true}},
      {"flow off", none, [](SettingsRecord& r) { r.auto_xon_xoff = 0; }, {.flow_control_switched_off = true}},
      {"flow odd", none, [](SettingsRecord& r) { r.auto_xon_xoff = 2; }, {.flow_control_switched_off = true}},
      {"flow on", [](SettingsRecord& r) { r.auto_xon_xoff = 0; }, none, {}},
      {"flow odd to off", [](SettingsRecord& r) { r.auto_xon_xoff = 2; },
       [](SettingsRecord& r) { r.auto_xon_xoff = 0; }, {}},
      {"others", none,
       [](SettingsRecord& r) {
         // These fields are changed together to show that the difference leaves them out.
         r.auto_wrap = 1;
         r.port_com2 = 1;
         r.tab_stops.fill(0);
       },
       {}},
  };
  for (const Case& c : kCases) {
    SettingsRecord before = built_in_settings();
    c.before(before);
    SettingsRecord after = before;
    c.after(after);
    EXPECT_EQ(diff(before, after), c.expected) << c.name;
  }
}

// The general default puts back its fields and leaves every other byte as it was.
TEST(Settings, DefaultsPutBackTheirFieldsOnly) {
  Settings s;
  SettingsRecord& r = s.record();
  // The pattern runs from 0x40 to 0x7F, so no planted byte equals a 0, a 1, '.' or '$'.
  // Neighbouring bytes differ too, which makes a field that was missed or copied from the wrong
  // offset stand out.
  for (std::size_t i = 0; i < kSettingsSize; ++i) r.bytes()[i] = static_cast<uint8_t>(0x40 + i % 64);
  // This has to be a copy taken before the restore, because r refers to the live record.
  const SettingsRecord planted = r;

  s.restore_general_default();
  SettingsRecord expected = planted;
  // The switch defaults come from a block inside the record itself, not from built-in constants,
  // so the planted bytes of that block are what must arrive at the start of the record.
  std::copy(planted.default_switches.begin(), planted.default_switches.end(), expected.bytes());
  expected.line_setting = kDefaultLineSetting;
  expected.answerback_delimiter = '.';
  expected.answerback_text[0] = '.';
  expected.turnaround_char = '$';
  // The code is expected to be 0 although no planted ansi_mode byte is a 1, so the general default
  // writes it directly and does not derive it as sync_mode_code would.
  expected.mode_code = 0;
  expected.show_escapes = 0;
  expected.transparent_receive = 0;
  for (std::size_t i = 0; i < kSettingsSize; ++i)
    EXPECT_EQ(r.bytes()[i], expected.bytes()[i]) << "offset " << i;

  s.restore_tab_default();
  EXPECT_EQ(r.tab_stops, tab_default_table());
  // Column 0 has no stop although it divides by 8; the stops are 8, 16 and so on up to 72.
  for (int col = 0; col < 80; ++col) EXPECT_EQ(s.tab_stop_at(col), col % 8 == 0 && col > 0) << col;
}

}  // namespace
}  // namespace zarin
