// The XMODEM transmitter: the receiver's start character chooses checksum or CRC blocks (and
// in 1K mode, CRC allows 1024-byte ones); each block goes again on NAK until it is
// acknowledged, and EOT ends the file.
#include <algorithm>
#include <utility>

#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/seconds_countdown.h"
#include "frame/waiting.h"
#include "platform/clock.h"
#include "serial/serial.h"
#include "transfer/crc16.h"
#include "transfer/transfer_progress.h"
#include "transfer/xmodem.h"

namespace zarin {

namespace {
using T = XmodemText;
}  // namespace

void Xmodem::xmodem_transmit(OpenFile file, uint8_t option, std::string_view name, std::optional<uint64_t> size) {
  show(T::kTransmitTitle);
  show(T::kCancelHint);
  TransferLine line(*this);
  if (line.switched()) show(T::kSwitching);
  crc_mode = 0;
  one_k_mode = 0;
  block_bytes_ = xmodem::kBlockBytes;
  tail_at_ = tail_end_ = 0;
  acknowledged_any_ = false;
  block_number = 0;
  block_count = 0;
  running_checksum = 0;
  error_count = 0;
  xmodem_aborted = 0;
  stop_reason_ = {};
  if (xmodem::chooses_one_k(option)) {
    progress_.begin(kOneKProtocol, false);
    progress_.file(name, size);
  }

  Outcome outcome = wait_for_start();
  // A receiver that asks for the checksum cannot check a 1024-byte block: it gets 128-byte ones.
  if (crc_mode == 1 && xmodem::chooses_one_k(option)) one_k_mode = 1;
  if (outcome != Outcome::kAbort) {
    status_.set_label_online();
    outcome = send_file(file);
    if (outcome == Outcome::kEnd) outcome = send_eot();
  }
  if (outcome == Outcome::kAbort) xmodem_cancel();
  show(T::kTerminated);
  progress_.file_done(outcome == Outcome::kEnd);
  progress_.end(outcome == Outcome::kEnd ? std::string_view() : stop_reason());
  waits_.beep();
  line.restore();
  file.close();
  status_.set_label_online();
}

Xmodem::Outcome Xmodem::wait_for_start() {
  std::optional<uint8_t> before = start_character_before();
  for (int attempt = 0; attempt < xmodem::kStartAttempts; ++attempt) {
    status_.status_update_clock_modem();
    if (xmodem_check_keyboard()) {
      xmodem_aborted = 1;
      return Outcome::kAbort;
    }
    show(T::kHoldingForStart);
    std::optional<uint8_t> b = std::exchange(before, std::nullopt);
    try {
      if (!b) b = read_start_character();
    } catch (const KeyboardAbort&) {
      give_up(T::kAbortedWaitingForStart);
      return Outcome::kAbort;
    }
    if (b == xmodem::kNak) {
      show(T::kChecksumMode);
      return Outcome::kGood;
    }
    if (b == xmodem::kCrcStart) {
      crc_mode = 1;
      show(T::kCrcMode);
      return Outcome::kGood;
    }
    if (b == xmodem::kCan) {
      show(T::kCanReceived);
      give_up(T::kAbortedWaitingForStart);
      return Outcome::kAbort;
    }
    if (xmodem_check_keyboard()) {
      give_up(T::kAbortedWaitingForStart);
      return Outcome::kAbort;
    }
  }
  give_up(T::kAbortedWaitingForStart);
  return Outcome::kAbort;
}

// One start attempt: what ends it is a start character, CAN, or its time-out. Other bytes
// (what the far end's shell and program print before they ask, such as the command's echo)
// are read over within the attempt's time, so that a chatty start does not use up the
// attempts in a moment.
std::optional<uint8_t> Xmodem::read_start_character() {
  SecondsCountdown attempt = seconds_wait(xmodem::kStartCharSeconds);
  for (;;) {
    const std::optional<uint8_t> b = read_byte_until(attempt, &attempt);
    if (!b || *b == xmodem::kNak || *b == xmodem::kCrcStart || *b == xmodem::kCan) return b;
  }
}

// The receiver's start character when it was the last thing the far end said before the
// transfer, nothing has come since, and its receiver still waits for an answer: the receiver
// asked while its user was still choosing the file, and the emulator showed the request.
std::optional<uint8_t> Xmodem::start_character_before() {
  const Emulator::LastWord last = emulator_.take_last_word();
  if (!serial_.rx_empty() || (last.byte != xmodem::kNak && last.byte != xmodem::kCrcStart)) return std::nullopt;
  // A tick count that went back (midnight) makes the request look old.
  if (clock_.tick_count() - last.tick > xmodem::kStartStillWaitingTicks) return std::nullopt;
  return last.byte;
}

// kEnd once the whole file was acknowledged, or kAbort.
Xmodem::Outcome Xmodem::send_file(OpenFile& file) {
  uint64_t sent = 0;
  for (;;) {
    status_.status_update_clock_modem();
    waiting_.pump();
    if (xmodem_check_keyboard()) return Outcome::kAbort;
    const BlockRead read = one_k_mode == 1 ? read_next_one_k_block(file) : read_next_block(file);
    if (read != BlockRead::kBlock) return read == BlockRead::kEnd ? Outcome::kEnd : Outcome::kAbort;
    ++block_count;
    ++block_number;
    error_count = 0;
    xmodem_aborted = 0;
    if (!send_until_acknowledged()) return Outcome::kAbort;
    progress_.advance(sent += block_data_);
  }
}

bool Xmodem::send_until_acknowledged() {
  for (;;) {
    send_block();
    show(T::kTransmittedBlock);
    xmodem_show_number(block_count);
    const Answer a = wait_for_answer();
    if (a == Answer::kAck) {
      show(T::kVerified);
      return true;
    }
    if (a == Answer::kAbort) return false;
    // A batch counts its errors from the texts it takes in place of the screen.
    if (!texts_to) progress_.error("Block refused, sent again");
    show(T::kNaked);
    show(T::kRetransmitting);
  }
}

// The EOT phase goes on counting errors from where the last block left them.
Xmodem::Outcome Xmodem::send_eot() {
  for (;;) {
    xmodem_send(xmodem::kEot);
    show(T::kEotTransmitted);
    const Answer a = wait_for_answer(true);
    if (a == Answer::kAck) show(T::kVerified);
    if (a == Answer::kAck || a == Answer::kGone) return Outcome::kEnd;
    if (a == Answer::kAbort) return Outcome::kAbort;
  }
}

// A short read is filled up with 1Ah. The end of the file, or a read that fails, ends the
// blocks; a failure also aborts, so that the receiver is not left with a short file that
// looks complete.
Xmodem::BlockRead Xmodem::read_next_block(OpenFile& file) {
  const DosResult<uint32_t> r = file.read(block_.data(), xmodem::kBlockBytes);
  if (!r.ok()) {
    show(T::kReadError);
    return BlockRead::kFailed;
  }
  if (r.value == 0) {
    show(T::kEof);
    return BlockRead::kEnd;
  }
  std::fill(block_.begin() + r.value, block_.begin() + xmodem::kBlockBytes, xmodem::kFiller);
  block_data_ = r.value;
  return BlockRead::kBlock;
}

// 1K mode: a whole 1024 bytes of the file make a long block; what is left under 1024 at the
// end goes in 128-byte blocks, the last filled up with 1Ah as ever.
Xmodem::BlockRead Xmodem::read_next_one_k_block(OpenFile& file) {
  if (tail_at_ == tail_end_) {
    std::size_t got = 0;
    while (got < xmodem::kLongBlockBytes) {
      const DosResult<uint32_t> r = file.read(block_.data() + got, static_cast<uint32_t>(xmodem::kLongBlockBytes - got));
      if (!r.ok()) {
        show(T::kReadError);
        return BlockRead::kFailed;
      }
      if (r.value == 0) break;
      got += r.value;
    }
    if (got == xmodem::kLongBlockBytes) {
      block_bytes_ = block_data_ = xmodem::kLongBlockBytes;
      return BlockRead::kBlock;
    }
    if (got == 0) {
      show(T::kEof);
      return BlockRead::kEnd;
    }
    std::copy_n(block_.begin(), got, tail_.begin());
    tail_at_ = 0;
    tail_end_ = got;
  }
  const std::size_t n = std::min(xmodem::kBlockBytes, tail_end_ - tail_at_);
  std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(tail_at_), n, block_.begin());
  std::fill(block_.begin() + static_cast<std::ptrdiff_t>(n), block_.begin() + xmodem::kBlockBytes, xmodem::kFiller);
  tail_at_ += n;
  block_bytes_ = xmodem::kBlockBytes;
  block_data_ = n;
  return BlockRead::kBlock;
}

// SOH (or STX for a long block), the number, its complement, the data and the check over the
// data alone, handed to the line in one piece.
void Xmodem::send_block() {
  std::array<uint8_t, xmodem::kMostLongBlockOnLine> line{};
  const auto data_end = block_.begin() + static_cast<std::ptrdiff_t>(block_bytes_);
  std::size_t n = 0;
  line[n++] = block_bytes_ == xmodem::kLongBlockBytes ? xmodem::kStx : xmodem::kSoh;
  line[n++] = block_number;
  line[n++] = static_cast<uint8_t>(~block_number);
  std::copy(block_.begin(), data_end, line.begin() + n);
  n += block_bytes_;
  if (crc_mode == 1) {
    const uint16_t crc = crc16_of(block_.data(), block_bytes_);
    line[n++] = static_cast<uint8_t>(crc >> 8);
    line[n++] = static_cast<uint8_t>(crc);
  } else {
    uint8_t sum = 0;
    for (auto it = block_.begin(); it != data_end; ++it) sum = static_cast<uint8_t>(sum + *it);
    line[n++] = sum;
  }
  xmodem_send_run(line.data(), n);
}

// The answer to a block, or (eot) to the EOT. After the EOT what is no answer is read over
// within the wait: a receiver typed into a shell ends as it answers, and the shell's prompt
// can come first. A wait that ends with such text and no answer means the receiver is no
// longer there: it has ended after every block was acknowledged (kGone), and a cancel would
// only go to its shell. A wait in which nothing came is a time-out as after a block.
Xmodem::Answer Xmodem::wait_for_answer(bool eot) {
  bool text_came = false;
  try {
    for (;;) {
      SecondsCountdown wait = seconds_wait(xmodem::kAnswerSeconds);
      std::optional<uint8_t> b = read_byte_until(wait, &wait);
      while (eot && b.has_value() && !is_answer(*b)) {
        text_came = true;
        b = read_byte_until(wait, &wait);
      }
      if (!b.has_value() && text_came) return Answer::kGone;
      const int seven = b.has_value() ? (*b & xmodem::kAnswerMask) : -1;
      if (seven == xmodem::kAck) {
        show(T::kAcked);
        acknowledged_any_ = true;
        return Answer::kAck;
      }
      if (seven == xmodem::kCan) {
        give_up(T::kCanReceived);
        return Answer::kAbort;
      }
      if (xmodem_count_error()) {
        give_up(T::kAbortedByReceiver);
        return Answer::kAbort;
      }
      if (seven == xmodem::kNak || asks_for_first_block(seven)) return Answer::kNak;
    }
  } catch (const KeyboardAbort&) {
    return Answer::kAbort;
  }
}

// A CRC receiver asks for a first block that did not reach it with "C" again, as ours does.
bool Xmodem::asks_for_first_block(int seven) const {
  return seven == xmodem::kCrcStart && crc_mode == 1 && !acknowledged_any_;
}

bool Xmodem::is_answer(uint8_t b) const {
  const int seven = b & xmodem::kAnswerMask;
  return seven == xmodem::kAck || seven == xmodem::kNak || seven == xmodem::kCan || asks_for_first_block(seven);
}

}  // namespace zarin
