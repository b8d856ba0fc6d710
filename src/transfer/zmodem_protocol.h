// ZMODEM on the line: the framing characters, the frame types and their flags, the time-outs
// (in changes of the clock's seconds) and the limits both directions keep to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarin::zmodem {

// The letter after "=" in a typed name that chooses ZMODEM.
constexpr bool chooses_zmodem(uint8_t option) { return option == 'z' || option == 'Z'; }

// Framing.
inline constexpr uint8_t kZpad = '*';
inline constexpr uint8_t kZdle = 0x18;          // also CAN: five in a row abort a session
inline constexpr uint8_t kZbin = 'A';           // binary header, CRC-16
inline constexpr uint8_t kZhex = 'B';           // hex header, CRC-16
inline constexpr uint8_t kZbin32 = 'C';         // binary header, CRC-32
inline constexpr uint8_t kEscapeBit = 0x40;     // an escaped byte goes as ZDLE, byte ^ 40h
inline constexpr uint8_t kZrub0 = 'l';          // ZDLE l: 7Fh
inline constexpr uint8_t kZrub1 = 'm';          // ZDLE m: FFh
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kOver = 'O';           // "OO": the sender's last word

// How a data subpacket ends, and what follows it.
inline constexpr uint8_t kZcrce = 'h';  // end of the frame; a header follows
inline constexpr uint8_t kZcrcg = 'i';  // more data follows, no answer wanted
inline constexpr uint8_t kZcrcq = 'j';  // more data follows, a ZACK wanted
inline constexpr uint8_t kZcrcw = 'k';  // end of the frame, a ZACK wanted
constexpr bool ends_frame(uint8_t frame_end) { return frame_end == kZcrce || frame_end == kZcrcw; }
constexpr bool wants_ack(uint8_t frame_end) { return frame_end == kZcrcq || frame_end == kZcrcw; }

// Frame types.
enum Type : uint8_t {
  kZrqinit = 0,
  kZrinit = 1,
  kZsinit = 2,
  kZack = 3,
  kZfile = 4,
  kZskip = 5,
  kZnak = 6,
  kZabort = 7,
  kZfin = 8,
  kZrpos = 9,
  kZdata = 10,
  kZeof = 11,
  kZferr = 12,
  kZcrc = 13,
  kZchallenge = 14,
  kZcompl = 15,
  kZcan = 16,
  kZfreecnt = 17,
  kZcommand = 18,
};
inline constexpr uint8_t kTypeCount = 20;
// The frames that a data subpacket follows.
constexpr bool data_follows(uint8_t type) {
  return type == kZfile || type == kZdata || type == kZsinit || type == kZcommand;
}

// The header's four bytes: a position least significant byte first, or flags, ZF0 last.
inline constexpr int kZf0 = 3;
inline constexpr int kZf1 = 2;
// ZRINIT's ZF0: what the receiver can do.
inline constexpr uint8_t kCanFdx = 0x01;
inline constexpr uint8_t kCanOvio = 0x02;
inline constexpr uint8_t kCanFc32 = 0x20;
inline constexpr uint8_t kEscCtl = 0x40;  // every control character to be escaped
// ZSINIT's ZF0.
inline constexpr uint8_t kTescCtl = 0x40;
// ZFILE's ZF0: how to take the file.
inline constexpr uint8_t kZcbin = 1;
inline constexpr uint8_t kZcresume = 3;

// Sizes.
inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::size_t kMostSubpacket = 8192;   // longer data is taken for garbage
inline constexpr std::size_t kSendSubpacket = 1024;
inline constexpr std::size_t kFileInfoMost = 1024;    // ZFILE's name and facts

// Time-outs: a wait of N ends at the (N + 1)-th change of the seconds.
inline constexpr int kHeaderSeconds = 10;   // an answer, a header, the next subpacket
inline constexpr int kFinishSeconds = 1;    // the answer to ZFIN

// Limits.
inline constexpr uint8_t kErrorLimit = 20;  // errors in a row without progress
inline constexpr int kStartAttempts = 6;    // ZRINIT or ZRQINIT sent before giving up
inline constexpr int kCancelBytes = 8;      // CANs, then as many backspaces
inline constexpr int kCansToAbort = 5;

}  // namespace zarin::zmodem
