// Placeholder until the line drivers exist: both ports are dead lines that take bytes and drop
// them and show no modem signals.
#include "platform/linux/serial_lines.h"

#include <mutex>

namespace zarin {

namespace {

class DeadPort : public SerialPort {
 public:
  SerialReceiver* set_receiver(SerialReceiver* h) override { auto* p = handler_; handler_ = h; return p; }
  void initialise(uint8_t) override {}
  void set_modem_control(uint8_t) override {}
  void enable_receive(bool) override {}
  bool transmitter_ready() override { return true; }
  void write_byte(uint8_t) override {}
  void set_break(bool) override {}
  uint8_t modem_status() override { return 0; }

 private:
  SerialReceiver* handler_ = nullptr;
};

class DeadPorts : public SerialPorts {
 public:
  SerialPort& port(int n) override { return ports_[n & 1]; }
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  DeadPort ports_[2];
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SerialPorts> make_serial_ports(const SerialLineOptions&, WakeSignal&) {
  return std::make_unique<DeadPorts>();
}

}  // namespace zarin
