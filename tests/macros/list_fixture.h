// The macro and dialer lists in tests: a started system's editors run on scripted keys, a
// system at its first start for the files themselves, and the files read and written as bytes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../setup/setup_script.h"
#include "macros/list_editor.h"
#include "started_system.h"

namespace zarin::test {

inline constexpr uint8_t kF1 = 0x3B, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kIns = 0x52, kDel = 0x53,
                         kHome = 0x47, kEnd = 0x4F, kLeft = 0x4B, kRight = 0x4D, kUpKey = 0x48,
                         kDownKey = 0x50, kShiftTab = 0x0F, kCtrlF9 = 0x66, kAltK = 0x25,
                         kAltF1 = 0x68, kAltF10 = 0x71;

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string image_of(const ListFile& list) {
  return std::string(reinterpret_cast<const char*>(list.buffer.bytes()), kListFileSize);
}

// A line's 50-byte text field holding `text`, padded with blanks.
inline void set_text(ListFile& list, int line, const std::string& text) {
  std::string padded = text;
  padded.resize(kListTextSize, ' ');
  std::copy(padded.begin(), padded.end(), list.line(line).text.begin());
}

inline std::string text_of(ListFile& list, int line) {
  return std::string(list.line(line).text.begin(), list.line(line).text.end());
}

// A system before start-up made its data files: the sim directory, where they go, holds none
// yet.
struct FirstStart : SimSystem {
  ListFile& macros() { return sys.macros.list; }
  ListFile& dialer() { return sys.dialer.list; }
};

struct Lists : StartedSystem {
  ListFile& macros() { return sys.macros.list; }
  ListFile& dialer() { return sys.dialer.list; }
  // Runs an editor on these keys (ESC added unless the keys leave it themselves) and checks
  // that it read exactly them.
  uint8_t macro_editor(const std::string& keys, bool add_escape = true) {
    sim.keyboard.type(keys + (add_escape ? "\x1B" : ""));
    const uint8_t r = sys.macros.macro_entry(0, 0);
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return r;
  }
  uint8_t dialer_editor(const std::string& keys, bool add_escape = true) {
    sim.keyboard.type(keys + (add_escape ? "\x1B" : ""));
    const uint8_t r = sys.dialer.dialer_entry(0);
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return r;
  }
  SimPort& line() { return sim.serial.ports[0]; }
};

}  // namespace zarin::test
