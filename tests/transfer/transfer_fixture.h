// A started terminal for the transfer and disk commands' tests: the port installed, keys and
// host bytes played, files in the sim machine's directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "started_system.h"

namespace zarin::test {

inline constexpr char kSubChar = '\x1A';
inline constexpr char kEmChar = '\x19';

struct Transfers : StartedSystem {
  void key(PcKey key) {
    sim.keyboard.press_extended(key);
    sys.keys.poll_keyboard();
  }
  // The command's key with its answers typed right behind it.
  void command(PcKey key, const std::string& typed) {
    sim.keyboard.press_extended(key);
    sim.keyboard.type(typed);
    sys.keys.poll_keyboard();
  }
  // Typed a second from now, while the command waits (what is typed ahead of an upload is
  // thrown away by it).
  void type_later(const std::string& keys) {
    sim.machine.at(1'000'000, [this, keys] { sim.keyboard.type(keys); });
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(sim.path(name), std::ios::binary) << bytes;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(sim.path(name)); }
  bool shows(const std::string& text) const {
    for (int r = 0; r < kStatusRow; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  std::string label() const { return row_text(kStatusRow).substr(0, 13); }
  std::string capture_mark() const { return row_text(kStatusRow).substr(45, 3); }
  // What the main loop does when it has nothing else to do.
  void idle() { sys.capture.write_held_bytes(); }
};

// text, then Ctrl-Z up to the end of its last 128-byte record (a whole record of them when
// text fills its records).
inline std::string records(const std::string& text) {
  const std::size_t size = text.size() / 128 * 128 + 128;
  return text + std::string(size - text.size(), kSubChar);
}

// n printable bytes that show where each came from.
inline std::string payload(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
  return s;
}

}  // namespace zarin::test
