// The parser's read of the next byte of a sequence: waited for while sleeping, ended after
// four to five seconds without one, cancelled by CAN and SUB (and their 8-bit forms).
#include <gtest/gtest.h>

#include "serial_fixture.h"

namespace zarin::test {
namespace {

// Calls read_sequence_byte directly on an installed line in simulated time and checks the byte
// returned, the cell at the cursor and the beeps. The line stays silent, has a byte waiting
// already, or gets one during the wait. A time-out and a cancel both return 'a' and leave the
// substitute glyph, but only the time-out beeps.
class SequenceTimeOut : public testing::TestWithParam<int> {};

TEST_P(SequenceTimeOut, EndsWithTheGlyphAndAFinalA) {
  InstalledLine line;
  line.s.sim.clock.set_time(9, 30, 15, GetParam());
  line.s.sim.video.video_set_cursor(5, 10);
  const uint64_t start = line.s.sim.clock.now_us;
  const long waits = line.s.sim.machine.waits;

  EXPECT_EQ(line.serial().read_sequence_byte(), 'a');

  ASSERT_EQ(line.s.sim.speaker.tones.size(), 1u);
  // Measured to the start of the beep, so time spent after it does not count.
  const uint64_t waited = line.s.sim.speaker.tones[0].start_us - start;
  EXPECT_GE(waited, 4000000u);
  EXPECT_LE(waited, 5000000u);
  EXPECT_EQ(line.s.sim.speaker.tones[0].divisor, kBeepDivisor);
  EXPECT_EQ(line.s.sim.video.cell(5, 10).ch, kSubstituteGlyph);
  EXPECT_EQ(line.s.cursor().col, 11);
  // A few sleeps, not a poll per hundredth.
  EXPECT_LT(line.s.sim.machine.waits - waits, 20);
}

INSTANTIATE_TEST_SUITE_P(StartingAnywhereInASecond, SequenceTimeOut, testing::Values(0, 1, 50, 99));

struct SequenceByteCase {
  uint8_t received;
  uint8_t result;
  bool glyph;
};

class SequenceByte : public testing::TestWithParam<SequenceByteCase> {};

TEST_P(SequenceByte, ClearsBit7AndCancelsOnCanAndSub) {
  const SequenceByteCase& c = GetParam();
  InstalledLine line;
  // Without this the ring would drop the 0x00 case, and the read would time out with 'a' and a
  // beep.
  line.s.sys.settings().record().transparent_receive = 1;
  line.s.sys.serial.publish_handler_settings();
  line.s.sim.video.video_set_cursor(2, 3);
  line.port().receive_byte(c.received);
  EXPECT_EQ(line.serial().read_sequence_byte(), c.result);
  EXPECT_EQ(line.s.sim.video.cell(2, 3).ch == kSubstituteGlyph, c.glyph);
  EXPECT_EQ(line.beeps(), 0);
}

// 0xC1 loses bit 7 and comes back as 0x41, 'A'; 0x98 becomes 0x18 and so cancels like CAN.
INSTANTIATE_TEST_SUITE_P(Cases, SequenceByte,
                         testing::Values(SequenceByteCase{'5', '5', false}, SequenceByteCase{0xC1, 'A', false},
                                         SequenceByteCase{0x1B, 0x1B, false}, SequenceByteCase{0x18, 'a', true},
                                         SequenceByteCase{0x1A, 'a', true}, SequenceByteCase{0x98, 'a', true},
                                         SequenceByteCase{0x9A, 'a', true}, SequenceByteCase{0x00, 0x00, false}));

TEST(SequenceRead, WaitsForAByteThatComesLater) {
  InstalledLine line;
  const uint64_t start = line.s.sim.clock.now_us;
  // 3.5 s is short of the earliest time-out, 4 s; the exact match below means the arrival itself
  // ends the wait.
  line.s.sim.machine.at(3500000, [&] { line.port().receive("m"); });
  EXPECT_EQ(line.serial().read_sequence_byte(), 'm');
  EXPECT_EQ(line.s.sim.clock.now_us - start, 3500000u);
  EXPECT_TRUE(line.s.sim.speaker.tones.empty());
}

}  // namespace
}  // namespace zarin::test
