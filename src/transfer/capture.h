// Receive to file: the dialogue that opens a capture (or hands the file to XMODEM), and the
// capture itself, a tap on the receive ring that gets every byte taken, all eight bits, before
// it is interpreted. Captured text is kept in 128-byte records and ends with Ctrl-Z.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/open_file.h"
#include "serial/rx_ring.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

class System;

class Capture : public ReceiveTap {
 public:
  explicit Capture(System& sys);
  // A capture still open when the system goes (an internal error) keeps what it got.
  ~Capture() override;
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Ctrl-F3 (from_host false) and the host's ESC [?21h.
  void receive_front_end(bool from_host);
  void capture_byte(uint8_t b) {
    if (skip_first_line == 1) {
      skip_line_byte(b);
      return;
    }
    block_[count_++] = b;
    if (count_ == block_.size()) block_full();
  }
  void tapped(uint8_t b) override { capture_byte(b); }
  // Writes the last record, ended by Ctrl-Z, and closes the file.
  void close_capture();
  // The receive dispatch's action for SUB.
  void stop_capture_on_sub();
  // The orderly end: what the ring still holds was received too and goes to the file first.
  void close_at_end();
  // The terminal has nothing to do: whole records held back are written now.
  void write_waiting_records() {
    if (count_ >= kRecordBytes) write_records();
  }

  uint8_t capture_active = 0;
  uint8_t skip_first_line = 0;
  uint8_t host_started_receive = 0;

 private:
  void skip_line_byte(uint8_t b);
  void start(OpenFile file);
  void block_full();
  // Writes every whole record held; false (after the disk-full steps) when the write came
  // back short.
  bool write_records();
  void disk_full();
  void close_file_asking_for_diskette();
  void stop_tap();
  bool pcjr_pauses() const;
  void pause_line();
  void resume_line();
  void end_without_capture();

  System& sys_;
  OpenFile file_;
  // Captured bytes not yet written: whole records held back, so that the disk is written in
  // runs rather than for every record, then the record being filled.
  std::vector<uint8_t> block_;
  std::size_t count_ = 0;
  bool pausing_ = false;  // the line is paused for a write; bytes received meanwhile are kept
  bool closing_ = false;
};

}  // namespace zarin
