// A serial device as the line: termios raw mode from the line-setting byte, parity and
// framing errors from the tty's marks, overruns from the driver's counters, the modem lines.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/linux/line_link.h"
#include "setup/settings_record.h"

namespace zarin {

namespace {

// Bits 7-5 of the line-setting byte.
constexpr speed_t kSettingSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
// Bits 1-0: 5, 6, 7 or 8 data bits.
constexpr tcflag_t kWordLengths[4] = {CS5, CS6, CS7, CS8};

struct SpeedName {
  unsigned bits_per_second;
  speed_t code;
};
constexpr SpeedName kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

constexpr uint8_t kMark = 0xFF;        // PARMRK: FF FF is a data FF, FF 00 x an error on x
// The transmitter counts as ready while the kernel holds less than about 50 ms of output.
constexpr unsigned kOutputAheadDivisor = 200;
constexpr int kLeastOutputAhead = 16;
// Pty slaves (Unix 98 and the old BSD kind): no line errors ever to mark.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;
constexpr unsigned kBsdPtySlaveMajor = 3;
constexpr std::string_view kPtySlaveDirectory = "/dev/pts/";

bool is_pty_slave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast) || m == kBsdPtySlaveMajor;
}

class DeviceLink : public LineLink {
 public:
  DeviceLink(std::string path, unsigned forced_speed, std::string line_error)
      : path_(std::move(path)), forced_speed_(forced_speed), line_error_(std::move(line_error)) {}
  ~DeviceLink() override { close(); }

  std::string open(uint8_t line_setting) override {
    if (!line_error_.empty()) return line_error_;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return path_ + ": " + error_text(errno);
    pty_ = is_pty_slave(fd_);
    marks_ = !pty_;
    no_modem_lines_ = false;
    if (const int err = apply(line_setting)) {
      close();
      return path_ + ": " + error_text(err);
    }
    serial_icounter_struct counts{};
    counters_ok_ = ioctl(fd_, TIOCGICOUNT, &counts) == 0;
    last_counts_ = counts;
    state_ = State::kPlain;
    overrun_waiting_ = false;
    return {};
  }

  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd() const override { return fd_; }
  void configure(uint8_t line_setting) override { apply(line_setting); }

  void raise_dtr_rts() override {
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &bits);
  }

  void set_break(bool on) override {
    if (on) {
      tcdrain(fd_);  // the bytes sent before the break go out whole
      ioctl(fd_, TIOCSBRK);
    } else {
      ioctl(fd_, TIOCCBRK);
    }
  }

  uint8_t modem_lines() override {
    int bits = 0;
    // A tty without modem lines (a pty) is not asked again: the status line asks whenever the
    // ring runs empty, in a flood thousands of times a second.
    if (no_modem_lines_) return kAllModemLines;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
      no_modem_lines_ = errno == ENOTTY || errno == EINVAL;
      return kAllModemLines;
    }
    return static_cast<uint8_t>((bits & TIOCM_CAR ? kMsrCd : 0) | (bits & TIOCM_DSR ? kMsrDsr : 0) |
                                (bits & TIOCM_CTS ? kMsrCts : 0));
  }

  bool output_ready() override {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return true;
    return queued < output_ahead_.load(std::memory_order_relaxed);
  }

  // Once the kernel's queue is empty, tcdrain waits out only what the UART still holds.
  bool output_drained() override {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) return false;
    tcdrain(fd_);
    return true;
  }

  bool decode(const uint8_t* in, std::size_t n, RxChunk& out) override;

  std::string ended(int err) override {
    return path_ + ": " + (err != 0 ? error_text(err) : "device closed");  // the port adds how to get the line back
  }
  // A serial device that comes back is the same device. A pty's name is handed to the next
  // terminal that is opened, someone else's: that line waits for the user to install it.
  bool reopens_by_itself() const override {
    return !pty_ && std::string_view(path_).substr(0, kPtySlaveDirectory.size()) != kPtySlaveDirectory;
  }

 private:
  enum class State { kPlain, kMarked, kMarkedNul };

  int apply(uint8_t line_setting);
  void count_errors();
  uint8_t error_status(uint8_t b);
  void emit(RxChunk& out, uint8_t b, uint8_t status) {
    if (overrun_waiting_) {
      status |= kLsrOverrun;
      overrun_waiting_ = false;
    }
    out.add(b, status | kLsrDataReady);
  }

  const std::string path_;
  const unsigned forced_speed_;
  const std::string line_error_;
  int fd_ = -1;
  bool marks_ = true;  // the tty marks line errors in the data
  bool pty_ = false;   // what was opened last is a pty slave
  bool no_modem_lines_ = false;  // it said it has none
  std::atomic<bool> parity_on_{false};
  std::atomic<int> output_ahead_{kLeastOutputAhead};

  // The receiver thread's decoder.
  State state_ = State::kPlain;
  bool counters_ok_ = false;
  serial_icounter_struct last_counts_{};
  int frame_errors_ = 0, parity_errors_ = 0, breaks_ = 0;
  bool overrun_waiting_ = false;
};

int DeviceLink::apply(uint8_t line_setting) {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return errno;
  cfmakeraw(&t);
  // Errors are marked in the data (FF 00 x), a data FF is doubled; a break arrives as FF 00 00.
  // Not on a pty, which has no errors, and whose tty reads far faster without the marks.
  t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | PARMRK);
  if (marks_) t.c_iflag |= INPCK | PARMRK;
  // HUPCL off: closing the device at the end must not drop DTR and hang up a modem.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CREAD | CLOCAL | kWordLengths[line_setting & kLineWordMask];
  const uint8_t parity = line_setting & kLineParityMask;
  if (parity == kLineParityOdd) t.c_cflag |= PARENB | PARODD;
  if (parity == kLineParityEven) t.c_cflag |= PARENB;
  if (line_setting & kLineTwoStopBits) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  const unsigned code = line_speed_code(line_setting);
  speed_t speed = kSettingSpeeds[code];
  unsigned bits_per_second = kLineBitsPerSecond[code];
  if (forced_speed_ != 0) {
    bits_per_second = forced_speed_;
    speed = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                         [&](const SpeedName& s) { return s.bits_per_second == forced_speed_; })->code;
  }
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return errno;
  parity_on_ = parity == kLineParityOdd || parity == kLineParityEven;
  output_ahead_ = std::max<int>(kLeastOutputAhead, static_cast<int>(bits_per_second / kOutputAheadDivisor));
  return 0;
}

void DeviceLink::count_errors() {
  if (!counters_ok_) return;
  serial_icounter_struct now{};
  if (ioctl(fd_, TIOCGICOUNT, &now) != 0) return;
  frame_errors_ += now.frame - last_counts_.frame;
  parity_errors_ += now.parity - last_counts_.parity;
  breaks_ += now.brk - last_counts_.brk;
  if (now.overrun != last_counts_.overrun || now.buf_overrun != last_counts_.buf_overrun) overrun_waiting_ = true;
  last_counts_ = now;
}

// The marks do not tell a parity error from a framing error (or a break from a NUL with
// either); the driver's counters do, where it keeps them.
uint8_t DeviceLink::error_status(uint8_t b) {
  if (b == 0 && breaks_ > 0) {
    --breaks_;
    return kLsrBreak | kLsrFraming;
  }
  if (frame_errors_ > 0) {
    --frame_errors_;
    return kLsrFraming;
  }
  if (parity_errors_ > 0) {
    --parity_errors_;
    return kLsrParity;
  }
  return parity_on_.load(std::memory_order_relaxed) ? kLsrParity : kLsrFraming;
}

bool DeviceLink::decode(const uint8_t* in, std::size_t n, RxChunk& out) {
  if (!marks_) return false;
  count_errors();
  if (state_ == State::kPlain && !overrun_waiting_ && std::memchr(in, kMark, n) == nullptr) return false;
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    switch (state_) {
      case State::kPlain:
        if (b == kMark) state_ = State::kMarked;
        else emit(out, b, 0);
        break;
      case State::kMarked:
        if (b == 0) {
          state_ = State::kMarkedNul;
        } else {
          emit(out, kMark, 0);  // FF FF; anything else after FF is taken as data as well
          state_ = State::kPlain;
          if (b != kMark) --i;
        }
        break;
      case State::kMarkedNul:
        emit(out, b, error_status(b));
        state_ = State::kPlain;
        break;
    }
  }
  return true;
}

}  // namespace

SpeedSuffix split_speed_suffix(const std::string& line_text) {
  SpeedSuffix s;
  s.line = line_text;
  const std::size_t at = line_text.rfind('@');
  if (at == std::string::npos || at + 1 == line_text.size() ||
      !std::all_of(line_text.begin() + static_cast<long>(at) + 1, line_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return s;
  s.line = line_text.substr(0, at);
  const std::string digits = line_text.substr(at + 1);
  const unsigned long wanted = digits.size() <= 8 ? std::stoul(digits) : 0;
  const bool known = std::any_of(std::begin(kSpeeds), std::end(kSpeeds),
                                 [&](const SpeedName& n) { return n.bits_per_second == wanted; });
  if (known) s.speed = static_cast<unsigned>(wanted);
  else s.error = line_text + ": no such speed";
  return s;
}

std::unique_ptr<LineLink> make_device_link(const std::string& line_text) {
  SpeedSuffix s = split_speed_suffix(line_text);
  return std::make_unique<DeviceLink>(std::move(s.line), s.speed, std::move(s.error));
}

}  // namespace zarin
