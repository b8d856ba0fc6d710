// ZMODEM's frames as bytes on the line: headers in hex, or binary with CRC-16 or CRC-32, and
// data subpackets, escaped with ZDLE as the receiver needs (the encoder); and bytes back into
// headers and subpackets whose CRC is good, whatever garbage, lost or spoiled bytes come
// between (the decoder, which is pushed bytes and never waits).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transfer/zmodem_protocol.h"

namespace zarin {

struct ZmodemHeader {
  uint8_t type = 0;
  std::array<uint8_t, zmodem::kHeaderBytes> bytes{};  // ZP0..ZP3, which are also ZF3..ZF0

  static ZmodemHeader at(uint8_t type, uint32_t position) {
    return {type,
            {static_cast<uint8_t>(position), static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position >> 16),
             static_cast<uint8_t>(position >> 24)}};
  }
  static ZmodemHeader flags(uint8_t type, uint8_t zf0, uint8_t zf1 = 0) { return {type, {0, 0, zf1, zf0}}; }
  uint32_t position() const {
    return bytes[0] | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
  }
  uint8_t zf0() const { return bytes[zmodem::kZf0]; }
  bool operator==(const ZmodemHeader&) const = default;
};

// Appends frames to a buffer. What it escapes: ZDLE, DLE, XON and XOFF with and without the
// 8th bit always, CR (both forms) after "@" (a telnet escape), and with escape_controls
// every control character of either half.
class ZmodemEncoder {
 public:
  ZmodemEncoder() { set_escape_controls(false); }
  void set_escape_controls(bool on);

  void hex_header(std::vector<uint8_t>& out, const ZmodemHeader& h);
  void binary_header(std::vector<uint8_t>& out, const ZmodemHeader& h, bool crc32);
  // The data, ZDLE and frame_end, the CRC over data and frame_end (and XON after ZCRCW).
  void subpacket(std::vector<uint8_t>& out, std::span<const uint8_t> data, uint8_t frame_end, bool crc32);

 private:
  enum Escape : uint8_t { kPlain, kAlways, kAfterAt };
  // Writes b escaped as needed at p; returns the end.
  uint8_t* put(uint8_t* p, uint8_t b);
  std::array<uint8_t, 256> escape_{};
  uint8_t last_ = 0;  // the last byte put on the line
};

class ZmodemDecoder {
 public:
  enum class Event : uint8_t {
    kNone,       // all bytes taken, nothing complete yet
    kHeader,     // header() holds a header whose CRC was good
    kData,       // data() and frame_end() hold a subpacket whose CRC was good
    kBadHeader,  // a header's CRC or bytes were wrong: it is dropped
    kBadData,    // a subpacket's CRC or escapes were wrong, or it was too long: dropped
    kCancel,     // five CANs in a row
  };

  // Takes bytes up to and including the one that completes an event; returns how many. After
  // kHeader with data following, the caller says so (expect_data) before it goes on.
  std::size_t take(const uint8_t* bytes, std::size_t n, Event& event);
  // The bytes from now on are subpackets, with the CRC of the header that came last.
  void expect_data();
  // The bytes from now on are garbage until a header.
  void hunt();
  bool expecting_data() const { return state_ == State::kData || state_ == State::kDataCrc; }

  const ZmodemHeader& header() const { return header_; }
  // The last header came with a CRC-32 (and so do its subpackets).
  bool header_crc32() const { return header_format_ == zmodem::kZbin32; }
  std::span<const uint8_t> data() const { return {data_.data(), data_bytes_}; }
  uint8_t frame_end() const { return frame_end_; }

 private:
  enum class State : uint8_t { kHunt, kPad, kPadDle, kHexHeader, kBinaryHeader, kData, kDataCrc };
  // One escaped byte of a binary header, a subpacket or its CRC: -1 while a ZDLE is pending
  // or for a byte that is dropped (XON, XOFF), -2 for a bad escape, 256 + c for a frame end.
  int unescape(uint8_t b);
  Event header_byte(uint8_t b);
  Event data_byte(uint8_t b);
  Event end_header();
  Event end_subpacket();
  Event fail(Event e) {
    state_ = State::kHunt;
    return e;
  }

  State state_ = State::kHunt;
  uint8_t header_format_ = 0;
  bool data_crc32_ = false;
  bool dle_ = false;
  int cans_ = 0;
  int crlf_to_skip_ = 0;  // a hex header's line end before data
  std::array<uint8_t, 1 + zmodem::kHeaderBytes + 4> raw_{};  // type, bytes, CRC
  std::size_t raw_at_ = 0;
  std::size_t raw_need_ = 0;
  bool high_nibble_ = true;
  ZmodemHeader header_;
  std::array<uint8_t, zmodem::kMostSubpacket + 1> data_{};
  std::size_t data_bytes_ = 0;
  bool data_taken_ = false;  // the subpacket has been handed out: the next take starts anew
  uint8_t frame_end_ = 0;
  std::array<uint8_t, 4> crc_{};
  std::size_t crc_at_ = 0;
};

}  // namespace zarin
