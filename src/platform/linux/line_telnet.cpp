// A telnet connection to a serial port on the network as the line: the far port gets the line
// setting through the COM-port control option, and the port sees the far port's bytes only.
// Negotiation never holds anyone up: the offers go out with the connection and the answers are
// taken as they arrive, on the receiver's thread, like the bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/linux/line_link.h"
#include "platform/linux/tcp_connect.h"
#include "platform/linux/telnet_codec.h"
#include "setup/settings_record.h"

namespace zarin {

namespace {

constexpr std::string_view kKind = "telnet";
// A server that has not answered the offer of port control by then is told as having none.
constexpr auto kAnswerTime = std::chrono::seconds(3);
// Replies to a server that sends and never reads are dropped beyond this.
constexpr std::size_t kWireLimit = 65536;
constexpr unsigned kLeastDataSize = 5;

constexpr std::string_view kNoPortControl = ": the server has no port control (RFC 2217).";
constexpr std::string_view kNoAnswer = ": no answer from the server about port control (RFC 2217).";

class TelnetLink : public LineLink {
 public:
  TelnetLink(std::string host_port, unsigned forced_speed, std::string line_error)
      : host_port_(std::move(host_port)), forced_speed_(forced_speed), line_error_(std::move(line_error)) {}
  ~TelnetLink() override { close(); }

  std::string open(uint8_t line_setting) override {
    if (!line_error_.empty()) return line_error_;
    std::string why;
    const int fd = connect_tcp(std::string(kKind), host_port_, why);
    if (fd < 0) return why;
    std::lock_guard<std::mutex> g(mutex_);
    fd_ = fd;
    wire_.clear();
    told_ = false;
    answer_by_ = std::chrono::steady_clock::now() + kAnswerTime;
    codec_.start(settings(line_setting), wire_);
    flush_locked();
    return {};
  }

  void close() override {
    std::lock_guard<std::mutex> g(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    wire_.clear();
  }

  int fd() const override { return fd_; }

  void configure(uint8_t line_setting) override {
    std::lock_guard<std::mutex> g(mutex_);
    codec_.set_port(settings(line_setting), wire_);
    flush_locked();
  }
  void raise_dtr_rts() override {
    std::lock_guard<std::mutex> g(mutex_);
    codec_.raise_dtr_rts(wire_);
    flush_locked();
  }
  void set_break(bool on) override {
    std::lock_guard<std::mutex> g(mutex_);
    codec_.set_break(on, wire_);
    flush_locked();
  }
  void purge_received() override {
    std::lock_guard<std::mutex> g(mutex_);
    codec_.purge_received(wire_);
    flush_locked();
  }

  // Before the server says, the line is taken to be up as a raw connection is.
  uint8_t modem_lines() override {
    std::lock_guard<std::mutex> g(mutex_);
    const int state = codec_.port_control() == TelnetCodec::PortControl::kAgreed ? codec_.modem_state() : -1;
    return state < 0 ? kAllModemLines : static_cast<uint8_t>(state & kAllModemLines);
  }

  bool output_ready() override {
    std::lock_guard<std::mutex> g(mutex_);
    return wire_.empty() && !codec_.suspended();
  }
  // What the link holds has not reached the wire yet.
  bool output_drained() override {
    std::lock_guard<std::mutex> g(mutex_);
    return flush_locked();
  }
  bool output_waiting() override {
    std::lock_guard<std::mutex> g(mutex_);
    return !wire_.empty();
  }
  void flush_output() override {
    std::lock_guard<std::mutex> g(mutex_);
    flush_locked();
  }
  bool output_held() override {
    std::lock_guard<std::mutex> g(mutex_);
    return codec_.suspended();
  }

  ssize_t write_some(const uint8_t* data, std::size_t n) override;
  bool decode(const uint8_t* in, std::size_t n, RxChunk& out) override;
  std::string ended(int err) override { return connection_ended(err); }
  std::string take_notice() override;

 private:
  PortSettings settings(uint8_t line_setting) const;
  // Sends what the wire takes of wire_; true when nothing is left.
  bool flush_locked();

  const std::string host_port_;
  const unsigned forced_speed_;
  const std::string line_error_;
  int fd_ = -1;

  std::mutex mutex_;  // the codec and the wire: both threads negotiate
  TelnetCodec codec_;
  std::vector<uint8_t> wire_;  // taken, not yet on the wire, in order
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> reply_;
  bool told_ = false;
  std::chrono::steady_clock::time_point answer_by_;
};

PortSettings TelnetLink::settings(uint8_t line_setting) const {
  PortSettings s;
  s.baud_rate = forced_speed_ != 0 ? forced_speed_ : kLineBitsPerSecond[line_speed_code(line_setting)];
  s.data_size = static_cast<uint8_t>(kLeastDataSize + (line_setting & kLineWordMask));
  const uint8_t parity = line_setting & kLineParityMask;
  s.parity = parity == kLineParityOdd    ? telnet::kParityOdd
             : parity == kLineParityEven ? telnet::kParityEven
                                         : telnet::kParityNone;
  s.stop_size = line_setting & kLineTwoStopBits ? 2 : 1;
  return s;
}

bool TelnetLink::flush_locked() {
  std::size_t done = 0;
  while (done < wire_.size() && fd_ >= 0) {
    const ssize_t w = send(fd_, wire_.data() + done, wire_.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w <= 0) break;  // full, or going: the receiver finds out which
    done += static_cast<std::size_t>(w);
  }
  wire_.erase(wire_.begin(), wire_.begin() + static_cast<long>(done));
  return wire_.empty();
}

// Data is taken only while nothing of the link's own waits, so it stays in order behind it;
// of an escape the wire took half of, the rest is kept and the byte counted as taken.
ssize_t TelnetLink::write_some(const uint8_t* data, std::size_t n) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!flush_locked() || codec_.suspended()) {
    errno = EAGAIN;
    return -1;
  }
  scratch_.clear();
  codec_.encode(data, n, scratch_);
  const ssize_t w = send(fd_, scratch_.data(), scratch_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (w <= 0) return w;
  const SentSplit split = codec_.split_sent(data, n, static_cast<std::size_t>(w));
  const auto rest = scratch_.begin() + w;
  wire_.insert(wire_.end(), rest, rest + static_cast<long>(split.rest));
  return static_cast<ssize_t>(split.taken);
}

bool TelnetLink::decode(const uint8_t* in, std::size_t n, RxChunk& out) {
  std::lock_guard<std::mutex> g(mutex_);
  if (codec_.passes_unchanged(in, n)) return false;
  out.clear();
  out.bytes.reserve(n);
  reply_.clear();
  codec_.receive(in, n, out.bytes, reply_);
  out.status.assign(out.bytes.size(), kLsrDataReady);
  if (!reply_.empty() && wire_.size() < kWireLimit) {
    wire_.insert(wire_.end(), reply_.begin(), reply_.end());
    flush_locked();
  }
  return true;
}

std::string TelnetLink::take_notice() {
  std::lock_guard<std::mutex> g(mutex_);
  if (told_ || fd_ < 0) return {};
  const TelnetCodec::PortControl control = codec_.port_control();
  std::string_view what;
  if (control == TelnetCodec::PortControl::kRefused) what = kNoPortControl;
  else if (control == TelnetCodec::PortControl::kAsked && std::chrono::steady_clock::now() >= answer_by_) what = kNoAnswer;
  else return {};
  told_ = true;
  return std::string(kKind) + ":" + host_port_ + std::string(what) + std::string(kWithoutPortControl);
}

}  // namespace

std::unique_ptr<LineLink> make_telnet_link(const std::string& host_port) {
  SpeedSuffix s = split_speed_suffix(host_port);
  if (!s.error.empty()) s.error = std::string(kKind) + ":" + s.error;
  return std::make_unique<TelnetLink>(std::move(s.line), s.speed, std::move(s.error));
}

}  // namespace zarin
