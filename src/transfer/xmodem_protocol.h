// XMODEM on the line: the protocol characters, the block layout, the time-outs (in changes of
// the clock's seconds) and the limits both directions keep to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarin::xmodem {

// Protocol characters.
inline constexpr uint8_t kSoh = 0x01;
inline constexpr uint8_t kStx = 0x02;          // start of a 1024-byte block
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kCrcStart = 'C';
inline constexpr uint8_t kNul = 0x00;
inline constexpr uint8_t kBlank = 0x20;          // sent last by the cancel sequence
inline constexpr uint8_t kAnswerMask = 0x7F;     // answers to a block are compared on seven bits

// The letters after "=" in a typed name that choose the mode.
constexpr bool chooses_crc(uint8_t option) { return option == 'c' || option == 'C'; }
constexpr bool chooses_one_k(uint8_t option) { return option == 'k' || option == 'K'; }

// The block.
inline constexpr std::size_t kBlockBytes = 128;
inline constexpr uint8_t kFiller = 0x1A;         // fills up the last block of a file
inline constexpr std::size_t kHeaderBytes = 3;   // SOH, number, complement
inline constexpr std::size_t kMostCheckBytes = 2;
inline constexpr std::size_t kMostBlockOnLine = kHeaderBytes + kBlockBytes + kMostCheckBytes;
// 1K mode: whole 1024-byte parts of the file go in long blocks (always with a CRC), the tail
// under 1024 bytes in ordinary ones.
inline constexpr std::size_t kLongBlockBytes = 1024;
inline constexpr std::size_t kMostLongBlockOnLine = kHeaderBytes + kLongBlockBytes + kMostCheckBytes;

// Time-outs: a wait of N ends at the (N + 1)-th change of the seconds.
inline constexpr int kBlockStartSeconds = 10;    // SOH, EOT or CAN
inline constexpr int kBlockByteSeconds = 1;      // number, complement, each data byte
inline constexpr int kCheckByteSeconds = 2;      // checksum, each CRC byte
inline constexpr int kSilenceSeconds = 1;        // the drain before a NAK
inline constexpr int kCancelDrainSeconds = 5;
inline constexpr int kStartCharSeconds = 1;      // transmitter, per start attempt
inline constexpr int kAnswerSeconds = 10;        // transmitter, the answer to a block or EOT
// A start character that the far end said last, at most this many clock ticks (10 s, the
// receiver's wait before it asks again) before the transmitter starts, starts it at once.
inline constexpr uint32_t kStartStillWaitingTicks = 182;

// A drain lasts, in all, its own wait and the time a whole block takes on the line at the
// line's speed (ten bits a byte at 8 data bits, no parity, one stop bit): the rest of a block
// is let pass even at 110 bit/s, and a far end that never stops sending cannot hold the
// transfer.
inline constexpr unsigned kBitsOnLinePerByte = 10;

// Limits.
inline constexpr uint8_t kErrorLimit = 10;       // errors on one block
inline constexpr int kStartAttempts = 80;

}  // namespace zarin::xmodem
