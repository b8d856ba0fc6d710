// The local command keys: the toggles, the fixed-byte keys, the commands in the key tables of
// every mode and under keyboard lock, and leaving setup with exactly what changed re-applied.
#include <gtest/gtest.h>

#include <functional>

#include "../setup/setup_script.h"
#include "frame/local_commands.h"

namespace zarin::test {
namespace {

constexpr uint8_t kAltQ = 0x10, kAltW = 0x11, kAltE = 0x12, kAltR = 0x13, kAltT = 0x14, kAltY = 0x15,
                  kAltU = 0x16, kAltI = 0x17, kAltS = 0x1F, kAltD = 0x20, kAltF = 0x21, kAltH = 0x23,
                  kAltJ = 0x24, kAltK = 0x25, kAltL = 0x26, kAltX = 0x2D, kAltB = 0x30, kAltN = 0x31,
                  kAltM = 0x32, kCtrl2 = 0x03, kShiftTab = 0x0F, kAltEquals = 0x83, kCtrlF1 = 0x5E,
                  kCtrlF8 = 0x65, kCtrlF9 = 0x66,
                  kCtrlF10 = 0x67, kAltF1 = 0x68, kAltF10 = 0x71, kUp = 0x48, kAltG = 0x22,
                  kCtrlF5 = 0x62, kCtrlF6 = 0x63, kCtrlF7 = 0x64, kCtrlPrtSc = 0x72;

// A system as start-up leaves it: port installed, status line drawn.
struct Running : SimSystem {
  Running() {
    sys.frame.select_mode_key_table();
    sys.frame.install_handlers();
  }
  void key(uint8_t code) {
    sim.keyboard.press_extended(code);
    sys.keys.poll_keyboard();
  }
  SimPort& port(int n) { return sim.serial.ports[n]; }
};

TEST(LocalCommands, TogglesChangeTheRecordInMemoryOnly) {
  Running s;
  s.key(kAltE);
  EXPECT_EQ(s.sys.settings().local_echo, 1);
  s.key(kAltE);
  EXPECT_EQ(s.sys.settings().local_echo, 0);
  s.key(kAltM);
  EXPECT_EQ(s.sys.settings().transparent_receive, 1);
  s.key(kAltM);
  EXPECT_EQ(s.sys.settings().transparent_receive, 0);
  EXPECT_EQ(beeps(s), 0);
}

TEST(LocalCommands, ShowEscapesForcesAutoWrapAndTwiceRestoresIt) {
  for (uint8_t wrap : {0, 1}) {
    Running s;
    s.sys.settings().auto_wrap = wrap;
    s.key(kAltN);
    EXPECT_EQ(s.sys.settings().show_escapes, 1);
    EXPECT_EQ(s.sys.settings().auto_wrap, 1);
    s.sys.settings().auto_wrap = 1;
    s.key(kAltN);
    EXPECT_EQ(s.sys.settings().show_escapes, 0);
    EXPECT_EQ(s.sys.settings().auto_wrap, wrap);
  }
}

TEST(LocalCommands, FixedByteKeysSendEvenWithTheKeyboardLocked) {
  Running s;
  s.sys.term().keyboard_locked = 1;
  s.sys.settings().backspace_sends_bs = 0;
  s.key(kCtrl2);
  s.key(kShiftTab);
  s.key(kAltEquals);
  EXPECT_EQ(s.sent(), std::string("\x00\x08\x7F", 3));
  EXPECT_EQ(beeps(s), 0);
}

TEST(LocalCommands, LocalCommandsWorkWithTheKeyboardLocked) {
  Running s;
  s.sys.term().keyboard_locked = 1;
  s.key(kAltE);
  EXPECT_EQ(s.sys.settings().local_echo, 1);
  s.sim.keyboard.press_extended(kCtrlF1);
  s.sim.keyboard.type("L\x1B");
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sys.settings().turnaround_char, '%');
  s.sim.keyboard.type("x");  // a typed character is refused
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "");
  EXPECT_EQ(beeps(s), 1);
}

TEST(LocalCommands, AnsiOnlyCommandsBeepInVt52Mode) {
  for (uint8_t code : {kAltQ, kAltW, kAltY, kAltU, kAltJ, kAltL}) {
    Running s;
    s.sys.settings().ansi_mode = 0;
    s.sys.frame.select_mode_key_table();
    const auto tabs = s.sys.settings().tab_stops;
    s.key(code);
    EXPECT_EQ(beeps(s), 1) << int(code);
    EXPECT_EQ(s.sent(), "") << int(code);
    EXPECT_EQ(s.sys.settings().tab_stops, tabs) << int(code);
  }
}

TEST(LocalCommands, PrinterAndAnswerbackKeysBeepInKeypadMode) {
  for (KeyTableId table : {KeyTableId::kAnsiKeypad, KeyTableId::kVt52Keypad}) {
    for (uint8_t code : {kAltS, kAltD, kAltB}) {
      Running s;
      s.sim.printers.configured = 1;
      s.sys.facts.printer_count = 1;
      s.sys.settings().answerback_text[0] = 'Z';
      s.sys.term().key_table = table;
      s.key(code);
      EXPECT_EQ(beeps(s), 1) << int(code);
      EXPECT_EQ(s.sent(), "") << int(code);
      EXPECT_EQ(s.sys.term().printer_controller, 0) << int(code);
    }
  }
}

TEST(LocalCommands, AnswerbackKeySendsTheMessage) {
  Running s;
  s.sys.settings().answerback_delimiter = '/';
  const std::string text = "HI/xyz";
  std::copy(text.begin(), text.end(), s.sys.settings().answerback_text.begin());
  s.key(kAltB);
  EXPECT_EQ(s.sent(), "HI");
}

TEST(LocalCommands, CursorKeysOfTheKeypadTablesSendTheirString) {
  const struct { KeyTableId table; uint8_t ansi, application; const char* sent; } cases[] = {
      {KeyTableId::kAnsiKeypad, 1, 0, "\x1B[A"},
      {KeyTableId::kAnsiKeypad, 1, 1, "\x1BOA"},
      {KeyTableId::kVt52Keypad, 0, 1, "\x1B" "A"},
  };
  for (const auto& c : cases) {
    Running s;
    s.sys.settings().ansi_mode = c.ansi;
    s.sys.term().cursor_key_mode = c.application;
    s.sys.term().key_table = c.table;
    s.key(kUp);
    EXPECT_EQ(s.sent(), c.sent);
  }
}

TEST(LocalCommands, ReportKeysSendWhatTheHostWouldGet) {
  const struct { const char* name; uint8_t code; std::function<void(Running&)> prepare; const char* sent; }
      cases[] = {
          {"cursor position", kAltQ, [](Running& s) { s.sim.video.video_set_cursor(4, 11); }, "\x1B[05;12R"},
          {"cursor position ignores origin mode",
           kAltQ,
           [](Running& s) {
             s.sys.term().origin_top = 5;
             s.sim.video.video_set_cursor(9, 0);
           },
           "\x1B[10;01R"},
          {"status", kAltW, [](Running&) {}, "\x1B[0n"},
          {"no printer", kAltY, [](Running&) {}, "\x1B[?13n"},
          {"printer ready", kAltY,
           [](Running& s) {
             s.sim.printers.configured = 1;
             s.sys.facts.printer_count = 1;
           },
           "\x1B[?10n"},
          {"printer out of paper", kAltY,
           [](Running& s) {
             s.sim.printers.configured = 1;
             s.sys.facts.printer_count = 1;
             s.sim.printers.status_byte[0] = 0x20;
           },
           "\x1B[?11n"},
          {"VT102 identity", kAltU, [](Running&) {}, "\x1B[?6c"},
          {"VT100 identity", kAltU, [](Running& s) { s.sys.settings().vt100_identity = 1; }, "\x1B[?1;0c"},
      };
  for (const auto& c : cases) {
    Running s;
    c.prepare(s);
    s.key(c.code);
    EXPECT_EQ(s.sent(), c.sent) << c.name;
  }
}

TEST(LocalCommands, PrinterKeys) {
  Running s;
  s.key(kAltS);  // no printer: controller mode stays off
  EXPECT_EQ(s.sys.term().printer_controller, 0);
  s.sim.printers.configured = 1;
  s.sys.facts.printer_count = 1;
  s.key(kAltS);
  EXPECT_EQ(s.sys.term().printer_controller, 1);
  s.key(kAltD);
  EXPECT_EQ(s.sys.term().printer_controller, 0);

  s.key(kCtrlF6);
  EXPECT_EQ(s.sys.term().auto_print, 1);
  EXPECT_EQ(s.sim.video.cell(24, 42).ch, 'P');
  s.key(kCtrlPrtSc);
  EXPECT_EQ(s.sys.term().auto_print, 0);
  EXPECT_EQ(s.sim.video.cell(24, 42).ch, ' ');

  s.sim.video.video_set_cursor(2, 0);
  s.sys.screen.screen_put_char('G');
  s.key(kAltG);
  EXPECT_EQ(s.sim.printers.output[0], "G" + std::string(79, ' ') + "\n\r");
  EXPECT_EQ(s.cursor(), (CursorPos{2, 1}));
  s.sim.printers.output[0].clear();
  s.sys.settings().print_form_feed = 0;
  s.key(kCtrlF5);
  EXPECT_EQ(s.sim.printers.output[0].size(), 24u * 82u);
}

TEST(LocalCommands, AutoPrintKeysRefuseANotReadyPrinter) {
  Running s;
  s.sim.printers.configured = 1;
  s.sys.facts.printer_count = 1;
  s.sim.printers.status_byte[0] = 0x01;  // time-out
  s.key(kCtrlF6);
  EXPECT_EQ(s.sys.term().auto_print, 0);
  s.key(kAltS);
  EXPECT_EQ(s.sys.term().printer_controller, 0);
}

TEST(LocalCommands, BreakKeyHoldsTheLineInTheSpacingState) {
  Running s;
  s.key(kCtrlF7);
  EXPECT_EQ(s.port(0).break_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(s.sent(), "");
  Running eot;
  eot.sys.settings().break_with_eot = 1;
  eot.key(kCtrlF7);
  EXPECT_EQ(eot.sent(), "\x04");
}

TEST(LocalCommands, TabKeysSetAtTheCursorAndClearAll) {
  Running s;
  s.sim.video.video_set_cursor(4, 13);
  s.key(kAltJ);
  EXPECT_EQ(s.sys.settings().tab_stops[13], kTabStop);
  s.key(kAltL);
  for (uint8_t b : s.sys.settings().tab_stops) EXPECT_EQ(b, 0);
}

TEST(LocalCommands, AltXEndsTheHostHoldOnlyWithAutoXonXoff) {
  Running s;
  test::set_host_xoff(s.sys.serial, s.sys.settings(), 1);
  s.sys.status.show_xoff_mark(true);
  s.key(kAltX);
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.sim.video.cell(24, 41).ch, ' ');

  Running off;
  off.sys.settings().auto_xon_xoff = 0;
  off.sys.serial.publish_handler_settings();
  test::set_host_xoff(off.sys.serial, off.sys.settings(), 1);
  off.key(kAltX);
  EXPECT_EQ(off.sys.serial.host_xoff(), 1);
}

TEST(LocalCommands, RestartLikeKeysAndExitLeaveTheCommand) {
  const struct { uint8_t code; Reentry point; } reentries[] = {
      {kAltR, Reentry::kReinstall}, {kAltT, Reentry::kRedrawHelp}, {kCtrlF10, Reentry::kRestart}};
  for (const auto& c : reentries) {
    Running s;
    try {
      s.key(c.code);
      ADD_FAILURE() << int(c.code) << " returned";
    } catch (const ReentryRequest& r) {
      EXPECT_EQ(r.point, c.point) << int(c.code);
    }
  }
  Running s;
  EXPECT_THROW(s.key(kCtrlF8), TerminationRequest);
}

TEST(LocalCommands, AltIOnlyBeeps) {
  Running s;
  s.key(kAltI);
  EXPECT_EQ(beeps(s), 1);
  EXPECT_EQ(s.sent(), "");
}

TEST(LocalCommands, EveryCodeHasAnAction) {
  Running s;
  for (int code = 0; code < kKeyCodes; ++code) {
    EXPECT_NE(LocalCommands::local_command_table[code], nullptr) << code;
  }
  s.sys.local_commands.run_local_command(0x00);  // codes no table marks local beep
  s.sys.local_commands.run_local_command(0x84);
  EXPECT_EQ(beeps(s), 2);
}

// Leaving setup.

struct LeaveCase {
  const char* name;
  std::string keys;         // typed in SETUP A before ESC
  bool reinitialised;       // the port's line set up again
  int port_after;
};

TEST(RunSetup, ReinitialisesThePortOnlyWhenTheLineChanged) {
  const LeaveCase cases[] = {
      {"nothing changed", "", false, 0},
      {"a switch read where it is used", "5" + std::string(10, ' ') + "6", false, 0},
      {"speed", "57", true, 0},
      {"data and parity", "5P", true, 0},
      {"stop bits", "5" + std::string(26, ' ') + "6", true, 0},
      {"speed changed and back", "577777777", false, 0},
  };
  for (const LeaveCase& c : cases) {
    Running s;
    const int before = s.port(0).initialisations;
    s.sim.keyboard.type(c.keys + "\x1B");
    s.sys.local_commands.run_setup();
    EXPECT_EQ(s.port(0).initialisations - before, c.reinitialised ? 1 : 0) << c.name;
    EXPECT_EQ(s.port(0).line_setting, s.sys.settings().line_setting) << c.name;
    EXPECT_EQ(s.port(0).handler, &s.sys.serial) << c.name;
    EXPECT_EQ(s.sys.serial.active_port, c.port_after) << c.name;
  }
}

TEST(RunSetup, ASpeedChangeKeepsTheScreenAndCursor) {
  Running s;
  s.host("some host text\r\nand more");
  s.drain();
  std::vector<uint8_t> before(kPageBytes), after(kPageBytes);
  s.sim.video.save_page(0, before.data());
  const CursorPos cursor = s.cursor();
  s.sim.keyboard.type("57\x1B");
  s.sys.local_commands.run_setup();
  s.sim.video.save_page(0, after.data());
  EXPECT_EQ(s.sys.settings().line_setting, 0xA3);
  EXPECT_EQ(s.port(0).line_setting, 0xA3);
  EXPECT_EQ(after, before);
  EXPECT_EQ(s.cursor(), cursor);
}

struct OtherOwner : SerialReceiver {
  void serial_interrupt(uint8_t, uint8_t) override {}
};

TEST(RunSetup, APortChangeReleasesOnePortAndInstallsTheOther) {
  Running s;
  OtherOwner com2_before;  // whatever had COM2 before the program took it over
  s.port(1).handler = &com2_before;
  ASSERT_EQ(s.port(0).handler, &s.sys.serial);
  s.sim.keyboard.type("5" + std::string(41, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.serial.active_port, 1);
  EXPECT_EQ(s.port(0).handler, nullptr) << "COM1's vector put back";
  EXPECT_FALSE(s.port(0).receive_enabled);
  EXPECT_EQ(s.port(1).handler, &s.sys.serial);
  EXPECT_TRUE(s.port(1).receive_enabled);
  EXPECT_EQ(s.port(1).initialisations, 1);
  EXPECT_EQ(s.port(1).line_setting, 0x83);

  s.port(1).receive("z");
  EXPECT_FALSE(s.sys.serial.rx_empty());

  // Termination releases COM2 and puts back what it found there.
  s.sys.serial.serial_release();
  EXPECT_EQ(s.port(1).handler, &com2_before);
  EXPECT_EQ(s.port(0).handler, nullptr);
}

TEST(RunSetup, AFlowLevelChangeSendsXonAndDropsWaitingBytes) {
  Running s;
  s.host("waiting");
  s.sim.keyboard.type("5" + std::string(39, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.settings().high_xoff_level, 0);
  EXPECT_EQ(s.sys.serial.rx.xoff_level(), 196);
  EXPECT_EQ(s.sys.serial.rx.xon_level(), 25);
  EXPECT_EQ(s.sent(), "\x11");
  EXPECT_TRUE(s.sys.serial.rx_empty());

  Running quiet;  // without automatic XON/XOFF the XON is kept off the line
  quiet.sys.settings().auto_xon_xoff = 0;
  quiet.sys.serial.publish_handler_settings();
  quiet.sim.keyboard.type("5" + std::string(39, ' ') + "6\x1B");
  quiet.sys.local_commands.run_setup();
  EXPECT_EQ(quiet.sent(), "");
}

// Neither side may stay stopped by a flag that nothing clears once the setting is off.
TEST(RunSetup, SwitchingAutomaticXonXoffOffReleasesBothSides) {
  Running s;
  s.host(std::string(kHighXoffLevel, 'x'));
  s.host("\x13");  // the host stops us too, after its stop for the full ring
  ASSERT_EQ(s.sent(), "\x13");
  while (!s.sys.serial.rx_empty()) s.sys.emulator.process_received_byte();
  ASSERT_EQ(s.sent(), "\x13\x11") << "drained to the XON level";
  s.host(std::string(kHighXoffLevel, 'y'));
  ASSERT_EQ(s.sent(), "\x13\x11\x13");
  s.sim.keyboard.type("5" + std::string(13, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.settings().auto_xon_xoff, 0);
  EXPECT_EQ(s.sent(), "\x13\x11\x13\x11");
  EXPECT_FALSE(s.sys.serial.rx.xoff_sent());
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.sim.video.cell(24, 41).ch, ' ');
  s.sim.keyboard.type("a");
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "\x13\x11\x13\x11" "a") << "typed keys go out again";
}

TEST(RunSetup, UnchangedFlowLevelKeepsWaitingBytes) {
  Running s;
  s.host("waiting");
  s.sim.keyboard.type("\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sent(), "");
  s.drain();
  EXPECT_EQ(s.row(0), "waiting");
}

TEST(RunSetup, ALightScreenRepaintsTheTerminal) {
  Running s;
  s.host("text");
  s.drain();
  s.sim.keyboard.type("5" + std::string(5, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.term().current_attr, 0x70);
  EXPECT_EQ(s.sys.term().normal_attr, 0x70);
  EXPECT_EQ(s.sys.term().reverse_attr, 0x07);
  EXPECT_EQ(s.sim.video.cell(0, 0), (Cell{'t', 0x70}));
  EXPECT_EQ(s.sim.video.cell(10, 50).attr, 0x70);
  EXPECT_EQ(s.sim.video.cell(24, 0).attr, 0x07) << "the status line keeps its attribute";
}

TEST(RunSetup, CursorShapeFollowsTheBlockSwitch) {
  Running s;
  s.sim.keyboard.type("5" + std::string(6, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sim.video.cursor_shape(), (CursorShape{0, 7}));
  s.sim.keyboard.type("5" + std::string(6, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sim.video.cursor_shape(), (CursorShape{6, 7}));
}

TEST(RunSetup, Vt52ModeSwitchesTheKeyTablesAndEndsTheKeypadMode) {
  Running s;
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sys.status.show_keypad_mark(true);
  s.sim.keyboard.type("5" + std::string(12, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.settings().mode_code, 2);
  EXPECT_EQ(s.sim.video.cell(24, 40).ch, ' ');
  s.key(kUp);
  EXPECT_EQ(s.sent(), "\x1B" "A");
}

TEST(RunSetup, KeypadModeStaysWhenAnsiModeDidNotChange) {
  Running s;
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sim.keyboard.type("\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiKeypad);
}

}  // namespace
}  // namespace zarin::test
