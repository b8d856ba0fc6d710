// The COM port over a link: the receiver thread reads what the link delivers in chunks and
// hands it to the installed handler inside the critical section, as much of a chunk at a time
// as the handler has room for; it reads at most one chunk ahead of that, so a fast host waits
// in the kernel instead of being lost.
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

#include "platform/linux/spin_wait.h"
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
// A ring that stays at the XOFF level this long is not being taken from: the receiver goes
// past the level, and the handler stops the host. A consumer that is only slower than the
// host keeps the fill below the level, and the host is held back by the kernel instead.
constexpr int kPastLevelAfterMs = 20;
constexpr auto kRoomSpin = std::chrono::microseconds(100);
constexpr unsigned kAskEvery = 256;  // turns of a wait for room between looks without a signal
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
      tell(error);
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
  signal_if_output_waiting();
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

// What the link does not take now waits in pending_ for the receiver thread to write; a run
// is kept whole while the backlog is below its limit, and dropped beyond it as a UART would.
void LinePort::write_bytes(const uint8_t* data, std::size_t n) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!live_ || n == 0) return;
    std::size_t done = 0;
    const bool held = link_->holds_input();
    if (pending_.empty()) {
      while (done < n) {
        const ssize_t w = link_->write_some(data + done, n - done);
        if (w > 0) {
          done += static_cast<std::size_t>(w);
        } else {
          if (w < 0 && !would_block(errno)) return;  // the line is going; the receiver finds out
          break;
        }
      }
      if (done == n && held == link_->holds_input()) return;
    }
    if (pending_.size() < kPendingLimit) pending_.insert(pending_.end(), data + done, data + n);
  }
  signal_receiver();  // to wait for the link to take it, or to stop or start reading
}

bool LinePort::output_drained() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!live_) return true;
  flush_pending();
  return pending_.empty() && link_->output_drained();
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
  signal_if_output_waiting();
}

void LinePort::purge_received() {
  std::lock_guard<std::mutex> g(mutex_);
  if (live_) link_->purge_received();
  signal_if_output_waiting();
}

// A command the wire did not take at once goes when the receiver sees room for it.
void LinePort::signal_if_output_waiting() {
  if (live_ && link_->output_waiting()) signal_receiver();
}

uint8_t LinePort::modem_status() {
  std::lock_guard<std::mutex> g(mutex_);
  const uint8_t lines = live_ ? link_->modem_lines() : 0;
  const uint8_t status = static_cast<uint8_t>(lines | change_bits(last_lines_, lines));
  last_lines_ = lines;
  return status;
}

void LinePort::set_auto_wrap(bool on) {
  std::lock_guard<std::mutex> g(mutex_);
  link_->set_auto_wrap(on);
}

bool LinePort::line_dead() {
  std::lock_guard<std::mutex> g(mutex_);
  return wanted_ && !live_;
}

void LinePort::tell(const std::string& what) { notice_ = name_ + ": " + what + std::string(kReopenHint); }

std::string LinePort::take_notice() {
  std::lock_guard<std::mutex> g(mutex_);
  if (notice_.empty() && live_) {
    const std::string about_live_line = link_->take_notice();
    if (!about_live_line.empty()) return name_ + ": " + about_live_line;
  }
  return std::exchange(notice_, std::string());
}

void LinePort::ask_room() {
  std::lock_guard<std::mutex> in(critical_);
  SerialReceiver* h = handler_.load(std::memory_order_acquire);
  room_ = h != nullptr && enabled_.load(std::memory_order_relaxed) ? h->serial_room(past_level_) : kUnlimited;
}

// In a flood the consumer is usually about to make room: waiting awake for its signal costs less
// than sleeping and being woken for every piece of the ring. The room is asked for again on
// the signal, and now and then in case the consumer took what it could and stopped. Meanwhile
// the next chunk is read, so that the consumer need not wait for the read once the stage is
// handed over.
void LinePort::wait_briefly_for_room(int fd) {
  const auto until = std::chrono::steady_clock::now() + kRoomSpin;
  SpinWait spin;
  for (unsigned turn = 0; room_ == 0; ++turn) {
    if (ahead_n_ == 0 && turn % kAskEvery == 0) read_ahead(fd);
    const bool signalled = room_signalled_.exchange(false, std::memory_order_acquire);
    if (signalled || turn % kAskEvery == kAskEvery - 1) ask_room();
    if (room_ != 0 || std::chrono::steady_clock::now() >= until) return;
    spin.pause();
  }
}

// The end of the line, when this read finds it, is left for the read after the stage: what the
// stage holds goes to the handler first. (An ended line keeps saying so to every read.) A far
// end stopped meanwhile is read no further, as the stage itself is not.
void LinePort::read_ahead(int fd) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (link_->holds_input()) return;
  }
  const ssize_t n = ::read(fd, ahead_.data(), ahead_.size());
  if (n > 0) ahead_n_ = static_cast<std::size_t>(n);
}

void LinePort::stage(std::size_t n) {
  if (link_->decode(buffer_.data(), n, decoded_)) {
    stage_bytes_ = decoded_.bytes.data();
    stage_status_ = decoded_.status.data();
    stage_left_ = decoded_.bytes.size();
  } else {
    stage_bytes_ = buffer_.data();
    stage_status_ = nullptr;
    stage_left_ = n;
  }
}

void LinePort::deliver_stage() {
  std::size_t n = std::min(room_, stage_left_);
  bool handed = false;
  {
    std::lock_guard<std::mutex> in(critical_);
    SerialReceiver* h = handler_.load(std::memory_order_acquire);
    if (h != nullptr && enabled_.load(std::memory_order_relaxed)) {
      h->serial_interrupt_run(stage_bytes_, stage_status_, n);
      room_ = h->serial_room(past_level_);
      handed = true;
    } else {
      n = stage_left_;  // nothing installed: the bytes are dropped, as by a UART
      room_ = kUnlimited;
    }
  }
  stage_bytes_ += n;
  if (stage_status_ != nullptr) stage_status_ += n;
  stage_left_ -= n;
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
    tell(link_->ended(err));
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

// Reads a chunk into the stage whenever the stage is empty (and one more ahead while it waits for
// room), and hands the stage over as far as the handler has room: a full ring leaves the rest
// of the chunk, and then the kernel's buffer, waiting.
void LinePort::receive_loop() {
  buffer_.resize(kReadChunk);
  ahead_.resize(kReadChunk);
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
        output_waiting = (!pending_.empty() && !link_->output_held()) || link_->output_waiting();
        held = link_->holds_input();
      } else {
        retrying = wanted_ && link_->reopens_by_itself();
      }
    }
    if (fd < 0) stage_left_ = ahead_n_ = 0;  // what a dead line had read is gone with it
    const bool armed = fd >= 0 && armed_.load() && !held;
    if (armed && stage_left_ == 0 && ahead_n_ > 0) {  // the chunk read ahead is next
      buffer_.swap(ahead_);
      stage(std::exchange(ahead_n_, 0));
    }
    if (armed && stage_left_ > 0) {
      if (room_ == 0 || room_ == kUnlimited) ask_room();
      if (room_ == 0 && !past_level_) wait_briefly_for_room(fd);
      if (room_ > 0) {
        deliver_stage();
        continue;
      }
    }
    const bool waiting_for_room = armed && stage_left_ > 0;
    if (waiting_for_room) {
      // Say so, then look once more: a consumer that made room before it could see the flag
      // is seen by this look, and one that makes room later sees the flag and signals.
      sleeping_for_room_.store(true, std::memory_order_seq_cst);
      ask_room();
      if (room_ > 0) {
        sleeping_for_room_.store(false, std::memory_order_relaxed);
        continue;
      }
    }
    const bool reading = armed && stage_left_ == 0;
    short events = 0;
    if (reading) events |= POLLIN;
    if (output_waiting && !waiting_for_room) events |= POLLOUT;
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {events != 0 ? fd : -1, events, 0}};
    int timeout = -1;
    if (retrying) timeout = kReopenPollMs;
    else if (waiting_for_room) timeout = past_level_ ? kRoomRecheckMs : kPastLevelAfterMs;
    const int ready = poll(fds, 2, timeout);
    sleeping_for_room_.store(false, std::memory_order_relaxed);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      drain_signal();
      past_level_ = false;  // the consumer took bytes (or something else changed): try below
    } else if (ready == 0 && waiting_for_room) {
      past_level_ = true;
    }
    if (waiting_for_room) room_ = 0;  // ask again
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
      bool emptied = false;
      {
        std::lock_guard<std::mutex> g(mutex_);
        if (live_) {
          link_->flush_output();
          const bool had = !pending_.empty();
          flush_pending();
          emptied = had && pending_.empty();
        }
      }
      // A sender waiting for the transmitter goes on at once, not at its next look.
      if (emptied) wake_.notify();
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
      const ssize_t n = ::read(fd, buffer_.data(), buffer_.size());
      if (n > 0) stage(static_cast<std::size_t>(n));
      else if (n == 0) line_ended(0);
      else if (!would_block(errno)) line_ended(errno);
    }
  }
}

}  // namespace zarin
