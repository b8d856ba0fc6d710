// Scripted XMODEM far ends on the sim line: a sender and a receiver that see every byte the
// system writes and answer a moment later (on the virtual clock), with hooks that spoil what
// they send or how they answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim_system.h"
#include "transfer/crc16.h"
#include "transfer/xmodem_protocol.h"

namespace zarin::test {

inline constexpr uint64_t kPeerLatencyUs = 10'000;
inline constexpr uint64_t kUsPerSecond = 1'000'000;

// 128 bytes of `file` from block index i on (the first block is index 0), filled up with 1Ah.
inline std::string block_data(const std::string& file, std::size_t index) {
  std::string d = index * xmodem::kBlockBytes < file.size() ? file.substr(index * xmodem::kBlockBytes, xmodem::kBlockBytes) : "";
  d.resize(xmodem::kBlockBytes, static_cast<char>(xmodem::kFiller));
  return d;
}

// A block of 1024 data bytes starts with STX, one of 128 with SOH.
inline std::string xmodem_packet(uint8_t number, const std::string& data, bool crc) {
  std::string p;
  p += static_cast<char>(data.size() == xmodem::kLongBlockBytes ? xmodem::kStx : xmodem::kSoh);
  p += static_cast<char>(number);
  p += static_cast<char>(~number);
  p += data;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  if (crc) {
    const uint16_t c = crc16_of(bytes, data.size());
    p += static_cast<char>(c >> 8);
    p += static_cast<char>(c & 0xFF);
  } else {
    uint8_t sum = 0;
    for (std::size_t i = 0; i < data.size(); ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    p += static_cast<char>(sum);
  }
  return p;
}

// The sizes of the blocks a 1K sender sends `size` bytes in: 1024 while so many are left, then
// 128.
inline std::vector<std::size_t> one_k_sizes(std::size_t size) {
  std::vector<std::size_t> sizes(size / xmodem::kLongBlockBytes, xmodem::kLongBlockBytes);
  const std::size_t tail = size % xmodem::kLongBlockBytes;
  sizes.insert(sizes.end(), (tail + xmodem::kBlockBytes - 1) / xmodem::kBlockBytes, xmodem::kBlockBytes);
  return sizes;
}

// The file padded with 1Ah to whole blocks: what a receiver ends up with.
inline std::string padded(const std::string& file) {
  std::string p = file;
  p.resize((file.size() + xmodem::kBlockBytes - 1) / xmodem::kBlockBytes * xmodem::kBlockBytes,
           static_cast<char>(xmodem::kFiller));
  return p;
}

// A far end: what the system writes reaches heard(); what it sends goes through the sim
// machine's events, as a line would deliver it.
class SimFarEnd {
 public:
  explicit SimFarEnd(SimSystem& s) : s_(s), port_(s.sim.serial.ports[0]) {
    port_.on_write = [this](uint8_t b) {
      heard.emplace_back(now(), b);
      got(b);
    };
  }
  virtual ~SimFarEnd() { port_.on_write = nullptr; }
  SimFarEnd(const SimFarEnd&) = delete;
  SimFarEnd& operator=(const SimFarEnd&) = delete;

  // Everything the system wrote, with the virtual time it wrote it.
  std::vector<std::pair<uint64_t, uint8_t>> heard;
  // The times at which the system wrote byte b.
  std::vector<uint64_t> times_of(uint8_t b) const {
    std::vector<uint64_t> t;
    for (const auto& [at, x] : heard)
      if (x == b) t.push_back(at);
    return t;
  }
  void send_later(const std::string& bytes, uint64_t delay_us = kPeerLatencyUs) {
    s_.sim.machine.at(delay_us, [this, bytes] { port_.receive(bytes); });
  }
  uint64_t now() const { return s_.sim.clock.now_us; }

 protected:
  virtual void got(uint8_t b) = 0;
  SimSystem& s_;
  SimPort& port_;
};

// A far end that never stops: `bytes` every 10 ms (virtual) until the clock passes until_us.
class EndlessSender {
 public:
  EndlessSender(SimFarEnd& far, SimSystem& s, std::string bytes, uint64_t until_us)
      : far_(far), s_(s), bytes_(std::move(bytes)), until_us_(until_us) {
    s_.sim.machine.at(kPeerLatencyUs, [this] { next(); });
  }

 private:
  void next() {
    far_.send_later(bytes_, 0);
    if (s_.sim.clock.now_us < until_us_) s_.sim.machine.at(kPeerLatencyUs, [this] { next(); });
  }
  SimFarEnd& far_;
  SimSystem& s_;
  std::string bytes_;
  uint64_t until_us_;
};

// Sends `file` once the system asks with "C" or NAK, the next block on ACK, the same one again
// on NAK (or "C"), then EOT until it is acknowledged.
class SimSender : public SimFarEnd {
 public:
  SimSender(SimSystem& s, std::string file) : SimFarEnd(s), file_(std::move(file)) {}

  // What goes on the line for block index i on its attempt-th sending (0 first).
  std::function<std::string(std::size_t index, int attempt, const std::string& packet)> line =
      [](std::size_t, int, const std::string& packet) { return packet; };
  std::set<std::size_t> repeat_after_ack;  // sent once more after their ACK, as if it was lost
  std::vector<std::size_t> block_sizes;    // of the blocks in turn, covering the file; empty: 128 each
  bool silent = false;                     // never answers
  std::optional<bool> crc;                 // as the start character chose
  int eots_sent = 0;
  bool eot_acked = false;
  int cans_heard = 0;
  std::size_t blocks() const {
    return block_sizes.empty() ? (file_.size() + xmodem::kBlockBytes - 1) / xmodem::kBlockBytes : block_sizes.size();
  }

 private:
  void got(uint8_t b) override {
    if (b == xmodem::kCan) ++cans_heard;
    if (silent || eot_acked) return;
    if (b == xmodem::kCrcStart || b == xmodem::kNak) {
      if (!crc.has_value()) crc = b == xmodem::kCrcStart;
      send_current();
    } else if (b == xmodem::kAck) {
      if (index_ >= blocks()) {
        eot_acked = eots_sent > 0;
        return;
      }
      if (repeat_after_ack.erase(index_) == 0) {
        ++index_;
        attempt_ = 0;
      }
      send_current();
    }
  }
  void send_current() {
    if (index_ >= blocks()) {
      ++eots_sent;
      send_later(std::string(1, static_cast<char>(xmodem::kEot)));
      return;
    }
    std::string data = block_data(file_, index_);
    if (!block_sizes.empty()) {
      std::size_t at = 0;
      for (std::size_t i = 0; i < index_; ++i) at += block_sizes[i];
      data = at < file_.size() ? file_.substr(at, block_sizes[index_]) : "";
      data.resize(block_sizes[index_], static_cast<char>(xmodem::kFiller));
    }
    const std::string packet = xmodem_packet(static_cast<uint8_t>(index_ + 1), data, *crc);
    send_later(line(index_, attempt_++, packet));
  }

  std::string file_;
  std::size_t index_ = 0;
  int attempt_ = 0;
};

// Starts with "C" or NAK, checks each block and answers ACK or NAK (or as `answer` says),
// keeps the blocks in order, and acknowledges EOT.
class SimReceiver : public SimFarEnd {
 public:
  // start_after_us: when the start character goes; none: it never asks.
  SimReceiver(SimSystem& s, bool crc, std::optional<uint64_t> start_after_us = 0) : SimFarEnd(s), crc_(crc) {
    if (start_after_us) send_later(std::string(1, static_cast<char>(crc ? xmodem::kCrcStart : xmodem::kNak)), *start_after_us);
  }

  // The answer to a block (its index in arrival order, whether it checked out); empty: none.
  std::function<std::string(std::size_t arrival, bool good)> answer = [](std::size_t, bool good) {
    return std::string(1, static_cast<char>(good ? xmodem::kAck : xmodem::kNak));
  };
  // The answer to the n-th EOT (0 first).
  std::function<std::string(int n)> answer_eot = [](int) { return std::string(1, static_cast<char>(xmodem::kAck)); };

  std::string data;                  // the blocks accepted, in order
  std::vector<std::string> packets;  // every block as it arrived
  int eots = 0;
  int cans = 0;

 private:
  void got(uint8_t b) override {
    if (buffer_.empty()) {
      if (b == xmodem::kEot) {
        send_later(answer_eot(eots++));
        return;
      }
      if (b == xmodem::kCan) ++cans;
      if (b != xmodem::kSoh && b != xmodem::kStx) return;
    }
    buffer_ += static_cast<char>(b);
    const std::size_t data_bytes = buffer_[0] == xmodem::kStx ? xmodem::kLongBlockBytes : xmodem::kBlockBytes;
    if (buffer_.size() < xmodem::kHeaderBytes + data_bytes + (crc_ ? 2 : 1)) return;
    const auto number = static_cast<uint8_t>(buffer_[1]);
    const std::string body = buffer_.substr(xmodem::kHeaderBytes, data_bytes);
    const bool good = buffer_ == xmodem_packet(number, body, crc_) &&
                      (number == expected_ || number == static_cast<uint8_t>(expected_ - 1));
    if (good && number == expected_) {
      data += body;
      ++expected_;
    }
    packets.push_back(buffer_);
    buffer_.clear();
    const std::string reply = answer(packets.size() - 1, good);
    if (!reply.empty()) send_later(reply);
  }

  bool crc_;
  std::string buffer_;
  uint8_t expected_ = 1;
};

}  // namespace zarin::test
