// The real program in tmux: Ctrl-C typed at a prompt, on a local screen or during a transfer
// cancels that command and the session goes on, the host still there; on the terminal screen
// it goes to the host. The program ends by Ctrl-F8 and by the signals, from a prompt too.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

class CancelKeysInTmux : public TransferInTmux {
 protected:
  // Opens a command with its keys, presses Ctrl-C in it, and checks that the terminal screen
  // and the host are back: the status line is on line, and the host's text and the user's
  // keys go through.
  void cancel(TmuxSession& p, RecordingHost& host, const std::string& keys, const std::string& shown, int n) {
    p.keys(keys);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(shown); })) << "not open: " << p.screen_text();
    p.keys("C-c");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "ON LINE"); })) << p.screen_text();
    ASSERT_FALSE(p.ended()) << "the program goes on";
    const std::string marker = "still here " + std::to_string(n);
    ASSERT_TRUE(host.send("\r\n" + marker));
    EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows(marker); })) << "the host's text is shown: " << p.screen_text();
    const std::string typed = std::to_string(n % 10);
    p.keys(typed);
    EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received().find(typed) != std::string::npos; }))
        << "keys reach the host";
  }
};

TEST_F(CancelKeysInTmux, CtrlCLeavesEachPromptAndScreenAndTheSessionGoesOn) {
  const struct {
    const char* name;
    const char* keys;   // tmux keys that open it
    const char* shown;  // a text it shows while open
  } kCases[] = {
      {"the Ctrl-F3 prompt", "C-F3", "Enter Name of the PC File to Receive"},
      {"the Ctrl-F3 prompt, a name typed", "C-F3 c a p", "Enter Name of the PC File to Receive"},
      {"the Ctrl-F4 prompt", "C-F4", "Enter Name of the PC File to Transmit"},
      {"the Ctrl-F2 prompt", "C-F2", "Enter new default directory"},
      {"SETUP A", "C-F1", "ZARIN SETUP A"},
      {"SETUP B", "C-F1 5", "ZARIN SETUP B"},
      {"the macro editor", "M-k", "ZARIN Macro Keys"},
      {"the dialing directory", "C-F9", "ZARIN Dialing Directory"},
      {"help", "M-h", "ZARIN HELP"},
  };
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    cancel(p, host, c.keys, c.shown, ++n);
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(fs::exists(dir_ / "cap")) << "the cancelled name was not taken";
  EXPECT_EQ(host.received().find('\x03'), std::string::npos) << "no Ctrl-C reached the host";

  p.keys("C-c");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received().find('\x03') != std::string::npos; }))
      << "on the terminal screen Ctrl-C goes to the host";
  EXPECT_FALSE(p.ended());
}

// The transmitter waits for the receiver's start character; Ctrl-C ends the wait as Ctrl-X
// does: the receiver is told by CAN and the cancel sequence begins (its silences, which take
// seconds, are the sim machine's to test).
TEST_F(CancelKeysInTmux, CtrlCCancelsAnXmodemTransfer) {
  std::ofstream(dir_ / "up.bin") << "some bytes to send";
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys("up.bin=x Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Holding for NAK or CRC Code"); })) << p.screen_text();
  p.keys("C-c");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("Aborted from Keyboard"); })) << p.screen_text();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received().find('\x18') != std::string::npos; }))
      << "the receiver is told by CAN";
  EXPECT_FALSE(p.ended()) << "the program goes on";
}

// A termination signal while a prompt or a local screen waits for a key ends the program the
// orderly way: the capture in progress is closed with what was received.
TEST_F(CancelKeysInTmux, SigtermAtAPromptOrALocalScreenEndsTheProgramInOrder) {
  const struct {
    const char* keys;
    const char* shown;
  } kCases[] = {
      {"C-F2", "Enter new default directory"},
      {"C-F1", "ZARIN SETUP A"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    fs::remove(dir_ / "cap.txt");
    RecordingHost host(dir_);
    TmuxSession p(command(host.command()));
    start(p);
    start_capture(p, "cap.txt");
    ASSERT_TRUE(host.send("\r\nthe captured line\r\n"));
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("the captured line"); }));
    p.keys(c.keys);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(c.shown); }));
    ASSERT_EQ(kill(p.pane_pid(), SIGTERM), 0);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
    EXPECT_TRUE(p.shows("ZARIN Terminated..."));
    EXPECT_EQ(read_file(dir_ / "cap.txt").substr(0, 19), "the captured line\r\n");
  }
}

}  // namespace
}  // namespace zarin::test
