// The ZMODEM receiver: ZRINIT (full duplex, overlapped I/O, CRC-32, streaming), each ZFILE
// offered to IncomingFiles, which writes it, resumes it or has it skipped (ZSKIP), the data
// taken at the position asked for (ZRPOS) and only there, ZRPOS again at the last good byte
// after an error, ZEOF only at the end of what was taken, and ZFIN. What was written stays
// when a session stops, so that a resume can go on from it.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "display/status_line.h"
#include "frame/hundredths_countdown.h"
#include "frame/waiting.h"
#include "platform/machine.h"
#include "frame/beep_wait.h"
#include "serial/serial.h"
#include "transfer/incoming_files.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_prompts.h"
#include "transfer/zmodem.h"

namespace zarin {

namespace {

using namespace zmodem;

constexpr uint8_t kReceiverCan = kCanFdx | kCanOvio | kCanFc32;
constexpr std::size_t kDiskPiece = 64 * 1024;
constexpr int kOctal = 8;
constexpr unsigned kOverHundredths = 50;
constexpr uint32_t kNotAsked = UINT32_MAX;
constexpr int kReaskSeconds = 1;

// ZFILE's subpacket: the name, NUL, then blank-separated figures (size in decimal, the
// modification time in octal, ...), any of which may be missing.
IncomingOffer parse_offer(std::span<const uint8_t> data, uint8_t zf0) {
  IncomingOffer offer;
  const char* p = reinterpret_cast<const char*>(data.data());
  const char* end = p + data.size();
  const char* nul = static_cast<const char*>(std::memchr(p, 0, data.size()));
  offer.name.assign(p, nul != nullptr ? nul : end);
  offer.resume = zf0 == kZcresume;
  if (nul == nullptr) return offer;
  const char* at = nul + 1;
  const char* facts_end = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
  if (facts_end == nullptr) facts_end = end;
  const auto skip_blanks = [&] {
    while (at < facts_end && *at == ' ') ++at;
  };
  skip_blanks();
  uint64_t size = 0;
  auto r = std::from_chars(at, facts_end, size);
  if (r.ec != std::errc()) return offer;
  offer.size = size;
  at = r.ptr;
  skip_blanks();
  int64_t modified = 0;
  r = std::from_chars(at, facts_end, modified, kOctal);
  if (r.ec == std::errc() && modified > 0) offer.modified = modified;
  return offer;
}

// A name from the far end as it may be shown: its control characters as "?".
std::string printable(std::string name) {
  for (char& c : name) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name;
}

}  // namespace

void Zmodem::zmodem_receive(const std::string& directory) {
  incoming_.choose_directory(directory);
  run_session(true, [this] { return receive_files(); });
  status_.set_label_online();
}

void Zmodem::send_position(uint8_t type) { send_hex(ZmodemHeader::at(type, position_)); }

// The sender's "OO" after ZFIN. A sender that ends at once can take it with it (a pty's far
// end gone loses what it wrote last), so it is waited for briefly.
void Zmodem::take_over_and_out() {
  HundredthsCountdown wait(clock_, kOverHundredths);
  for (int o = 0; o < 2;) {
    if (!serial_.rx_empty()) {
      if (serial_.rx_take_waiting() == kOver) ++o;
      continue;
    }
    wait.look();
    if (wait.run_out()) return;
    waiting_.wait(kWakeOnReceive | kWakeOnKey, wait.hundredths_to_sleep());
  }
}

bool Zmodem::receive_files() {
  const ZmodemHeader init = ZmodemHeader::flags(kZrinit, kReceiverCan);
  int unanswered = 0;
  send_hex(init);
  for (;;) {
    const Got g = next(kHeaderSeconds);
    if (g == Got::kCancel) return false;
    if (g != Got::kHeader) {
      if (g == Got::kTimeout && ++unanswered >= kStartAttempts) return fail("no sender");
      if (g != Got::kTimeout && !error("a bad header")) return false;
      send_hex(init);
      continue;
    }
    unanswered = 0;
    const ZmodemHeader h = decoder_.header();
    switch (h.type) {
      case kZsinit:
      case kZfile: {
        decoder_.expect_data();
        const Got d = next(kHeaderSeconds);
        if (d == Got::kCancel) return false;
        if (d != Got::kData) {
          if (!error("a bad file header")) return false;
          send_hex(ZmodemHeader::at(kZnak, 0));
          break;
        }
        if (h.type == kZsinit) {
          // The sender wants its control characters escaped: the receiver sends only hex
          // headers, which have none.
          send_hex(ZmodemHeader::at(kZack, 1));
          break;
        }
        const Step s = receive_file(h.zf0());
        if (s == Step::kFailed) return false;
        send_hex(init);
        break;
      }
      case kZfin:
        send_hex(ZmodemHeader::at(kZfin, 0));
        take_over_and_out();
        return true;
      case kZcommand:
        // A command from the far end is never run.
        decoder_.expect_data();
        send_hex(ZmodemHeader::at(kZcompl, 1));
        break;
      case kZabort:
      case kZferr:
      case kZcan:
        return fail("stopped by the sender");
      case kZrinit:
        break;  // our own, echoed by a terminal not yet raw
      default:
        send_hex(init);
        break;
    }
  }
}

// After ZFILE's subpacket.
Zmodem::Step Zmodem::receive_file(uint8_t zf0) {
  IncomingOffer offer = parse_offer(decoder_.data(), zf0);
  Incoming in = incoming_.accept(offer);
  if (in.verdict != Incoming::Verdict::kWrite) {
    show_own_line(waits_, "ZMODEM: " + printable(offer.name) + " skipped: " + in.reason);
    send_hex(ZmodemHeader::at(kZskip, 0));
    return Step::kSkipped;
  }
  progress_.file(in.name, offer.size, in.offset);
  position_ = static_cast<uint32_t>(in.offset);
  disk_.clear();
  Step s;
  try {
    s = receive_data(in);
  } catch (...) {
    // A cancel key or the program's end: what arrived is on the disk before it goes on.
    write_out(in);
    progress_.file_done(false);
    throw;
  }
  const bool written = write_out(in);
  if (s == Step::kGood && written && incoming_.finish(in, offer)) {
    ++files_done_;
    progress_.file_done(true);
    return Step::kGood;
  }
  progress_.file_done(false);
  if (s == Step::kGood) fail("the disk failed: " + in.name);
  return Step::kFailed;
}

bool Zmodem::write_out(Incoming& in) {
  if (disk_.empty()) return true;
  const DosResult<uint32_t> w = in.file.write(disk_.data(), static_cast<uint32_t>(disk_.size()));
  const bool whole = w.ok() && w.value == disk_.size();
  disk_.clear();
  return whole || fail("the disk is full: " + in.name);
}

Zmodem::Step Zmodem::receive_data(Incoming& in) {
  error_count = 0;
  uint32_t repeated = 0;  // bytes the sender sends again that we have
  uint32_t asked = position_;  // the position of a ZRPOS not yet answered
  SecondsCountdown reask = seconds_wait(kReaskSeconds);
  send_position(kZrpos);
  for (;;) {
    // A line silent for a moment in the middle of a file lost a frame: our ZRPOS, its
    // answer, or a ZACK the sender waits for. A ZRPOS from here goes on in every case.
    const Got g = next(kReaskSeconds);
    switch (g) {
      case Got::kCancel:
        return Step::kFailed;
      case Got::kTimeout:
      case Got::kBadHeader:
      case Got::kBadData:
        if (!error(g == Got::kTimeout ? "a time-out" : g == Got::kBadData ? "bad data" : "a bad header"))
          return Step::kFailed;
        decoder_.hunt();
        // One ZRPOS for a position until the sender answers it, or a while has passed: each
        // would make it start again, cutting short what it sends for the one before, which
        // would be asked for again in turn.
        if (g == Got::kTimeout || asked != position_ || reask.expired()) {
          asked = position_;
          reask = seconds_wait(kReaskSeconds);
          send_position(kZrpos);
        }
        continue;
      case Got::kData: {
        std::span<const uint8_t> data = decoder_.data();
        const std::size_t known = std::min<std::size_t>(repeated, data.size());
        repeated -= static_cast<uint32_t>(known);
        data = data.subspan(known);
        disk_.insert(disk_.end(), data.begin(), data.end());
        position_ += static_cast<uint32_t>(data.size());
        if (disk_.size() >= kDiskPiece && !write_out(in)) return Step::kFailed;
        progress_.advance(position_);
        if (!data.empty()) error_count = 0;
        if (wants_ack(decoder_.frame_end())) send_position(kZack);
        continue;
      }
      case Got::kHeader:
        break;
    }
    const ZmodemHeader h = decoder_.header();
    switch (h.type) {
      case kZdata:
        // Data from further on was on its way before our ZRPOS reached the sender: what it
        // sends next comes from where we asked. Data from before (it answered an older ZRPOS)
        // is taken from where we are, what we have passed over.
        if (h.position() <= position_) {
          repeated = position_ - h.position();
          asked = kNotAsked;
          decoder_.expect_data();
        }
        break;
      case kZeof:
        // An end elsewhere: our ZRPOS reached the sender too late, or not at all. It is
        // said again (once more in all) rather than waited for to the time-out.
        if (h.position() == position_) return Step::kGood;
        if (h.position() > position_) {
          asked = position_;
          send_position(kZrpos);
        }
        break;
      case kZfile:
        // The sender did not hear our answer: the file's subpacket, then the answer again.
        decoder_.expect_data();
        if (next(kHeaderSeconds) == Got::kCancel) return Step::kFailed;
        send_position(kZrpos);
        break;
      case kZfin:
      case kZabort:
      case kZferr:
      case kZcan:
        fail("the sender stopped in the middle of " + in.name);
        return Step::kFailed;
      default:
        break;
    }
  }
}

}  // namespace zarin
