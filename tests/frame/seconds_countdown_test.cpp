// The seconds countdown every time-out of the system runs on, on the virtual clock, and the
// frame's wait for a condition under one.
#include <gtest/gtest.h>

#include "frame/seconds_countdown.h"
#include "platform/sim/sim_platform.h"
#include "sim_system.h"

namespace zarin::test {
namespace {

constexpr uint64_t kUsPerHundredth = 10'000;

TEST(SecondsCountdown, RunsOutAtTheNthChangeOfTheSecondsAndNotBefore) {
  const struct {
    int changes;
    int start_second;
    int start_hundredths;
    int step_hundredths;  // between looks
    bool from_first_look;
  } cases[] = {
      {5, 10, 0, 1, false},   {5, 10, 99, 1, false}, {2, 10, 50, 7, false}, {1, 10, 30, 33, false},
      {3, 58, 20, 10, false},  // the seconds go from 59 to 0 on the way
      {5, 10, 0, 1, true},    {2, 10, 99, 3, true},  {3, 58, 20, 10, true},
  };
  for (const auto& c : cases) {
    SimClock clock;
    clock.set_time(23, 59, c.start_second, c.start_hundredths);
    SecondsCountdown countdown = c.from_first_look ? SecondsCountdown::from_first_look(clock, c.changes)
                                                   : SecondsCountdown(clock, c.changes);
    if (c.from_first_look) {
      // Time before the first look is not counted; the first look counts no change.
      clock.advance_us(2'000'000);
      EXPECT_TRUE(countdown.look());
      EXPECT_FALSE(countdown.run_out());
    }
    const uint64_t started_us = clock.now_us;
    const uint64_t started_second = started_us / 1'000'000;
    for (;;) {
      clock.advance_us(c.step_hundredths * kUsPerHundredth);
      const uint64_t seconds_changed = clock.now_us / 1'000'000 - started_second;
      const bool expired = countdown.expired();
      ASSERT_EQ(expired, seconds_changed >= static_cast<uint64_t>(c.changes))
          << c.changes << " changes from :" << c.start_second << "." << c.start_hundredths << " by "
          << c.step_hundredths << ", first look " << c.from_first_look;
      if (expired) break;
    }
    // N - 1 to N seconds (and a step) after it started.
    EXPECT_GT(clock.now_us - started_us, (c.changes - 1) * 1'000'000ull);
    EXPECT_LE(clock.now_us - started_us, c.changes * 1'000'000ull + c.step_hundredths * kUsPerHundredth);
  }
}

TEST(SecondsCountdown, ALookCountsOneChangeHoweverLongTheClockJumped) {
  SimClock clock;
  clock.set_time(12, 0, 0, 50);
  SecondsCountdown countdown(clock, 3);
  EXPECT_FALSE(countdown.look());
  clock.advance_us(10'000'000);
  EXPECT_TRUE(countdown.look());
  EXPECT_FALSE(countdown.look()) << "no change since the last look";
  clock.advance_us(1'000'000);
  EXPECT_FALSE(countdown.expired());
  clock.advance_us(1'000'000);
  EXPECT_TRUE(countdown.expired());
}

TEST(SecondsCountdown, OfNoChangesHasRunOutAtOnce) {
  SimClock clock;
  EXPECT_TRUE(SecondsCountdown(clock, 0).run_out());
  EXPECT_TRUE(SecondsCountdown::from_first_look(clock, 0).expired());
}

TEST(SecondsCountdown, SleepsUntilTheSecondsCanNextChangeAsOfTheLastLook) {
  const struct { int hundredths; unsigned to_next_change; } cases[] = {{0, 100}, {1, 99}, {37, 63}, {99, 1}};
  for (const auto& c : cases) {
    SimClock clock;
    clock.set_time(12, 0, 5, 0);
    SecondsCountdown countdown(clock, 5);
    clock.advance_us(c.hundredths * kUsPerHundredth);
    countdown.look();
    clock.advance_us(10 * kUsPerHundredth);  // not looked at: the answer stays as of the look
    EXPECT_EQ(countdown.hundredths_to_next_change(), c.to_next_change) << c.hundredths;
  }
  SimClock clock;
  clock.set_time(12, 0, 5, 40);
  EXPECT_EQ(SecondsCountdown(clock, 5).hundredths_to_next_change(), 60u) << "as of the start";
}

TEST(WaitUntil, EndsAsTheConditionComesToHoldOrRightAtTheCountdownsLastChange) {
  const struct {
    int changes;
    unsigned wake_on;
    unsigned poll_hundredths;
    int64_t holds_after_us;  // -1: never
    bool held;
    uint64_t ended_after_us;
  } cases[] = {
      {3, 0, 100, -1, false, 2'750'000},                    // the third change, not a poll later
      {3, 0, 1, -1, false, 2'750'000},                      // polled: the same
      {3, 0, 10, 1'000'000, true, 1'050'000},               // seen at the next poll
      {3, 0, 100, 1'000'000, true, 1'750'000},              // seen at the next change
      {3, kWakeOnReceive, 100, 1'000'000, true, 1'000'000}, // a received byte wakes the wait
      {3, 0, 100, 0, true, 0},                              // holding at once: no wait
  };
  for (const auto& c : cases) {
    SimSystem s;
    s.sim.clock.set_time(12, 0, 0, 25);
    bool holds = c.holds_after_us == 0;
    if (c.holds_after_us > 0) {
      s.sim.machine.at(static_cast<uint64_t>(c.holds_after_us), [&] {
        holds = true;
        s.sim.machine.note_received();
      });
    }
    const uint64_t start = s.sim.clock.now_us;
    SecondsCountdown countdown(s.sim.clock, c.changes);
    EXPECT_EQ(s.sys.frame.wait_until([&] { return holds; }, countdown, c.wake_on, c.poll_hundredths), c.held);
    EXPECT_EQ(s.sim.clock.now_us - start, c.ended_after_us)
        << c.changes << " changes, poll " << c.poll_hundredths << ", holds after " << c.holds_after_us;
  }
}

}  // namespace
}  // namespace zarin::test
