// The two COM ports of the linux platform and their critical section: each LINE of the
// command line becomes a port over a device, a program on a pty or a TCP connection, raw or
// telnet.
#include "platform/linux/serial_lines.h"

#include <mutex>
#include <string_view>

#include "platform/linux/line_port.h"

namespace zarin {

namespace {

constexpr std::string_view kExecPrefix = "exec:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kTelnetPrefix = "telnet:";

std::unique_ptr<LineLink> make_link(const std::string& line, const SerialLineOptions& options) {
  if (line.starts_with(kExecPrefix))
    return make_exec_link(line.substr(kExecPrefix.size()), options.host_utf8, options.colour);
  if (line.starts_with(kTcpPrefix)) return make_tcp_link(line.substr(kTcpPrefix.size()));
  if (line.starts_with(kTelnetPrefix)) return make_telnet_link(line.substr(kTelnetPrefix.size()));
  return make_device_link(line);
}

class LinuxSerialPorts : public SerialPorts {
 public:
  LinuxSerialPorts(const SerialLineOptions& options, WakeSignal& wake)
      : com1_("COM1", make_link(options.com1, options), critical_, wake),
        com2_("COM2", make_link(options.com2, options), critical_, wake) {}

  SerialPort& port(int n) override { return (n & 1) != 0 ? com2_ : com1_; }
  void lock() override { critical_.lock(); }
  void unlock() override { critical_.unlock(); }

 private:
  std::mutex critical_;  // declared first: the ports' threads stop before it goes
  LinePort com1_;
  LinePort com2_;
};

}  // namespace

std::unique_ptr<SerialPorts> make_serial_ports(const SerialLineOptions& options, WakeSignal& wake) {
  return std::make_unique<LinuxSerialPorts>(options, wake);
}

}  // namespace zarin
