// What a running file transfer shows the user: a box over the emulation area with the
// protocol, the file, bytes done of the total, per cent, the rate, the time left and the
// errors; the transfer on the status line; and at the end one line saying what happened
// ("3 files, 4.1 MB in 0:02, 2.0 MB/s", or why it stopped). The box is drawn at most ten
// times a second, so a transfer may report every block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarin {

class Clock;
class Screen;
class StatusLine;
class TextVideo;

class TransferProgress {
 public:
  TransferProgress(Clock& clock, TextVideo& video, Screen& screen, StatusLine& status)
      : clock_(clock), video_(video), screen_(screen), status_(status) {}
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  // A transfer starts: the box is put over the emulation area (what it covers is kept).
  // protocol: "XMODEM-1K", "YMODEM", "ZMODEM"; receiving: which way the files go.
  void begin(std::string_view protocol, bool receiving);
  // A file starts: its name and, when known, its size; offset: bytes already there (a resumed
  // receive), counted as done but not in the rate.
  void file(std::string_view name, std::optional<uint64_t> total, uint64_t offset = 0);
  // Bytes of the current file done so far (not added: the new figure).
  void advance(uint64_t done);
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

 private:
  [[maybe_unused]] Clock& clock_;
  [[maybe_unused]] TextVideo& video_;
  [[maybe_unused]] Screen& screen_;
  [[maybe_unused]] StatusLine& status_;
  bool running_ = false;
  uint32_t errors_ = 0;
};

}  // namespace zarin
