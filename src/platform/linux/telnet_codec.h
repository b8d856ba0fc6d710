// The telnet protocol of a telnet: line, apart from any socket: option negotiation, IAC
// doubling and CR NUL on send, the undoing of both on receive, and the COM-port control
// option's commands and notifications. Fed the bytes as read, it gives back the serial port's
// bytes and what must be sent to the server in reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarin {

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPort = 44;

// COM-port commands from the client; the server's answers and notifications are these + 100.
inline constexpr uint8_t kSetBaudRate = 1;
inline constexpr uint8_t kSetDataSize = 2;
inline constexpr uint8_t kSetParity = 3;
inline constexpr uint8_t kSetStopSize = 4;
inline constexpr uint8_t kSetControl = 5;
inline constexpr uint8_t kNotifyModemState = 7;
inline constexpr uint8_t kFlowSuspend = 8;
inline constexpr uint8_t kFlowResume = 9;
inline constexpr uint8_t kSetModemStateMask = 11;
inline constexpr uint8_t kPurgeData = 12;
inline constexpr uint8_t kServerOffset = 100;

// SET-CONTROL values.
inline constexpr uint8_t kNoFlowControl = 1;
inline constexpr uint8_t kBreakOn = 5;
inline constexpr uint8_t kBreakOff = 6;
inline constexpr uint8_t kDtrOn = 8;
inline constexpr uint8_t kRtsOn = 11;
inline constexpr uint8_t kNoInboundFlowControl = 14;

// SET-PARITY values.
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kParityOdd = 2;
inline constexpr uint8_t kParityEven = 3;

inline constexpr uint8_t kPurgeReceived = 1;  // what the far port received and has not sent on
// The modem state bits notified: CD, RI, DSR and CTS, laid out as a UART's modem status.
inline constexpr uint8_t kModemStateMask = 0xF0;
}  // namespace telnet

// The far serial port's framing, in the COM-port option's terms.
struct PortSettings {
  uint32_t baud_rate = 9600;
  uint8_t data_size = 8;
  uint8_t parity = telnet::kParityNone;
  uint8_t stop_size = 1;
  bool operator==(const PortSettings&) const = default;
};

// How a run of data handed to encode went out when the wire took only `wire_sent` of its
// bytes: the data bytes taken, and how many bytes of the last one's encoding are still to go.
struct SentSplit {
  std::size_t taken = 0;
  std::size_t rest = 0;
};

class TelnetCodec {
 public:
  enum class PortControl { kAsked, kAgreed, kRefused };

  // Back to a fresh session: the offers that open it go to wire.
  void start(const PortSettings& settings, std::vector<uint8_t>& wire);
  // Whether bytes as read are the port's bytes as they stand, with nothing to undo.
  bool passes_unchanged(const uint8_t* in, std::size_t n) const;
  // Bytes as read: the port's bytes are appended to data, replies for the server to reply.
  void receive(const uint8_t* in, std::size_t n, std::vector<uint8_t>& data, std::vector<uint8_t>& reply);

  // The port's bytes as they go on the wire.
  void encode(const uint8_t* data, std::size_t n, std::vector<uint8_t>& wire) const;
  SentSplit split_sent(const uint8_t* data, std::size_t n, std::size_t wire_sent) const;

  // The COM-port commands: each goes to wire once the server has agreed to the option; the
  // settings and the raised DTR and RTS are kept and sent when it agrees.
  void set_port(const PortSettings& settings, std::vector<uint8_t>& wire);
  void raise_dtr_rts(std::vector<uint8_t>& wire);
  void set_break(bool on, std::vector<uint8_t>& wire);
  void purge_received(std::vector<uint8_t>& wire);

  PortControl port_control() const { return port_control_; }
  // The last modem state the server notified, or -1 before the first.
  int modem_state() const { return modem_state_; }
  // The server asked for a pause in what is sent to it.
  bool suspended() const { return suspended_; }
  bool binary_send() const { return local_[telnet::kBinary] == Side::kYes; }
  bool binary_receive() const { return remote_[telnet::kBinary] == Side::kYes; }

 private:
  enum class Side : uint8_t { kNo, kYes, kWanted };
  enum class State : uint8_t { kData, kCr, kIac, kOption, kSub, kSubIac };

  void negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void subnegotiation();
  void port_agreed(std::vector<uint8_t>& wire);
  void command(uint8_t code, const uint8_t* value, std::size_t n, std::vector<uint8_t>& wire) const;
  void control(uint8_t value, std::vector<uint8_t>& wire) const { command(telnet::kSetControl, &value, 1, wire); }
  void send_settings(std::vector<uint8_t>& wire) const;

  std::array<Side, 256> local_{};   // options this end performs
  std::array<Side, 256> remote_{};  // options the server performs
  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::vector<uint8_t> sub_;
  PortControl port_control_ = PortControl::kAsked;
  PortSettings settings_;
  bool dtr_rts_ = false;
  int modem_state_ = -1;
  bool suspended_ = false;
};

}  // namespace zarin
