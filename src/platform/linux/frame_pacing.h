// When the presenter may draw the next frame. A change that comes after a quiet spell is drawn
// at once, so that the echo of a typed key shows without waiting; frames are held to one per
// interval (60 a second) only while received output keeps coming.
#pragma once

#include <chrono>

namespace zarin {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::microseconds(1'000'000 / 60);

  // The earliest time the changes waiting now may be drawn; output: received output is among
  // them. Output waits only for a frame that showed output; anything else for any frame.
  Clock::time_point next_frame(bool output) const {
    return (output ? last_output_frame_ : last_frame_) + kInterval;
  }
  // A frame went out at `now`; output: it showed received output.
  void drawn(Clock::time_point now, bool output) {
    last_frame_ = now;
    if (output) last_output_frame_ = now;
  }

 private:
  Clock::time_point last_frame_{};
  Clock::time_point last_output_frame_{};
};

}  // namespace zarin
