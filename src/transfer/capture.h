// Receive to file: the dialogue that opens a capture (or hands the file to XMODEM), and the
// capture itself, a tap on the receive ring that gets every byte taken, all eight bits, before
// it is interpreted. Captured text is kept in 128-byte records and ends with Ctrl-Z.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/idle_hook.h"
#include "platform/open_file.h"
#include "serial/rx_ring.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

class BeepWait;
class Clock;
class DiskCommands;
class FileSystem;
class IncomingFiles;
class LineInput;
class Machine;
class Serial;
class Settings;
struct StartUpFacts;
class StatusLine;
class Xmodem;
class Ymodem;
class Zmodem;

// Captured bytes reach the file within this long of being taken, however the host sends, so
// that what was shown is in the file even if the program is killed.
inline constexpr unsigned kCaptureWriteHundredths = 5;

class Capture : public ReceiveTap, public IdleHook {
 public:
  Capture(Clock& clock, FileSystem& files, Machine& machine, const StartUpFacts& facts,
          Settings& settings, StatusLine& status, Serial& serial, Xmodem& xmodem, IncomingFiles& incoming,
          Ymodem& ymodem, Zmodem& zmodem, DiskCommands& disk_commands, LineInput& line_input,
          BeepWait& waits);
  // A capture still open when the system goes (an internal error) keeps what it got.
  ~Capture() override;
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Ctrl-F3 (from_host false) and the host's ESC [?21h.
  void receive_front_end(bool from_host);
  // capture_byte is the ring's: it copies each byte it takes into the capture block and calls
  // this when the block is full.
  void tap_full() override;
  // Writes the last record, ended by Ctrl-Z, and closes the file.
  void close_capture();
  // The receive dispatch's action for SUB.
  void stop_capture_on_sub();
  // The orderly end: what the ring still holds was received too and goes to the file first.
  void close_at_end();

  // Bytes captured and not yet written: held, so that the disk is written in runs rather than
  // for every record, and written once they have waited kCaptureWriteHundredths.
  bool holds_bytes() const {
    return capture_active == 1 && ring_.tap_position() != block_.data();
  }
  // The frame's idle hook: held bytes are timed from when this first finds them, and written
  // once they are due.
  void run_when_due() override;
  unsigned hundredths_until_due(unsigned most) override;
  // Every byte held is written now.
  void write_held_bytes();

  uint8_t capture_active = 0;
  // Until the first LF the bytes are dropped; they are dropped from the block when it is
  // written, the LF with them.
  uint8_t skip_first_line = 0;
  uint8_t host_started_receive = 0;

 private:
  void start(OpenFile file);
  // A batch receive (YMODEM, ZMODEM) into the directory typed (empty: the current one), run by
  // `run`; false when the name is no directory, which is said.
  bool batch_receive_into(const std::string& typed, const std::function<void()>& run);
  // Bytes in the block, the skipped first line taken out.
  std::size_t capture_count();
  // The ring's copy goes on at byte `count` of the block.
  void tap_from(std::size_t count);
  void grow();
  // Writes every byte held; false (after the disk-full steps) when the write came back short.
  bool write_records();
  unsigned hundredths_held();
  void disk_full();
  void close_file_asking_for_diskette();
  void pause_line();
  void end_without_capture();
  void ended();

  Clock& clock_;
  FileSystem& files_;
  Machine& machine_;
  const StartUpFacts& facts_;
  Settings& settings_;
  StatusLine& status_;
  Serial& serial_;
  Xmodem& xmodem_;
  IncomingFiles& incoming_;
  Ymodem& ymodem_;
  Zmodem& zmodem_;
  DiskCommands& disk_commands_;
  LineInput& line_input_;
  BeepWait& waits_;
  RxRing& ring_;
  OpenFile file_;
  // Captured bytes not yet written; the file's last record may hold some bytes before them.
  std::vector<uint8_t> block_;
  std::size_t record_fill_ = 0;  // bytes of the file's last record already written
  static constexpr uint32_t kNotHeld = UINT32_MAX;
  uint32_t held_since_ = kNotHeld;  // hundredths of the day when held bytes were first found
  bool pausing_ = false;  // the line is paused for a write; bytes received meanwhile are kept
  bool closing_ = false;
};

}  // namespace zarin
