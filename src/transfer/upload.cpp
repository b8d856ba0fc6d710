// The sending loop of an ASCII upload: the block loop, the byte rules and the service loop.
#include "transfer/upload.h"

#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/disk_pause.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

namespace {
constexpr uint8_t kSetTurnaround = 0x01;  // in a text upload: the next byte is the turnaround
constexpr uint8_t kPauseCommand = 0x02;   // in a text upload: a second's pause
constexpr uint16_t kPauseHundredths = 100;
constexpr uint8_t kCtrlY = 0x19;
}  // namespace

bool Upload::send_file(Run& run, const OpenFile& file) {
  // The host may have stopped the line before the first byte: that holds it as it holds the
  // bytes after it, rather than refuse it.
  if (serial_.host_xoff() == 1 && !service(run)) return false;
  const bool pauses = pauses_for_disk(facts_, settings_);
  for (;;) {
    if (pauses) pause_for_disk(serial_, waits_);
    const DosResult<uint32_t> got = files_.read(file.handle(), run.upload_block.data(), kRecordBytes);
    if (pauses) resume_after_disk(serial_);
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
  Settings& s = settings_;
  if (run.text_upload == 1) {
    if (run.set_turnaround_next == 1) {
      s.set_turnaround_char(b);  // in memory: a later store in SETUP A keeps it
      run.set_turnaround_next = 0;
      return;
    }
    if (b == kSetTurnaround) {
      run.set_turnaround_next = 1;
      return;
    }
    if (b == kPauseCommand) {
      waits_.timed_wait(kPauseHundredths, Received::kInterpret);
      return;
    }
  }
  const bool lf_of_cr_lf = b == kLf && run.after_cr;
  run.after_cr = b == kCr;
  if (lf_of_cr_lf) return;
  if (b == kLf) b = kCr;
  if (b == kCr && s.turnaround_char() != 0) run.awaiting_turnaround = 1;
  serial_.serial_send_byte(b);
}

bool Upload::service(Run& run) {
  Keyboard& kb = keyboard_;
  for (;;) {
    waiting_.pump();
    if (kb.key_available()) {
      const uint8_t k = kb.read_key();
      if (k == kCtrlY || k == kCtrlC) return false;
      if (k == 0 && pc_key(kb.read_key()) == PcKey::kCtrlF4) return false;
    }
    // Byte by byte: the turnaround may stand anywhere in a run of text.
    if (emulator_.process_received_byte(Emulator::Take::kOneByte)) {
      const uint8_t last = term_.last_received;
      if (last == kSub) return false;
      if (last == settings_.turnaround_char()) run.awaiting_turnaround = 0;
      continue;
    }
    const bool held = (run.text_upload == 1 && run.awaiting_turnaround == 1) || serial_.host_xoff() == 1;
    if (!held) return true;
    waiting_.wait(kWakeOnReceive | kWakeOnKey, waiting_.hundredths_to_next_clock());
  }
}

}  // namespace zarin
