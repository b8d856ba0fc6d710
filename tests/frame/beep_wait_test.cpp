// Beeps, the timed wait on the hundredths of the DOS clock, and show_message.
#include <gtest/gtest.h>

#include "started_system.h"

namespace zarin::test {
namespace {

// Measured on the simulated clock, in whole hundredths with the rest cut off.
uint64_t waited_hundredths(SimSystem& s, uint16_t n, Received received = Received::kWait) {
  const uint64_t start = s.sim.clock.now_us;
  s.sys.waits.timed_wait(n, received);
  return (s.sim.clock.now_us - start) / 10000;
}

TEST(TimedWait, EndsOnceMoreThanNPlusOneHundredthsAreCounted) {
  // The count has to pass n + 1, so even 0 waits two hundredths. From 95, a wait of 10 ends with
  // the field at 07, which works only if differences are taken modulo 100.
  const struct { uint16_t n; int start_hundredths; } cases[] = {
      {0, 0}, {10, 0}, {200, 0},
      {10, 95},  // the hundredths field wraps from 9x to 0x during the wait
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.clock.set_time(10, 0, 0, c.start_hundredths);
    EXPECT_EQ(waited_hundredths(s, c.n), c.n + 2u) << c.n << " from " << c.start_hundredths;
  }
}

TEST(TimedWait, CountsALongGapModulo100) {
  // One clock step of 1.5 s counts as 50 hundredths: the wait takes a further step.
  SimSystem s;
  s.sim.clock.set_time(10, 0, 0, 0);
  s.sim.machine.at(0, [&] { s.sim.clock.advance_us(1'500'000); });
  const uint64_t start = s.sim.clock.now_us;
  s.sys.waits.timed_wait(60);
  // The jump counts as 50, and the wait ends only past 61, so about 12 more hundredths follow:
  // roughly 1.62 s. Counting the full 150 would have ended it at 1.5 s.
  EXPECT_GT(s.sim.clock.now_us - start, 1'600'000u);
}

TEST(TimedWait, ReceivedBellDuringAReceivingWaitBeepsAndTheWaitStillLastsItsTime) {
  StartedSystem s;
  s.sim.machine.at(100'000, [&] { s.host("A\aB"); });
  EXPECT_EQ(waited_hundredths(s, 500, Received::kInterpret), 502u);
  EXPECT_EQ(s.row(0), "AB");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
}

TEST(Beep, SoundsForItsDurations) {
  SimSystem s;
  s.sys.waits.beep();
  s.sys.waits.high_beep();
  ASSERT_EQ(s.sim.speaker.tones.size(), 2u);
  const auto& low = s.sim.speaker.tones[0];
  const auto& high = s.sim.speaker.tones[1];
  EXPECT_EQ(low.divisor, kBeepDivisor);
  // Tone times are in microseconds; dividing by 10000 gives hundredths.
  EXPECT_EQ((low.stop_us - low.start_us) / 10000, 12u);
  EXPECT_EQ(high.divisor, kHighBeepDivisor);
  EXPECT_EQ((high.stop_us - high.start_us) / 10000, 8u);
}

// The bells a host sends while a beep sounds are part of that beep: a run of them, or one on
// every line of a burst, rings once and holds up the text behind it for that one beep only.
// A bell that comes after the beep rings again.
TEST(Beep, BellsThatComeWhileOneSoundsArePartOfIt) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "\a\r\n";
  const struct {
    const char* name;
    std::string bytes;
    int row;
  } cases[] = {
      {"a run of bells", std::string(300, '\a') + "after", 0},
      {"a bell on each line", lines + "after", 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartedSystem s;
    s.host(c.bytes);
    const uint64_t start = s.sim.clock.now_us;
    s.drain();
    EXPECT_EQ(s.row(c.row), "after");
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
    EXPECT_LE((s.sim.clock.now_us - start) / 10000, kBeepHundredths + 2u) << "one beep's time";

    s.host("\a");
    s.drain();
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 2) << "a later bell";
  }
}

// While a receiving wait runs, the bells among what it interprets ring once too, and the
// wait keeps its own time.
TEST(TimedWait, ARunOfBellsDuringAReceivingWaitRingsOnce) {
  StartedSystem s;
  s.sim.machine.at(100'000, [&] { s.host("A" + std::string(300, '\a') + "B"); });
  EXPECT_EQ(waited_hundredths(s, 100, Received::kInterpret), 102u);
  EXPECT_EQ(s.row(0), "AB");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
}

TEST(ShowMessage, WritesUpToTheDollarThroughTheScreen) {
  SimSystem s;
  s.sys.waits.show_message("$nothing");
  // Nothing precedes the dollar, so the cursor stays home and the next message starts on row 0.
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
  s.sys.waits.show_message("one\r\ntwo$three");
  EXPECT_EQ(s.row(0), "one");
  EXPECT_EQ(s.row(1), "two");
  // Column 3 shows that the dollar itself is not written.
  EXPECT_EQ(s.cursor(), (CursorPos{1, 3}));
}

}  // namespace
}  // namespace zarin::test
