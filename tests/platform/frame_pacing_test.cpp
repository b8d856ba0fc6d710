// Frame pacing: a change after a quiet spell is drawn at once, a flood of output at most once a
// frame interval.
#include "platform/linux/frame_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarin {
namespace {

using Clock = FramePacing::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FramePacing, WhenTheNextFrameMayBeDrawn) {
  struct Case {
    const char* what;
    bool last_frame_output;
    bool change_output;
    milliseconds after;  // the change, this long after the last frame
    bool drawn_at_once;
  };
  const std::vector<Case> cases = {
      {"an echo right after a frame of something else", false, true, milliseconds(1), true},
      {"output right after a frame of output", true, true, milliseconds(1), false},
      {"output a frame interval after a frame of output", true, true, milliseconds(17), true},
      {"a local change right after a frame of output", true, false, milliseconds(1), false},
      {"a local change right after a local frame", false, false, milliseconds(1), false},
      {"a local change a frame interval after any frame", true, false, milliseconds(17), true},
  };
  const Clock::time_point t0 = Clock::now();
  for (const Case& c : cases) {
    FramePacing pacing;
    pacing.drawn(t0 - milliseconds(100), true);  // an old frame of output
    pacing.drawn(t0, c.last_frame_output);
    EXPECT_EQ(t0 + c.after >= pacing.next_frame(c.change_output), c.drawn_at_once) << c.what;
  }
}

// A change every `every` for `span`, output or not as output(n) says, drawn as soon as the
// pacing lets it; the test plays the presenter. Returns the frames drawn.
int frames_for(FramePacing& pacing, Clock::time_point start, milliseconds span, microseconds every,
               bool (*output)(int)) {
  int frames = 0;
  bool waiting_output = false;  // received output is among the changes not drawn yet
  int n = 0;
  for (Clock::time_point t = start; t < start + span; t += every, ++n) {
    waiting_output = waiting_output || output(n);
    if (t >= pacing.next_frame(waiting_output)) {
      pacing.drawn(t, waiting_output);
      waiting_output = false;
      ++frames;
    }
  }
  return frames;
}

TEST(FramePacing, AFloodIsShownAtMostOnceAFrameInterval) {
  const Clock::time_point start = Clock::now();
  constexpr int kMostInASecond = 1000 / 16 + 1;
  auto frames_in_a_second = [&](bool (*output)(int)) {
    FramePacing pacing;
    return frames_for(pacing, start, milliseconds(1000), microseconds(100), output);
  };
  const int output_frames = frames_in_a_second([](int) { return true; });
  EXPECT_LE(output_frames, kMostInASecond);
  EXPECT_GE(output_frames, 1000 / 17);
  EXPECT_LE(frames_in_a_second([](int) { return false; }), kMostInASecond);
  // Local changes and output taking turns: each kind keeps its own bound.
  EXPECT_LE(frames_in_a_second([](int n) { return n % 2 == 0; }), 2 * kMostInASecond);
}

}  // namespace
}  // namespace zarin
