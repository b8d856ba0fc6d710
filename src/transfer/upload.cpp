// The sending loop of an ASCII upload: the block loop, the byte rules and the service loop.
#include "transfer/upload.h"

#include "frame/system.h"
#include "transfer/disk_pause.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

namespace {
constexpr uint8_t kSetTurnaround = 0x01;  // in a text upload: the next byte is the turnaround
constexpr uint8_t kPauseCommand = 0x02;   // in a text upload: a second's pause
constexpr uint16_t kPauseHundredths = 100;
constexpr uint8_t kCtrlY = 0x19;
constexpr uint8_t kCtrlF4 = 0x61;
}  // namespace

bool Upload::send_file(Run& run, const OpenFile& file) {
  // The host may have stopped the line before the first byte: that holds it as it holds the
  // bytes after it, rather than refuse it.
  if (sys_.serial.host_xoff() == 1 && !service(run)) return false;
  const bool pauses = pauses_for_disk(sys_);
  for (;;) {
    if (pauses) pause_for_disk(sys_);
    const DosResult<uint32_t> got = sys_.pc.files.read(file.handle(), run.upload_block.data(), kRecordBytes);
    if (pauses) resume_after_disk(sys_);
    if (!got.ok() || got.value == 0) return true;
    for (uint32_t i = 0; i < got.value; ++i) {
      const uint8_t b = run.upload_block[i];
      if (b == kCtrlZ) return true;
      send_file_byte(run, b);
      if (!service(run)) return false;
    }
  }
}

void Upload::send_file_byte(Run& run, uint8_t b) {
  SettingsRecord& s = sys_.settings();
  if (run.text_upload == 1) {
    if (run.set_turnaround_next == 1) {
      s.turnaround_char = b;  // in memory: a later store in SETUP A keeps it
      run.set_turnaround_next = 0;
      return;
    }
    if (b == kSetTurnaround) {
      run.set_turnaround_next = 1;
      return;
    }
    if (b == kPauseCommand) {
      sys_.waits.timed_wait(kPauseHundredths, Received::kInterpret);
      return;
    }
  }
  const bool lf_of_cr_lf = b == kLf && run.after_cr;
  run.after_cr = b == kCr;
  if (lf_of_cr_lf) return;
  if (b == kLf) b = kCr;
  if (b == kCr && s.turnaround_char != 0) run.awaiting_turnaround = 1;
  sys_.serial.serial_send_byte(b);
}

bool Upload::service(Run& run) {
  Keyboard& kb = sys_.pc.keyboard;
  for (;;) {
    sys_.frame.pump();
    if (kb.key_available()) {
      const uint8_t k = kb.read_key();
      if (k == kCtrlY || k == kCtrlC) return false;
      if (k == 0 && kb.read_key() == kCtrlF4) return false;
    }
    // Byte by byte: the turnaround may stand anywhere in a run of text.
    if (sys_.emulator.process_received_byte(Emulator::Take::kOneByte)) {
      const uint8_t last = sys_.term().last_received;
      if (last == kSub) return false;
      if (last == sys_.settings().turnaround_char) run.awaiting_turnaround = 0;
      continue;
    }
    const bool held = (run.text_upload == 1 && run.awaiting_turnaround == 1) || sys_.serial.host_xoff() == 1;
    if (!held) return true;
    sys_.frame.wait(kWakeOnReceive | kWakeOnKey, sys_.frame.hundredths_to_next_clock());
  }
}

}  // namespace zarin
