/*
 * Gathers received text into timestamped lines in one fixed buffer and appends the finished ones
 * to a file in batches. The inline calls in the class fill the line in progress at the buffer's
 * end; the slower cases land here: overwriting, encoding, reading the clock and writing out. start
 * must come before any text, since it provides both the file and the buffer. Writes are triggered
 * by the end of a line or by the idle hook, and both use the shared clock reading.
 */
#include "transfer/session_log.h"

#include <algorithm>
#include <string_view>

#include "display/status_line.h"
#include "platform/append_file.h"
#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

namespace zarin {

namespace {

constexpr unsigned kMsPerHundredth = 10;

void put_digits(char* at, unsigned value, int digits) {
  // Fills from the right, so short values get leading zeros: 7 in three digits gives "007".
  for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

// "YYYY-MM-DD hh:mm:ss.mmm "
void format_stamp(const LocalTime& t, char* out) {
  // The template supplies the separators; its terminating NUL is not copied.
  std::memcpy(out, "0000-00-00 00:00:00.000 ", kLogStampLength);
  put_digits(out, t.year, 4);
  put_digits(out + 5, t.month, 2);
  put_digits(out + 8, t.day, 2);
  put_digits(out + 11, t.hour, 2);
  put_digits(out + 14, t.minute, 2);
  put_digits(out + 17, t.second, 2);
  put_digits(out + 20, t.millisecond, 3);
}

}  // namespace

SessionLog::SessionLog(Clock& clock, StatusLine& status) : clock_(clock), status_(status) {}

// The status line may be gone by now: an error is not shown.
SessionLog::~SessionLog() {
  if (!on()) return;
  // end_line, not finish_line: the latter may call write_held, which reports a failure to the
  // status line.
  if (in_line_) end_line();
  if (held_size_ != 0) file_->append(std::string_view(held_.get(), held_size_));
}

void SessionLog::start(AppendFile& file) {
  file_ = &file;
  if (!held_) held_ = std::make_unique<char[]>(kHeldRoom);
}

void SessionLog::take_reading() {
  const LocalTime now = clock_.local_time();
  char stamp[kLogStampLength];
  format_stamp(now, stamp);
  // The stamps are fixed-width, so their text orders as their times do.
  if (std::string_view(stamp, kLogStampLength) >= std::string_view(reading_stamp_, kLogStampLength)) {
    std::memcpy(reading_stamp_, stamp, kLogStampLength);
  }
  // Taken even when the older stamp is kept, because the age of held lines is measured by it.
  reading_ = now;
  lines_on_reading_ = 0;
}

void SessionLog::put_anywhere(uint8_t ch) {
  // At column 1024 the line is closed and the character opens a new one, with its own stamp, at
  // column 0.
  if (column_ >= kLogLineColumns) finish_line();
  begin_line();
  // A tab can leave the column past the end: with length 3 and column 8, five blanks go in first
  // and the length becomes 9.
  if (column_ > length_) {
    std::memset(held_.get() + held_size_, ' ', column_ - length_);
    held_size_ += column_ - length_;
  }
  if (column_ < length_) {
    held_[line_start_ + column_] = static_cast<char>(ch);
  } else {
    held_[held_size_++] = static_cast<char>(ch);
    length_ = column_ + 1;
  }
  ++column_;
  needs_encoding_ |= !plain_ascii(ch);
}

// Runs of plain ASCII stay as they stand.
void SessionLog::encode_line() {
  const std::string_view codes(held_.get() + line_start_, held_size_ - line_start_);
  encoded_.clear();
  for (std::size_t i = 0; i < codes.size();) {
    const std::size_t from = i;
    while (i < codes.size() && plain_ascii(static_cast<uint8_t>(codes[i]))) ++i;
    encoded_.append(codes, from, i - from);
    if (i < codes.size()) append_utf8(encoded_, cp437_text_character(static_cast<uint8_t>(codes[i++])));
  }
  // The text may grow to three bytes a code, but this line is the last thing in the buffer and
  // kHeldRoom allows for it.
  std::memcpy(held_.get() + line_start_, encoded_.data(), encoded_.size());
  held_size_ = line_start_ + encoded_.size();
  needs_encoding_ = false;
}

// A failed write stops the log for good: the lines after it would leave a gap nobody sees.
void SessionLog::write_held() {
  // The line in progress begins with its stamp, so with line_start_ at 100 the finished part is 76
  // bytes.
  const std::size_t finished = in_line_ ? line_start_ - kLogStampLength : held_size_;
  if (finished == 0) return;
  const bool written = file_->append(std::string_view(held_.get(), finished));
  std::memmove(held_.get(), held_.get() + finished, held_size_ - finished);
  held_size_ -= finished;
  if (in_line_) line_start_ -= finished;
  // start_line sets this only for an empty buffer, so a line in progress that stays behind is
  // dated here.
  held_since_ms_ = reading_.milliseconds;
  if (written) return;
  file_ = nullptr;
  status_.show_log_stopped();
}

void SessionLog::run_when_due() {
  if (!on()) return;
  // A wait has happened, so the next line may not share the old reading.
  lines_on_reading_ = kLinesPerReading;
  if (held_size_ == 0) return;
  take_reading();  // the next line's too
  if (reading_.milliseconds - held_since_ms_ >= kLogWriteMs) write_held();
}

unsigned SessionLog::hundredths_until_due(unsigned most) {
  // Only finished lines call for a wake-up; the stamp and characters of the line in progress are
  // not counted. The wait is then at most 5 hundredths.
  const bool finished_held = held_size_ > (in_line_ ? length_ + kLogStampLength : 0);
  return finished_held ? std::min(most, kLogWriteMs / kMsPerHundredth) : most;
}

}  // namespace zarin
