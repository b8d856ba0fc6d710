// lrzsz's sx and rx as the far end of a real line: the program runs on the exec: line's pty
// (optionally behind a command such as a noise proxy), its messages go to a log, and its exit
// status to a file once it ends; the system runs on real time.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "noisy_line.h"
#include "serial/real_line.h"
#include "transfer/xmodem_protocol.h"

namespace zarin::test {

enum class PeerRole { kSender, kReceiver };  // sx sends to the system, rx receives from it

// lrzsz is a test dependency (.ci/run installs it); without it these tests skip.
inline bool lrzsz_installed() { return std::system("command -v sx >/dev/null && command -v rx >/dev/null") == 0; }

inline std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LrzszPeer {
 public:
  static constexpr const char* kSentName = "peer-sends.bin";
  static constexpr const char* kReceivedName = "peer-got.bin";

  // sends: the file a sender sends. through: a command the program runs under (taking the
  // program's command line after its own arguments), or empty. one_k: sx sends 1024-byte
  // blocks, and rx (which takes blocks of either size) is typed plain, or with -c for CRC.
  LrzszPeer(const std::string& dir, PeerRole role, bool crc, const std::string& sends = "",
            const std::string& through = "", bool one_k = false)
      : dir_(dir), role_(role) {
    if (role == PeerRole::kSender) std::ofstream(sent_path(), std::ios::binary) << sends;
    // rx takes no path in its restricted mode: both run in the directory.
    const std::string program =
        role == PeerRole::kSender ? std::string(one_k ? "sx -k " : "sx -X ") + kSentName
        : one_k                   ? std::string("rx ") + (crc ? "-c " : "") + kReceivedName
                                  : std::string("rx -X ") + (crc ? "-c " : "") + kReceivedName;
    start(program, through);
  }
  // Any program typed in the directory as a command line of its own (such as "sb a b" or
  // "rb"); a sender among them is taken to be ready once it has had a moment to start.
  struct Typed {
    std::string command;
  };
  LrzszPeer(const std::string& dir, PeerRole role, const Typed& typed, const std::string& through = "")
      : dir_(dir), role_(role), typed_(true) {
    start(typed.command, through);
  }
  // Any program line (a batch sender's files already in dir), run in dir.
  struct Program {
    std::string line;
    std::string through;
  };
  LrzszPeer(const std::string& dir, PeerRole role, const Program& program) : dir_(dir), role_(role) {
    start(program.line, program.through);
  }

  RealLine& line() { return *line_; }
  System& sys() { return line_->sys(); }
  std::string sent_path() const { return dir_ + "/" + kSentName; }
  std::string received_path() const { return dir_ + "/" + kReceivedName; }
  std::string log_path() const { return dir_ + "/peer.log"; }
  std::string status_path() const { return dir_ + "/peer.status"; }

  // A sender is ready once it has told the user to start the receiver (its terminal is raw
  // by then: what the system sends is not echoed back).
  bool wait_ready(std::chrono::milliseconds most = std::chrono::seconds(10)) {
    if (role_ != PeerRole::kSender) return true;
    if (typed_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return true;
    }
    const auto end = std::chrono::steady_clock::now() + most;
    while (read_whole(log_path()).find("receive command now") == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }
  // The program's exit status once it ended, or none after `most`.
  std::optional<int> exit_status(std::chrono::milliseconds most) {
    const auto end = std::chrono::steady_clock::now() + most;
    for (;;) {
      const std::string s = read_whole(status_path());
      if (!s.empty()) return std::stoi(s);
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string log() const { return read_whole(log_path()); }

  // rx clears its terminal as it ends, and the answer to the last EOT can go with it: the
  // transmitter would wait for it in vain, ten times ten seconds. Once the program has ended
  // and `patience` has passed, the system is told to end as by SIGTERM; transfer() catches it.
  void stop_once_ended(std::chrono::milliseconds patience = std::chrono::seconds(1)) {
    line_->real_machine().on_wait = [this, patience] {
      const auto now = std::chrono::steady_clock::now();
      if (!ended_at_ && !read_whole(status_path()).empty()) ended_at_ = now;
      if (ended_at_ && !stopped_ && now - *ended_at_ > patience) {
        stopped_ = true;
        line_->real_machine().terminate = true;
      }
    };
  }
  // Runs a transfer; false when stop_once_ended had to stop it.
  template <typename Transfer>
  bool transfer(Transfer&& run) {
    try {
      run();
      return true;
    } catch (const TerminationRequest&) {
      return false;
    }
  }
  bool stopped() const { return stopped_; }
  // When the program was seen to have ended (by stop_once_ended).
  std::optional<std::chrono::steady_clock::time_point> ended_at() const { return ended_at_; }

  // The emulation area of the system's screen, row by row.
  std::string screen() {
    std::string s;
    for (int r = 0; r < 24; ++r) {
      std::string row;
      for (int c = 0; c < 80; ++c) row.push_back(static_cast<char>(line_->sim().video.cell(r, c, 0).ch));
      row.erase(row.find_last_not_of(' ') + 1);
      s += row + "\n";
    }
    return s;
  }

 private:
  void start(const std::string& program, const std::string& through) {
    const std::string command = "exec:cd " + dir_ + " && " + (through.empty() ? "" : through + " ") + program +
                                " 2>peer.log; echo $? >peer.status.tmp; mv peer.status.tmp peer.status";
    line_ = std::make_unique<RealLine>(command, true, Timing::kReal);
  }

  std::string dir_;
  PeerRole role_;
  bool typed_ = false;
  std::unique_ptr<RealLine> line_;
  std::optional<std::chrono::steady_clock::time_point> ended_at_;
  bool stopped_ = false;
};

}  // namespace zarin::test
