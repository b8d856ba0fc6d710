// The linux machine: its wait (what ends it, what it keeps, drawing before it sleeps) and the
// command processor run on the user's terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/linux/host_signals.h"
#include "platform/linux/linux_machine.h"
#include "platform/linux/presenter.h"
#include "platform/linux/terminal_keyboard.h"
#include "platform/linux/wake.h"
#include "pty_terminal.h"

namespace zarin {
namespace {

using std::chrono::steady_clock;

// Long enough that a wait which is not ended early would make the test fail, not just slow.
constexpr unsigned kLongWait = 6000;  // hundredths
constexpr auto kWellBeforeTheEnd = std::chrono::seconds(30);

struct Utf8 {
  Utf8() { use_utf8_locale(); }
};

struct MachineOnPty : ::testing::Test {
  Utf8 locale;
  test::PtyTerminal pty;
  TextVideo video;
  WakeSignal wake;
  HostSignals signals{wake};
  Presenter presenter{pty.out(), pty.in(), PresenterOptions{false, "xterm-256color"}};
  TerminalKeyboard keyboard{pty.slave(), KeyDecoder()};
  LinuxMachine machine{video, presenter, keyboard, wake, signals, 0};

  MachineOnPty() {
    keyboard.set_machine(machine);
    machine.draw_now();
    pty.drain();
  }
  // Runs a wait and tells whether it ended well before its deadline.
  bool ended_early(unsigned wake_on) {
    const auto start = steady_clock::now();
    machine.wait(wake_on, kLongWait);
    return steady_clock::now() - start < kWellBeforeTheEnd;
  }
};

TEST_F(MachineOnPty, TypedKeyEndsAKeyWait) {
  pty.type("a");
  EXPECT_TRUE(ended_early(kWakeOnKey));
  ASSERT_TRUE(keyboard.key_available());
  EXPECT_EQ(keyboard.read_key(), 'a');
  EXPECT_FALSE(keyboard.key_available());
}

// Shift-F12 queues no key, but the status line must show SCR at once: the wait ends.
TEST_F(MachineOnPty, ScrollLockKeyEndsAKeyWait) {
  pty.type("\x1b[24;2~");  // Shift-F12 from an xterm
  EXPECT_TRUE(ended_early(kWakeOnKey));
  EXPECT_TRUE(keyboard.shift_state() & kScrollLock);
  EXPECT_FALSE(keyboard.key_available());
  pty.type("\x1b[24;2~");
  EXPECT_TRUE(ended_early(kWakeOnKey));
  EXPECT_FALSE(keyboard.shift_state() & kScrollLock);
}

TEST_F(MachineOnPty, LoneEscapeArrivesAfterItsDelay) {
  pty.type("\x1b");
  EXPECT_TRUE(ended_early(kWakeOnKey));
  ASSERT_TRUE(keyboard.key_available());
  EXPECT_EQ(keyboard.read_key(), 0x1B);
}

TEST_F(MachineOnPty, KeysTypedDuringOtherWaitsAreKept) {
  pty.type("b");
  machine.wait(kWakeOnReceive, 5);
  ASSERT_TRUE(keyboard.key_available());
  EXPECT_EQ(keyboard.read_key(), 'b');
}

TEST_F(MachineOnPty, ReceiverWakeEndsAReceiveWait) {
  std::thread receiver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wake.notify();
    wake.notify();  // a second notify before the waiter drained costs nothing
  });
  EXPECT_TRUE(ended_early(kWakeOnReceive));
  receiver.join();
  machine.wait(0, 1);  // the second notify left nothing behind that would wake again
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wake.notify();
  });
  EXPECT_TRUE(ended_early(kWakeOnReceive));
  late.join();
}

TEST_F(MachineOnPty, TerminationSignalEndsEveryWait) {
  EXPECT_FALSE(machine.termination_requested());
  raise(SIGTERM);
  EXPECT_TRUE(machine.termination_requested());
  EXPECT_TRUE(ended_early(kWakeOnKey | kWakeOnReceive));
  EXPECT_TRUE(ended_early(0));
  EXPECT_EQ(keyboard.read_key(), 0) << "a key reader left waiting gets Ctrl-Break, which no reader acts on";
  EXPECT_EQ(keyboard.read_key(), 0);
}

TEST_F(MachineOnPty, ClosedTerminalEndsTheProgram) {
  pty.hang_up();
  EXPECT_TRUE(ended_early(kWakeOnKey));
  EXPECT_TRUE(machine.termination_requested());
}

TEST_F(MachineOnPty, WaitDrawsFirstAndIdleWaitsWriteNothing) {
  video.set_cell(4, 4, Cell{0x01, 0x07});
  machine.wait(0, 0);
  EXPECT_NE(pty.drain().find("\xE2\x98\xBA"), std::string::npos) << "the smiley";
  for (int i = 0; i < 5; ++i) machine.wait(kWakeOnKey | kWakeOnReceive, 2);
  EXPECT_EQ(pty.drain(), "");
}

// The host's echo of a key comes right after a frame of something else (here the status
// clock): it is drawn before the wait sleeps, not a frame interval later.
TEST_F(MachineOnPty, OutputAfterAQuietSpellIsDrawnAtOnce) {
  video.set_cell(24, 70, Cell{'9', 0x07});
  machine.draw_now();
  pty.drain();
  wake.notify();  // the receiver handed over the echo ...
  video.set_cell(3, 3, Cell{'e', 0x07});  // ... and it was interpreted
  machine.wait(kWakeOnKey, 0);
  EXPECT_NE(pty.drain().find('e'), std::string::npos);
}

// A host that answers keys faster than a frame interval: each echo is drawn as soon as it is
// interpreted, though a frame of output went out just before. A receive wait that finds bytes
// handed over ends for them to be interpreted first.
TEST_F(MachineOnPty, EchoRightAfterAFrameOfOutputIsDrawnOnceInterpreted) {
  for (const char echo : {'x', 'e'}) {
    std::this_thread::sleep_for(FramePacing::kStreamGap);  // an echo, not the rest of a stream
    wake.notify();
    machine.wait(kWakeOnReceive, 0);
    video.set_cell(3, 3, Cell{static_cast<uint8_t>(echo), 0x07});
    machine.wait(kWakeOnReceive | kWakeOnKey, 0);
    EXPECT_NE(pty.drain().find(echo), std::string::npos) << echo;
  }
}

TEST_F(MachineOnPty, FramesAreDrawnFromTheMainLoopWhenDue) {
  video.set_cell(4, 4, Cell{'Z', 0x07});
  std::this_thread::sleep_for(LinuxMachine::kFrameInterval);
  for (int i = 0; i < 100; ++i) machine.tick();
  EXPECT_NE(pty.drain().find('Z'), std::string::npos);
}

TEST_F(MachineOnPty, CommandProcessorRunsAndTheScreenIsDrawnAgain) {
  char tmpl[] = "/tmp/zarin-shell-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string shell = dir + "/shell";
  const std::string mark = dir + "/ran";
  { std::ofstream(shell) << "#!/bin/sh\necho \"$#\" > " << mark << "\n"; }
  chmod(shell.c_str(), 0755);
  { std::ofstream(dir + "/plain") << "not a program\n"; }

  video.set_cell(0, 0, Cell{'S', 0x07});
  machine.draw_now();
  pty.drain();
  EXPECT_EQ(machine.run_command_processor(shell), 0);
  std::ifstream ran(mark);
  std::string args;
  std::getline(ran, args);
  EXPECT_EQ(args, "0") << "started without arguments";
  EXPECT_NE(pty.drain().find('S'), std::string::npos) << "the whole screen comes back";

  EXPECT_EQ(machine.run_command_processor(dir + "/missing"), 2);
  EXPECT_EQ(machine.run_command_processor(dir + "/plain"), 2) << "not executable";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zarin
