// What ZMODEM's receiver and transmitter share: frames read from the receive ring in runs
// through the decoder, frames sent in large pieces, the time-outs, the error count and the
// abort.
#include <utility>

#include "frame/waiting.h"
#include "serial/serial.h"
#include "transfer/transfer_progress.h"
#include "transfer/zmodem.h"

namespace zarin {

namespace {
// While bytes keep coming the countdown is looked at on every this many runs taken, so that
// a line that only ever brings garbage still times out.
constexpr unsigned kRunsPerLook = 32;
constexpr int kGarbageWaits = 6;
}  // namespace

Zmodem::Got Zmodem::got(ZmodemDecoder::Event e) {
  using E = ZmodemDecoder::Event;
  switch (e) {
    case E::kHeader: return Got::kHeader;
    case E::kData: return Got::kData;
    case E::kBadHeader: return Got::kBadHeader;
    case E::kBadData: return Got::kBadData;
    default:
      far_end_cancelled_ = true;
      fail("cancelled by the far end");
      return Got::kCancel;
  }
}

std::optional<Zmodem::Got> Zmodem::poll() {
  Serial& serial = serial_;
  for (;;) {
    ZmodemDecoder::Event e = ZmodemDecoder::Event::kNone;
    const std::span<const uint8_t> run = serial.rx.waiting_run(RxRing::kMostInRun);
    if (!run.empty()) {
      serial.rx.take_run(decoder_.take(run.data(), run.size(), e));
    } else if (!serial.rx_empty()) {
      const uint8_t b = serial.rx_take_waiting();  // the ring wants this one taken by itself
      decoder_.take(&b, 1, e);
    } else {
      return std::nullopt;
    }
    took_ = true;
    waiting_.pump();
    if (e != ZmodemDecoder::Event::kNone) return got(e);
    if (++looks_ % kRunsPerLook == 0) return std::nullopt;  // the caller looks at its clock
  }
}

Zmodem::Got Zmodem::next(SecondsCountdown& wait) {
  for (;;) {
    if (cancel_key_typed()) throw KeyboardAbort{};
    const std::optional<Got> g = poll();
    if (g) return *g;
    const bool waiting = !serial_.rx_empty();
    if (wait_over(wait, waiting ? &wait : nullptr, waiting)) {
      decoder_.hunt();
      return Got::kTimeout;
    }
    if (!waiting) sleep_for_line(wait);
  }
}

// The wait is one of silence: a slow line that brings a long subpacket byte by byte does
// not time out in it; garbage that never makes a frame ends it after kGarbageWaits of them.
Zmodem::Got Zmodem::next(int seconds) {
  SecondsCountdown whole = seconds_wait(seconds * kGarbageWaits);
  SecondsCountdown silence = seconds_wait(seconds);
  for (;;) {
    if (cancel_key_typed()) throw KeyboardAbort{};
    const std::optional<Got> g = poll();
    if (g) return *g;
    if (std::exchange(took_, false)) silence = seconds_wait(seconds);
    const bool waiting = !serial_.rx_empty();
    if (wait_over(silence, &whole, waiting)) {
      decoder_.hunt();
      return Got::kTimeout;
    }
    if (!waiting) sleep_for_line(silence);
  }
}

void Zmodem::send_out() {
  if (out_.empty()) return;
  serial_.serial_send_data_bytes(out_.data(), out_.size());
  out_.clear();
}

void Zmodem::send_hex(const ZmodemHeader& h) {
  encoder_.hex_header(out_, h);
  send_out();
}

void Zmodem::send_binary(const ZmodemHeader& h) { encoder_.binary_header(out_, h, crc32_); }

void Zmodem::run_session(bool receiving, const std::function<bool()>& phase) {
  failure_.clear();
  files_done_ = 0;
  error_count = 0;
  far_end_cancelled_ = false;
  encoder_ = ZmodemEncoder();
  decoder_.hunt();
  TransferLine line(*this);
  TransparentReceive transparent(*this);
  progress_.begin("ZMODEM", receiving);
  bool done;
  try {
    done = phase();
  } catch (const KeyboardAbort&) {
    done = fail("cancelled from the keyboard");
  } catch (...) {
    // The program ends or restarts from the middle of it: the box goes all the same.
    send_abort();
    progress_.end("stopped");
    throw;
  }
  // The far end stops at the abort; one that cancelled needs none.
  if (!done && !far_end_cancelled_) send_abort();
  progress_.end(failure_);
  line.restore();
}

void Zmodem::send_abort() {
  out_.clear();
  out_.assign(zmodem::kCancelBytes, zmodem::kZdle);
  out_.insert(out_.end(), zmodem::kCancelBytes, zmodem::kBackspace);
  send_out();
}

bool Zmodem::fail(std::string why) {
  if (failure_.empty()) failure_ = std::move(why);
  return false;
}

bool Zmodem::error(std::string_view what) {
  progress_.error(what);
  if (!count_error(zmodem::kErrorLimit)) return true;
  return fail("too many errors");
}

}  // namespace zarin
