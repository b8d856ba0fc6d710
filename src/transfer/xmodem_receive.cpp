// The XMODEM receiver: it asks for the mode with its start character (in 1K mode it takes
// 1024-byte blocks beside 128-byte ones), checks each block's number, complement and checksum
// or CRC, writes good blocks to the file before acknowledging them, and ends on EOT, on CAN,
// at the error limit or on Ctrl-X.
#include "display/screen.h"
#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "serial/serial.h"
#include "transfer/transfer_progress.h"
#include "transfer/xmodem.h"

namespace zarin {

namespace {

using T = XmodemText;

constexpr uint8_t kLineFeed = 0x0A;

}  // namespace

void Xmodem::xmodem_receive(OpenFile file, uint8_t option, std::string_view name) {
  show(T::kReceiveTitle);
  show(T::kCancelHint);
  TransferLine line(*this);
  if (line.switched()) show(T::kSwitching);
  one_k_mode = xmodem::chooses_one_k(option) ? 1 : 0;
  crc_mode = xmodem::chooses_crc(option) || one_k_mode == 1 ? 1 : 0;
  show(crc_mode == 1 ? T::kCrcMode : T::kChecksumMode);
  status_.set_label_online();
  TransparentReceive transparent(*this);
  stop_reason_ = {};
  if (one_k_mode == 1) {
    progress_.begin(kOneKProtocol, true);
    progress_.file(name, std::nullopt);
  }
  uint64_t received = 0;

  block_count = 1;
  block_number = 0;
  first_block_pending = 1;
  serial_.rx_flush();
  xmodem_send(crc_mode == 1 ? xmodem::kCrcStart : xmodem::kNak);

  bool write_failed = false;
  Outcome outcome = Outcome::kGood;
  while (outcome == Outcome::kGood) {
    xmodem_aborted = 0;
    outcome = receive_block();
    if (outcome != Outcome::kGood) break;
    if (!write_block(file)) {
      write_failed = true;
      outcome = Outcome::kAbort;
      break;
    }
    ++block_count;
    ++block_number;
    progress_.advance(received += block_bytes_);
    xmodem_send(xmodem::kAck);
    status_.status_update_clock_modem();
    if (xmodem_check_keyboard()) outcome = Outcome::kAbort;
  }

  if (outcome == Outcome::kEnd) {
    xmodem_send(xmodem::kAck);
    show(T::kVerified);
  } else {
    xmodem_cancel();
  }
  line.restore();
  if (!write_failed) close_received_file(file, false);
  show(T::kTerminated);
  progress_.file_done(outcome == Outcome::kEnd);
  progress_.end(outcome == Outcome::kEnd ? std::string_view() : write_failed ? xmodem_text(T::kDiskFull).text : stop_reason());
  waits_.beep();
}

// kGood with the next block in block_, kEnd on EOT, or kAbort. A Ctrl-X in any of its waits
// gives up as one at "Holding for SOH" does.
Xmodem::Outcome Xmodem::receive_block() {
  try {
    return receive_block_waiting();
  } catch (const KeyboardAbort&) {
    give_up(T::kUnableToCopy);
    return Outcome::kAbort;
  }
}

Xmodem::Outcome Xmodem::receive_block_waiting() {
  for (;;) {
    error_count = 0;
    Step step = Step::kHold;
    while (step == Step::kHold || step == Step::kReject) {
      show(T::kHoldingForSoh);
      if (xmodem_check_keyboard()) {
        give_up(T::kUnableToCopy);
        return Outcome::kAbort;
      }
      status_.status_update_clock_modem();
      const std::optional<uint8_t> b = xmodem_read_byte(xmodem::kBlockStartSeconds);
      step = b.has_value() ? first_byte(*b) : Step::kReject;
      if (step == Step::kReject && reject_block()) {
        give_up(T::kUnableToCopy);
        return Outcome::kAbort;
      }
    }
    switch (step) {
      case Step::kGood: return Outcome::kGood;
      case Step::kEnd: return Outcome::kEnd;
      case Step::kAbort: return Outcome::kAbort;
      default: break;  // kRestart: the previous block again, acknowledged
    }
  }
}

Xmodem::Step Xmodem::first_byte(uint8_t b) {
  switch (b) {
    case xmodem::kSoh:
      return receive_after_start(xmodem::kBlockBytes);
    case xmodem::kStx:
      if (one_k_mode == 0) return Step::kReject;
      return receive_after_start(xmodem::kLongBlockBytes);
    case xmodem::kNul:
      return Step::kHold;
    case xmodem::kCan:
      show(T::kCanReceived);
      give_up(T::kAbortedBySender);
      return Step::kAbort;
    case xmodem::kEot:
      show(T::kEotReceived);
      return confirm_eot();
    default:
      return Step::kReject;
  }
}

// An EOT ends the file only when the sender sends it again after a NAK: a lone 04h can be a
// block number whose SOH the line lost, and taking it for the end would leave a short file
// that looks complete. Anything else after the NAK is taken as the first byte of a block.
Xmodem::Step Xmodem::confirm_eot() {
  xmodem_send(xmodem::kNak);
  const std::optional<uint8_t> b = xmodem_read_byte(xmodem::kBlockStartSeconds);
  if (!b.has_value()) return Step::kReject;
  if (*b != xmodem::kEot) return first_byte(*b);
  show(T::kEotReceived);
  return Step::kEnd;
}

// data_bytes: 128 after SOH, 1024 after STX.
Xmodem::Step Xmodem::receive_after_start(std::size_t data_bytes) {
  first_block_pending = 0;
  block_bytes_ = data_bytes;
  const std::optional<uint8_t> number = xmodem_read_byte(xmodem::kBlockByteSeconds);
  if (!number.has_value()) return Step::kReject;
  const std::optional<uint8_t> complement = xmodem_read_byte(xmodem::kBlockByteSeconds);
  if (!complement.has_value() || *complement != static_cast<uint8_t>(~*number)) return Step::kReject;
  running_checksum = 0;
  crc_register = 0;
  for (std::size_t i = 0; i < data_bytes; ++i) {
    const std::optional<uint8_t> d = xmodem_read_byte(xmodem::kBlockByteSeconds);
    if (!d.has_value()) return Step::kReject;
    block_[i] = *d;
  }
  if (!check_bytes_good()) return Step::kReject;
  if (*number == block_number) {
    xmodem_send(xmodem::kAck);
    return Step::kRestart;
  }
  if (*number == static_cast<uint8_t>(block_number + 1)) {
    show(T::kVerified);
    return Step::kGood;
  }
  give_up(T::kSyncError);
  return Step::kAbort;
}

// Reads the checksum byte or the two CRC bytes after the data and compares.
bool Xmodem::check_bytes_good() {
  const uint8_t sum = running_checksum;  // before the checksum byte itself is added
  const std::size_t check_bytes = crc_mode == 1 ? xmodem::kMostCheckBytes : 1;
  std::optional<uint8_t> last;
  for (std::size_t i = 0; i < check_bytes; ++i) {
    last = xmodem_read_byte(xmodem::kCheckByteSeconds);
    if (!last.has_value()) {
      show_check_error();
      return false;
    }
  }
  show(T::kReceivedBlock);
  xmodem_show_number(block_count);
  const bool good = crc_mode == 1 ? crc_register == 0 : *last == sum;
  if (!good) show_check_error();
  return good;
}

void Xmodem::show_check_error() {
  show(T::kCheckError);
  show(T::kRequestingRetransmission);
}

// Returns true when the error limit is reached.
bool Xmodem::reject_block() {
  xmodem_drain(xmodem::kSilenceSeconds);
  xmodem_send(crc_mode == 1 && first_block_pending == 1 ? xmodem::kCrcStart : xmodem::kNak);
  if (!texts_to) progress_.error("Block refused, asked for again");  // a batch counts its texts
  return xmodem_count_error();
}

bool Xmodem::write_block(OpenFile& file) {
  const auto n = static_cast<uint32_t>(block_bytes_);
  if (file.write_records(block_.data(), n, n)) return true;
  show(T::kDiskFull);
  close_received_file(file, true);
  return false;
}

// A close that fails asks for the diskette and tries again. After a failed write the label
// reads "LOCAL" only while the question is up.
void Xmodem::close_received_file(OpenFile& file, bool after_failed_write) {
  StatusLine& status = status_;
  while (file.close() != DosError::kNone) {
    if (after_failed_write) status.set_label_local();
    show(T::kInsertDiskette);
    line_input_.read_line(kFileNameLineLength);
    screen_.screen_put_char(kLineFeed);
    if (after_failed_write) status.set_label_online();
  }
  status.show_capture(false);
  if (!after_failed_write) status.set_label_online();
}

}  // namespace zarin
