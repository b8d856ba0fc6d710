// What lies under a COM port of the linux platform: a serial device, a program on a pty or a
// TCP connection, raw or telnet. A link opens, reads and writes one descriptor and says what
// it shows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port.h"

namespace zarin {

inline constexpr uint8_t kAllModemLines = kMsrCd | kMsrDsr | kMsrCts;
// The parity of a line setting (bits 4-3): 01 odd, 11 even; 00 and 10 are none.
inline constexpr uint8_t kLineParityOdd = 0x08;
inline constexpr uint8_t kLineParityEven = 0x18;

// Received bytes with the line status of each, as a link decodes them from what it read.
struct RxChunk {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> status;
  void clear() { bytes.clear(); status.clear(); }
  void add(uint8_t b, uint8_t s) { bytes.push_back(b); status.push_back(s); }
};

class LineLink {
 public:
  virtual ~LineLink() = default;
  // Opens the line set up as line_setting says; returns empty or why it could not be opened.
  virtual std::string open(uint8_t line_setting) = 0;
  virtual void close() = 0;
  virtual int fd() const = 0;
  virtual void configure(uint8_t /*line_setting*/) {}
  // Whether the terminal wraps at the right margin, for a program the link starts as the host.
  virtual void set_auto_wrap(bool /*on*/) {}
  virtual void raise_dtr_rts() {}
  virtual void set_break(bool /*on*/) {}
  virtual uint8_t modem_lines() { return kAllModemLines; }
  // Whether the line takes another byte now without queueing it far ahead of the wire.
  virtual bool output_ready() { return true; }
  virtual ssize_t write_some(const uint8_t* data, std::size_t n);
  // Whether what was written has gone out on the wire; a link without a transmitter of its
  // own (a pty's master, a socket) has nothing in between.
  virtual bool output_drained() { return true; }
  // Bytes the link has taken and holds for the wire itself (a protocol's own, or the end of an
  // escape the wire took only half of); flush_output sends what the wire takes now.
  virtual bool output_waiting() { return false; }
  virtual void flush_output() {}
  // The far end asked for a pause: what is written waits, without looking for room meanwhile.
  virtual bool output_held() { return false; }
  // The far end's buffer of what it received and has not passed on yet is emptied.
  virtual void purge_received() {}
  // Turns bytes as read into received bytes with their status. Returns false when they need
  // no translation: each arrives as read, with no error bits.
  virtual bool decode(const uint8_t* /*in*/, std::size_t /*n*/, RxChunk& /*out*/) { return false; }
  // What the user is told when reading ends the line: err 0 is an end of file.
  virtual std::string ended(int err) = 0;
  // The far end was stopped by an XOFF that the link keeps for itself: the port reads
  // nothing more until it is started again.
  virtual bool holds_input() const { return false; }
  // A device that comes back is opened again by the receiver while the line is dead; a link
  // that says no stays dead until the port is installed again.
  virtual bool reopens_by_itself() const { return false; }
  // What the user is told once about a line that is up ("no port control"), or empty.
  virtual std::string take_notice() { return {}; }
};

// The text of an errno value, for the notices.
std::string error_text(int err);
// What a connection's end is told as: err 0 is the far end closing it.
std::string connection_ended(int err);

// LINE[@SPEED]: the line without the speed, the speed asked for (0: none), or why not.
struct SpeedSuffix {
  std::string line;
  unsigned speed = 0;
  std::string error;
};
SpeedSuffix split_speed_suffix(const std::string& line_text);

// DEVICE[@SPEED]: @SPEED runs the device at that speed whatever line_setting says.
std::unique_ptr<LineLink> make_device_link(const std::string& line_text);
// exec:COMMAND: the command run by /bin/sh -c on a new pty.
// host_utf8: the program keeps the user's character type (the host is taken to speak UTF-8).
// colour: the program is told the terminal's description with colours.
std::unique_ptr<LineLink> make_exec_link(const std::string& command, bool host_utf8 = false, bool colour = false);
// tcp:HOST:PORT
std::unique_ptr<LineLink> make_tcp_link(const std::string& host_port);
// telnet:HOST:PORT[@SPEED]: the far serial port set up through the COM-port control option.
std::unique_ptr<LineLink> make_telnet_link(const std::string& host_port);
// How the notice of a telnet line without port control ends.
inline constexpr std::string_view kWithoutPortControl =
    "\r\nThe far port keeps its own speed and framing; no break, no modem signals.";

}  // namespace zarin
