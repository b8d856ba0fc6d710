// The shell key on the sim machine: what the terminal looks like while the command processor
// runs, the line let go meanwhile and installed again after, the screen back exactly, and the
// error text of a command processor that cannot be loaded.
#include <gtest/gtest.h>

#include <string>

#include "../setup/setup_script.h"
#include "started_system.h"
#include "frame/dos_shell.h"

namespace zarin::test {
namespace {


// What was on the far end's side before the program took the port over.
struct PreviousHandler : SerialReceiver {
  // The bodies do nothing because the test only compares the address of this object with the
  // port's handler.
  void serial_interrupt(uint8_t, uint8_t) override {}
  void serial_interrupt_run(const uint8_t*, const uint8_t*, std::size_t) override {}
  std::size_t serial_room(bool) override { return 0; }
};

struct Running : StartedSystem {
  Running() {
    sys.frame.command_processor_path = "/bin/sh";
    host("host text on the first row\r\nand on the second");
    drain();
    // Away from the end of the host text, which is row 1, column 17, and from the home position,
    // so a restored cursor cannot be mistaken for either.
    sim.video.video_set_cursor(5, 21);
    sys.status.status_line_redraw();
  }
  SimPort& port() { return sim.serial.ports[0]; }
  // The shell runs to its end inside this one poll, so hooks and timed callbacks must be set
  // before the call, and checks can follow it directly.
  void alt_f() {
    sim.keyboard.press_extended(PcKey::kAltF);
    sys.keys.poll_keyboard();
  }
};

TEST(DosShell, RunsTheCommandProcessorWithTheLineLetGoAndPutsEverythingBack) {
  Running s;
  const TextVideo::Page before = s.page0();
  bool blank = true;
  // A position off the screen, so the later comparison fails if the hook never ran.
  CursorPos cursor_then{99, 99};
  bool released = false;
  s.sim.machine.while_command_runs = [&] {
    for (int r = 0; r < kRows; ++r) blank = blank && s.row(r).empty();
    cursor_then = s.cursor();
    released = s.port().handler == nullptr && !s.port().receive_enabled;
    // These bytes must leave no trace: afterwards the page equals the earlier copy and the receive
    // ring is empty.
    s.host("sent while out");  // nobody is there to take it
  };
  // Set so that a reset can be seen: the page comes back as it was, but this terminal mode must
  // return to 0.
  s.sys.term().insert_mode = 1;
  s.alt_f();
  EXPECT_EQ(s.sim.machine.commands_run, std::vector<std::string>{"/bin/sh"});
  EXPECT_TRUE(blank) << "the screen and the status row are cleared for the command processor";
  EXPECT_EQ(cursor_then, (CursorPos{0, 0}));
  EXPECT_TRUE(released) << "the vector found at start-up is back while the program is out";

  EXPECT_TRUE(s.page0() == before) << "the screen comes back exactly";
  EXPECT_EQ(s.cursor(), (CursorPos{5, 21}));
  EXPECT_EQ(s.sys.term().insert_mode, 0) << "the handlers are installed as at start-up";
  EXPECT_EQ(s.port().handler, &s.sys.serial);
  EXPECT_TRUE(s.sys.serial.rx_empty());
  EXPECT_EQ(beeps(s), 0);

  s.host("back");
  s.drain();
  // The text starts at the restored cursor, hence 21 blanks in front of it.
  EXPECT_EQ(s.row(5), std::string(21, ' ') + "back") << "received data shows again";
}

TEST(DosShell, LeavingAfterTheShellPutsBackTheHandlerFoundAtStartUp) {
  SimSystem s;
  PreviousHandler previous;
  // Must be in place before run(), since start-up is when the program notes the handler it finds.
  s.sim.serial.ports[0].handler = &previous;
  s.sim.keyboard.type("x");
  s.sim.keyboard.press_extended(PcKey::kAltF);
  // The second trip checks that reinstalling after the first did not lose the handler to be put
  // back at the end.
  s.sim.keyboard.press_extended(PcKey::kAltF);
  s.sim.machine.at(10'000'000, [&] { s.sim.machine.terminate = true; });
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_EQ(s.sim.machine.commands_run.size(), 2u);
  EXPECT_EQ(s.sim.serial.ports[0].handler, &previous);
}

TEST(DosShell, ACommandProcessorThatCannotBeLoadedGivesItsErrorCode) {
  struct Case {
    uint8_t error;
    const char* text;
  };
  const Case cases[] = {
      {2, "The Command processor could not be loaded. Error 02."},
      {8, "The Command processor could not be loaded. Error 08."},
      {31, "The Command processor could not be loaded. Error 31."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Running s;
    const TextVideo::Page before = s.page0();
    s.sim.machine.command_result = c.error;
    std::string shown;
    bool still_waiting = false;
    s.sim.machine.at(1'000'000, [&] { shown = s.row(1); });
    // Set only if the simulated time gets this far before alt_f returns, so a message shown for a
    // shorter time leaves it false.
    s.sim.machine.at(1'950'000, [&] { still_waiting = true; });
    s.alt_f();
    EXPECT_EQ(shown, c.text) << "on a line of its own below the home position";
    EXPECT_TRUE(still_waiting) << "shown for two seconds";
    EXPECT_EQ(beeps(s), 1);
    EXPECT_TRUE(s.page0() == before) << "the terminal comes back as after a shell";
    EXPECT_EQ(s.cursor(), (CursorPos{5, 21}));
    // A failed load must reinstall the line just as a finished shell does.
    EXPECT_EQ(s.port().handler, &s.sys.serial);
  }
}

TEST(DosShell, WithoutASaveBlockTheScreenComesBackClearedWithTheStatusLine) {
  Running s;
  const std::string status = s.row_text(kStatusRow);
  // With an empty block there is nowhere to keep the page, so the old text is lost and only the
  // status line is drawn anew.
  s.sys.frame.screen_save_block.clear();
  s.alt_f();
  for (int r = 0; r < kStatusRow; ++r) EXPECT_EQ(s.row(r), "") << r;
  EXPECT_EQ(s.row_text(kStatusRow), status);
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
}

}  // namespace
}  // namespace zarin::test
