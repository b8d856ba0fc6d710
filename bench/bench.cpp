// zarin-bench [--ring] [--capture] [--log[=LOG]] [--scrollback] [--utf8] FILE...: interprets
// each file as host output through the whole receive path on the sim machine (port receive ->
// ring -> process_received_byte -> screen_put_char -> video memory), nothing presented, and
// prints the rate in MB/s. --ring also measures the port and the ring alone (bytes taken and
// dropped); --capture the whole path with a capture to a file running; --log with the session
// log written to /dev/null (the system's own cost), --log=LOG to the file LOG, emptied before
// each pass (the file system's cost too); --scrollback the whole path with the history off,
// and with a history already full (the first rate has a fresh one of the default size, which
// fills during the pass); --utf8 takes the host to speak UTF-8, as the program's option does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame/system.h"
#include "platform/linux/log_file.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace zarin;

// Under the XOFF level, as the line receivers hand bytes over while the terminal keeps up.
constexpr std::size_t kChunk = 1500;
constexpr std::size_t kCutWindow = 128;     // a chunk ends before an ESC this close to its end
constexpr double kMinSeconds = 1.0;
constexpr int kMinRounds = 3;

// Chunk ends that never split an escape sequence, so the parser never waits at a chunk's end:
// a chunk stops before the last ESC (or 9Bh) within its final kCutWindow bytes.
std::vector<std::size_t> chunk_ends(const std::string& data) {
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = std::min(pos + kChunk, data.size());
    if (end < data.size()) {
      for (std::size_t i = end; i > end - kCutWindow && i > pos + 1; --i) {
        const uint8_t b = static_cast<uint8_t>(data[i - 1]);
        if (b == 0x1B || b == 0x9B) {
          end = i - 1;
          break;
        }
      }
    }
    ends.push_back(end);
    pos = end;
  }
  return ends;
}

std::vector<std::string> split(const std::string& data) {
  std::vector<std::string> chunks;
  std::size_t pos = 0;
  for (std::size_t end : chunk_ends(data)) {
    chunks.push_back(data.substr(pos, end - pos));
    pos = end;
  }
  return chunks;
}

enum class Path { kWhole, kRingOnly, kCaptured, kLogged };
// The history of the default size: fresh (as the program starts), off, or full before the
// pass (as after a while: every line then takes the place of the oldest).
enum class History { kFresh, kOff, kFull };

std::string log_path = "/dev/null";

// One pass of the chunks through a fresh terminal; returns the seconds it took. kRingOnly: the
// bytes are taken from the ring and dropped, the cost of the line alone.
double run_once(const std::vector<std::string>& chunks, Path path, bool utf8, History history) {
  const bool ring_only = path == Path::kRingOnly;
  if (path == Path::kLogged && std::filesystem::is_regular_file(log_path)) std::filesystem::resize_file(log_path, 0);
  // Before the system, whose log writes what it still holds when it goes.
  const std::unique_ptr<LogFile> log = path == Path::kLogged ? std::make_unique<LogFile>(log_path) : nullptr;
  SimPlatform sim;
  sim.machine.give_up_after_us = std::numeric_limits<uint64_t>::max() / 2;
  System sys(sim.platform);
  if (history == History::kOff) sys.history.set_capacity(0);
  if (history == History::kFull)
    for (std::size_t i = 0; i < sys.history.capacity(); ++i) sys.history.add_line(&sim.video.cell(0, 0));
  sys.settings().set_auto_wrap(true);
  sys.emulator.set_host_utf8(utf8);
  sys.frame.install_handlers();
  SimPort& port = sim.serial.ports[sys.serial.active_port];
  Serial& serial = sys.serial;
  Emulator& emulator = sys.emulator;
  if (log) sys.emulator.session_log.start(*log);
  if (path == Path::kCaptured) {
    sim.keyboard.type("capture.txt\r");
    sys.capture.receive_front_end(false);
    port.receive("\n");  // the line the capture begins in
  }

  const auto start = std::chrono::steady_clock::now();
  for (const std::string& chunk : chunks) {
    port.receive(chunk);
    if (ring_only) {
      while (!serial.rx_empty()) serial.rx_take();
    } else {
      while (emulator.process_received_byte()) {
      }
    }
  }
  if (path == Path::kCaptured) sys.capture.close_capture();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

// The best rate in MB/s over at least kMinRounds passes and kMinSeconds.
double rate(const std::vector<std::string>& chunks, std::size_t bytes, Path path, bool utf8,
            History history = History::kFresh) {
  double best = std::numeric_limits<double>::max(), total = 0;
  for (int rounds = 0; rounds < kMinRounds || total < kMinSeconds; ++rounds) {
    const double t = run_once(chunks, path, utf8, history);
    best = std::min(best, t);
    total += t;
  }
  return bytes / best / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool ring_alone = false, captured = false, logged = false, history_cases = false, utf8 = false;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    const std::string option = argv[first];
    ring_alone |= option == "--ring";
    captured |= option == "--capture";
    if (option == "--log" || option.starts_with("--log=")) {
      logged = true;
      if (option.size() > 6) log_path = option.substr(6);
    }
    history_cases |= option == "--scrollback";
    utf8 |= option == "--utf8";
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: zarin-bench [--ring] [--capture] [--log[=LOG]] [--scrollback] [--utf8] FILE...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read\n", argv[i]);
      return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> chunks = split(data);
    const double full = rate(chunks, data.size(), Path::kWhole, utf8);
    std::printf("%-40s %10zu bytes %9.1f MB/s", argv[i], data.size(), full);
    if (ring_alone) std::printf("   (port and ring alone %.1f MB/s)", rate(chunks, data.size(), Path::kRingOnly, utf8));
    if (captured) {
      const double with_capture = rate(chunks, data.size(), Path::kCaptured, utf8);
      std::printf("   (with a capture %.1f MB/s: %.1f %% less)", with_capture, (full - with_capture) / full * 100);
    }
    if (logged) {
      const double with_log = rate(chunks, data.size(), Path::kLogged, utf8);
      std::printf("   (with the log %.1f MB/s: %.1f %% less)", with_log, (full - with_log) / full * 100);
    }
    if (history_cases) {
      const double off = rate(chunks, data.size(), Path::kWhole, utf8, History::kOff);
      const double filled = rate(chunks, data.size(), Path::kWhole, utf8, History::kFull);
      std::printf("   (scrollback off %.1f MB/s, full %.1f MB/s: it costs %.1f %% filling, %.1f %% full)", off, filled,
                  (off - full) / off * 100, (off - filled) / off * 100);
    }
    std::printf("\n");
  }
  return 0;
}
