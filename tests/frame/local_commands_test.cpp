// The local command keys: the toggles, the fixed-byte keys, the commands in the key tables of
// every mode and under keyboard lock, and leaving setup with exactly what changed re-applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "../setup/setup_script.h"
#include "frame/local_commands.h"
#include "keyboard/key_tables.h"
#include "macros/list_send.h"
#include "started_system.h"
#include "transfer/transfer_prompts.h"

namespace zarin::test {
namespace {


// A system as start-up leaves it, with a key pressed as the main loop takes it.
struct Running : StartedSystem {
  // Takes one key with one poll. A command that asks for more input reads it inside that poll, so
  // its keys must be queued beforehand; such tests press and poll by hand instead.
  void key(PcKey key) {
    sim.keyboard.press_extended(key);
    sys.keys.poll_keyboard();
  }
  SimPort& port(int n) { return sim.serial.ports[n]; }
};

TEST(LocalCommands, TogglesChangeTheRecordInMemoryOnly) {
  Running s;
  s.key(PcKey::kAltE);
  EXPECT_EQ(s.sys.settings().record().local_echo, 1);
  s.key(PcKey::kAltE);
  EXPECT_EQ(s.sys.settings().record().local_echo, 0);
  s.key(PcKey::kAltM);
  EXPECT_EQ(s.sys.settings().record().transparent_receive, 1);
  s.key(PcKey::kAltM);
  EXPECT_EQ(s.sys.settings().record().transparent_receive, 0);
  EXPECT_EQ(beeps(s), 0);
}

TEST(LocalCommands, ShowEscapesForcesAutoWrapAndTwiceRestoresIt) {
  // Both starting values are needed: from 0 the first press must force 1 and the second bring back
  // 0, while from 1 the value must not end up as 0.
  for (uint8_t wrap : {0, 1}) {
    Running s;
    s.sys.settings().record().auto_wrap = wrap;
    s.key(PcKey::kAltN);
    EXPECT_EQ(s.sys.settings().record().show_escapes, 1);
    EXPECT_EQ(s.sys.settings().record().auto_wrap, 1);
    s.sys.settings().record().auto_wrap = 1;
    s.key(PcKey::kAltN);
    EXPECT_EQ(s.sys.settings().record().show_escapes, 0);
    EXPECT_EQ(s.sys.settings().record().auto_wrap, wrap);
  }
}

TEST(LocalCommands, FixedByteKeysSendEvenWithTheKeyboardLocked) {
  Running s;
  s.sys.term().keyboard_locked = 1;
  // Shift-Tab must send 0x08 and Alt-= 0x7F whatever the Backspace setting says, so it is set to 0
  // here.
  s.sys.settings().record().backspace_sends_bs = 0;
  s.key(PcKey::kCtrl2);
  s.key(PcKey::kShiftTab);
  s.key(PcKey::kAltEquals);
  // The length is given because the first byte is zero; without it the string would end there and
  // compare as empty.
  EXPECT_EQ(s.sent(), std::string("\x00\x08\x7F", 3));
  EXPECT_EQ(beeps(s), 0);
}

TEST(LocalCommands, LocalCommandsWorkWithTheKeyboardLocked) {
  Running s;
  s.sys.term().keyboard_locked = 1;
  s.key(PcKey::kAltE);
  EXPECT_EQ(s.sys.settings().record().local_echo, 1);
  s.sim.keyboard.press_extended(PcKey::kCtrlF1);
  // Queued before the poll because setup runs inside it: L changes the turnaround character and
  // ESC leaves setup. Without the ESC setup would have no key to end it.
  s.sim.keyboard.type("L\x1B");
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sys.settings().record().turnaround_char, '%');
  s.sim.keyboard.type("x");  // a typed character is refused
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "");
  // The one beep belongs to the refused x, so the local commands before it must have been silent.
  EXPECT_EQ(beeps(s), 1);
}

TEST(LocalCommands, AnsiOnlyCommandsBeepInVt52Mode) {
  for (PcKey key : {PcKey::kAltQ, PcKey::kAltW, PcKey::kAltY, PcKey::kAltU, PcKey::kAltJ, PcKey::kAltL}) {
    Running s;
    s.sys.settings().record().ansi_mode = 0;
    // The record is written directly, so the key table has to be chosen again to match the new
    // mode before the key is pressed.
    s.sys.frame.select_mode_key_table();
    // A copy, not a reference: Alt-J and Alt-L would change the stops in place and a reference
    // would compare equal to itself.
    const auto tabs = s.sys.settings().record().tab_stops;
    s.key(key);
    EXPECT_EQ(beeps(s), 1) << int(code_of(key));
    EXPECT_EQ(s.sent(), "") << int(code_of(key));
    EXPECT_EQ(s.sys.settings().record().tab_stops, tabs) << int(code_of(key));
  }
}

TEST(LocalCommands, PrinterAndAnswerbackKeysBeepInKeypadMode) {
  for (KeyTableId table : {KeyTableId::kAnsiKeypad, KeyTableId::kVt52Keypad}) {
    for (PcKey key : {PcKey::kAltS, PcKey::kAltD, PcKey::kAltB}) {
      Running s;
      // Printer and answerback are made ready so that the beep can only come from the keypad
      // table, not from a missing printer or an empty message.
      s.sim.printers.configured = 1;
      s.sys.facts.printer_count = 1;
      s.sys.settings().record().answerback_text[0] = 'Z';
      s.sys.term().key_table = table;
      s.key(key);
      EXPECT_EQ(beeps(s), 1) << int(code_of(key));
      EXPECT_EQ(s.sent(), "") << int(code_of(key));
      EXPECT_EQ(s.sys.term().printer_controller, 0) << int(code_of(key));
    }
  }
}

TEST(LocalCommands, AnswerbackKeySendsTheMessage) {
  Running s;
  // The delimiter ends the message and is not sent itself, so of "HI/xyz" only "HI" goes out.
  s.sys.settings().record().answerback_delimiter = '/';
  const std::string text = "HI/xyz";
  std::copy(text.begin(), text.end(), s.sys.settings().record().answerback_text.begin());
  s.key(PcKey::kAltB);
  EXPECT_EQ(s.sent(), "HI");
}

TEST(LocalCommands, CursorKeysOfTheKeypadTablesSendTheirString) {
  // In ANSI mode the cursor key mode picks between ESC [ A and ESC O A, while the VT52 row has
  // that mode set and must still send ESC A. The VT52 literal is split in two because A is a hex
  // digit and would otherwise become part of the escape.
  const struct { KeyTableId table; uint8_t ansi, application; const char* sent; } cases[] = {
      {KeyTableId::kAnsiKeypad, 1, 0, "\x1B[A"},
      {KeyTableId::kAnsiKeypad, 1, 1, "\x1BOA"},
      {KeyTableId::kVt52Keypad, 0, 1, "\x1B" "A"},
  };
  for (const auto& c : cases) {
    Running s;
    s.sys.settings().record().ansi_mode = c.ansi;
    s.sys.term().cursor_key_mode = c.application;
    s.sys.term().key_table = c.table;
    s.key(PcKey::kUp);
    EXPECT_EQ(s.sent(), c.sent);
  }
}

TEST(LocalCommands, ReportKeysSendWhatTheHostWouldGet) {
  // prepare runs on the fresh system just before the key. Screen positions count from 0 and the
  // report from 1 with two digits, so row 4, column 11 is sent as 05;12.
  const struct { const char* name; PcKey key; std::function<void(Running&)> prepare; const char* sent; }
      cases[] = {
          {"cursor position", PcKey::kAltQ, [](Running& s) { s.sim.video.video_set_cursor(4, 11); }, "\x1B[05;12R"},
          {"cursor position ignores origin mode",
           PcKey::kAltQ,
           [](Running& s) {
             // With the origin at row 5, a report relative to it would give a smaller row than the
             // 10 expected for screen row 9.
             s.sys.term().origin_top = 5;
             s.sim.video.video_set_cursor(9, 0);
           },
           "\x1B[10;01R"},
          {"status", PcKey::kAltW, [](Running&) {}, "\x1B[0n"},
          {"no printer", PcKey::kAltY, [](Running&) {}, "\x1B[?13n"},
          {"printer ready", PcKey::kAltY,
           [](Running& s) {
             s.sim.printers.configured = 1;
             // The count is set by hand because this system has already started without a printer;
             // configuring the simulated device alone would not change what the program noted.
             s.sys.facts.printer_count = 1;
           },
           "\x1B[?10n"},
          {"printer out of paper", PcKey::kAltY,
           [](Running& s) {
             s.sim.printers.configured = 1;
             s.sys.facts.printer_count = 1;
             s.sim.printers.status_byte[0] = 0x20;
           },
           "\x1B[?11n"},
          {"VT102 identity", PcKey::kAltU, [](Running&) {}, "\x1B[?6c"},
          {"VT100 identity", PcKey::kAltU, [](Running& s) { s.sys.settings().record().vt100_identity = 1; }, "\x1B[?1;0c"},
      };
  for (const auto& c : cases) {
    Running s;
    c.prepare(s);
    s.key(c.key);
    EXPECT_EQ(s.sent(), c.sent) << c.name;
  }
}

TEST(LocalCommands, PrinterKeys) {
  Running s;
  s.key(PcKey::kAltS);  // no printer: controller mode stays off
  EXPECT_EQ(s.sys.term().printer_controller, 0);
  s.sim.printers.configured = 1;
  s.sys.facts.printer_count = 1;
  s.key(PcKey::kAltS);
  EXPECT_EQ(s.sys.term().printer_controller, 1);
  s.key(PcKey::kAltD);
  EXPECT_EQ(s.sys.term().printer_controller, 0);

  s.key(PcKey::kCtrlF6);
  EXPECT_EQ(s.sys.term().auto_print, 1);
  EXPECT_EQ(s.sim.video.cell(24, 42).ch, 'P');
  // Auto print was switched on with Ctrl-F6 and goes off with Ctrl-PrtSc, which shows that both
  // keys toggle the same flag and the same mark on the status row.
  s.key(PcKey::kCtrlPrtSc);
  EXPECT_EQ(s.sys.term().auto_print, 0);
  EXPECT_EQ(s.sim.video.cell(24, 42).ch, ' ');

  s.sim.video.video_set_cursor(2, 0);
  s.sys.screen.screen_put_char('G');
  s.key(PcKey::kAltG);
  // A printed row is always its full 80 columns followed by LF and CR, 82 characters, even if only
  // one cell is filled.
  EXPECT_EQ(s.sim.printers.output[0], "G" + std::string(79, ' ') + "\n\r");
  // The cursor stays where the G left it; printing a line must not move it.
  EXPECT_EQ(s.cursor(), (CursorPos{2, 1}));
  // Emptied so that the size check below counts the screen print alone.
  s.sim.printers.output[0].clear();
  // A form feed would add to the output and spoil the exact count of 24 rows of 82 characters,
  // 1968 in all.
  s.sys.settings().record().print_form_feed = 0;
  s.key(PcKey::kCtrlF5);
  EXPECT_EQ(s.sim.printers.output[0].size(), 24u * 82u);
}

TEST(LocalCommands, AutoPrintKeysRefuseANotReadyPrinter) {
  Running s;
  s.sim.printers.configured = 1;
  s.sys.facts.printer_count = 1;
  s.sim.printers.status_byte[0] = 0x01;  // time-out
  s.key(PcKey::kCtrlF6);
  EXPECT_EQ(s.sys.term().auto_print, 0);
  s.key(PcKey::kAltS);
  EXPECT_EQ(s.sys.term().printer_controller, 0);
}

TEST(LocalCommands, BreakKeyHoldsTheLineInTheSpacingState) {
  Running s;
  s.key(PcKey::kCtrlF7);
  // The line goes into the break and out of it again; a missing false would mean that it was left
  // spacing.
  EXPECT_EQ(s.port(0).break_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(s.sent(), "");
  Running eot;
  // With this setting on, the break key also puts an EOT, 0x04, on the line.
  eot.sys.settings().record().break_with_eot = 1;
  eot.key(PcKey::kCtrlF7);
  EXPECT_EQ(eot.sent(), "\x04");
}

TEST(LocalCommands, TabKeysSetAtTheCursorAndClearAll) {
  Running s;
  s.sim.video.video_set_cursor(4, 13);
  s.key(PcKey::kAltJ);
  // The column counts from 0, so a cursor in column 13 marks entry 13.
  EXPECT_EQ(s.sys.settings().record().tab_stops[13], kTabStop);
  s.key(PcKey::kAltL);
  // The whole array is checked, so stops that were there before Alt-J must go as well.
  for (uint8_t b : s.sys.settings().record().tab_stops) EXPECT_EQ(b, 0);
}

TEST(LocalCommands, AltXEndsTheHostHoldOnlyWithAutoXonXoff) {
  Running s;
  test::set_host_xoff(s.sys.serial, s.sys.settings().record(), 1);
  // The mark is drawn by hand because the helper above is only given the serial side and the
  // record; the blank checked below then proves that Alt-X removed it.
  s.sys.status.show_xoff_mark(true);
  s.key(PcKey::kAltX);
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.sim.video.cell(24, 41).ch, ' ');

  Running off;
  off.sys.settings().record().auto_xon_xoff = 0;
  // The serial side works with published settings, so a change in the record has to be published
  // before it counts there.
  off.sys.serial.publish_handler_settings();
  test::set_host_xoff(off.sys.serial, off.sys.settings().record(), 1);
  off.key(PcKey::kAltX);
  // Without automatic XON/XOFF the key must leave the hold alone.
  EXPECT_EQ(off.sys.serial.host_xoff(), 1);
}

TEST(LocalCommands, RestartLikeKeysAndExitLeaveTheCommand) {
  const struct { PcKey key; Reentry point; } reentries[] = {
      {PcKey::kAltR, Reentry::kReinstall}, {PcKey::kAltT, Reentry::kRedrawHelp}, {PcKey::kCtrlF10, Reentry::kRestart}};
  for (const auto& c : reentries) {
    Running s;
    try {
      s.key(c.key);
      // Reached only if the command returned, which these keys must not do: they leave by throwing
      // a request that names the point where the program goes on.
      ADD_FAILURE() << int(code_of(c.key)) << " returned";
    } catch (const ReentryRequest& r) {
      EXPECT_EQ(r.point, c.point) << int(code_of(c.key));
    }
  }
  Running s;
  EXPECT_THROW(s.key(PcKey::kCtrlF8), TerminationRequest);
}

TEST(LocalCommands, AltIOnlyBeeps) {
  Running s;
  s.key(PcKey::kAltI);
  EXPECT_EQ(beeps(s), 1);
  EXPECT_EQ(s.sent(), "");
}

// Every key bound in the local command table, and some that are not, pressed on the terminal
// screen: what reaches the host, the beeps, and the trace of the command that ran.
struct Bound : StartedSystem {
  Bound() {
    sim.printers.configured = 1;
    sys.facts.printer_count = 1;
    // Keeps the Ctrl-F5 output at exactly 24 rows of 82 characters.
    sys.settings().record().print_form_feed = 0;
    sys.settings().record().answerback_delimiter = '/';
    const std::string answerback = "HI/";
    std::copy(answerback.begin(), answerback.end(), sys.settings().record().answerback_text.begin());
    for (int i = 0; i < kListLines; ++i) {  // macro i sends its digit and CR
      // The stored ~ goes out as CR, so macro 3 is kept as "3~" plus the end mark and sends "3"
      // and CR. A single digit works only for indexes up to 9.
      const std::string text = {static_cast<char>('0' + i), '~', static_cast<char>(list_char::kEnd)};
      std::copy(text.begin(), text.end(), sys.macros.list.line(i).text.begin());
    }
    sys.facts.command_processor_path = "/bin/sh";
    // Alt-H needs a help file to load; the text ends at the dollar and 0x1A is the DOS end-of-file
    // character.
    write_file(sim.path("help.dat"), "Help$\x1A");
    // Two outcomes depend on this position: the Alt-Q report 05;12 and the tab stop that Alt-J
    // sets in column 11.
    sim.video.video_set_cursor(4, 11);
  }
  SimPort& port(int n) { return sim.serial.ports[n]; }
  // Looks for the text anywhere in any row, the status row included, because the prompts it is
  // used for are not tied to a position here.
  bool shows(const std::string& text) const {
    for (int r = 0; r < kRows; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

// The defaults describe a key that sends nothing, does not beep and returns normally, so a table
// row names only what differs. Designated initializers must follow the order of declaration, so
// moving a member means reordering the rows that use it.
struct KeyOutcome {
  const char* name;
  PcKey key;
  std::string sent = {};
  int beeps = 0;
  // Left empty for keys whose sent bytes, beep or exception already tell what ran.
  std::function<bool(Bound&)> ran = {};  // the command's trace
  // Puts the system in a state where the command has something to change, such as a host hold for
  // Alt-X or controller mode for Alt-D.
  std::function<void(Bound&)> prepare = {};
  std::string typed = {};  // behind the key, for a command that asks
  KeyTableId table = KeyTableId::kAnsiNormal;
  // No value means that the key must not ask for a re-entry.
  std::optional<Reentry> reentry = {};
  bool ends_program = false;
};

std::vector<KeyOutcome> key_outcomes() {
  using enum PcKey;
  std::vector<KeyOutcome> rows = {
      {.name = "Ctrl-2", .key = kCtrl2, .sent = std::string(1, '\0')},
      {.name = "Shift-Tab", .key = kShiftTab, .sent = "\b"},
      {.name = "Alt-=", .key = kAltEquals, .sent = "\x7F"},
      {.name = "Alt-Q", .key = kAltQ, .sent = "\x1B[05;12R"},
      {.name = "Alt-W", .key = kAltW, .sent = "\x1B[0n"},
      {.name = "Alt-Y", .key = kAltY, .sent = "\x1B[?10n"},
      {.name = "Alt-U", .key = kAltU, .sent = "\x1B[?6c"},
      {.name = "Alt-B", .key = kAltB, .sent = "HI"},
      {.name = "Alt-I", .key = kAltI, .beeps = 1},
      {.name = "Alt-E", .key = kAltE, .ran = [](Bound& s) { return s.sys.settings().record().local_echo == 1; }},
      {.name = "Alt-N", .key = kAltN, .ran = [](Bound& s) { return s.sys.settings().record().show_escapes == 1; }},
      {.name = "Alt-M", .key = kAltM, .ran = [](Bound& s) { return s.sys.settings().record().transparent_receive == 1; }},
      {.name = "Alt-X",
       .key = kAltX,
       .ran = [](Bound& s) { return s.sys.serial.host_xoff() == 0; },
       .prepare = [](Bound& s) { set_host_xoff(s.sys.serial, s.sys.settings().record(), 1); }},
      {.name = "Alt-J", .key = kAltJ, .ran = [](Bound& s) { return s.sys.settings().record().tab_stops[11] == kTabStop; }},
      {.name = "Alt-L",
       .key = kAltL,
       .ran = [](Bound& s) {
         const auto& stops = s.sys.settings().record().tab_stops;
         return std::all_of(stops.begin(), stops.end(), [](uint8_t b) { return b == 0; });
       }},
      {.name = "Alt-S", .key = kAltS, .ran = [](Bound& s) { return s.sys.term().printer_controller == 1; }},
      {.name = "Alt-D",
       .key = kAltD,
       .ran = [](Bound& s) { return s.sys.term().printer_controller == 0; },
       .prepare = [](Bound& s) { s.sys.printer.printer_controller_on(); }},
      {.name = "Alt-G", .key = kAltG, .ran = [](Bound& s) { return !s.sim.printers.output[0].empty(); }},
      {.name = "Ctrl-F5", .key = kCtrlF5, .ran = [](Bound& s) { return s.sim.printers.output[0].size() == 24u * 82u; }},
      {.name = "Ctrl-F6", .key = kCtrlF6, .ran = [](Bound& s) { return s.sys.term().auto_print == 1; }},
      {.name = "Ctrl-PrtSc", .key = kCtrlPrtSc, .ran = [](Bound& s) { return s.sys.term().auto_print == 1; }},
      {.name = "Ctrl-F7",
       .key = kCtrlF7,
       .ran = [](Bound& s) { return s.port(0).break_changes == std::vector<bool>{true, false}; }},
      {.name = "Alt-F", .key = kAltF, .ran = [](Bound& s) { return s.sim.machine.commands_run.size() == 1; }},
      {.name = "Alt-H", .key = kAltH, .ran = [](Bound& s) { return s.sys.help.help_loaded == 1; }, .typed = "\x1B"},
      {.name = "Alt-K",
       .key = kAltK,
       .ran = [](Bound& s) { return s.row(0, 1) == "ZARIN Macro Keys"; },
       .typed = "\x1B"},
      {.name = "Ctrl-F9",
       .key = kCtrlF9,
       .ran = [](Bound& s) { return s.row(0, 1) == "ZARIN Dialing Directory"; },
       .typed = "\x1B"},
      {.name = "Ctrl-F1",
       .key = kCtrlF1,
       .ran = [](Bound& s) { return s.sys.settings().record().turnaround_char == '%'; },
       .typed = "L\x1B"},
      {.name = "Ctrl-F2",
       .key = kCtrlF2,
       .ran = [](Bound& s) { return s.shows("Enter new default directory"); },
       .typed = "\r"},
      {.name = "Ctrl-F3",
       .key = kCtrlF3,
       .ran = [](Bound& s) { return s.shows(std::string(transfer_text::kEnterReceiveName)); },
       .typed = "\r"},
      {.name = "Ctrl-F4",
       .key = kCtrlF4,
       .ran = [](Bound& s) { return s.shows(std::string(transfer_text::kEnterTransmitName)); },
       .typed = "\r"},
      {.name = "Alt-R", .key = kAltR, .reentry = Reentry::kReinstall},
      {.name = "Alt-T", .key = kAltT, .reentry = Reentry::kRedrawHelp},
      {.name = "Ctrl-F10", .key = kCtrlF10, .reentry = Reentry::kRestart},
      {.name = "Ctrl-F8", .key = kCtrlF8, .ends_program = true},
      {.name = "Up, keypad table", .key = kUp, .sent = "\x1B[A", .table = KeyTableId::kAnsiKeypad},
      {.name = "Down, keypad table", .key = kDown, .sent = "\x1B[B", .table = KeyTableId::kAnsiKeypad},
      {.name = "Right, keypad table", .key = kRight, .sent = "\x1B[C", .table = KeyTableId::kAnsiKeypad},
      {.name = "Left, keypad table", .key = kLeft, .sent = "\x1B[D", .table = KeyTableId::kAnsiKeypad},
      // Not bound to a command.
      {.name = "F1, a key string", .key = kF1, .sent = "\x1BOP"},
      {.name = "F6", .key = kF6, .beeps = 1},
      {.name = "Home", .key = kHome, .beeps = 1},
      {.name = "Alt-O", .key = kAltO, .beeps = 1},
      {.name = "Alt-A", .key = kAltA, .beeps = 1},
      {.name = "Alt-1", .key = kAlt1, .beeps = 1},
      {.name = "Ctrl-PgUp", .key = kCtrlPgUp, .beeps = 1},
      {.name = "a code beyond the PC's keys", .key = pc_key(0x85), .beeps = 1},
  };
  // The codes of Alt-F1 to Alt-F10 follow one another, so adding i to the first gives the key of
  // macro i: Alt-F1 sends "0" and CR, Alt-F2 "1" and CR.
  for (int i = 0; i < kListLines; ++i) {
    rows.push_back({.name = "Alt-F1 to Alt-F10",
                    .key = pc_key(code_of(kAltF1) + i),
                    .sent = std::string{static_cast<char>('0' + i), '\r'}});
  }
  return rows;
}

TEST(LocalCommands, EveryBoundKeyDoesItsCommandThroughTheKeyboard) {
  for (const KeyOutcome& c : key_outcomes()) {
    SCOPED_TRACE(c.name + std::string(" (") + std::to_string(code_of(c.key)) + ")");
    Bound s;
    // Set before prepare and the key press, since the table decides whether the code is a local
    // command, a string or a beep.
    s.sys.term().key_table = c.table;
    if (c.prepare) c.prepare(s);
    s.sim.keyboard.press_extended(c.key);
    // Queued behind the key, because a command that asks reads its answer during the same poll.
    s.sim.keyboard.type(c.typed);
    std::optional<Reentry> reentry;
    bool ended = false;
    try {
      // One poll has to do everything. The two requests are caught and noted so that the remaining
      // checks still run; any other exception fails the test.
      s.sys.keys.poll_keyboard();
    } catch (const ReentryRequest& r) {
      reentry = r.point;
    } catch (const TerminationRequest&) {
      ended = true;
    }
    // Two empty optionals compare equal, so this also catches a re-entry that was not expected.
    EXPECT_EQ(reentry, c.reentry);
    EXPECT_EQ(ended, c.ends_program);
    EXPECT_EQ(s.sent(), c.sent);
    EXPECT_EQ(beeps(s), c.beeps);
    // Calling an empty std::function throws, so rows without a trace have to skip this.
    if (c.ran) {
      EXPECT_TRUE(c.ran(s)) << "no trace of the command";
    }
    EXPECT_TRUE(s.sim.keyboard.keys.empty()) << "keys left unread";
  }
}

TEST(LocalCommands, TheOutcomesCoverEveryKeyATableMarksLocal) {
  const std::vector<KeyOutcome> rows = key_outcomes();
  // Guards the outcome table against falling behind: binding a new local key in any of the four
  // tables fails here until a row is added to key_outcomes.
  for (int code = 0; code < kKeyCodes; ++code) {
    bool local = false;
    for (KeyTableId t : {KeyTableId::kAnsiNormal, KeyTableId::kAnsiKeypad, KeyTableId::kVt52Normal,
                         KeyTableId::kVt52Keypad})
      local |= key_string_table(t)[code].kind == KeyKind::kLocal;
    const bool listed =
        std::any_of(rows.begin(), rows.end(), [&](const KeyOutcome& r) { return code_of(r.key) == code; });
    // Reads as "if local, then listed"; rows for keys that are not local are allowed.
    EXPECT_TRUE(!local || listed) << "code " << code;
  }
}

TEST(LocalCommands, CodesNoTableMarksLocalBeepInTheCommandTable) {
  Running s;
  // Called directly, past the key tables, to reach the command table's own fallback: each of the
  // three codes must beep once, the last also without reading past the end.
  s.sys.local_commands.run_local_command(PcKey::kCtrlBreak);
  s.sys.local_commands.run_local_command(PcKey::kCtrlPgUp);
  s.sys.local_commands.run_local_command(pc_key(0x85));  // beyond the table
  EXPECT_EQ(beeps(s), 3);
}

// Leaving setup.

struct LeaveCase {
  const char* name;
  // In these strings 5 comes first, then blanks that step to a switch and 6 to flip it. Here 5
  // blanks reach the light screen, 6 the block cursor, 12 ANSI mode, 13 automatic XON/XOFF, 26 the
  // stop bits, 39 the flow level and 41 the port. Inserting a switch would shift the counts behind
  // it.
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
    // Start-up has already set the line up, so only the difference counts.
    const int before = s.port(0).initialisations;
    s.sim.keyboard.type(c.keys + "\x1B");
    s.sys.local_commands.run_setup();
    // What matters is the setting on leaving against the one on entering, not the keys pressed:
    // eight presses of 7 go round to the first speed again and must not touch the port.
    EXPECT_EQ(s.port(0).initialisations - before, c.reinitialised ? 1 : 0) << c.name;
    // Holds in every case: whether or not the port was set up again, it must agree with the
    // record.
    EXPECT_EQ(s.port(0).line_setting, s.sys.settings().record().line_setting) << c.name;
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
  // One press of 7 turns 0x83, which the port change test below expects with the speed untouched,
  // into 0xA3.
  EXPECT_EQ(s.sys.settings().record().line_setting, 0xA3);
  EXPECT_EQ(s.port(0).line_setting, 0xA3);
  // Setting the port up again must not clear or redraw the page differently, so the two copies are
  // compared byte for byte.
  EXPECT_EQ(after, before);
  EXPECT_EQ(s.cursor(), cursor);
}

struct OtherOwner : SerialReceiver {
  void serial_interrupt(uint8_t, uint8_t) override {}
};

TEST(RunSetup, APortChangeReleasesOnePortAndInstallsTheOther) {
  Running s;
  OtherOwner com2_before;  // whatever had COM2 before the program took it over
  // Put there before setup runs, because taking the port over is the moment when its previous
  // handler is noted.
  s.port(1).handler = &com2_before;
  ASSERT_EQ(s.port(0).handler, &s.sys.serial);
  s.sim.keyboard.type("5" + std::string(41, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.serial.active_port, 1);
  // Nothing was attached to COM1 before start-up, so putting its vector back leaves no handler.
  EXPECT_EQ(s.port(0).handler, nullptr) << "COM1's vector put back";
  EXPECT_FALSE(s.port(0).receive_enabled);
  EXPECT_EQ(s.port(1).handler, &s.sys.serial);
  EXPECT_TRUE(s.port(1).receive_enabled);
  // Set up once, with the unchanged line setting carried over to the new port.
  EXPECT_EQ(s.port(1).initialisations, 1);
  EXPECT_EQ(s.port(1).line_setting, 0x83);

  // Shows that the new port really feeds the program's ring and is not merely marked as active.
  s.port(1).receive("z");
  EXPECT_FALSE(s.sys.serial.rx_empty());

  // Termination releases COM2 and puts back what it found there.
  s.sys.serial.serial_release();
  EXPECT_EQ(s.port(1).handler, &com2_before);
  // The release concerns only the active port; COM1 was given back during setup and must stay as
  // it is.
  EXPECT_EQ(s.port(0).handler, nullptr);
}

TEST(RunSetup, AFlowLevelChangeSendsXonAndDropsWaitingBytes) {
  Running s;
  // Left in the ring without draining, so that the change of level has something to drop.
  s.host("waiting");
  s.sim.keyboard.type("5" + std::string(39, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.settings().record().high_xoff_level, 0);
  EXPECT_EQ(s.sys.serial.rx.xoff_level(), 196);
  EXPECT_EQ(s.sys.serial.rx.xon_level(), 25);
  // The XON, 0x11, lets a host go on that may have been stopped under the old level.
  EXPECT_EQ(s.sent(), "\x11");
  EXPECT_TRUE(s.sys.serial.rx_empty());

  Running quiet;  // without automatic XON/XOFF the XON is kept off the line
  quiet.sys.settings().record().auto_xon_xoff = 0;
  // Published before setup starts, so that the serial side already has the automatic handling off
  // when the level changes.
  quiet.sys.serial.publish_handler_settings();
  quiet.sim.keyboard.type("5" + std::string(39, ' ') + "6\x1B");
  quiet.sys.local_commands.run_setup();
  EXPECT_EQ(quiet.sent(), "");
}

// Neither side may stay stopped by a flag that nothing clears once the setting is off.
TEST(RunSetup, SwitchingAutomaticXonXoffOffReleasesBothSides) {
  Running s;
  // Filling the ring to its level makes the program send XOFF, 0x13, to the host.
  s.host(std::string(kHighXoffLevel, 'x'));
  // The host's own XOFF sets the opposite hold, so both directions are now stopped. It must not be
  // echoed, and the next check therefore still finds a single 0x13.
  s.host("\x13");  // the host stops us too, after its stop for the full ring
  ASSERT_EQ(s.sent(), "\x13");
  while (!s.sys.serial.rx_empty()) s.sys.emulator.process_received_byte();
  ASSERT_EQ(s.sent(), "\x13\x11") << "drained to the XON level";
  // The draining above has already released the host, so the ring is filled again to enter setup
  // with an XOFF outstanding.
  s.host(std::string(kHighXoffLevel, 'y'));
  ASSERT_EQ(s.sent(), "\x13\x11\x13");
  s.sim.keyboard.type("5" + std::string(13, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.settings().record().auto_xon_xoff, 0);
  // The last 0x11 is sent by leaving setup. With the automatic handling off, draining the ring can
  // no longer be relied on to release the host.
  EXPECT_EQ(s.sent(), "\x13\x11\x13\x11");
  EXPECT_FALSE(s.sys.serial.rx.xoff_sent());
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.sim.video.cell(24, 41).ch, ' ');
  s.sim.keyboard.type("a");
  s.sys.keys.poll_keyboard();
  // A host hold left standing would keep this key back. The literal is split because a is a hex
  // digit and would be read as part of the escape.
  EXPECT_EQ(s.sent(), "\x13\x11\x13\x11" "a") << "typed keys go out again";
}

TEST(RunSetup, UnchangedFlowLevelKeepsWaitingBytes) {
  Running s;
  s.host("waiting");
  // Leaving at once changes nothing, so there must be neither an XON nor a loss of the waiting
  // bytes, unlike after a change of level.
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
  // Normal and reverse swap their values, so reversed text still stands out on the light screen.
  EXPECT_EQ(s.sys.term().reverse_attr, 0x07);
  // Text already on the screen keeps its character and takes the new attribute; the next check
  // wants the same of a cell without text.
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
  // Keypad mode and its mark are set up by hand so that leaving setup has both to undo.
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sys.status.show_keypad_mark(true);
  s.sim.keyboard.type("5" + std::string(12, ' ') + "6\x1B");
  s.sys.local_commands.run_setup();
  // The normal table, not the VT52 keypad one: changing the mode ends keypad mode instead of
  // carrying it over, and the mark in column 40 goes with it.
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.term().mode_key_table, KeyTableId::kVt52Normal);
  EXPECT_EQ(s.sys.settings().record().mode_code, 2);
  EXPECT_EQ(s.sim.video.cell(24, 40).ch, ' ');
  // Confirms that the new table is the one in use, since Up now sends the VT52 form without a
  // bracket.
  s.key(PcKey::kUp);
  EXPECT_EQ(s.sent(), "\x1B" "A");
}

TEST(RunSetup, KeypadModeStaysWhenAnsiModeDidNotChange) {
  Running s;
  // The counterpart of the test above: with ANSI mode unchanged, a visit to setup must not throw
  // the user out of keypad mode.
  s.sys.term().key_table = KeyTableId::kAnsiKeypad;
  s.sim.keyboard.type("\x1B");
  s.sys.local_commands.run_setup();
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiKeypad);
}

}  // namespace
}  // namespace zarin::test
