// The capture: records, the closing Ctrl-Z, SUB, a full disk and the end of the program.
#include "transfer/capture.h"

#include <algorithm>

#include "frame/system.h"
#include "transfer/disk_pause.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

namespace {
// Whole records are held back up to this many bytes, and written when it fills or when the
// terminal is idle: one write of 128 bytes for every record would cost the receive path more
// than the rest of it.
constexpr std::size_t kHeldBytes = 256 * kRecordBytes;

// Pads the record being filled with Ctrl-Z (a whole record of them when none is being filled)
// and writes everything held. False when the write came back short.
bool write_with_closing_record(FileSystem& files, const OpenFile& file, std::vector<uint8_t>& block,
                               std::size_t count) {
  const std::size_t size = count - count % kRecordBytes + kRecordBytes;
  if (block.size() < size) block.resize(size);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(count), block.begin() + static_cast<std::ptrdiff_t>(size),
            kCtrlZ);
  const DosResult<uint32_t> r = files.write(file.handle(), block.data(), static_cast<uint32_t>(size));
  return r.ok() && r.value == size;
}
}  // namespace

Capture::Capture(System& sys) : sys_(sys), block_(kHeldBytes) {}

Capture::~Capture() {
  if (capture_active == 1 && file_.is_open()) write_with_closing_record(sys_.pc.files, file_, block_, count_);
}

void Capture::skip_line_byte(uint8_t b) {
  if (b == kLf) skip_first_line = 0;
}

void Capture::start(OpenFile file) {
  file_ = std::move(file);
  count_ = 0;
  capture_active = 1;
  skip_first_line = 1;
  sys_.status.show_capture(true);
  sys_.serial.rx.set_tap(this);
}

void Capture::stop_tap() { sys_.serial.rx.set_tap(nullptr); }

// While the line is paused for a write, what still arrives is kept behind the held bytes.
void Capture::block_full() {
  if (pausing_ || closing_) {
    block_.resize(block_.size() * 2);
    return;
  }
  write_records();
}

void Capture::pause_line() {
  pausing_ = true;
  struct Done {
    bool& pausing;
    ~Done() { pausing = false; }
  } done{pausing_};
  pause_for_disk(sys_);
}

bool Capture::write_records() {
  if (pausing_ || closing_) return true;  // the write in progress takes these too
  const bool paused = pauses_for_disk(sys_);
  if (paused) {
    pause_line();
    if (capture_active == 0) return false;  // the capture ended while the line was paused
  }
  const std::size_t whole = count_ - count_ % kRecordBytes;
  const DosResult<uint32_t> r = sys_.pc.files.write(file_.handle(), block_.data(), static_cast<uint32_t>(whole));
  if (!r.ok() || r.value != whole) {
    disk_full();
    return false;
  }
  std::copy(block_.begin() + static_cast<std::ptrdiff_t>(whole), block_.begin() + static_cast<std::ptrdiff_t>(count_),
            block_.begin());
  count_ -= whole;
  if (paused) resume_after_disk(sys_);
  return true;
}

void Capture::disk_full() {
  show_own_line(sys_, transfer_text::kDiskFull);
  capture_active = 0;
  stop_tap();
  if (host_started_receive == 1) {
    host_started_receive = 0;
    sys_.serial.serial_send_byte(kEndOfMedium);
  }
  close_file_asking_for_diskette();
  sys_.status.show_capture(false);
  host_started_receive = 0;
  count_ = 0;
  skip_first_line = 0;
  if (pauses_for_disk(sys_)) resume_after_disk(sys_);
}

// A descriptor is gone after its close whatever the close reports, so the question comes at
// most once.
void Capture::close_file_asking_for_diskette() {
  while (file_.close() != DosError::kNone) {
    LocalLabel local(sys_.status);
    sys_.waits.show_text("\n\r");
    sys_.waits.show_text(transfer_text::kInsertDiskette);
    sys_.line_input.read_answer(kFileNameLineLength);
  }
}

void Capture::close_capture() {
  if (closing_) return;  // a SUB or a host request while the line is paused for this close
  closing_ = true;
  struct Done {
    bool& closing;
    ~Done() { closing = false; }
  } done{closing_};
  LocalLabel local(sys_.status);
  const bool paused = pauses_for_disk(sys_) && capture_active == 1 && !pausing_;
  if (paused) {
    pausing_ = true;
    pause_for_disk(sys_);
    pausing_ = false;
  }
  stop_tap();
  if (capture_active == 1 && file_.is_open()) {
    if (!write_with_closing_record(sys_.pc.files, file_, block_, count_))
      show_own_line(sys_, transfer_text::kDiskFull);
    file_.close();
  }
  capture_active = 0;
  skip_first_line = 0;
  count_ = 0;
  sys_.status.show_capture(false);
  if (paused) resume_after_disk(sys_);
}

void Capture::stop_capture_on_sub() {
  host_started_receive = 0;
  if (capture_active == 1 && sys_.settings().transparent_receive == 0) {
    close_capture();
    sys_.status.set_label_online();
  }
}

void Capture::close_at_end() {
  if (capture_active == 0) return;
  Serial& serial = sys_.serial;
  const bool sub_ends = sys_.settings().transparent_receive == 0;
  const uint8_t sub_mask = sys_.settings().eight_bit_display == 1 ? 0xFF : kSevenBitMask;
  while (capture_active == 1 && !serial.rx_empty()) {
    const uint8_t b = serial.rx_take_waiting();  // the tap takes it
    if (sub_ends && (b & sub_mask) == kSub) break;
  }
  close_capture();
}

}  // namespace zarin
