// The ZMODEM transmitter: "rz" and ZRQINIT, the receiver's ZRINIT honoured (CRC-32, escaped
// control characters, a receive buffer that wants a ZACK before more), each file offered by
// ZFILE and sent from where the receiver's ZRPOS says, as a stream of ZCRCG subpackets that
// goes back wherever a ZRPOS asks, then ZEOF; at the end ZFIN and "OO".
#include <algorithm>
#include <cstdio>

#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/waiting.h"
#include "platform/files.h"
#include "transfer/crc32.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_prompts.h"
#include "transfer/zmodem.h"

namespace zarin {

namespace {

using namespace zmodem;

constexpr std::string_view kStartReceiver = "rz\r";
constexpr int kFinishAttempts = 3;
constexpr uint32_t kFileReadPiece = 64 * 1024;
constexpr std::size_t kLeastSubpacket = 32;
constexpr uint32_t kNoisyWindowSubpackets = 4;

std::string last_component(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A noisy line gets shorter subpackets, which more often come through whole, for the rest of
// the file; the next file starts with longer ones again. (What is sent runs far ahead of the
// receiver's answers, so how many went through since cannot be told on the way.)
void Zmodem::shorten_subpackets() {
  subpacket_ = std::max(kLeastSubpacket, subpacket_ / 2);
  noisy_ = true;
}

// Errors are counted since the receiver last got further.
void Zmodem::receiver_at(uint32_t position) {
  if (position > receiver_at_) error_count = 0;
  receiver_at_ = std::max(receiver_at_, position);
}

void Zmodem::zmodem_transmit(const std::vector<std::string>& paths) {
  subpacket_ = kSendSubpacket;
  run_session(false, [&] {
    if (!wait_for_receiver()) return false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (send_file(paths[i]) == Step::kFailed) return false;
    }
    return end_session();
  });
  status_.set_label_online();
}

bool Zmodem::wait_for_receiver() {
  out_.assign(kStartReceiver.begin(), kStartReceiver.end());
  send_hex(ZmodemHeader::at(kZrqinit, 0));
  for (int unanswered = 0;;) {
    const Got g = next(kHeaderSeconds);
    if (g == Got::kCancel) return false;
    if (g == Got::kTimeout) {
      if (++unanswered >= kStartAttempts) return fail("no receiver");
      send_hex(ZmodemHeader::at(kZrqinit, 0));
      continue;
    }
    if (g != Got::kHeader) continue;
    const ZmodemHeader h = decoder_.header();
    if (h.type == kZrinit) {
      crc32_ = (h.zf0() & kCanFc32) != 0;
      encoder_.set_escape_controls((h.zf0() & kEscCtl) != 0);
      window_ = h.bytes[0] | static_cast<uint32_t>(h.bytes[1]) << 8;
      return true;
    }
    if (h.type == kZchallenge) send_hex({kZack, h.bytes});
    if (h.type == kZabort || h.type == kZfin || h.type == kZcan) return fail("refused by the receiver");
    // Anything else (our own ZRQINIT echoed by a shell not yet running the receiver) waits on.
  }
}

Zmodem::Step Zmodem::send_file(const std::string& path) {
  const DosResult<int> opened = files_.open(path, OpenMode::kRead);
  if (!opened.ok()) {
    show_own_line(waits_, "ZMODEM: " + path + " cannot be opened");
    return Step::kSkipped;
  }
  OpenFile file(files_, opened.value);
  const DosResult<uint32_t> end = files_.seek(file.handle(), 0, SeekFrom::kEnd);
  const uint32_t size = end.ok() ? end.value : 0;
  const std::string name = last_component(path);
  progress_.file(name, size, 0);
  uint32_t start = 0;
  Step s = offer_file(file, name, size, start);
  error_count = 0;
  receiver_at_ = start;
  subpacket_ = std::min(kSendSubpacket, subpacket_ * 2);
  noisy_ = false;
  if (s == Step::kGood) s = stream(file, start);
  if (s == Step::kGood) ++files_done_;
  if (s == Step::kSkipped) show_own_line(waits_, "ZMODEM: " + name + " skipped by the receiver");
  progress_.file_done(s == Step::kGood);
  return s;
}

// The CRC-32 of the file's first `bytes` (0: all of it), which a receiver asks for to see
// whether what it has is the start of this file.
uint32_t Zmodem::file_crc(OpenFile& file, uint32_t bytes) {
  read_.resize(kFileReadPiece);
  files_.seek(file.handle(), 0, SeekFrom::kStart);
  uint32_t reg = kCrc32Start;
  uint32_t left = bytes == 0 ? UINT32_MAX : bytes;
  while (left > 0) {
    const DosResult<uint32_t> r = file.read(read_.data(), std::min(left, kFileReadPiece));
    if (!r.ok() || r.value == 0) break;
    reg = crc32_feed(reg, read_.data(), r.value);
    left -= r.value;
  }
  return ~reg;
}

// The receiver's answer to what was just sent: a header to act on, or none, to send it again
// (a time-out) or to wait on (garbage); kFailed on a cancel, at the error limit, or from a
// receiver that stopped.
Zmodem::Answer Zmodem::receiver_answer(std::string_view waited_for) {
  const Got g = next(kHeaderSeconds);
  if (g == Got::kCancel) return Answer::kFailed;
  if (g != Got::kHeader) {
    const bool answered = error(g == Got::kTimeout ? "no answer to " + std::string(waited_for) : "a bad answer");
    return !answered ? Answer::kFailed : g == Got::kTimeout ? Answer::kAgain : Answer::kWaitOn;
  }
  const uint8_t t = decoder_.header().type;
  if (t == kZabort || t == kZfin || t == kZcan || t == kZferr) {
    fail("stopped by the receiver");
    return Answer::kFailed;
  }
  return Answer::kHeader;
}

Zmodem::Step Zmodem::offer_file(OpenFile& file, const std::string& name, uint32_t size, uint32_t& start) {
  std::vector<uint8_t> info(name.begin(), name.end());
  info.push_back(0);
  // The length, and the modification time in octal when the file system tells it (a
  // receiver sets it on the file).
  std::string facts = std::to_string(size);
  if (const DosResult<FileFacts> f = files_.file_facts(file.handle()); f.ok() && f.value.modified > 0) {
    char octal[24];
    std::snprintf(octal, sizeof octal, " %llo", static_cast<unsigned long long>(f.value.modified));
    facts += octal;
  }
  info.insert(info.end(), facts.begin(), facts.end());
  info.push_back(0);
  // A receiver that started by itself and was asked too (ZRQINIT) says ZRINIT twice: the
  // second is no sign that the file was lost; one more is.
  int inits = 0;
  for (;;) {
    send_binary(ZmodemHeader::flags(kZfile, kZcbin));
    encoder_.subpacket(out_, info, kZcrcw, crc32_);
    send_out();
    for (bool again = false; !again;) {
      const Answer a = receiver_answer("the file");
      if (a == Answer::kFailed) return Step::kFailed;
      again = a == Answer::kAgain;
      if (a != Answer::kHeader) continue;
      const ZmodemHeader h = decoder_.header();
      switch (h.type) {
        case kZrpos:
          start = std::min(h.position(), size);
          return Step::kGood;
        case kZskip:
          return Step::kSkipped;
        case kZcrc:
          send_hex(ZmodemHeader::at(kZcrc, file_crc(file, h.position())));
          break;
        case kZrinit:
          again = ++inits > 1;
          break;
        case kZnak:
          again = true;
          break;
        default:
          break;
      }
    }
  }
}

Zmodem::Step Zmodem::stream(OpenFile& file, uint32_t start) {
  uint32_t position = start;
  for (;;) {
    const Step s = send_from(file, position);
    if (s != Step::kGood) return s;
    for (bool again = true; again;) {
      send_binary(ZmodemHeader::at(kZeof, position));
      send_out();
      for (bool answered = false; !answered;) {
        const Answer a = receiver_answer("the end");
        if (a == Answer::kFailed) return Step::kFailed;
        answered = a == Answer::kAgain;
        if (a != Answer::kHeader) continue;
        const ZmodemHeader h = decoder_.header();
        switch (h.type) {
          case kZrinit: return Step::kGood;
          case kZskip: return Step::kSkipped;
          case kZrpos:
            receiver_at(h.position());
            shorten_subpackets();
            position = h.position();
            answered = true;
            again = false;
            break;
          default:
            break;  // a late ZACK
        }
      }
    }
  }
}

// From `position` to the end of the file, going back wherever the receiver asks; kGood with
// position at the end once the last subpacket is out. A receiver with a buffer has it filled
// and waits for its ZACK; on a noisy line the subpackets ask for ZACKs and only a few go
// unanswered, so that what is in flight after an error (and sent again) stays short.
Zmodem::Step Zmodem::send_from(OpenFile& file, uint32_t& position) {
  std::size_t at = 0, filled = 0;  // read_[at, filled): the file's bytes from `position` on
  uint32_t acknowledged = position;
  bool in_frame = false;  // a ZDATA header is out and no ZCRCW since
  const auto restart = [&](uint32_t from) {
    out_.clear();
    position = acknowledged = from;
    at = filled = 0;
    files_.seek(file.handle(), from, SeekFrom::kStart);
    send_binary(ZmodemHeader::at(kZdata, from));
    in_frame = true;
  };
  // What the receiver said meanwhile; a step when it ends the sending.
  const auto answer = [&](Got g) -> std::optional<Step> {
    if (g == Got::kCancel) return Step::kFailed;
    if (g == Got::kTimeout) {
      if (!error("no acknowledgement")) return Step::kFailed;
      restart(acknowledged);
    }
    if (g != Got::kHeader) return std::nullopt;
    const ZmodemHeader h = decoder_.header();
    if (h.type == kZskip) return Step::kSkipped;
    if (h.type == kZack && h.position() <= position) acknowledged = std::max(acknowledged, h.position());
    if (h.type == kZrpos) {
      receiver_at(h.position());
      if (!error("asked again from " + std::to_string(h.position()))) return Step::kFailed;
      shorten_subpackets();
      restart(h.position());
    }
    return std::nullopt;
  };

  read_.resize(kFileReadPiece);
  restart(position);
  for (;;) {
    if (cancel_key_typed()) throw KeyboardAbort{};
    waiting_.pump();  // frames and the status clock while the file streams out
    if (const std::optional<Got> g = poll()) {
      if (const std::optional<Step> s = answer(*g)) return *s;
      continue;
    }
    const uint32_t window = noisy_ ? kNoisyWindowSubpackets * static_cast<uint32_t>(subpacket_) : window_;
    if (window != 0 && position - acknowledged >= window) {
      send_out();
      if (const std::optional<Step> s = answer(next(kHeaderSeconds))) return *s;
      continue;
    }
    if (!in_frame) {
      send_binary(ZmodemHeader::at(kZdata, position));
      in_frame = true;
    }
    if (at == filled) {
      const DosResult<uint32_t> r = file.read(read_.data(), kFileReadPiece);
      if (!r.ok()) return fail("the file cannot be read"), Step::kFailed;
      at = 0;
      filled = r.value;
    }
    const std::size_t n = std::min(subpacket_, filled - at);
    const bool last = n < subpacket_;  // a short read: the end of the file
    const bool fills_window = window != 0 && position + n - acknowledged >= window;
    const uint8_t frame_end = last ? kZcrce : noisy_ ? kZcrcq : fills_window ? kZcrcw : kZcrcg;
    encoder_.subpacket(out_, {read_.data() + at, n}, frame_end, crc32_);
    at += n;
    position += static_cast<uint32_t>(n);
    progress_.advance(position);
    if (frame_end != kZcrcg || out_.size() >= kSendPiece) send_out();
    if (last) return Step::kGood;
    if (frame_end == kZcrcw) in_frame = false;
  }
}

// What else comes meanwhile (a ZRINIT said again) is passed over: a ZFIN sent again would
// reach a receiver already waiting for "OO", which takes it for garbage and asks anew.
bool Zmodem::end_session() {
  for (int attempt = 0; attempt < kFinishAttempts; ++attempt) {
    send_hex(ZmodemHeader::at(kZfin, 0));
    SecondsCountdown wait = seconds_wait(kFinishSeconds);
    Got g;
    do {
      g = next(wait);
      if (g == Got::kCancel) return false;
      if (g == Got::kHeader && decoder_.header().type == kZfin) attempt = kFinishAttempts;
    } while (g != Got::kTimeout && attempt < kFinishAttempts);
  }
  out_.assign(2, kOver);
  send_out();
  return true;
}

}  // namespace zarin
