// When the presenter may draw the next frame. A change is drawn as soon as every received byte
// is interpreted, so that an echo shows at once, however often echoes come. A frame is held
// back only while received bytes wait to be interpreted, or for a moment while they stream in
// (the rest of a burst is on its way), and never longer than a frame interval after the last
// frame: a flood is shown at most 60 frames a second.
#pragma once

#include <algorithm>
#include <chrono>

namespace zarin {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::microseconds(1'000'000 / 60);
  // Received pieces closer together than this are one burst; a burst has ended when no piece
  // came for this long.
  static constexpr auto kBurstGap = std::chrono::microseconds(500);

  // The earliest time the changes waiting now may be drawn. caught_up: every received byte is
  // interpreted and the program is about to sleep; otherwise (bytes wait to be interpreted, or
  // the program is busy) the changes wait for the frame interval.
  Clock::time_point next_frame(bool caught_up) const {
    const Clock::time_point due = last_frame_ + kInterval;
    if (!caught_up) return due;
    if (!in_burst_) return Clock::time_point{};  // at once
    return std::min(due, last_received_ + kBurstGap);
  }
  // A frame went out at `now`.
  void drawn(Clock::time_point now) { last_frame_ = now; }
  // Received bytes were handed over; the program saw them at `now`.
  void received(Clock::time_point now) {
    in_burst_ = now - last_received_ < kBurstGap;
    last_received_ = now;
  }
  Clock::time_point last_received() const { return last_received_; }

 private:
  Clock::time_point last_frame_{};
  Clock::time_point last_received_{};
  bool in_burst_ = false;  // the last piece came close behind the one before it
};

}  // namespace zarin
