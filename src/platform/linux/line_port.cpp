// The COM port over a link: the receiver thread reads what the link delivers in chunks and
// hands it to the installed handler inside the critical section, once per chunk; it reads no
// more than the handler has room for, so a fast host waits in the kernel instead of being lost.
#include "platform/linux/line_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/linux/wake.h"

namespace zarin {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kPendingLimit = 4096;
constexpr auto kReopenInterval = std::chrono::seconds(1);
constexpr int kReopenPollMs = 1000;
// room_available() wakes the receiver; this only bounds a wait whose signal went astray.
constexpr int kRoomRecheckMs = 50;
constexpr uint8_t kMcrDtrRts = 0x03;

uint8_t change_bits(uint8_t before, uint8_t now) {
  const uint8_t changed = before ^ now;
  return static_cast<uint8_t>((changed & kMsrCts ? kMsrDeltaCts : 0) | (changed & kMsrDsr ? kMsrDeltaDsr : 0) |
                              (changed & kMsrCd ? kMsrDeltaCd : 0));
}

bool would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

std::string error_text(int err) {
  char buffer[128];
  return strerror_r(err, buffer, sizeof buffer);  // the GNU form: returns the text
}

ssize_t LineLink::write_some(const uint8_t* data, std::size_t n) { return ::write(fd(), data, n); }

LinePort::LinePort(std::string name, std::unique_ptr<LineLink> link, std::mutex& critical, WakeSignal& wake)
    : name_(std::move(name)),
      critical_(critical),
      wake_(wake),
      link_(std::move(link)),
      signal_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LinePort::~LinePort() {
  stopping_ = true;
  signal_receiver();
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (live_) link_->close();
    live_ = false;
  }
  if (signal_fd_ >= 0) ::close(signal_fd_);
}

void LinePort::signal_receiver() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(signal_fd_, &one, sizeof one);
}

void LinePort::drain_signal() {
  uint64_t v;
  [[maybe_unused]] ssize_t n = ::read(signal_fd_, &v, sizeof v);
}

SerialReceiver* LinePort::set_receiver(SerialReceiver* handler) { return handler_.exchange(handler); }

void LinePort::initialise(uint8_t line_setting) {
  bool start = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    line_setting_ = line_setting;
    wanted_ = true;
    if (live_) {
      link_->configure(line_setting);
    } else if (std::string error = link_->open(line_setting); !error.empty()) {
      notice_ = name_ + ": " + error;
    } else {
      live_ = true;
      armed_ = false;
      if (dtr_rts_) link_->raise_dtr_rts();
    }
    start = !thread_.joinable();
  }
  if (start) thread_ = std::thread(&LinePort::receive_loop, this);
  signal_receiver();
}

void LinePort::set_modem_control(uint8_t mcr) {
  if ((mcr & kMcrDtrRts) == 0) return;  // DTR and RTS are raised, never lowered
  std::lock_guard<std::mutex> g(mutex_);
  dtr_rts_ = true;
  if (live_) link_->raise_dtr_rts();
}

void LinePort::enable_receive(bool on) {
  enabled_ = on;
  if (on && !armed_.exchange(true)) signal_receiver();
}

bool LinePort::transmitter_ready() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!live_) return true;
  flush_pending();
  return pending_.empty() && link_->output_ready();
}

void LinePort::write_byte(uint8_t b) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!live_) return;
    if (pending_.empty()) {
      const bool held = link_->holds_input();
      const ssize_t n = link_->write_some(&b, 1);
      if (n == 1 && held == link_->holds_input()) return;
      if (n < 0 && !would_block(errno)) return;  // the line is going; the receiver finds out
      if (n != 1) pending_.push_back(b);
    } else if (pending_.size() < kPendingLimit) {
      pending_.push_back(b);
    }
  }
  signal_receiver();  // to wait for the link to take it, or to stop or start reading
}

void LinePort::flush_pending() {
  while (!pending_.empty()) {
    const ssize_t n = link_->write_some(pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(pending_.begin(), pending_.begin() + n);
    } else {
      if (n == 0 || !would_block(errno)) pending_.clear();
      return;
    }
  }
}

void LinePort::set_break(bool on) {
  std::lock_guard<std::mutex> g(mutex_);
  if (live_) link_->set_break(on);
}

uint8_t LinePort::modem_status() {
  std::lock_guard<std::mutex> g(mutex_);
  const uint8_t lines = live_ ? link_->modem_lines() : 0;
  const uint8_t status = static_cast<uint8_t>(lines | change_bits(last_lines_, lines));
  last_lines_ = lines;
  return status;
}

std::string LinePort::take_notice() {
  std::lock_guard<std::mutex> g(mutex_);
  return std::exchange(notice_, std::string());
}

void LinePort::ask_room() {
  std::lock_guard<std::mutex> in(critical_);
  SerialReceiver* h = handler_.load(std::memory_order_acquire);
  room_ = h != nullptr && enabled_.load(std::memory_order_relaxed) ? h->serial_room() : kUnlimited;
}

void LinePort::deliver(const uint8_t* data, std::size_t n) {
  const uint8_t* bytes = data;
  const uint8_t* status = nullptr;
  if (link_->decode(data, n, decoded_)) {
    bytes = decoded_.bytes.data();
    status = decoded_.status.data();
    n = decoded_.bytes.size();
  }
  bool handed = false;
  {
    std::lock_guard<std::mutex> in(critical_);
    SerialReceiver* h = handler_.load(std::memory_order_acquire);
    if (h != nullptr && enabled_.load(std::memory_order_relaxed)) {
      if (status != nullptr) {
        for (std::size_t i = 0; i < n; ++i) h->serial_interrupt(bytes[i], status[i] | kLsrDataReady);
      } else {
        for (std::size_t i = 0; i < n; ++i) h->serial_interrupt(bytes[i], kLsrDataReady);
      }
      room_ = h->serial_room();
      handed = n > 0;
    } else {
      room_ = kUnlimited;  // nothing installed: the bytes are dropped, as by a UART
    }
  }
  if (handed) wake_.notify();
}

void LinePort::line_ended(int err) {
  {
    std::unique_lock<std::mutex> in(critical_);  // no write is under way
    std::lock_guard<std::mutex> g(mutex_);
    if (!live_) return;
    live_ = false;
    in.unlock();
    pending_.clear();
    notice_ = name_ + ": " + link_->ended(err);
    link_->close();
  }
  wake_.notify();  // the status line shows the signals gone and the notice
}

void LinePort::try_reopen() {
  std::lock_guard<std::mutex> g(mutex_);
  if (live_ || !wanted_ || !link_->open(line_setting_).empty()) return;
  live_ = true;
  if (dtr_rts_) link_->raise_dtr_rts();
  armed_ = enabled_.load();
}

void LinePort::receive_loop() {
  std::vector<uint8_t> buffer(kReadChunk);
  auto last_attempt = std::chrono::steady_clock::now();
  while (!stopping_) {
    int fd = -1;
    bool output_waiting = false;
    bool retrying = false;
    bool held = false;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (live_) {
        fd = link_->fd();
        output_waiting = !pending_.empty();
        held = link_->holds_input();
      } else {
        retrying = wanted_ && link_->reopens_by_itself();
      }
    }
    const bool armed = fd >= 0 && armed_.load() && !held;
    if (armed && (room_ == 0 || room_ == kUnlimited)) ask_room();
    const bool reading = armed && room_ > 0;
    short events = 0;
    if (reading) events |= POLLIN;
    if (output_waiting && (!armed || reading)) events |= POLLOUT;
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {events != 0 ? fd : -1, events, 0}};
    int timeout = -1;
    if (retrying) timeout = kReopenPollMs;
    else if (armed && !reading) timeout = kRoomRecheckMs;
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) drain_signal();
    if (stopping_) return;
    if (retrying) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_attempt >= kReopenInterval) {
        last_attempt = now;
        try_reopen();
      }
      continue;
    }
    const short got = fds[1].revents;
    if (got & POLLOUT) {
      std::lock_guard<std::mutex> g(mutex_);
      if (live_) flush_pending();
    }
    if (!reading) {
      if (got & (POLLHUP | POLLERR)) {
        // Going away while only output waited: drop it and let the next read tell.
        std::lock_guard<std::mutex> g(mutex_);
        pending_.clear();
      }
      continue;
    }
    if (got & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(fd, buffer.data(), std::min(room_, buffer.size()));
      if (n > 0) deliver(buffer.data(), static_cast<std::size_t>(n));
      else if (n == 0) line_ended(0);
      else if (!would_block(errno)) line_ended(errno);
    }
  }
}

}  // namespace zarin
