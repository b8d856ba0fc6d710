// What a transfer does to the line and puts back: 8 data bits for its time (set up anew only
// once what was sent has left the port), and the orderly end during a transfer closing the file
// and restoring the line.
#include <gtest/gtest.h>

#include "faulty_files.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

constexpr uint8_t kSevenEven1200 = 0x9A;  // 1200 bit/s, even parity, 1 stop bit, 7 data bits
constexpr uint8_t kEightNone1200 = 0x83;

enum class Direction { kReceive, kTransmit };

// Runs a transfer of `data` with a scripted far end; hook runs as each block goes on the line.
void run_transfer(XmodemSim& s, Direction d, const std::string& data, const std::function<void(std::size_t)>& hook,
                  FileSystem* through = nullptr) {
  if (d == Direction::kReceive) {
    SimSender sender(s, data);
    sender.line = [&](std::size_t index, int, const std::string& packet) {
      hook(index);
      return packet;
    };
    s.receive('c', through);
  } else {
    SimReceiver receiver(s, true);
    receiver.answer = [&](std::size_t arrival, bool) {
      hook(arrival + 1);
      return std::string(1, static_cast<char>(xmodem::kAck));
    };
    s.transmit(data, through);
  }
}

void use_line(XmodemSim& s, uint8_t setting) {
  s.sys.settings().record().line_setting = setting;
  s.sys.frame.install_handlers();
}

TEST(XmodemLine, ASevenBitLineRunsAtEightBitsForTheTransfer) {
  for (const Direction d : {Direction::kReceive, Direction::kTransmit}) {
    SCOPED_TRACE(d == Direction::kReceive ? "receive" : "transmit");
    XmodemSim s;
    use_line(s, kSevenEven1200);
    SimPort& port = s.sim.serial.ports[0];
    const int before = port.initialisations;
    bool eight_bits_during = true;
    const std::string data = random_bytes(3 * 128, 21);
    run_transfer(s, d, data, [&](std::size_t index) {
      eight_bits_during = eight_bits_during && port.line_setting == kEightNone1200;
      if (index == 2) port.undrained = 4;  // the last block's answers are still going out at the end
    });
    EXPECT_TRUE(eight_bits_during);
    EXPECT_TRUE(s.shows("TYPE CTRL-X to CANCEL\n\nSwitching to 8 data bits for XMODEM transfer.\n")) << s.screen();
    EXPECT_EQ(s.sys.settings().record().line_setting, kSevenEven1200);
    EXPECT_EQ(port.line_setting, kSevenEven1200);
    EXPECT_EQ(port.initialisations, before + 2);
    EXPECT_EQ(port.undrained, 0);
    EXPECT_EQ(port.undrained_at_initialise.back(), 0) << "set up anew before the output drained";
    EXPECT_TRUE(port.receive_enabled);
  }
}

TEST(XmodemLine, AnEightBitLineIsLeftAsItIs) {
  for (const Direction d : {Direction::kReceive, Direction::kTransmit}) {
    XmodemSim s;
    use_line(s, kEightNone1200 | 0x04);  // two stop bits are switched too
    SimPort& port = s.sim.serial.ports[0];
    int initialisations = port.initialisations;
    run_transfer(s, d, "x", [](std::size_t) {});
    EXPECT_EQ(port.initialisations, initialisations + 2);

    use_line(s, kEightNone1200);
    initialisations = port.initialisations;
    run_transfer(s, d, "x", [](std::size_t) {});
    EXPECT_EQ(port.initialisations, initialisations);
    EXPECT_EQ(port.line_setting, kEightNone1200);
  }
}

// SIGTERM during the transfer ends the program, and Ctrl-C typed then cancels the transfer as
// Ctrl-X does; either way the file is closed, the line set back and transparent receive
// switched off.
TEST(XmodemLine, TheEndOfTheProgramOrCtrlCDuringATransferPutsEverythingBack) {
  for (const Direction d : {Direction::kReceive, Direction::kTransmit}) {
    for (const bool signal : {true, false}) {
      SCOPED_TRACE(std::string(d == Direction::kReceive ? "receive, " : "transmit, ") + (signal ? "SIGTERM" : "Ctrl-C"));
      XmodemSim s;
      use_line(s, kSevenEven1200);
      FaultyFiles files(s.sim.platform.files);
      bool ended = false;
      try {
        run_transfer(
            s, d, random_bytes(6 * 128, 22),
            [&](std::size_t index) {
              if (index != 3) return;
              if (signal) s.sim.machine.terminate = true;
              else s.sim.keyboard.type("\x03");
            },
            &files);
      } catch (const TerminationRequest&) {
        ended = true;
      }
      EXPECT_EQ(ended, signal);
      EXPECT_EQ(s.shows("Aborted from Keyboard"), !signal) << s.screen();
      EXPECT_EQ(files.closes, 1);
      EXPECT_EQ(s.sys.settings().record().line_setting, kSevenEven1200);
      EXPECT_EQ(s.sim.serial.ports[0].line_setting, kSevenEven1200);
      EXPECT_EQ(s.sys.settings().record().transparent_receive, 0);
      EXPECT_EQ(s.shows("XMODEM Terminated"), !signal) << "the transfer's own end";
    }
  }
}

}  // namespace
}  // namespace zarin::test
