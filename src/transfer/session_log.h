// The session log (--log FILE): every line the host sends, as the screen shows it (the text of
// the line, its control and escape sequences taken out, its PC characters in UTF-8), each
// stamped with the local date and time of its first byte. A line is kept as the screen keeps
// it: a column over a line of characters that CR, BS and tabs move, so that a line overwritten
// after a CR is logged as it last read; LF, VT and FF end it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "frame/idle_hook.h"
#include "platform/clock.h"

namespace zarin {

class AppendFile;
class StatusLine;

// Finished lines reach the file within this long, or once this many bytes of them are waiting,
// so that a program that is killed loses none that was shown more than a moment before: the
// file is written in runs of lines, not once for every line of a flood.
inline constexpr unsigned kLogWriteMs = 50;
inline constexpr std::size_t kLogWriteBytes = 64 * 1024;
// A line without an LF this long is logged in pieces of this many columns.
inline constexpr std::size_t kLogLineColumns = 1024;
inline constexpr int kLogTabColumns = 8;
// "2027-01-02 14:03:05.123 "
inline constexpr std::size_t kLogStampLength = 24;

class SessionLog : public IdleHook {
 public:
  SessionLog(Clock& clock, StatusLine& status);
  // What is still held goes to the file, the line in progress too: the program ends.
  ~SessionLog() override;
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  // Lines are logged into `file` from now on.
  void start(AppendFile& file);
  bool on() const { return file_ != nullptr; }

  // The host's text as shown, character by character (PC codes) and in runs of codes from
  // 20h to 7Fh, where the house (7Fh) is looked for once the line is finished.
  void put(uint8_t ch) {
    begin_line();
    if (column_ == length_ && column_ < kLogLineColumns) {
      held_[held_size_++] = static_cast<char>(ch);
      column_ = ++length_;
      needs_encoding_ |= !plain_ascii(ch);
      return;
    }
    put_anywhere(ch);
  }
  void put_run(std::span<const uint8_t> chars) {
    if (column_ != length_ || column_ + chars.size() > kLogLineColumns) {
      for (uint8_t ch : chars) put(ch);
      return;
    }
    begin_line();
    std::memcpy(held_.get() + held_size_, chars.data(), chars.size());
    held_size_ += chars.size();
    column_ = length_ = column_ + chars.size();
  }
  void carriage_return() {
    begin_line();
    column_ = 0;
  }
  void backspace() {
    begin_line();
    if (column_ > 0) --column_;
  }
  void tab() {
    begin_line();
    column_ = std::min(kLogLineColumns, (column_ / kLogTabColumns + 1) * kLogTabColumns);
  }
  void line_feed() {
    begin_line();
    finish_line();
  }
  // Every received byte is interpreted: the next line reads the clock afresh.
  void quiet() { lines_on_reading_ = kLinesPerReading; }

  // The frame's idle hook: held lines go to the file once they are due.
  void run_when_due() override;
  unsigned hundredths_until_due(unsigned most) override;

 private:
  // A flood's lines share a reading of the clock a few dozen at a time: a reading costs a
  // good part of what a line does. A pause in what is received, or any wait, ends the sharing.
  static constexpr unsigned kLinesPerReading = 64;
  static constexpr uint8_t kHouse = 0x7F;
  static bool plain_ascii(uint8_t ch) { return ch >= ' ' && ch < kHouse; }
  void begin_line() {
    if (!in_line_) start_line();
  }
  void start_line() {
    if (lines_on_reading_ >= kLinesPerReading) take_reading();
    ++lines_on_reading_;
    if (held_size_ == 0) held_since_ms_ = reading_.milliseconds;
    std::memcpy(held_.get() + held_size_, reading_stamp_, kLogStampLength);
    held_size_ += kLogStampLength;
    line_start_ = held_size_;
    in_line_ = true;
  }
  void finish_line() {
    end_line();
    if (held_size_ >= kLogWriteBytes || reading_.milliseconds - held_since_ms_ >= kLogWriteMs) write_held();
  }
  void end_line() {
    if (needs_encoding_ || std::memchr(held_.get() + line_start_, kHouse, length_) != nullptr) encode_line();
    held_[held_size_++] = '\n';
    length_ = column_ = line_start_ = 0;
    in_line_ = false;
  }
  // The line's PC codes become UTF-8 text.
  void encode_line();
  // put for a character anywhere but at the end of the line: past it or over it.
  void put_anywhere(uint8_t ch);
  void take_reading();
  // The finished lines held to the file; the line in progress stays.
  void write_held();

  Clock& clock_;
  StatusLine& status_;
  AppendFile* file_ = nullptr;
  // Finished lines not written yet, as they go to the file, then the line in progress: its
  // stamp and its characters from line_start_ on, one PC code a column until it is finished.
  // Room for a write's worth and the longest line encoded: written through, never grown.
  static constexpr std::size_t kHeldRoom = kLogWriteBytes + kLogStampLength + kLogLineColumns * 3 + 1;
  std::unique_ptr<char[]> held_;
  std::size_t held_size_ = 0;
  std::size_t line_start_ = 0;
  std::size_t length_ = 0;
  std::size_t column_ = 0;
  bool in_line_ = false;
  bool needs_encoding_ = false;  // a code of the line is no plain ASCII character
  std::string encoded_;  // a line while it is encoded
  // The last reading and its text, which never goes back (the clock may be set back).
  LocalTime reading_{};
  char reading_stamp_[kLogStampLength]{};
  unsigned lines_on_reading_ = kLinesPerReading;
  // When the first of the finished lines held was stamped.
  uint64_t held_since_ms_ = 0;
};

}  // namespace zarin
