// ZMODEM frames to bytes and back. The decoder's data path copies runs of plain bytes at once:
// only ZDLE and the flow-control characters stop it.
#include "transfer/zmodem_frames.h"

#include <algorithm>

#include "transfer/crc16.h"
#include "transfer/crc32.h"

namespace zarin {

namespace {

using namespace zmodem;

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kLow7 = 0x7F;
constexpr uint8_t kControlBits = 0x60;  // clear in a control character of either half
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kAt = '@';

// Tests seven bits, so 91h and 93h count as XON and XOFF too. The encoder escapes all four forms,
// which lets the decoder drop any that arrive bare without losing data.
constexpr bool is_flow_control(uint8_t b) { return (b & kLow7) == kXon || (b & kLow7) == kXoff; }

// What stops the decoder's run of plain data bytes.
constexpr std::array<bool, 256> kDataStops = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = b == kZdle || is_flow_control(static_cast<uint8_t>(b));
  return t;
}();

// The value of a hex digit in either case, with the 8th bit ignored, or -1 for any other byte.
int hex_value(uint8_t c) {
  c &= kLow7;
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// --- Encoder ---

void ZmodemEncoder::set_escape_controls(bool on) {
  // Later tests override earlier ones: CR becomes kAfterAt only while it is still plain, and the
  // last test forces kAlways whatever was chosen before. With `on` false, 01h stays kPlain; with
  // it true, 01h and 81h both become kAlways.
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<uint8_t>(b);
    Escape e = kPlain;
    if (on && (c & kControlBits) == 0) e = kAlways;
    if ((c & kLow7) == kCr && e == kPlain) e = kAfterAt;
    if (c == kZdle || (c & kLow7) == kDle || is_flow_control(c)) e = kAlways;
    escape_[b] = e;
  }
}

// The caller must have left room for two bytes. CR depends on what went before it: after "@" it
// goes out as 18h 4Dh, after any other byte as a bare 0Dh.
uint8_t* ZmodemEncoder::put(uint8_t* p, uint8_t b) {
  const Escape e = static_cast<Escape>(escape_[b]);
  if (e == kAlways || (e == kAfterAt && (last_ & kLow7) == kAt)) {
    *p++ = kZdle;
    b ^= kEscapeBit;
  }
  *p++ = b;
  // The byte as sent, not as given: after an escaped CR this holds 4Dh.
  last_ = b;
  return p;
}

void ZmodemEncoder::hex_header(std::vector<uint8_t>& out, const ZmodemHeader& h) {
  uint8_t raw[1 + kHeaderBytes + 2];
  raw[0] = h.type;
  std::copy(h.bytes.begin(), h.bytes.end(), raw + 1);
  const uint16_t crc = crc16_step(0, raw, 1 + kHeaderBytes);
  // The CRC-16 goes high byte first, and end_header compares it in that order.
  raw[5] = static_cast<uint8_t>(crc >> 8);
  raw[6] = static_cast<uint8_t>(crc);
  out.insert(out.end(), {kZpad, kZpad, kZdle, kZhex});
  for (const uint8_t b : raw) {
    out.push_back(static_cast<uint8_t>(kHexDigits[b >> 4]));
    out.push_back(static_cast<uint8_t>(kHexDigits[b & 0x0F]));
  }
  out.push_back(kCr);
  out.push_back(kLf | kHighBit);
  // The receiver's flow may have been stopped by line noise; neither of these has an answer
  // that could be held up by it.
  if (h.type != kZack && h.type != kZfin) out.push_back(kXon);
  last_ = out.back();
}

void ZmodemEncoder::binary_header(std::vector<uint8_t>& out, const ZmodemHeader& h, bool crc32) {
  uint8_t raw[1 + kHeaderBytes];
  raw[0] = h.type;
  std::copy(h.bytes.begin(), h.bytes.end(), raw + 1);
  const std::size_t start = out.size();
  // Room for the worst case: three framing bytes, then type, position and the longer CRC with
  // every byte escaped, 3 + 2 * 9 = 21. The last resize trims it to what was written. Growing
  // first keeps p valid, since nothing reallocates the buffer while put writes through it.
  out.resize(start + 3 + 2 * (sizeof raw + 4));
  uint8_t* p = out.data() + start;
  *p++ = kZpad;
  *p++ = kZdle;
  *p++ = crc32 ? kZbin32 : kZbin;
  last_ = p[-1];
  for (const uint8_t b : raw) p = put(p, b);
  if (crc32) {
    const uint32_t crc = crc32_of(raw, sizeof raw);
    // The CRC-32 goes low byte first, unlike the CRC-16; the decoder's residue test needs this
    // order.
    for (int i = 0; i < 4; ++i) p = put(p, static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    const uint16_t crc = crc16_step(0, raw, sizeof raw);
    p = put(p, static_cast<uint8_t>(crc >> 8));
    p = put(p, static_cast<uint8_t>(crc));
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void ZmodemEncoder::subpacket(std::vector<uint8_t>& out, std::span<const uint8_t> data, uint8_t frame_end, bool crc32) {
  const std::size_t start = out.size();
  // Worst case again: all data doubled, ZDLE and frame_end, four CRC bytes doubled, and the XON.
  out.resize(start + 2 * data.size() + 2 + 2 * 4 + 1);
  uint8_t* p = out.data() + start;
  // Runs of bytes that need no escape are copied at once.
  const uint8_t* d = data.data();
  const uint8_t* const end = d + data.size();
  while (d < end) {
    const uint8_t* const run = d;
    while (d < end && escape_[*d] == kPlain) ++d;
    if (d > run) {
      std::copy(run, d, p);
      p += d - run;
      // A CR ends a run because its class is kAfterAt, so put must know whether the run's last
      // byte was "@".
      last_ = d[-1];
    }
    if (d < end) p = put(p, *d++);
  }
  *p++ = kZdle;
  *p++ = frame_end;
  last_ = frame_end;
  if (crc32) {
    // The CRC covers the unescaped data and then frame_end, but not the ZDLE between them.
    // crc32_feed works on the bare register, hence the final inversion.
    const uint32_t crc = ~crc32_feed(crc32_feed(kCrc32Start, data.data(), data.size()), frame_end);
    for (int i = 0; i < 4; ++i) p = put(p, static_cast<uint8_t>(crc >> (8 * i)));
  } else {
    const uint16_t crc = crc16_step(crc16_step(0, data.data(), data.size()), frame_end);
    p = put(p, static_cast<uint8_t>(crc >> 8));
    p = put(p, static_cast<uint8_t>(crc));
  }
  if (frame_end == kZcrcw) {
    *p++ = kXon;
    last_ = kXon;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// --- Decoder ---

void ZmodemDecoder::expect_data() {
  state_ = State::kData;
  dle_ = false;
  data_bytes_ = 0;
  // Copied because header_format_ changes as soon as another header begins.
  data_crc32_ = header_crc32();
  // kHeader is reported at the last CRC digit of a hex header, so its CR and LF are still to come
  // and must not be taken as data.
  crlf_to_skip_ = header_format_ == kZhex ? 2 : 0;
}

void ZmodemDecoder::hunt() {
  state_ = State::kHunt;
  dle_ = false;
}

int ZmodemDecoder::unescape(uint8_t b) {
  if (!dle_) {
    if (b == kZdle) {
      dle_ = true;
      return -1;
    }
    return is_flow_control(b) ? -1 : b;
  }
  // dle_ stays set here, so the byte after the XON or XOFF is still the escaped one.
  if (is_flow_control(b)) return -1;  // flow control may come between ZDLE and its byte
  dle_ = false;
  if (b >= kZcrce && b <= kZcrcw) return 256 + b;
  if (b == kZrub0) return 0x7F;
  if (b == kZrub1) return 0xFF;
  // Only 40h-5Fh and C0h-DFh are valid here: 58h gives back 18h. A second ZDLE fails the test and
  // becomes -2.
  if ((b & kControlBits) == kEscapeBit) return b ^ kEscapeBit;
  return -2;
}

std::size_t ZmodemDecoder::take(const uint8_t* bytes, std::size_t n, Event& event) {
  event = Event::kNone;
  // After ZCRCG or ZCRCQ the state remains kData with no new expect_data call, so this is where
  // the next subpacket's buffer is emptied.
  if (data_taken_) {
    data_taken_ = false;
    data_bytes_ = 0;
  }
  std::size_t i = 0;
  while (i < n) {
    if (state_ == State::kData && !dle_ && crlf_to_skip_ == 0) {
      // The run of plain data bytes, copied at once.
      std::size_t j = i;
      const std::size_t room = kMostSubpacket - data_bytes_;
      // Looks one byte past the room, so that an overlong run shows itself. With 8190 bytes held,
      // room is 2, and a run of three plain bytes is refused before anything is copied.
      const std::size_t end = std::min(n, i + room + 1);
      while (j < end && !kDataStops[bytes[j]]) ++j;
      if (j > i) {
        if (j - i > room) {
          event = fail(Event::kBadData);
          return j;
        }
        std::copy(bytes + i, bytes + j, data_.begin() + static_cast<std::ptrdiff_t>(data_bytes_));
        data_bytes_ += j - i;
        cans_ = 0;
        i = j;
        continue;
      }
    }
    const uint8_t b = bytes[i++];
    if (b == kZdle) {
      // Counted before the byte is interpreted, in every state. Two CANs inside data already give
      // kBadData, but neither fail nor hunt clears the count, so three more still give kCancel,
      // even when the run is split over several calls.
      if (++cans_ >= kCansToAbort) {
        cans_ = 0;
        hunt();
        event = Event::kCancel;
        return i;
      }
    } else {
      cans_ = 0;
    }
    const Event e = state_ == State::kData || state_ == State::kDataCrc ? data_byte(b) : header_byte(b);
    if (e != Event::kNone) {
      event = e;
      return i;
    }
  }
  return i;
}

ZmodemDecoder::Event ZmodemDecoder::header_byte(uint8_t b) {
  switch (state_) {
    case State::kHunt:
      // The "*" may carry an 8th bit, while the ZDLE after it must match exactly. Further "*"
      // bytes keep kPad, so both "*" ZDLE and "**" ZDLE are recognised.
      if ((b & kLow7) == kZpad) state_ = State::kPad;
      return Event::kNone;
    case State::kPad:
      if (b == kZdle) state_ = State::kPadDle;
      else if ((b & kLow7) != kZpad) state_ = State::kHunt;
      return Event::kNone;
    case State::kPadDle: {
      const uint8_t f = b & kLow7;
      // "*", ZDLE and anything else is no header (escaped data passed over while hunting).
      if (f != kZbin && f != kZhex && f != kZbin32) {
        state_ = State::kHunt;
        return Event::kNone;
      }
      header_format_ = f;
      raw_at_ = 0;
      // Counts decoded bytes: 7 with a CRC-16, 9 with a CRC-32. A hex header thus needs 14 digits.
      raw_need_ = 1 + kHeaderBytes + (f == kZbin32 ? 4 : 2);
      high_nibble_ = true;
      dle_ = false;
      state_ = f == kZhex ? State::kHexHeader : State::kBinaryHeader;
      return Event::kNone;
    }
    case State::kHexHeader: {
      if (is_flow_control(b)) return Event::kNone;
      const int v = hex_value(b);
      if (v < 0) return fail(Event::kBadHeader);
      if (high_nibble_) {
        raw_[raw_at_] = static_cast<uint8_t>(v << 4);
      } else {
        raw_[raw_at_] = static_cast<uint8_t>(raw_[raw_at_] | v);
        ++raw_at_;
      }
      high_nibble_ = !high_nibble_;
      return raw_at_ == raw_need_ ? end_header() : Event::kNone;
    }
    case State::kBinaryHeader: {
      const int v = unescape(b);
      if (v == -1) return Event::kNone;
      // Refuses a bad escape (-2) and also a frame end (256 and up), which has no place in a
      // header.
      if (v < 0 || v > 0xFF) return fail(Event::kBadHeader);
      raw_[raw_at_++] = static_cast<uint8_t>(v);
      return raw_at_ == raw_need_ ? end_header() : Event::kNone;
    }
    default:
      return Event::kNone;
  }
}

ZmodemDecoder::Event ZmodemDecoder::end_header() {
  // Hunting resumes whether the header is good or bad; if data follows, the caller has to call
  // expect_data before the next take.
  state_ = State::kHunt;
  constexpr std::size_t kBody = 1 + kHeaderBytes;
  bool good;
  if (header_format_ == kZbin32) {
    // Feeding the body and then its own CRC leaves a fixed residue when nothing was spoiled, so
    // the CRC need not be reassembled.
    good = crc32_feed(kCrc32Start, raw_.data(), kBody + 4) == kCrc32Residue;
  } else {
    const uint16_t crc = crc16_step(0, raw_.data(), kBody);
    good = raw_[kBody] == static_cast<uint8_t>(crc >> 8) && raw_[kBody + 1] == static_cast<uint8_t>(crc);
  }
  // header_ is written only after this test, so a bad header leaves the last good one in place.
  if (!good || raw_[0] >= kTypeCount) return Event::kBadHeader;
  header_.type = raw_[0];
  std::copy(raw_.begin() + 1, raw_.begin() + kBody, header_.bytes.begin());
  return Event::kHeader;
}

ZmodemDecoder::Event ZmodemDecoder::data_byte(uint8_t b) {
  if (crlf_to_skip_ > 0) {
    --crlf_to_skip_;
    if ((b & kLow7) == kCr || (b & kLow7) == kLf) return Event::kNone;
    // Any other byte means the line end is over or was lost; it is then handled as the first byte
    // of data.
    crlf_to_skip_ = 0;
  }
  const int v = unescape(b);
  if (v == -1) return Event::kNone;
  if (v == -2) return fail(Event::kBadData);
  if (state_ == State::kData) {
    if (v > 0xFF) {
      frame_end_ = static_cast<uint8_t>(v - 256);
      state_ = State::kDataCrc;
      crc_at_ = 0;
      return Event::kNone;
    }
    // Escaped bytes arrive one at a time and bypass the run's length check in take, so the limit
    // is tested here as well.
    if (data_bytes_ == kMostSubpacket) return fail(Event::kBadData);
    data_[data_bytes_++] = static_cast<uint8_t>(v);
    return Event::kNone;
  }
  if (v > 0xFF) return fail(Event::kBadData);
  crc_[crc_at_++] = static_cast<uint8_t>(v);
  return crc_at_ == (data_crc32_ ? 4u : 2u) ? end_subpacket() : Event::kNone;
}

ZmodemDecoder::Event ZmodemDecoder::end_subpacket() {
  bool good;
  if (data_crc32_) {
    const uint32_t reg = crc32_feed(crc32_feed(kCrc32Start, data_.data(), data_bytes_), frame_end_);
    good = crc32_feed(reg, crc_.data(), 4) == kCrc32Residue;
  } else {
    const uint16_t crc = crc16_step(crc16_step(0, data_.data(), data_bytes_), frame_end_);
    good = crc_[0] == static_cast<uint8_t>(crc >> 8) && crc_[1] == static_cast<uint8_t>(crc);
  }
  if (!good) return fail(Event::kBadData);
  // The data stays readable until the next take.
  data_taken_ = true;
  // ZCRCG and ZCRCQ keep the frame open, so another subpacket is read; after ZCRCE and ZCRCW only
  // a header can follow.
  state_ = ends_frame(frame_end_) ? State::kHunt : State::kData;
  return Event::kData;
}

}  // namespace zarin
