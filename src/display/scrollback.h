// The history of the lines that left the top of the screen when the whole screen scrolled:
// the last N of them, each with its characters and attributes, oldest first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/text_video.h"

namespace zarin {

inline constexpr std::size_t kDefaultScrollbackLines = 10000;

class Scrollback {
 public:
  // A line as it stood on the screen, kept whole so that adding one is one copy of known size.
  using Line = std::array<Cell, kColumns>;
  static_assert(sizeof(Line) <= 200, "a line of history takes at most 200 bytes");

  explicit Scrollback(std::size_t capacity = kDefaultScrollbackLines) { set_capacity(capacity); }

  // Forgets every line and keeps at most `capacity` from now on; 0 keeps none. The memory
  // for them all is taken (and touched) here, so that a flood never waits for it.
  void set_capacity(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  bool enabled() const { return capacity_ != 0; }

  // The line leaving the top of the screen; the oldest is dropped when the history is full.
  // A full history is the flood's case: it is the one inline.
  void add_line(const Cell* cells) {
    if (full_) {
      std::memcpy(lines_[next_].data(), cells, sizeof(Line));
      if (++next_ == capacity_) next_ = 0;
      ++added_;
    } else if (capacity_ != 0) {
      fill(cells);
    }
  }
  std::size_t size() const { return size_; }
  // Line i, 0 the oldest kept.
  const Line& line(std::size_t i) const {
    const std::size_t at = next_ + i;
    return lines_[at < capacity_ ? at : at - capacity_];
  }
  // Lines added since the history began, the dropped ones included: the number of the line
  // after the newest, which stays the same for a line while the history grows.
  uint64_t added() const { return added_; }
  uint64_t first_number() const { return added_ - size_; }

 private:
  // add_line while the history is not full.
  void fill(const Cell* cells);

  std::size_t capacity_ = 0;
  // A ring once full: next_ is then both the oldest line and where the next one goes; until
  // then lines come in order from the start.
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  uint64_t added_ = 0;
  bool full_ = false;
};

}  // namespace zarin
