// The COM ports of the linux platform: each is a serial device, a program on a pty or a TCP
// connection, chosen on the command line.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace zarin {

class WakeSignal;

struct SerialLineOptions {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  // --utf8: the hosts speak UTF-8 (the system decodes and encodes; an exec: program keeps the
  // user's UTF-8 character type).
  bool host_utf8 = false;
  // --color (not with --mono): the terminal shows the host's colours; an exec: program is
  // told so.
  bool colour = false;
};

// The receivers call wake.notify() after handing bytes to the installed handler.
std::unique_ptr<SerialPorts> make_serial_ports(const SerialLineOptions& options, WakeSignal& wake);

}  // namespace zarin
