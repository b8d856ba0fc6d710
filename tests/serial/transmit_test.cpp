// Sending: the DC1/DC3 rules, refusal while the host has stopped us, the stuck transmitter
// and the break.
#include <gtest/gtest.h>

#include "serial_fixture.h"

namespace zarin::test {
namespace {

// Drives the send operations on a simulated port and judges them by the bytes that went out, the
// tones and the port's state. Settings and the host's stop come first, then one call that may wait
// in simulated time; what must happen during that wait is scheduled on the sim machine beforehand.
// A low beep tells of a refused byte or a stuck transmitter, while a pair of high beeps frames a
// break.
struct SendCase {
  bool data;  // serial_send_data_byte rather than serial_send_byte
  uint8_t auto_xon_xoff;
  uint8_t host_xoff;
  uint8_t byte;
  bool sent;
  bool beeps;
};

class SendRules : public testing::TestWithParam<SendCase> {};

TEST_P(SendRules, SendsDropsOrRefuses) {
  const SendCase& c = GetParam();
  InstalledLine line;
  line.s.sys.settings().record().auto_xon_xoff = c.auto_xon_xoff;
  line.s.sys.serial.publish_handler_settings();
  test::set_host_xoff(line.serial(), line.sys().settings().record(), c.host_xoff);
  if (c.data) line.serial().serial_send_data_byte(c.byte);
  else line.serial().serial_send_byte(c.byte);
  EXPECT_EQ(line.s.sent(), c.sent ? std::string(1, static_cast<char>(c.byte)) : "");
  EXPECT_EQ(line.beeps(), c.beeps ? 1 : 0);
  EXPECT_TRUE(line.port().was_locked_on_write);
}

// serial_send_byte lets DC1 and DC3 through even while the host has stopped us, but drops them
// silently when auto_xon_xoff is 0. serial_send_data_byte treats them as any other byte: sent with
// auto_xon_xoff 0, refused with a beep under the host's stop.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendRules,
    testing::Values(SendCase{false, 1, 0, 'a', true, false}, SendCase{false, 1, 1, 'a', false, true},
                    SendCase{false, 1, 1, kXon, true, false}, SendCase{false, 1, 1, kXoff, true, false},
                    SendCase{false, 0, 0, kXon, false, false}, SendCase{false, 0, 0, kXoff, false, false},
                    SendCase{false, 0, 1, kXoff, false, false}, SendCase{false, 0, 0, 'a', true, false},
                    SendCase{true, 0, 0, kXon, true, false}, SendCase{true, 0, 0, kXoff, true, false},
                    SendCase{true, 1, 0, kXoff, true, false}, SendCase{true, 1, 1, kXon, false, true},
                    SendCase{true, 1, 1, 'a', false, true}));

// A transmitter that never empties: a beep and a new set-up of the port every one to two
// seconds, and the byte goes out once it recovers.
TEST(Transmit, StuckTransmitterBeepsAndReinitialisesUntilItRecovers) {
  InstalledLine line;
  const uint64_t start = line.s.sim.clock.now_us;
  const int initialised = line.port().initialisations;
  const long waits = line.s.sim.machine.waits;
  constexpr uint64_t kRecoverUs = 7500000;
  line.port().stuck = true;
  line.s.sim.machine.at(kRecoverUs, [&] { line.port().stuck = false; });
  line.serial().serial_send_byte('z');

  EXPECT_EQ(line.s.sent(), "z");
  EXPECT_GE(line.s.sim.clock.now_us - start, kRecoverUs);
  const auto& tones = line.s.sim.speaker.tones;
  // 7.5 s at gaps of 0.9 to 2.1 s leaves room for three to eight beeps.
  ASSERT_GE(tones.size(), 3u);
  ASSERT_LE(tones.size(), 8u);
  uint64_t last = start;
  for (const auto& t : tones) {
    EXPECT_EQ(t.divisor, kBeepDivisor);
    // Each gap runs from the end of the beep before, the first from the start of the send.
    EXPECT_GE(t.start_us - last, 900000u);
    EXPECT_LE(t.start_us - last, 2100000u);
    last = t.stop_us;
  }
  // One new set-up per beep, and it must leave our handler in place and receiving enabled.
  EXPECT_EQ(line.port().initialisations - initialised, static_cast<int>(tones.size()));
  EXPECT_EQ(line.port().handler, &line.serial());
  EXPECT_TRUE(line.port().receive_enabled);
  // It slept while it waited.
  EXPECT_GT(line.s.sim.machine.waits - waits, 100);
}

struct BreakCase {
  uint8_t break_with_eot;
  uint8_t host_xoff;
  const char* sent;
  int low_beeps;
};

class Break : public testing::TestWithParam<BreakCase> {};

TEST_P(Break, HoldsTheLineSpacingBetweenTwoHighBeeps) {
  const BreakCase& c = GetParam();
  InstalledLine line;
  line.s.sys.settings().record().break_with_eot = c.break_with_eot;
  test::set_host_xoff(line.serial(), line.sys().settings().record(), c.host_xoff);
  const uint64_t start = line.s.sim.clock.now_us;
  bool on_during = false;
  // The probe has to fall between the two high beeps; a refused EOT beeps low first and delays
  // them, so it moves from 200 to 300 ms.
  line.s.sim.machine.at(200000 + (c.low_beeps ? 100000 : 0), [&] { on_during = line.port().break_on; });
  line.serial().send_break();

  EXPECT_EQ(line.s.sent(), c.sent);
  EXPECT_EQ(line.port().break_changes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(on_during);
  EXPECT_EQ(line.beeps(), c.low_beeps);
  const auto& tones = line.s.sim.speaker.tones;
  ASSERT_EQ(line.s.sim.speaker.count(kHighBeepDivisor), 2);
  // The high beeps are the last two tones, since a low beep comes before them.
  const auto& first = tones[tones.size() - 2];
  const auto& second = tones.back();
  EXPECT_GE(second.start_us - first.stop_us, 250000u);
  EXPECT_LE(second.start_us - first.stop_us, 300000u);
  EXPECT_GE(first.start_us, start);
}

// Under the host's stop the EOT is refused with a low beep, yet the break itself still goes out.
INSTANTIATE_TEST_SUITE_P(Cases, Break,
                         testing::Values(BreakCase{1, 0, "\x04", 0}, BreakCase{0, 0, "", 0},
                                         BreakCase{1, 1, "", 1}));

}  // namespace
}  // namespace zarin::test
