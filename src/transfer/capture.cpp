// The capture: records, the closing Ctrl-Z, SUB, a full disk and the end of the program.
#include "transfer/capture.h"

#include <algorithm>

#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "frame/raised_flag.h"
#include "frame/start_up_facts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/disk_pause.h"
#include "transfer/xmodem.h"
#include "utilities/disk_commands.h"

namespace zarin {

namespace {
// Bytes are held up to this many, and written when it fills or when they are due: one write
// for every record would cost the receive path more than the rest of it.
constexpr std::size_t kHeldBytes = 256 * kRecordBytes;
constexpr uint32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

uint32_t hundredths_of_day(const DosTime& t) {
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
}

// Pads the file's last record with Ctrl-Z (a whole record of them when it is full) behind
// everything held, and writes it all. record_fill: bytes of that record already in the file.
// False when the write came back short.
bool write_with_closing_record(OpenFile& file, std::vector<uint8_t>& block, std::size_t count,
                               std::size_t record_fill) {
  const std::size_t size = count + kRecordBytes - (record_fill + count) % kRecordBytes;
  if (block.size() < size) block.resize(size);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(count), block.begin() + static_cast<std::ptrdiff_t>(size),
            kCtrlZ);
  return file.write_records(block.data(), static_cast<uint32_t>(size), kRecordBytes,
                            static_cast<uint32_t>(record_fill));
}
}  // namespace

// The ring lives in the serial line, built after the capture: only its address is kept here.
Capture::Capture(Clock& clock, FileSystem& files, Machine& machine, const StartUpFacts& facts,
                 Settings& settings, StatusLine& status, Serial& serial, Xmodem& xmodem,
                 IncomingFiles& incoming, Ymodem& ymodem, Zmodem& zmodem, DiskCommands& disk_commands,
                 LineInput& line_input, BeepWait& waits)
    : clock_(clock),
      files_(files),
      machine_(machine),
      facts_(facts),
      settings_(settings),
      status_(status),
      serial_(serial),
      xmodem_(xmodem),
      incoming_(incoming),
      ymodem_(ymodem),
      zmodem_(zmodem),
      disk_commands_(disk_commands),
      line_input_(line_input),
      waits_(waits),
      ring_(serial.rx),
      block_(kHeldBytes) {}

Capture::~Capture() {
  if (capture_active == 1 && file_.is_open())
    write_with_closing_record(file_, block_, capture_count(), record_fill_);
}

void Capture::tap_from(std::size_t count) { ring_.tap_into(block_.data() + count, block_.data() + block_.size()); }

std::size_t Capture::capture_count() {
  std::size_t count = static_cast<std::size_t>(ring_.tap_position() - block_.data());
  if (skip_first_line == 1) {
    const auto begin = block_.begin();
    const auto lf = std::find(begin, begin + static_cast<std::ptrdiff_t>(count), kLf);
    const auto kept = lf == begin + static_cast<std::ptrdiff_t>(count) ? lf : lf + 1;
    if (lf != kept) skip_first_line = 0;
    std::copy(kept, begin + static_cast<std::ptrdiff_t>(count), begin);
    count -= static_cast<std::size_t>(kept - begin);
    tap_from(count);
  }
  return count;
}

void Capture::start(OpenFile file) {
  file_ = std::move(file);
  capture_active = 1;
  skip_first_line = 1;
  record_fill_ = 0;
  held_since_ = kNotHeld;
  status_.show_capture(true);
  ring_.set_tap(this, block_.data(), block_.data() + block_.size());
}

// The state of no capture; the file is closed already.
void Capture::ended() {
  capture_active = 0;
  skip_first_line = 0;
  ring_.set_tap(nullptr);
  status_.show_capture(false);
}

void Capture::grow() {
  const std::size_t count = static_cast<std::size_t>(ring_.tap_position() - block_.data());
  block_.resize(block_.size() * 2);
  tap_from(count);
}

// While the line is paused for a write, what still arrives is kept behind the held bytes.
void Capture::tap_full() {
  if (pausing_ || closing_) {
    grow();
    return;
  }
  write_records();
}

unsigned Capture::hundredths_held() {
  const uint32_t now = hundredths_of_day(clock_.time_of_day());
  if (held_since_ == kNotHeld) held_since_ = now;
  return (now + kHundredthsPerDay - held_since_) % kHundredthsPerDay;
}

// Not while a write is under way: its pause for the disk waits too.
void Capture::run_when_due() {
  if (!holds_bytes() || pausing_ || closing_) return;
  if (hundredths_held() >= kCaptureWriteHundredths) write_records();
}

unsigned Capture::hundredths_until_due(unsigned most) {
  if (!holds_bytes() || pausing_ || closing_) return most;
  const unsigned held = hundredths_held();
  const unsigned left = held < kCaptureWriteHundredths ? kCaptureWriteHundredths - held : 0;
  return left < most ? left : most;
}

void Capture::write_held_bytes() {
  if (holds_bytes()) write_records();
}

void Capture::pause_line() {
  grow();  // room for what arrives while the line is paused
  const RaisedFlag pausing(pausing_);
  pause_for_disk(serial_, waits_);
}

bool Capture::write_records() {
  held_since_ = kNotHeld;
  const bool paused = pauses_for_disk(facts_, settings_);
  if (paused) {
    pause_line();
    if (capture_active == 0) return false;  // the capture ended while the line was paused
  }
  const std::size_t count = capture_count();
  if (count > 0) {
    if (!file_.write_records(block_.data(), static_cast<uint32_t>(count), kRecordBytes,
                             static_cast<uint32_t>(record_fill_))) {
      disk_full();
      return false;
    }
    record_fill_ = (record_fill_ + count) % kRecordBytes;
    tap_from(0);
  }
  if (paused) resume_after_disk(serial_);
  return true;
}

void Capture::disk_full() {
  show_own_line(waits_, transfer_text::kDiskFull);
  capture_active = 0;
  ring_.set_tap(nullptr);
  if (host_started_receive == 1) {
    host_started_receive = 0;
    serial_.serial_send_byte(kEndOfMedium);
  }
  close_file_asking_for_diskette();
  ended();
  host_started_receive = 0;
  if (pauses_for_disk(facts_, settings_)) resume_after_disk(serial_);
}

// A descriptor is gone after its close whatever the close reports, so the question comes at
// most once.
void Capture::close_file_asking_for_diskette() {
  while (file_.close() != DosError::kNone) {
    LocalLabel local(status_);
    waits_.show_text("\n\r");
    waits_.show_text(transfer_text::kInsertDiskette);
    line_input_.read_answer(kFileNameLineLength);
  }
}

void Capture::close_capture() {
  if (closing_) return;  // a SUB or a host request while the line is paused for this close
  const RaisedFlag closing(closing_);
  LocalLabel local(status_);
  const bool paused = pauses_for_disk(facts_, settings_) && capture_active == 1 && !pausing_;
  if (paused) pause_line();
  if (capture_active == 1 && file_.is_open()) {
    const std::size_t count = capture_count();
    ring_.set_tap(nullptr);
    if (!write_with_closing_record(file_, block_, count, record_fill_))
      show_own_line(waits_, transfer_text::kDiskFull);
    file_.close();
  }
  ended();
  if (paused) resume_after_disk(serial_);
}

void Capture::stop_capture_on_sub() {
  host_started_receive = 0;
  if (capture_active == 1 && settings_.sub_ends_capture()) {
    close_capture();
    status_.set_label_online();
  }
}

void Capture::close_at_end() {
  if (capture_active == 0) return;
  Serial& serial = serial_;
  const bool sub_ends = settings_.sub_ends_capture();
  const uint8_t sub_mask = settings_.eight_bit_display() ? 0xFF : kSevenBitMask;
  while (capture_active == 1 && !serial.rx_empty()) {
    const uint8_t b = serial.rx_take_waiting();  // the tap takes it
    if (sub_ends && (b & sub_mask) == kSub) break;
  }
  close_capture();
}

}  // namespace zarin
