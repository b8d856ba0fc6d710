// The YMODEM receiver: "C", block 0 with the offer, the file's blocks written up to its size
// (the 1Ah filling of the last one never reaches the disk), EOT confirmed as XMODEM's receiver
// confirms it, then "C" for the next block 0, until the empty one.
#include <algorithm>

#include "display/status_line.h"
#include "serial/serial.h"
#include "transfer/incoming_files.h"
#include "transfer/transfer_progress.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/ymodem_header.h"

namespace zarin {

namespace {
constexpr uint8_t kBeforeBlockZero = 0xFF;  // block_number, so that block 0 is the next
constexpr std::string_view kShort = "the file came short";
constexpr std::string_view kNotFinished = "the file could not be finished on the disk";
constexpr std::string_view kWriteFailed = "disk full or failing";
}  // namespace

bool Ymodem::ymodem_receive() {
  Xmodem& x = xmodem_;
  Running running(*this, true);
  Xmodem::TransferLine line(x);
  Xmodem::TransparentReceive transparent(x);
  status_.set_label_online();
  x.one_k_mode = 1;
  x.crc_mode = 1;
  x.xmodem_aborted = 0;
  x.serial_.rx_flush();
  x.xmodem_send(xmodem::kCrcStart);
  Step step = Step::kNext;
  while (step == Step::kNext) step = receive_file();
  if (step == Step::kAbort) x.xmodem_cancel();
  line.restore();
  running.end(why_);
  return step == Step::kEnd && all_whole_;
}

Ymodem::Step Ymodem::receive_file() {
  Xmodem& x = xmodem_;
  x.block_number = kBeforeBlockZero;
  x.block_count = 0;
  x.first_block_pending = 1;
  const Xmodem::Outcome header = x.receive_block();
  if (header == Xmodem::Outcome::kAbort) return Step::kAbort;
  if (header == Xmodem::Outcome::kEnd) {
    // The last file's EOT once more: the sender missed the answer to it.
    x.xmodem_send(xmodem::kAck);
    x.xmodem_send(xmodem::kCrcStart);
    return Step::kNext;
  }
  const std::optional<IncomingOffer> offer = ymodem::read_block_zero(x.block_.data(), x.block_bytes_);
  if (!offer) {
    x.xmodem_send(xmodem::kAck);
    return Step::kEnd;
  }
  Incoming in = incoming_.accept(*offer);
  // Block 0 sent again while the user answered a question is no part of the file.
  if (!x.serial_.rx_empty()) x.xmodem_drain(xmodem::kSilenceSeconds);
  x.xmodem_send(xmodem::kAck);
  const bool writing = in.verdict == Incoming::Verdict::kWrite;
  progress_.file(shown_name(in.name), offer->size, in.offset);
  if (!writing) file_failed(in.reason);

  x.block_number = 0;
  x.block_count = 1;
  x.first_block_pending = 1;
  x.xmodem_send(xmodem::kCrcStart);
  const uint64_t most = offer->size.value_or(UINT64_MAX);
  uint64_t got = 0;
  Xmodem::Outcome o = Xmodem::Outcome::kGood;
  while ((o = x.receive_block()) == Xmodem::Outcome::kGood) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(x.block_bytes_, most - got));
    if (writing && n > 0) {
      const DosResult<uint32_t> w = in.file.write(x.block_.data(), n);
      if (!w.ok() || w.value != n) {
        if (why_.empty()) why_ = kWriteFailed;
        o = Xmodem::Outcome::kAbort;
        break;
      }
    }
    got += n;
    ++x.block_count;
    ++x.block_number;
    x.xmodem_send(xmodem::kAck);
    progress_.advance(in.offset + got);
    status_.status_update_clock_modem();
    if (x.xmodem_check_keyboard()) {
      o = Xmodem::Outcome::kAbort;
      break;
    }
  }
  if (o == Xmodem::Outcome::kAbort) {
    // What came stays on the disk as it came.
    all_whole_ = false;
    progress_.file_done(false);
    return Step::kAbort;
  }
  x.xmodem_send(xmodem::kAck);
  if (writing) {
    const bool whole = incoming_.finish(in, *offer);
    if (!whole) file_failed(got < most && offer->size ? kShort : kNotFinished);
    progress_.file_done(whole);
  } else {
    progress_.file_done(false);
  }
  x.xmodem_send(xmodem::kCrcStart);
  return Step::kNext;
}

}  // namespace zarin
