// A prompt waiting for its answer keeps the status clock going, waking once for each redraw
// of the clock, not more.
#include <gtest/gtest.h>

#include "started_system.h"

namespace zarin::test {
namespace {

constexpr int kStatusRow = 24;
constexpr std::size_t kClockColumn = 50;
constexpr std::size_t kClockWidth = 8;

std::string clock_field(const SimSystem& s) { return s.row_text(kStatusRow).substr(kClockColumn, kClockWidth); }

TEST(PromptWait, TheStatusClockKeepsTimeWhileThePromptWaits) {
  StartedSystem s;
  s.sim.clock.set_time(10, 0, 0);
  s.sys.status.status_line_redraw();
  ASSERT_EQ(clock_field(s), "10:00:00");
  std::vector<std::string> seen;
  for (int second = 1; second <= 5; ++second)
    s.sim.machine.at(second * 1'000'000ull + 500'000, [&] { seen.push_back(clock_field(s)); });
  s.sim.machine.at(5'600'000, [&] { s.sim.keyboard.type("a\r"); });
  const uint64_t waits_before = s.sim.machine.waits;
  EXPECT_EQ(s.sys.line_input.read_line(kFileNameLineLength), "a");
  // Redrawn every 16 ticks, the clock is never more than that behind.
  ASSERT_EQ(seen.size(), 5u);
  for (int second = 1; second <= 5; ++second) {
    const std::string now = "10:00:0" + std::to_string(second), before = "10:00:0" + std::to_string(second - 1);
    EXPECT_TRUE(seen[second - 1] == now || seen[second - 1] == before) << seen[second - 1] << " at " << now << ".5";
  }
  EXPECT_LE(s.sim.machine.waits - waits_before, 8u) << "about one wake for each redraw of the clock";
}

}  // namespace
}  // namespace zarin::test
