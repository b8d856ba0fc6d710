// Frame pacing: a change is drawn as soon as the received bytes are interpreted, held only
// while bytes wait or a burst streams in, and never for longer than a frame interval.
#include "platform/linux/frame_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarin {
namespace {

using Clock = FramePacing::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr microseconds kInterval = FramePacing::kInterval;
constexpr microseconds kBurstGap = FramePacing::kBurstGap;

TEST(FramePacing, HowLongAChangeIsHeld) {
  struct Case {
    const char* what;
    microseconds frame_ago;  // the last frame
    bool caught_up;          // every received byte interpreted, about to sleep
    microseconds gap;        // between the last two received pieces
    microseconds piece_ago;  // the last received piece
    microseconds held_for;   // from now until the change may be drawn
  };
  const std::vector<Case> cases = {
      {"an echo 10 ms after the one before, right after a frame", microseconds(1000), true,
       milliseconds(10), microseconds(100), microseconds(0)},
      {"a local change right after a frame, nothing received lately", microseconds(1000), true,
       milliseconds(500), milliseconds(400), microseconds(0)},
      {"bytes waiting to be interpreted, right after a frame", microseconds(1000), false,
       milliseconds(10), microseconds(100), kInterval - microseconds(1000)},
      {"the program busy right after a frame", microseconds(1000), false, milliseconds(500),
       milliseconds(400), kInterval - microseconds(1000)},
      {"bytes waiting a frame interval after the last frame", kInterval, false, microseconds(50),
       microseconds(10), microseconds(0)},
      {"caught up in a burst: the rest may be on its way", microseconds(1000), true,
       microseconds(50), microseconds(100), kBurstGap - microseconds(100)},
      {"a burst that stopped coming", microseconds(1000), true, microseconds(50), kBurstGap,
       microseconds(0)},
      {"a burst is held no later than a frame interval after the last frame",
       kInterval - microseconds(200), true, microseconds(50), microseconds(100), microseconds(200)},
      {"a burst a frame interval after the last frame", kInterval + microseconds(1), true,
       microseconds(50), microseconds(10), microseconds(0)},
      {"pieces just further apart than a burst", microseconds(1000), true, kBurstGap,
       microseconds(10), microseconds(0)},
  };
  const Clock::time_point now = Clock::now();
  for (const Case& c : cases) {
    FramePacing pacing;
    pacing.received(now - c.piece_ago - c.gap);
    pacing.received(now - c.piece_ago);
    pacing.drawn(now - c.frame_ago);
    const auto held = std::max(pacing.next_frame(c.caught_up) - now, Clock::duration::zero());
    EXPECT_EQ(held, c.held_for) << c.what;
  }
}

// Pieces of output arrive every `every` for a second; the program interprets each at once and
// draws as soon as the pacing lets it (the test plays the wait). How many frames went out, and
// the longest a piece waited to be shown.
struct Shown {
  int frames = 0;
  Clock::duration longest_hold{};
};

Shown show_a_second(microseconds every, bool caught_up) {
  constexpr microseconds kStep(10);
  FramePacing pacing;
  Shown shown;
  const Clock::time_point start = Clock::now();
  Clock::time_point next_piece = start;
  Clock::time_point oldest_not_shown = Clock::time_point::max();
  for (Clock::time_point t = start; t < start + milliseconds(1000); t += kStep) {
    if (t >= next_piece) {
      pacing.received(t);
      oldest_not_shown = std::min(oldest_not_shown, t);
      next_piece += every;
    }
    if (oldest_not_shown != Clock::time_point::max() && t >= pacing.next_frame(caught_up)) {
      pacing.drawn(t);
      ++shown.frames;
      shown.longest_hold = std::max(shown.longest_hold, t - oldest_not_shown);
      oldest_not_shown = Clock::time_point::max();
    }
  }
  return shown;
}

TEST(FramePacing, EchoesShowAtOnceAndAFloodAtMostOnceAFrameInterval) {
  struct Case {
    const char* what;
    microseconds every;
    bool caught_up;  // the program keeps up with the pieces
    int fewest_frames, most_frames;
    microseconds longest_hold;
  };
  const std::vector<Case> cases = {
      {"an echo every 40 ms", milliseconds(40), true, 25, 25, microseconds(0)},
      {"an echo every 10 ms", milliseconds(10), true, 100, 100, microseconds(0)},
      {"pieces every 100 us, kept up with", microseconds(100), true, 59, 60, kInterval},
      {"pieces every 100 us, interpreted as they come", microseconds(100), false, 59, 60,
       kInterval},
  };
  for (const Case& c : cases) {
    const Shown shown = show_a_second(c.every, c.caught_up);
    EXPECT_GE(shown.frames, c.fewest_frames) << c.what;
    EXPECT_LE(shown.frames, c.most_frames) << c.what;
    EXPECT_LE(shown.longest_hold, c.longest_hold + microseconds(10)) << c.what;
  }
}

}  // namespace
}  // namespace zarin
