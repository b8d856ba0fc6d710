// Start-up, the environment rules, the early exits, restart and termination.
#include <gtest/gtest.h>

#include <fstream>

#include "sim_system.h"

namespace zarin::test {
namespace {

constexpr uint8_t kAnyKey = 'x';
// The first start creates the three data files, each with a message that stands two seconds.
constexpr uint64_t kStarted = 8'000'000;

// Starts the program: the banner's key is typed, and the run ends when the test's events stop.
int run(SimSystem& s) {
  s.sim.keyboard.type(std::string(1, kAnyKey));
  return s.sys.run();
}

void end_after(SimSystem& s, uint64_t us) {
  s.sim.machine.at(us, [&s] { s.sim.machine.terminate = true; });
}

TEST(StartUp, EnvironmentGivesCommandProcessorAndDataDirectory) {
  const std::string long_value(65, 'a');
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::string command_processor;
    std::string data_directory;  // "CWD" stands for the absolute current directory plus "/"
  } cases[] = {
      {"nothing set", {}, "/bin/sh", "CWD"},
      {"shell from SHELL", {"SHELL=/bin/bash"}, "/bin/bash", "CWD"},
      {"COMSPEC overrides SHELL", {"SHELL=/bin/bash", "COMSPEC=/bin/dash"}, "/bin/dash", "CWD"},
      {"first match wins", {"COMSPEC=/a", "COMSPEC=/b"}, "/a", "CWD"},
      {"names are case-sensitive", {"comspec=/x", "zarin=/y"}, "/bin/sh", "CWD"},
      {"a longer name is no match", {"XZARIN=/y"}, "/bin/sh", "CWD"},
      {"directory gets a slash", {"ZARIN=/data/term"}, "/bin/sh", "/data/term/"},
      {"slash kept", {"ZARIN=/data/"}, "/bin/sh", "/data/"},
      {"empty value stays empty", {"ZARIN="}, "/bin/sh", ""},
      {"too long is not taken", {"ZARIN=" + long_value, "COMSPEC=" + long_value}, "", ""},
      {"64 characters are taken", {"ZARIN=/" + std::string(63, 'd')}, "/bin/sh", "/" + std::string(63, 'd') + "/"},
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.machine.env = c.env;
    s.sys.frame.data_directory = "unset";
    end_after(s, 0);
    run(s);
    const std::string expected_dir = c.data_directory == "CWD" ? s.sim.dir + "/" : c.data_directory;
    EXPECT_EQ(s.sys.frame.command_processor_path, c.command_processor) << c.name;
    EXPECT_EQ(s.sys.frame.data_directory, expected_dir) << c.name;
  }
}

TEST(StartUp, ShowsTheBannerWaitsForAKeyThenTheHelpBox) {
  SimSystem s;
  s.sim.machine.at(1'000'000, [&s] {
    EXPECT_EQ(s.row(0), std::string(20, ' ') + "*****  ZARIN  VT100/102 Emulator  *****");
    EXPECT_EQ(s.row(5), "Press any key to continue....");
    EXPECT_FALSE(s.sim.keyboard.key_available()) << "the banner's key was read";
  });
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
  s.sim.machine.at(kStarted + 500'000, [&s] { EXPECT_EQ(s.row(5), "hello"); });
  run(s);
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
    std::string image(reinterpret_cast<const char*>(built_in_settings().bytes()), kSettingsSize);
    image[160] = static_cast<char>(0x80);
    if (!c.params.empty()) std::ofstream(s.sim.path("params.dat"), std::ios::binary) << image;
    s.sim.video.video_set_cursor_shape(6, 7);
    EXPECT_EQ(run(s), 1) << c.name;
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += s.row(r) + "\n";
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
    if (++restarts <= 50) {
      s.sys.settings().auto_wrap = 1;  // changed since the last store: the restart drops it
      s.sys.term().scroll_top = 5;
      s.sys.term().key_table = KeyTableId::kAnsiKeypad;
      s.sim.machine.at(100'000, again);
      s.sys.frame.restart_terminal();
    }
    s.sim.machine.terminate = true;
  };
  s.sim.machine.at(kStarted, again);
  run(s);
  EXPECT_EQ(restarts, 51);
  EXPECT_EQ(s.sys.settings().auto_wrap, 0);
  EXPECT_EQ(s.sys.term().scroll_top, 0);
  EXPECT_EQ(s.sys.term().key_table, KeyTableId::kAnsiNormal);
  EXPECT_EQ(s.sim.serial.ports[0].handler, nullptr) << "released back to the vector found first";
}

TEST(Restart, TheHostsResetKeepsWhatItSentAfterItAndTheKeyDropsWhatWaits) {
  SimSystem s;
  s.sim.machine.at(kStarted, [&s] { s.host("before\x1b" "cMENU\r\n"); });
  s.sim.machine.at(kStarted + 500'000, [&s] {
    EXPECT_EQ(s.row(0)[0], '\xDA') << "the help box after the reset";
    EXPECT_EQ(s.row(5), "MENU");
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
    s.sys.settings().auto_wrap = 1;
    s.host("text that stays in the ring");
    s.sys.frame.reinstall_and_redraw();
  });
  s.sim.machine.at(kStarted + 100'000, [&s] {
    EXPECT_EQ(s.sys.settings().auto_wrap, 1) << "Alt-R does not reload the settings";
    EXPECT_EQ(s.row(0)[0], '\xDA');
    EXPECT_TRUE(s.sys.serial.rx_empty());
    s.sim.video.video_set_cursor(10, 10);
    s.sys.frame.redraw_help_screen();
  });
  s.sim.machine.at(kStarted + 200'000, [&s] {
    EXPECT_EQ(s.cursor(), (CursorPos{5, 0}));
    s.sim.machine.terminate = true;
  });
  run(s);
}

TEST(Termination, ClosesCaptureClearsAndPutsTheScreenBackToNormal) {
  SimSystem s;
  s.sim.machine.at(kStarted, [&s] {
    s.sys.settings().screen_reverse = 1;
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
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {})[2], 0) << "not stored at the end";
}

TEST(Termination, ASignalDuringTheBannerEndsInOrder) {
  SimSystem s;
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
  EXPECT_GT(s.sim.machine.waits - before, 60);
}

}  // namespace
}  // namespace zarin::test
