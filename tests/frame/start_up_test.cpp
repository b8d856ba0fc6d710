// Start-up, the environment rules, the early exits, restart and termination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim_system.h"

namespace zarin::test {
namespace {

// The tests build a fresh simulated machine, set its environment, equipment or files, and run the
// whole program on it until it ends in order or start-up gives up. Checks inside scheduled events
// see the screen and terminal state while the program is running; checks after the run see what
// the end left behind. The first events have to be scheduled before the run, since control comes
// back from it when the program has ended. A test that needs another banner key, or none, calls
// sys.run directly instead of the helper.
constexpr uint8_t kAnyKey = 'x';
// The first start creates the three data files, each with a message that stands two seconds.
constexpr uint64_t kStarted = 8'000'000;

// Starts the program: the banner's key is typed, and the run ends when the test's events stop.
int run(SimSystem& s) {
  // Typed ahead of the run, the key is already waiting when the banner asks for it.
  s.sim.keyboard.type(std::string(1, kAnyKey));
  return s.sys.run();
}

void end_after(SimSystem& s, uint64_t us) {
  // The flag stands for the termination signal, which the program serves at its next wait or tick,
  // so the end is an orderly one and the run returns normally.
  s.sim.machine.at(us, [&s] { s.sim.machine.terminate = true; });
}

TEST(StartUp, EnvironmentGivesCommandProcessorAndDataDirectory) {
  const std::string long_value = "/" + std::string(200, 'a');
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::string command_processor;
    std::string data_directory;  // "CWD" stands for the absolute current directory
    std::string own_data_directory = "";  // the platform's place for the data files
  } cases[] = {
      {"nothing set", {}, "/bin/sh", "CWD/"},
      {"shell from SHELL", {"SHELL=/bin/bash"}, "/bin/bash", "CWD/"},
      {"COMSPEC overrides SHELL", {"SHELL=/bin/bash", "COMSPEC=/bin/dash"}, "/bin/dash", "CWD/"},
      {"first match wins", {"COMSPEC=/a", "COMSPEC=/b"}, "/a", "CWD/"},
      {"names are case-sensitive", {"comspec=/x", "zarin=/y"}, "/bin/sh", "CWD/"},
      {"a longer name is no match", {"XZARIN=/y"}, "/bin/sh", "CWD/"},
      {"directory gets a slash", {"ZARIN=/data/term"}, "/bin/sh", "/data/term/"},
      {"slash kept", {"ZARIN=/data/"}, "/bin/sh", "/data/"},
      {"empty value is the current directory", {"ZARIN="}, "/bin/sh", "CWD/"},
      {"relative value is taken from the current directory", {"ZARIN=data"}, "/bin/sh", "CWD/data/"},
      {"a long value is taken whole", {"ZARIN=" + long_value, "COMSPEC=" + long_value}, long_value,
       long_value + "/"},
      {"64 characters are taken", {"ZARIN=/" + std::string(63, 'd')}, "/bin/sh", "/" + std::string(63, 'd') + "/"},
      {"without ZARIN= the platform's own place", {}, "/bin/sh", "/home/u/.config/zarin/", "/home/u/.config/zarin/"},
      {"ZARIN= wins over the platform's place", {"ZARIN=/data"}, "/bin/sh", "/data/", "/home/u/.config/zarin/"},
      {"an empty ZARIN= is still the current directory", {"ZARIN="}, "/bin/sh", "CWD/", "/home/u/.config/zarin/"},
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.machine.env = c.env;
    s.sim.machine.own_data_directory = c.own_data_directory;
    // A value that start-up must overwrite: if the directory were left untouched, the comparison
    // below would show "unset" instead of passing by chance.
    s.sys.frame.data_directory = "unset";
    // The signal is due at time 0, so the environment has to be taken before the program gets
    // round to serving it.
    end_after(s, 0);
    run(s);
    // Cutting the three letters keeps the slash behind them: "CWD/data/" becomes the simulated
    // directory followed by "/data/".
    const std::string expected_dir =
        c.data_directory.starts_with("CWD") ? s.sim.dir + c.data_directory.substr(3) : c.data_directory;
    EXPECT_EQ(s.sys.frame.command_processor_path, c.command_processor) << c.name;
    EXPECT_EQ(s.sys.frame.data_directory, expected_dir) << c.name;
  }
}

// Linux paths are long: a data directory of any length holds the data files.
TEST(StartUp, ALongDataDirectoryHoldsTheDataFiles) {
  SimSystem s;
  // The two added parts alone come to 162 characters with their slashes, so a path cut to a short
  // fixed buffer would miss the directory created here.
  const std::string dir = s.sim.dir + "/" + std::string(100, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(dir);
  s.sim.machine.env = {"ZARIN=" + dir};
  // Three seconds cover the creation of params.dat, the file checked below, without waiting for
  // the messages of all the data files.
  end_after(s, 3'000'000);
  EXPECT_EQ(run(s), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/params.dat"));
  EXPECT_FALSE(std::filesystem::exists(s.sim.path("params.dat"))) << "not in the current directory";
}

// A key without a character is 0 and its code; the banner takes both, and nothing of the key
// reaches the host afterwards.
TEST(StartUp, AKeyWithoutACharacterAtTheBannerIsDiscardedWhole) {
  for (PcKey key : {PcKey::kUp, PcKey::kF1, PcKey::kCtrlF1, PcKey::kCtrlF10}) {
    SimSystem s;
    s.sim.keyboard.press_extended(key);
    end_after(s, 4'000'000);
    // The helper is not used here: its 'x' would stay in the keyboard behind this key and go to
    // the host, spoiling the check that nothing was sent.
    EXPECT_EQ(s.sys.run(), 0);
    EXPECT_EQ(s.sent(), "") << "code " << int(code_of(key));
    EXPECT_EQ(s.sim.video.displayed_page(), 0) << "no setup after the banner, code " << int(code_of(key));
  }
}

TEST(StartUp, ShowsTheBannerWaitsForAKeyThenTheHelpBox) {
  SimSystem s;
  s.sim.machine.at(1'000'000, [&s] {
    EXPECT_EQ(s.row(0), std::string(20, ' ') + "*****  ZARIN  VT100/102 Emulator  *****");
    EXPECT_EQ(s.row(5), "Press any key to continue....");
    EXPECT_FALSE(s.sim.keyboard.key_available()) << "the banner's key was read";
  });
  // The box takes rows 0 to 4, with 25 columns between its sides, and leaves the cursor at the
  // start of row 5. That is why other tests look for the host's first text on row 5. The escaped
  // bytes are the line-drawing characters of code page 437.
  s.sim.machine.at(kStarted, [&s] {
    EXPECT_EQ(s.row(0), "\xDA" + std::string(25, '\xC4') + "\xBF");
    EXPECT_EQ(s.row(1), "\xB3 Press Ctrl F8 to Exit   \xB3");
    EXPECT_EQ(s.row(2), "\xB3 Press Ctrl F1 for SETUP \xB3");
    EXPECT_EQ(s.row(3), "\xB3 Press Alt H for HELP    \xB3");
    EXPECT_EQ(s.row(4), "\xC0" + std::string(25, '\xC4') + "\xD9");
    EXPECT_EQ(s.cursor(), (CursorPos{5, 0}));
    EXPECT_EQ(s.row(24).substr(0, 13), "ON LINE  V8.1");
    s.sim.machine.terminate = true;
  });
  EXPECT_EQ(run(s), 0);
  EXPECT_EQ(s.row(1), "ZARIN Terminated...");
  EXPECT_EQ(s.row(24), "");
}

TEST(StartUp, InstallsTheLineAndShowsWhatItReceives) {
  SimSystem s;
  s.sim.machine.at(kStarted, [&s] { s.host("hello\r\n"); });
  end_after(s, kStarted + 1'000'000);
  // Events fire by their time and not in the order they were scheduled: the text arrives at
  // kStarted, is checked half a second later, and the end comes after another half second.
  s.sim.machine.at(kStarted + 500'000, [&s] { EXPECT_EQ(s.row(5), "hello"); });
  run(s);
  // Looked at after the run: the line settings are still those of the installation, while the
  // handler is gone.
  const SimPort& com1 = s.sim.serial.ports[0];
  EXPECT_EQ(com1.line_setting, 0x83);
  EXPECT_EQ(com1.modem_control, 0x0B);
  EXPECT_EQ(com1.handler, nullptr) << "the port was released at the end";
}

TEST(StartUp, EarlyExits) {
  const struct {
    const char* name;
    uint16_t equipment;
    std::string params;  // empty: no file
    std::vector<std::string> lines;
  } cases[] = {
      {"40-column display", kVideoMode40Colour << kEquipVideoShift, "", {"Emulator Requires an 80 Column Display"}},
      {"old version", kVideoMode80Colour << kEquipVideoShift, "OLD",
       {"Found old version of PARAMS.DAT file.", "Delete it and restart ZARIN"}},
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.machine.equipment = c.equipment;
    s.sim.machine.env = {"ZARIN=" + s.sim.dir};
    // The old file is the built-in settings with one byte changed at offset 160, so that byte
    // alone makes start-up refuse it. The params column only says whether to write the file; its
    // text "OLD" is not what goes into it.
    std::string image(reinterpret_cast<const char*>(built_in_settings().bytes()), kSettingsSize);
    image[160] = static_cast<char>(0x80);
    if (!c.params.empty()) std::ofstream(s.sim.path("params.dat"), std::ios::binary) << image;
    s.sim.video.video_set_cursor_shape(6, 7);
    // An early exit returns 1, where the orderly end returns 0.
    EXPECT_EQ(run(s), 1) << c.name;
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += s.row(r) + "\n";
    // Joined with line ends, the expected lines must stand on consecutive rows with nothing after
    // them, but may start at any row of the screen.
    std::string expected;
    for (const std::string& l : c.lines) expected += l + "\n";
    EXPECT_NE(screen.find(expected), std::string::npos) << c.name << "\n" << screen;
    EXPECT_EQ(s.sim.video.cursor_shape(), (CursorShape{6, 7})) << c.name;
    if (!c.params.empty()) {
      std::ifstream in(s.sim.path("params.dat"), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image) << "file unchanged";
    }
  }
}

TEST(StartUp, MonochromeAdapterGetsItsCursorShapes) {
  SimSystem s;
  s.sim.machine.equipment = kVideoModeMono << kEquipVideoShift;
  s.sim.video.video_set_cursor_shape(11, 12);
  s.sim.machine.at(kStarted, [&s] {
    EXPECT_EQ(s.sim.video.cursor_shape(), (CursorShape{0x0B, 0x0C}));  // underline
  });
  end_after(s, kStarted + 500'000);
  run(s);
  EXPECT_EQ(s.sys.screen.block_cursor_shape, 0x000C);
  EXPECT_EQ(s.sim.video.cursor_shape(), (CursorShape{11, 12})) << "start-up shape restored";
}

TEST(Restart, ReloadsTheFileAndEndsInTheSameStateEveryTime) {
  SimSystem s;
  int restarts = 0;
  std::function<void()> again = [&] {
    // Calls 1 to 50 each restart the program, and call 51 falls through and sets the flag, hence
    // the 51 expected below.
    if (++restarts <= 50) {
      s.sys.settings().record().auto_wrap = 1;  // changed since the last store: the restart drops it
      s.sys.term().scroll_top = 5;
      s.sys.term().key_table = KeyTableId::kAnsiKeypad;
      // The next round has to be scheduled before the restart, because restart_terminal leaves by
      // unwinding and does not return here. For the same reason the terminate line is not reached
      // in the first 50 rounds.
      s.sim.machine.at(100'000, again);
      s.sys.frame.restart_terminal();
    }
    s.sim.machine.terminate = true;
  };
  s.sim.machine.at(kStarted, again);
  run(s);
  EXPECT_EQ(restarts, 51);
  EXPECT_EQ(s.sys.settings().record().auto_wrap, 0);
  EXPECT_EQ(s.sys.term().scroll_top, 0);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiNormal);
  // If a later installation had taken the program's own handler for the one to put back, the port
  // would not end with a null handler after 50 restarts.
  EXPECT_EQ(s.sim.serial.ports[0].handler, nullptr) << "released back to the vector found first";
}

TEST(Restart, TheHostsResetKeepsWhatItSentAfterItAndTheKeyDropsWhatWaits) {
  SimSystem s;
  // The literal is split before the "c" because c is a hex digit and would otherwise be read as
  // part of the \x1b escape. "before" is cleared by the reset, and MENU is what was still waiting
  // in the ring behind it.
  s.sim.machine.at(kStarted, [&s] { s.host("before\x1b" "cMENU\r\n"); });
  s.sim.machine.at(kStarted + 500'000, [&s] {
    EXPECT_EQ(s.row(0)[0], '\xDA') << "the help box after the reset";
    EXPECT_EQ(s.row(5), "MENU");
    // The bytes are put in the ring and the restart follows within the same event, so the main
    // loop has no chance to show them first.
    s.host("dropped");
    s.sys.frame.restart_terminal();  // Ctrl-F10
  });
  s.sim.machine.at(kStarted + 1'000'000, [&s] {
    EXPECT_EQ(s.row(5), "");
    EXPECT_TRUE(s.sys.serial.rx_empty());
    s.sim.machine.terminate = true;
  });
  run(s);
}

TEST(Restart, ReinstallAndRedrawHelpReenterLater) {
  SimSystem s;
  s.sim.machine.at(kStarted, [&s] {
    s.sys.settings().record().auto_wrap = 1;
    // Still unread when the re-entry comes; the empty ring and the redrawn box are checked in the
    // next event.
    s.host("text that stays in the ring");
    s.sys.frame.reinstall_and_redraw();
  });
  s.sim.machine.at(kStarted + 100'000, [&s] {
    EXPECT_EQ(s.sys.settings().record().auto_wrap, 1) << "Alt-R does not reload the settings";
    EXPECT_EQ(s.row(0)[0], '\xDA');
    EXPECT_TRUE(s.sys.serial.rx_empty());
    // Moved away from {5, 0} first, so that finding the cursor there again shows that the box was
    // really redrawn.
    s.sim.video.video_set_cursor(10, 10);
    s.sys.frame.redraw_help_screen();
  });
  s.sim.machine.at(kStarted + 200'000, [&s] {
    EXPECT_EQ(s.cursor(), (CursorPos{5, 0}));
    s.sim.machine.terminate = true;
  });
  run(s);
}

// What the host and the user can change in the terminal state, then each of the four resets:
// afterwards every field has its start-up value, and the help box is plain text on the screen
// from row 0.
TEST(Restart, EveryResetStartsTheTerminalStateAfresh) {
  // The printer controller is switched on last, since from then on what the host sends goes to the
  // printer and not to the terminal. Literals are split where a hex digit follows an escape, as in
  // ESC 7.
  const std::string changes =
      "\x1b(0\x1b)0\x0E"     // line drawing in G0 and G1, G1 shifted in
      "\x1b[1;7m\x1b" "7"     // bold reverse, saved with the cursor
      "\x1b[2h\x1b[1;4q"      // keyboard locked, LEDs 1 and 4
      "\x1b[?1h\x1b=\x1b[4h"  // cursor keys, keypad application, insert mode
      "\x1b[5;10r\x1b[?6h"    // a region and origin mode
      "\x1b[?5i\x1b[5i";      // auto print, printer controller mode
  const struct {
    const char* name;
    // The changes lock the keyboard, so the three resets by key also show that these keys still
    // act while it is locked.
    std::function<void(SimSystem&)> reset;
  } resets[] = {
      {"ESC c", [](SimSystem& s) { s.host("\x1b" "c"); }},
      {"Ctrl-F10", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kCtrlF10); }},
      {"Alt-R", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kAltR); }},
      {"Alt-T", [](SimSystem& s) { s.sim.keyboard.press_extended(PcKey::kAltT); }},
  };
  for (const auto& r : resets) {
    SimSystem s;
    s.sim.machine.equipment = 1 << kEquipPrinterShift | kVideoMode80Colour << kEquipVideoShift;
    s.sim.printers.configured = 1;
    s.sim.machine.at(kStarted, [&] {
      s.host(changes);
      // The delay counts from this event, which gives the main loop half a second to interpret the
      // changes before the reset.
      s.sim.machine.at(500'000, [&] {
        // Guards against a pass without any change having been made. As this mode is set by the
        // last sequence of the string, finding it on means that the ones before it have been read
        // too.
        ASSERT_EQ(s.sys.term().printer_controller, 1) << r.name;
        r.reset(s);
      });
    });
    // A second and a half after the reset, enough for the program to re-enter and draw the box.
    s.sim.machine.at(kStarted + 2'000'000, [&] {
      const TerminalState& t = s.sys.term();
      EXPECT_EQ(t.g0_set, kAsciiSet) << r.name;
      EXPECT_EQ(t.g1_set, kAsciiSet) << r.name;
      EXPECT_EQ(t.active_set, CharsetSlot::kG0) << r.name;
      EXPECT_EQ(t.current_attr, 0x07) << r.name;
      EXPECT_EQ(t.normal_attr, 0x07) << r.name;
      EXPECT_EQ(t.reverse_attr, 0x70) << r.name;
      EXPECT_EQ(t.key_table, KeyTableId::kAnsiNormal) << r.name;
      EXPECT_EQ(t.scroll_top, 0) << r.name;
      // Rows count from 0 and row 24 is the status line, so the full region is rows 0 to 23.
      EXPECT_EQ(t.scroll_bottom, 23) << r.name;
      EXPECT_EQ(t.origin_top, 0) << r.name;
      EXPECT_EQ(t.origin_bottom, 23) << r.name;
      EXPECT_EQ(t.keyboard_locked, 0) << r.name;
      EXPECT_EQ(t.auto_print, 0) << r.name;
      EXPECT_EQ(t.printer_controller, 0) << r.name;
      EXPECT_EQ(t.cursor_key_mode, 0) << r.name;
      EXPECT_EQ(t.insert_mode, 0) << r.name;
      EXPECT_EQ(t.led_state, 0) << r.name;
      // The changes saved a cursor with ESC 7; a reset must forget it, or a later restore would
      // bring back the old bold reverse attribute.
      EXPECT_EQ(t.saved_cursor.saved_attr, kNothingSaved) << r.name;
      EXPECT_EQ(s.row(0), "\xDA" + std::string(25, '\xC4') + "\xBF") << r.name;
      EXPECT_EQ(s.sim.video.cell(0, 0).attr, 0x07) << r.name;
      const std::string status = s.row_text(24);
      EXPECT_EQ(status.substr(14, 10), std::string(10, ' ')) << r.name << ": no KBD LOCKED";
      EXPECT_EQ(status.substr(40, 3), "   ") << r.name << ": no keypad, XOFF or auto print mark";
      EXPECT_EQ(status.substr(70, 8), std::string(8, ' ')) << r.name << ": no LEDs";
      // Printer controller mode was on when the reset came, so a box drawn before the mode was
      // cleared would turn up in this output.
      EXPECT_EQ(s.sim.printers.output[0], "") << r.name << ": the help box is not printed";
      s.sim.machine.terminate = true;
    });
    run(s);
  }
}

// Under origin mode the addressing range is part of the screen; a restart and the end clear
// all of rows 0-23 all the same.
TEST(Restart, ClearsTheWholeScreenUnderOriginMode) {
  // The sequences count rows from 1: the texts land on rows 0 and 23, and the region is rows 4 to
  // 9. A clear confined to that region would leave both texts standing.
  const std::string text_and_origin = "\x1b[1;1Htop row\x1b[24;1Hbottom row\x1b[5;10r\x1b[?6h";
  for (const bool terminate : {false, true}) {
    SimSystem s;
    const auto whole_screen_clear = [&] {
      if (terminate) {
        EXPECT_EQ(s.row(0), "");
        EXPECT_EQ(s.row(1), "ZARIN Terminated...");
      } else {
        EXPECT_EQ(s.row(0), "\xDA" + std::string(25, '\xC4') + "\xBF") << "the help box from row 0";
      }
      // Starts below the help box, which covers rows 0 to 4, and reaches row 23, where "bottom
      // row" stood.
      for (int r = 5; r <= 23; ++r) EXPECT_EQ(s.row(r), "") << "row " << r << (terminate ? " at the end" : "");
    };
    s.sim.machine.at(kStarted, [&] {
      s.host(text_and_origin);
      s.sim.machine.at(500'000, [&] {
        ASSERT_EQ(s.row(23), "bottom row");
        // This unwinds out of the event and does not return, so the reset and the nested check
        // below belong to the restart pass; the terminating pass is checked after the run.
        if (terminate) s.sys.frame.terminate_program();
        s.host("\x1b" "c");
        s.sim.machine.at(500'000, [&] {
          whole_screen_clear();
          s.sim.machine.terminate = true;
        });
      });
    });
    run(s);
    if (terminate) whole_screen_clear();
  }
}

TEST(Termination, ClosesCaptureClearsAndPutsTheScreenBackToNormal) {
  SimSystem s;
  s.sim.machine.at(kStarted, [&s] {
    // Set in the record without being stored. It gives the end a reversed screen to put back to
    // normal, along with an open capture and page 1 on display.
    s.sys.settings().record().screen_reverse = 1;
    s.sys.capture.capture_active = 1;
    s.sim.video.video_set_page(1);
    s.sys.frame.terminate_program();
  });
  run(s);
  EXPECT_EQ(s.sys.capture.capture_active, 0);
  EXPECT_EQ(s.sim.video.displayed_page(), 0);
  EXPECT_EQ(s.sim.video.cell(10, 10), (Cell{' ', 0x07}));
  EXPECT_EQ(s.row(1), "ZARIN Terminated...");
  std::ifstream in(s.sim.path("params.dat"), std::ios::binary);
  // The record was changed to 1 in memory, but the file written at the first start must still hold
  // 0.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {})[2], 0) << "not stored at the end";
}

TEST(Termination, ASignalDuringTheBannerEndsInOrder) {
  SimSystem s;
  // The signal is there before the program starts and no key is typed, so the banner's wait must
  // serve it by itself; otherwise the run would not come back.
  s.sim.machine.terminate = true;
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_EQ(s.row(1), "ZARIN Terminated...");
}

TEST(MainLoop, IdlesUntilTheNextClockRedraw) {
  SimSystem s;
  end_after(s, 60'000'000);
  const long before = s.sim.machine.waits;
  run(s);
  // About one wait per clock redraw (0.88 s), not a spin; the first start's message wait
  // takes a few more.
  EXPECT_LT(s.sim.machine.waits - before, 60 * 2);
  // At 0.88 s for each redraw, 60 s hold about 68 of them. Fewer than 60 waits would mean that the
  // clock is redrawn too seldom, and 120 or more that the loop wakes without need.
  EXPECT_GT(s.sim.machine.waits - before, 60);
}

}  // namespace
}  // namespace zarin::test
