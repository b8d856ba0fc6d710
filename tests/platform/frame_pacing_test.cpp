// Frame pacing: a change is drawn as soon as the received bytes are interpreted, held while
// bytes wait, a short burst ends or a flood goes on, and never for longer than a frame interval.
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

// When the pieces of a stream came: from first_ago to last_ago, every `every`.
std::vector<microseconds> stream(microseconds first_ago, microseconds last_ago, microseconds every) {
  std::vector<microseconds> pieces;
  for (microseconds ago = first_ago; ago > last_ago; ago -= every) pieces.push_back(ago);
  pieces.push_back(last_ago);
  return pieces;
}

TEST(FramePacing, HowLongAChangeIsHeld) {
  struct Case {
    const char* what;
    microseconds frame_ago;  // the last frame
    bool caught_up;          // every received byte interpreted, about to sleep
    std::vector<microseconds> pieces_ago;  // the received pieces, oldest first
    microseconds held_for;   // from now until the change may be drawn
  };
  const std::vector<Case> cases = {
      {"an echo 10 ms after the one before, right after a frame", microseconds(1000), true,
       {microseconds(10'100), microseconds(100)}, microseconds(0)},
      {"an echo 3 ms after the one before", microseconds(1000), true,
       {microseconds(3100), microseconds(100)}, microseconds(0)},
      {"a local change right after a frame, nothing received lately", microseconds(1000), true,
       {milliseconds(400)}, microseconds(0)},
      {"bytes waiting to be interpreted, right after a frame", microseconds(1000), false,
       {microseconds(100)}, kInterval - microseconds(1000)},
      {"the program busy right after a frame", microseconds(1000), false, {milliseconds(400)},
       kInterval - microseconds(1000)},
      {"bytes waiting a frame interval after the last frame", kInterval, false,
       {microseconds(60), microseconds(10)}, microseconds(0)},
      {"caught up in a short burst: the rest may be on its way", microseconds(1000), true,
       {microseconds(150), microseconds(100)}, kBurstGap - microseconds(100)},
      {"a short burst that stopped coming", microseconds(1000), true,
       {microseconds(550), kBurstGap}, microseconds(0)},
      {"a burst is held no later than a frame interval after the last frame",
       kInterval - microseconds(200), true, {microseconds(150), microseconds(100)},
       microseconds(200)},
      {"a flood, caught up in a pause of it, right after a frame", microseconds(1000), true,
       stream(milliseconds(30), microseconds(1100), microseconds(1500)),
       kInterval - microseconds(1000)},
      {"a flood a frame interval after the last frame", kInterval, true,
       stream(milliseconds(30), microseconds(500), microseconds(1500)), microseconds(0)},
  };
  const Clock::time_point now = Clock::now();
  for (const Case& c : cases) {
    FramePacing pacing;
    for (microseconds ago : c.pieces_ago) pacing.received(now - ago);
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
      // Its first frame interval is a short burst, whose pauses are shown as they come.
      {"pieces every 1.5 ms, kept up with", microseconds(1500), true, 59,
       60 + static_cast<int>(kInterval / microseconds(1500)), kInterval},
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
