/*
 * Sizes the line history and fills it in order; once it is full, add_line overwrites the oldest
 * line instead.
 */
#include "display/scrollback.h"

namespace zarin {

void Scrollback::set_capacity(std::size_t capacity) {
  lines_.assign(capacity, Line{});
  lines_.shrink_to_fit();
  capacity_ = capacity;
  next_ = size_ = 0;
  added_ = 0;
  full_ = false;
}

// Needs size_ below capacity_, which add_line ensures.
void Scrollback::fill(const Cell* cells) {
  std::memcpy(lines_[size_].data(), cells, sizeof(Line));
  ++added_;
  full_ = ++size_ == capacity_;
}

}  // namespace zarin
