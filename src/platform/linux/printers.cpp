#include "platform/linux/printers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/linux/child_process.h"

namespace zarin {

namespace {

constexpr char kPipePrefix = '|';
constexpr std::string_view kDevicePrefix = "/dev/";
constexpr int kCharacterTimeoutMs = 1000;  // the BIOS printer service's patience
constexpr auto kCommandGrace = std::chrono::milliseconds(1000);
constexpr auto kReapStep = std::chrono::milliseconds(10);
constexpr mode_t kNewFileMode = 0666;

}  // namespace

bool is_printer_device(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
  return path.compare(0, kDevicePrefix.size(), kDevicePrefix) == 0;
}

PrinterOutput::PrinterOutput(std::string target) : target_(std::move(target)) {
  if (!target_.empty() && target_[0] == kPipePrefix) {
    kind_ = Kind::kPipe;
    start_command(target_.substr(1));
  } else {
    kind_ = is_printer_device(target_) ? Kind::kDevice : Kind::kFile;
    ensure_open();
  }
}

PrinterOutput::~PrinterOutput() {
  close_output();
  // A command gets a moment to finish its output (a spooler, a file it writes), then is
  // left to end by itself.
  reap(true);
}

void PrinterOutput::start_command(const std::string& command) {
  // A command that has ended must show as a write error (EPIPE), not end the program.
  signal(SIGPIPE, SIG_IGN);
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) { dead_ = true; return; }
  const pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    dead_ = true;
    return;
  }
  if (pid == 0) {
    // The command reads the pipe; its own output must not disturb the screen, and it has no
    // business with the user's terminal.
    dup2(p[0], STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    setsid();
    prepare_child();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(p[0]);
  fd_ = p[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  child_ = pid;
}

bool PrinterOutput::ensure_open() {
  if (fd_ >= 0) return true;
  if (kind_ == Kind::kPipe || dead_) return false;
  const int flags = kind_ == Kind::kDevice ? O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY
                                           : O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC;
  fd_ = open(target_.c_str(), flags, kNewFileMode);
  if (fd_ < 0) {
    open_fault_ = failed(errno);
    return false;
  }
  return true;
}

uint8_t PrinterOutput::failed(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kPrinterNoPaper;
    case EAGAIN:
      return kPrinterTimedOut;
    case EPIPE:
      dead_ = true;
      close_output();
      reap(false);
      return kPrinterFailed;
    default:
      return kPrinterFailed;
  }
}

void PrinterOutput::close_output() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void PrinterOutput::reap(bool wait_a_while) {
  if (child_ < 0) return;
  const auto give_up = std::chrono::steady_clock::now() + kCommandGrace;
  for (;;) {
    const pid_t r = waitpid(child_, nullptr, WNOHANG);
    if (r == child_ || (r < 0 && errno != EINTR)) { child_ = -1; return; }
    if (!wait_a_while || std::chrono::steady_clock::now() >= give_up) return;
    std::this_thread::sleep_for(kReapStep);
  }
}

uint8_t PrinterOutput::print(uint8_t ch) {
  if (!ensure_open()) return (dead_ || kind_ == Kind::kPipe) ? kPrinterFailed : open_fault_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCharacterTimeoutMs);
  for (;;) {
    const ssize_t n = write(fd_, &ch, 1);
    if (n == 1) {
      timed_out_ = false;
      return kPrinterReady;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return failed(errno);
    // Full: wait for room, at most the time-out; every character has a wait of its own, so a
    // printer that stalls for a while loses only the characters that timed out meanwhile.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out_ = true;
      return kPrinterTimedOut;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

uint8_t PrinterOutput::status() {
  if (!ensure_open()) return (dead_ || kind_ == Kind::kPipe) ? kPrinterFailed : open_fault_;
  if (kind_ == Kind::kFile) return kPrinterReady;
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) < 0) return kPrinterFailed;
  if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
    if (kind_ == Kind::kPipe) {
      dead_ = true;
      close_output();
      reap(false);
    }
    return kPrinterFailed;
  }
  if (p.revents & POLLOUT) return kPrinterReady;
  return timed_out_ ? kPrinterTimedOut : kPrinterBusy;
}

LinePrinters::LinePrinters(const std::string& lpt1, const std::string& lpt2) {
  const std::string* targets[2] = {&lpt1, &lpt2};
  for (int i = 0; i < 2; ++i) {
    if (targets[i]->empty()) continue;
    outputs_[i] = std::make_unique<PrinterOutput>(*targets[i]);
    ++count_;
  }
}

uint8_t LinePrinters::print_char(int printer, uint8_t ch) {
  PrinterOutput* out = outputs_[printer & 1].get();
  return out ? out->print(ch) : kPrinterAbsent;
}

uint8_t LinePrinters::status(int printer) {
  PrinterOutput* out = outputs_[printer & 1].get();
  return out ? out->status() : kPrinterAbsent;
}

}  // namespace zarin
