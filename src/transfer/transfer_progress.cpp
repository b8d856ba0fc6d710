/*
 * Draws a transfer's progress box, keeps its counters and gives the screen back afterwards. begin
 * saves the covered cells and the scrolling rows and starts the counters; file, advance, error and
 * file_done update them; end restores the screen and writes the closing line. Drawing is throttled
 * through look, which the reports and the idle hook share and which also sets the byte count at
 * which advance next reads the clock. Except for advance, reports made while no transfer runs
 * return at once.
 */
#include "transfer/transfer_progress.h"

#include <algorithm>

#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "platform/clock.h"
#include "transfer/transfer_figures.h"

namespace zarin {

namespace {
namespace box = progress_box;

constexpr uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;
constexpr uint64_t kPerCent = 100;
// advance looks at the clock about once a hundredth at the rate so far, and at least every
// so many bytes, so that a rate that falls is soon seen.
constexpr uint64_t kMostBytesBetweenLooks = 256 * 1024;
constexpr int kInner = box::kWidth - 2;
constexpr int kLabelWidth = 12;
// 44 columns: the 58 inside the frame less the label, a blank before it and a blank at the right
// edge.
constexpr int kValueWidth = kInner - 2 - kLabelWidth;
constexpr std::size_t kMarkWidth = 10;

constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr uint8_t kArrowDown = 0x19, kArrowUp = 0x18;
constexpr std::string_view kCancelHint = " Ctrl-X or Ctrl-C cancels ";

struct Tag {
  std::string_view protocol;
  std::string_view tag;
};
// A protocol not listed is marked by its first two letters.
constexpr Tag kTags[] = {{"XMODEM-1K", "1K"}, {"YMODEM", "YM"}, {"ZMODEM", "ZM"}};

std::string padded(std::string text, std::size_t width) {
  // Also cuts a longer text, so the column after it stays in place.
  text.resize(width, ' ');
  return text;
}

// The status line's short form of a size: whole units, at most seven characters.
std::string short_size(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  if (bytes < 1000 * 1000) return std::to_string(bytes / 1000) + " kB";
  return std::to_string(bytes / (1000 * 1000)) + " MB";
}
}  // namespace

uint64_t TransferProgress::now() const {
  const DosTime t = clock_.time_of_day();
  const uint64_t today = ((t.hour * 60ull + t.minute) * 60 + t.second) * 100 + t.hundredths;
  uint64_t at = midnights_ * kHundredthsPerDay + today;
  // The time of day falls back to zero at midnight: after 8,639,999 a reading of 0 becomes
  // 8,640,000. Any reading below the last counts as a new day, so differences between two results
  // never go negative.
  if (at < last_now_) {  // past midnight
    ++midnights_;
    at += kHundredthsPerDay;
  }
  last_now_ = at;
  return at;
}

void TransferProgress::begin(std::string_view protocol, bool receiving) {
  if (running_) put_box_back();  // a transfer that never ended leaves the screen as it was
  running_ = true;
  receiving_ = receiving;
  protocol_ = protocol;
  name_.clear();
  total_.reset();
  offset_ = done_ = moved_before_ = 0;
  files_ = files_begun_ = 0;
  errors_ = draws_ = 0;
  last_error_.clear();
  started_ = last_draw_ = now();
  // Zero makes the first advance look at the clock.
  look_at_ = 0;

  // Must come before draw, which overwrites these cells.
  for (int r = 0; r < box::kRows; ++r)
    for (int c = 0; c < box::kWidth; ++c) under_[r * box::kWidth + c] = video_.cell(box::kTop + r, box::kLeft + c);
  TerminalState& t = term_;
  saved_scroll_top_ = t.scroll_top;
  saved_scroll_bottom_ = t.scroll_bottom;
  t.scroll_top = box::kFirstRowBelow;
  t.scroll_bottom = kLastEmulationRow;
  // A cursor under the box would let the transfer's own messages write over it.
  if (video_.video_get_cursor().row < box::kFirstRowBelow) video_.video_set_cursor(box::kFirstRowBelow, 0);
  draw();
}

void TransferProgress::file(std::string_view name, std::optional<uint64_t> total, uint64_t offset) {
  if (!running_) return;
  // Must come before the new offset and count are stored, as moved() works from the old ones.
  // After file_done it adds nothing, because offset_ then equals done_.
  moved_before_ = moved();
  name_ = name;
  total_ = total;
  offset_ = done_ = offset;
  // The first file's name is shown at once; later ones with the next draw.
  if (++files_begun_ == 1) {
    last_draw_ = now();
    draw();
  }
  // look_at_ still refers to the previous file's byte count; this sets it for the new one.
  look();
}

void TransferProgress::error(std::string_view what) {
  if (!running_) return;
  ++errors_;
  // Kept as it came; shown_text converts it when the box is drawn.
  last_error_ = what;
  look();
}

void TransferProgress::file_done(bool complete) {
  if (!running_) return;
  // An incomplete file is left out of the file count, though its bytes still count as moved.
  if (complete) ++files_;
  moved_before_ = moved();
  offset_ = done_;  // the file's bytes are counted once
  look();
}

void TransferProgress::look() {
  const uint64_t t = now();
  if (t - last_draw_ >= box::kRedrawHundredths) {
    last_draw_ = t;
    draw();
  }
  const uint64_t elapsed = t - started_;
  // The average bytes per hundredth become the distance to the next look: 500,000 bytes in 100
  // hundredths put it 5,000 bytes ahead. The lower bound of 1 keeps the threshold above done_ when
  // nothing has moved yet.
  const uint64_t per_hundredth = elapsed == 0 ? 0 : moved() / elapsed;
  look_at_ = done_ + std::clamp<uint64_t>(per_hundredth, 1, kMostBytesBetweenLooks);
}

void TransferProgress::run_when_due() {
  if (running_) look();
}

unsigned TransferProgress::hundredths_until_due(unsigned most) {
  if (!running_) return most;
  const uint64_t since = now() - last_draw_;
  // With 4 hundredths gone since the last draw 6 are left; an overdue draw gives 0.
  const uint64_t left = since < box::kRedrawHundredths ? box::kRedrawHundredths - since : 0;
  return left < most ? static_cast<unsigned>(left) : most;
}

void TransferProgress::end(std::string_view why) {
  if (!running_) return;
  // Set before running_ is cleared, because summary() then takes its time from ended_ instead of
  // the clock.
  ended_ = now();
  running_ = false;
  // Keeps a late advance from drawing the box again.
  look_at_ = kNever;
  put_cells_back();
  // Written while the rows below the box still scroll alone, so that the rows it covered stay
  // where they were.
  const std::string way = protocol_ + (receiving_ ? " receive" : " send");
  write_end_line(why.empty() ? way + ": " + summary()
                             : way + " stopped: " + shown_text(why, box::kWidth) + " (" + summary() + ")");
  put_box_back();
}

void TransferProgress::put_cells_back() {
  for (int r = 0; r < box::kRows; ++r)
    for (int c = 0; c < box::kWidth; ++c) video_.set_cell(box::kTop + r, box::kLeft + c, under_[r * box::kWidth + c]);
}

void TransferProgress::put_box_back() {
  running_ = false;
  // begin also comes here for a transfer that was never ended, so everything end resets for the
  // box is reset here too.
  look_at_ = kNever;
  put_cells_back();
  TerminalState& t = term_;
  t.scroll_top = saved_scroll_top_;
  t.scroll_bottom = saved_scroll_bottom_;
  // An empty mark takes the transfer off the status line.
  status_.show_transfer({});
}

std::string TransferProgress::summary() const {
  // Once the transfer has ended the time stands still, so later calls give the same rate.
  const uint64_t at = running_ ? now() : ended_;
  return summary_text(files_, moved(), at - started_);
}

// On a line of its own at the cursor, in the characters shown_text made.
void TransferProgress::write_end_line(std::string_view text) {
  Screen& s = screen_;
  // A cursor already in column 0 needs no new line.
  if (video_.video_get_cursor().col != 0) {
    s.screen_put_char(kCr);
    s.screen_put_char(kLf);
  }
  for (char c : text) s.screen_put_glyph(static_cast<uint8_t>(c));
  s.screen_put_char(kCr);
  s.screen_put_char(kLf);
}

std::string TransferProgress::status_mark() const {
  std::string mark;
  for (const Tag& t : kTags)
    if (t.protocol == protocol_) mark = t.tag;
  if (mark.empty()) mark = protocol_.substr(0, 2);
  mark += static_cast<char>(receiving_ ? kArrowDown : kArrowUp);
  mark += ' ';
  // Capped at the total, so a count that overshoots still reads 100%. An empty file takes the next
  // branch, which avoids a division by zero. Sending 450,000 of 1,000,000 bytes by XMODEM-1K gives
  // "1K", the up arrow and " 45%".
  if (total_ && *total_ != 0) mark += std::to_string(std::min(done_, *total_) * kPerCent / *total_) + "%";
  else if (total_) mark += "100%";
  else mark += short_size(done_);
  return mark.substr(0, kMarkWidth);
}

void TransferProgress::draw_row(int row, std::string_view text) {
  // Worked out for each row, so the box follows the screen's current background attribute.
  const uint8_t attr = swap_colours(screen_.background_attr());
  const int r = box::kTop + row;
  const bool edge = row == 0 || row == box::kRows - 1;
  const uint8_t fill = edge ? kHorizontal : ' ';
  uint8_t left = kVertical, right = kVertical;
  if (row == 0) left = kTopLeft, right = kTopRight;
  if (row == box::kRows - 1) left = kBottomLeft, right = kBottomRight;
  video_.set_cell(r, box::kLeft, Cell{left, attr});
  for (int i = 0; i < kInner; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Text past the 58 inner columns is dropped; a shorter one is filled with blanks, or with the
    // frame's line on the top and bottom rows.
    const uint8_t ch = at < text.size() ? static_cast<uint8_t>(text[at]) : fill;
    video_.set_cell(r, box::kLeft + 1 + i, Cell{ch, attr});
  }
  video_.set_cell(r, box::kLeft + box::kWidth - 1, Cell{right, attr});
}

void TransferProgress::draw() {
  ++draws_;
  const uint64_t elapsed = now() - started_;
  const uint64_t moved_bytes = moved();
  auto line = [](std::string_view label, const std::string& value) {
    return " " + padded(std::string(label), kLabelWidth) + value;
  };
  const std::string h(1, static_cast<char>(kHorizontal));
  draw_row(0, h + " " + protocol_ + (receiving_ ? " receive " : " send "));
  const std::string file_label = files_begun_ > 1 ? "File " + std::to_string(files_begun_) : "File";
  draw_row(1, line(file_label, shown_text(name_, kValueWidth)));
  std::string done = grouped_digits(done_);
  if (total_) {
    const uint64_t per_cent = *total_ == 0 ? kPerCent : std::min(done_, *total_) * kPerCent / *total_;
    done += " of " + grouped_digits(*total_) + " bytes  " + std::to_string(per_cent) + "%";
  } else {
    done += " bytes";
  }
  draw_row(2, line("Done", done));
  std::string left = "-";
  // The remaining bytes at the average rate so far: 3,000,000 left after 1,000,000 in 200
  // hundredths give 600, "0:06". Without a total, or before anything has moved, a dash stands
  // instead. A count beyond the total leaves 0, where plain subtraction would wrap round.
  if (total_ && moved_bytes != 0 && elapsed != 0)
    left = duration_text((*total_ > done_ ? *total_ - done_ : 0) * elapsed / moved_bytes);
  draw_row(3, line("Rate", padded(rate_text(moved_bytes, elapsed), 14) + "Time left  " + left));
  draw_row(4, line("Errors", std::to_string(errors_)));
  draw_row(5, line("Last error", last_error_.empty() ? std::string("-") : shown_text(last_error_, kValueWidth)));
  // 30 line characters, the 26 of the hint and the 2 after it fill the 58 inner columns exactly.
  const std::string bottom(static_cast<std::size_t>(kInner) - kCancelHint.size() - 2, static_cast<char>(kHorizontal));
  draw_row(6, bottom + std::string(kCancelHint) + h + h);
  status_.show_transfer(status_mark());
}

}  // namespace zarin
