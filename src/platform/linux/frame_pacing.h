// When the presenter may draw the next frame. A change is drawn as soon as every received byte
// is interpreted, so that an echo shows at once, however often echoes come. A frame is held
// back while received bytes wait to be interpreted, for a moment at the end of a short burst
// (the rest of it may be on its way), and through a flood, but never longer than a frame
// interval after the last frame: a flood is shown at most 60 frames a second.
#pragma once

#include <algorithm>
#include <chrono>

namespace zarin {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::microseconds(1'000'000 / 60);
  // Received pieces closer together than this are one stream; an echo comes after a longer
  // quiet spell, however fast someone types.
  static constexpr auto kStreamGap = std::chrono::milliseconds(2);
  // A stream that has been quiet this long has ended, as far as a frame is concerned.
  static constexpr auto kBurstGap = std::chrono::microseconds(500);

  // The earliest time the changes waiting now may be drawn. caught_up: every received byte is
  // interpreted and the program is about to sleep; otherwise (bytes wait to be interpreted, or
  // the program is busy) the changes wait for the frame interval.
  Clock::time_point next_frame(bool caught_up) const {
    const Clock::time_point due = last_frame_ + kInterval;
    if (!caught_up) return due;
    const Clock::duration streamed = last_received_ - stream_start_;
    if (streamed == Clock::duration::zero()) return Clock::time_point{};  // at once
    if (streamed >= kInterval) return due;  // a flood: its pauses are no ends
    return std::min(due, last_received_ + kBurstGap);
  }
  // A frame went out at `now`.
  void drawn(Clock::time_point now) { last_frame_ = now; }
  // Received bytes were handed over; the program saw them at `now`.
  void received(Clock::time_point now) {
    if (!streaming(now)) stream_start_ = now;
    last_received_ = now;
  }
  // Does received output keep coming?
  bool streaming(Clock::time_point now) const { return now - last_received_ < kStreamGap; }

 private:
  Clock::time_point last_frame_{};
  Clock::time_point last_received_{};
  Clock::time_point stream_start_{};  // the first piece of the latest stream
};

}  // namespace zarin
