// What a running file transfer shows the user: a box over the emulation area with the
// protocol, the file, bytes done of the total, per cent, the rate, the time left and the
// errors; the transfer on the status line; and at the end one line saying what happened
// ("3 files, 4.1 MB in 0:02, 2.0 MB/s", or why it stopped). The box is drawn at most ten
// times a second, so a transfer may report every block.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "frame/idle_hook.h"
#include "platform/text_video.h"

namespace zarin {

class Clock;
class Screen;
class StatusLine;
struct TerminalState;

namespace progress_box {
// The box stands on the top rows; what a transfer writes on the terminal screen meanwhile
// (its lines, a question) scrolls in the rows below it.
inline constexpr int kTop = 0;
inline constexpr int kRows = 7;
inline constexpr int kLeft = 10;
inline constexpr int kWidth = 60;
inline constexpr int kFirstRowBelow = kTop + kRows;
inline constexpr unsigned kRedrawHundredths = 10;  // at most ten draws a second
}  // namespace progress_box

class TransferProgress final : public IdleHook {
 public:
  TransferProgress(Clock& clock, TextVideo& video, Screen& screen, StatusLine& status, TerminalState& term)
      : clock_(clock), video_(video), screen_(screen), status_(status), term_(term) {}
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  // A transfer starts: the box is put over the emulation area (what it covers is kept).
  // protocol: "XMODEM-1K", "YMODEM", "ZMODEM"; receiving: which way the files go.
  void begin(std::string_view protocol, bool receiving);
  // A file starts: its name and, when known, its size; offset: bytes already there (a resumed
  // receive), counted as done but not in the rate.
  void file(std::string_view name, std::optional<uint64_t> total, uint64_t offset = 0);
  // Bytes of the current file done so far (not added: the new figure). Called for every
  // block: it only compares, until enough bytes have gone for a look at the clock. The frame's
  // waits and pump look at it too (as an idle hook), so a transfer that slows down or stalls
  // is shown as it is.
  void advance(uint64_t done) {
    done_ = done;
    if (done < look_at_) return;
    look();
  }
  // An error the protocol recovered from or will retry: counted and shown as the last one.
  void error(std::string_view what);
  // The current file has ended: complete (all of it, checked) or not.
  void file_done(bool complete);
  // The transfer has ended: the box goes and what it covered is back. why: empty when it
  // ended in order, else the reason it stopped, which the end line shows.
  void end(std::string_view why);
  // The end line's text for the files and bytes so far ("3 files, 4.1 MB in 0:02, 2.0 MB/s").
  std::string summary() const;

  bool running() const { return running_; }
  uint32_t error_count() const { return errors_; }
  // How often the box was drawn in this transfer.
  uint32_t draws() const { return draws_; }

  // The box drawn again once a tenth of a second has passed since the last draw.
  void run_when_due() override;
  unsigned hundredths_until_due(unsigned most) override;

 private:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  // Hundredths of the clock since midnight, counted on across midnight.
  uint64_t now() const;
  // The clock is read: the box is drawn when the last draw is long enough ago.
  void look();
  void draw();
  void draw_row(int row, std::string_view text);
  // The cells the box covered, and (put_box_back) the scrolling rows and the status field too.
  void put_cells_back();
  void put_box_back();
  void write_end_line(std::string_view text);
  // Bytes moved in this transfer: the files before the current one and the current one's,
  // without what was on disk already.
  uint64_t moved() const { return moved_before_ + (done_ > offset_ ? done_ - offset_ : 0); }
  std::string status_mark() const;

  Clock& clock_;
  TextVideo& video_;
  Screen& screen_;
  StatusLine& status_;
  TerminalState& term_;
  bool running_ = false;
  bool receiving_ = false;
  std::string protocol_;
  std::string name_;
  std::optional<uint64_t> total_;
  uint64_t offset_ = 0;
  uint64_t done_ = 0;
  uint64_t look_at_ = kNever;  // advance looks at the clock once done_ reaches it
  uint64_t moved_before_ = 0;
  unsigned files_ = 0;         // the files ended complete
  unsigned files_begun_ = 0;
  uint32_t errors_ = 0;
  std::string last_error_;
  uint64_t started_ = 0;
  uint64_t ended_ = 0;
  uint64_t last_draw_ = 0;
  mutable uint64_t last_now_ = 0;
  mutable uint64_t midnights_ = 0;
  uint32_t draws_ = 0;
  uint8_t saved_scroll_top_ = 0;
  uint8_t saved_scroll_bottom_ = 0;
  std::array<Cell, progress_box::kRows * progress_box::kWidth> under_{};
};

}  // namespace zarin
