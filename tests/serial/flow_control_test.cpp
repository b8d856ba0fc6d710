// Automatic XON/XOFF: XOFF once when the ring fills to its level, XON when taking brings it
// down to the other, with the high and the low levels; nothing with auto XON/XOFF off.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "serial_fixture.h"

namespace zarin::test {
namespace {

struct Levels {
  uint8_t high_xoff_level;
  int xoff_at;
  int xon_at;
};

class FlowLevels : public testing::TestWithParam<Levels> {};

TEST_P(FlowLevels, SendsXoffOnceAtTheLevelAndXonWhenDrained) {
  const Levels& c = GetParam();
  InstalledLine line(c.high_xoff_level);
  line.host_bytes(c.xoff_at - 1);
  EXPECT_EQ(line.s.sent(), "");
  line.host_bytes(1);
  EXPECT_EQ(line.s.sent(), "\x13");
  // The host goes on sending: no second XOFF, up to the loss of bytes.
  line.host_bytes(2100);
  EXPECT_EQ(line.s.sent(), "\x13");
  EXPECT_EQ(line.serial().rx_count(), kRxMostWaiting);

  line.take(kRxMostWaiting - c.xon_at - 1);
  EXPECT_EQ(line.serial().rx_count(), c.xon_at + 1);
  EXPECT_EQ(line.s.sent(), "\x13");
  line.take(1);
  EXPECT_EQ(line.s.sent(), "\x13\x11");
  EXPECT_EQ(line.serial().rx.xoff_sent(), 0);
  line.take_all();
  EXPECT_EQ(line.s.sent(), "\x13\x11");
  EXPECT_TRUE(line.port().was_locked_on_write);

  // And again on the next filling.
  line.host_bytes(c.xoff_at);
  EXPECT_EQ(line.s.sent(), "\x13\x11\x13");
}

// Lines of text with renditions, at least this many bytes: the interpreter takes the text and
// the sequences in runs.
std::string lines_of_text(std::size_t at_least) {
  std::string text;
  constexpr std::string_view kLine = "the quick \x1b[1;7mbrown fox\x1b[m jumps over the lazy dog 0123456789\r\n";
  while (text.size() < at_least) text += kLine;
  return text;
}

// The interpreter takes a run of text at once; the XON must still go out when the fill comes
// down to its level, as with one take at a time (a run that carried the fill past the level
// would leave the host stopped for good).
TEST_P(FlowLevels, RunsOfTextMeetTheXonLevelAsSingleTakesDo) {
  const Levels& c = GetParam();
  InstalledLine line(c.high_xoff_level);
  line.port().receive(lines_of_text(kRxRingSize));
  ASSERT_EQ(line.s.sent(), "\x13");
  Emulator& emulator = line.sys().emulator;
  while (emulator.process_received_byte()) {
    const int waiting = line.serial().rx_count();
    ASSERT_EQ(line.s.sent(), waiting <= c.xon_at ? "\x13\x11" : "\x13") << waiting << " waiting";
  }
}

INSTANTIATE_TEST_SUITE_P(HighAndLow, FlowLevels,
                         testing::Values(Levels{1, kHighXoffLevel, kHighXonLevel},
                                         Levels{0, kLowXoffLevel, kLowXonLevel}));

TEST(FlowControl, OffSendsNeitherAndTheRingSimplyOverflows) {
  InstalledLine line;
  line.s.sys.settings().record().auto_xon_xoff = 0;
  line.s.sys.serial.publish_handler_settings();
  line.host_bytes(3000);
  EXPECT_EQ(line.serial().rx_count(), kRxMostWaiting);
  const std::string got = line.take_all();
  EXPECT_EQ(got.back(), '#');
  EXPECT_EQ(line.s.sent(), "");
  EXPECT_EQ(line.serial().rx.xoff_sent(), 0);
}

TEST(FlowControl, XonOwedGoesOutWhileTheHostHasStoppedUs) {
  InstalledLine line;
  test::set_host_xoff(line.serial(), line.sys().settings().record(), 1);
  line.host_bytes(kHighXoffLevel);
  line.take(kHighXoffLevel - kHighXonLevel);
  EXPECT_EQ(line.s.sent(), "\x13\x11");
  EXPECT_EQ(line.beeps(), 0);
}

TEST(FlowControl, LevelsFollowTheSetting) {
  InstalledLine line;
  line.s.sys.settings().record().high_xoff_level = 0;
  line.serial().apply_flow_levels();
  EXPECT_EQ(line.serial().rx.xoff_level(), kLowXoffLevel);
  EXPECT_EQ(line.serial().rx.xon_level(), kLowXonLevel);
  line.s.sys.settings().record().high_xoff_level = 1;
  line.serial().apply_flow_levels();
  EXPECT_EQ(line.serial().rx.xoff_level(), kHighXoffLevel);
  EXPECT_EQ(line.serial().rx.xon_level(), kHighXonLevel);
}

// The XON is owed but the transmitter is busy; while the consumer waits for it the host fills
// the ring to the level again and the handler stops it once more. The late XON must not undo
// that XOFF: it goes out when the ring drains the next time.
TEST(FlowControl, LateXonDoesNotUndoANewerXoff) {
  InstalledLine line;
  line.host_bytes(kHighXoffLevel);
  line.take(kHighXoffLevel - kHighXonLevel - 1);
  line.port().stuck = true;
  line.s.sim.machine.at(100000, [&] { line.host_bytes(kHighXoffLevel - kHighXonLevel); });
  line.s.sim.machine.at(300000, [&] { line.port().stuck = false; });
  line.take(1);  // down to the XON level
  EXPECT_EQ(line.s.sent(), "\x13\x13");
  EXPECT_EQ(line.serial().rx.xoff_sent(), 1);
  line.take(kHighXoffLevel - kHighXonLevel);
  EXPECT_EQ(line.s.sent(), "\x13\x13\x11");
}

// A receive context that can hold bytes back fills the ring up to the XOFF level, and past it
// only when it chooses to; room for less than a fair piece counts as none, and taking bytes
// down to half the limit signals it.
TEST(FlowControl, RoomStopsBelowTheLevelUntilTheReceiverGoesPastIt) {
  InstalledLine line;
  constexpr std::size_t kBelow = kHighXoffLevel - 1;
  auto room = [&](bool past_level) {
    InterruptsOff off(line.s.sim.serial);
    return line.serial().serial_room(past_level);
  };
  EXPECT_EQ(room(false), kBelow);
  EXPECT_EQ(room(true), kRxLossMarkAt);
  line.host_bytes(kBelow - 255);
  EXPECT_EQ(room(false), 0u) << "room for 255 counts as none";
  EXPECT_EQ(line.serial().rx.room_wanted_at(), kBelow / 2);
  line.host_bytes(255);
  EXPECT_EQ(room(true), kRxLossMarkAt - kBelow);
  line.host_bytes(kRxLossMarkAt - kBelow);
  EXPECT_EQ(line.s.sent(), "\x13");
  EXPECT_EQ(room(false), 0u) << "the XOFF is out: the whole ring counts, and it is full";
  EXPECT_EQ(line.serial().rx.room_wanted_at(), kRxLossMarkAt / 2);

  line.take(kRxLossMarkAt - kRxLossMarkAt / 2 - 1);
  EXPECT_EQ(line.port().room_signals, 0);
  line.take(1);
  EXPECT_EQ(line.port().room_signals, 1);
  EXPECT_EQ(line.serial().rx.room_wanted_at(), 0);
  EXPECT_EQ(room(false), kRxLossMarkAt - kRxLossMarkAt / 2u);
}

// The same for a receive context waiting for room: it is told once the fill is down to half.
TEST(FlowControl, RunsOfTextSignalRoomAsSingleTakesDo) {
  InstalledLine line;
  constexpr int kBelow = kHighXoffLevel - 1;
  line.port().receive(lines_of_text(kBelow - 255).substr(0, kBelow - 255));
  {
    InterruptsOff off(line.s.sim.serial);
    ASSERT_EQ(line.serial().serial_room(false), 0u);
  }
  Emulator& emulator = line.sys().emulator;
  while (emulator.process_received_byte()) {
    const int waiting = line.serial().rx_count();
    ASSERT_EQ(line.port().room_signals, waiting <= kBelow / 2 ? 1 : 0) << waiting << " waiting";
  }
}

TEST(FlowControl, LowLevelsStopBelowTheirOwnLevel) {
  InstalledLine line(0);
  InterruptsOff off(line.s.sim.serial);
  EXPECT_EQ(line.serial().serial_room(false), kLowXoffLevel - 1u);
}

TEST(FlowControl, WithoutAutoXonXoffTheWholeRingIsRoom) {
  InstalledLine line;
  line.s.sys.settings().record().auto_xon_xoff = 0;
  line.s.sys.serial.publish_handler_settings();
  InterruptsOff off(line.s.sim.serial);
  EXPECT_EQ(line.serial().serial_room(false), kRxLossMarkAt);
}

}  // namespace
}  // namespace zarin::test
