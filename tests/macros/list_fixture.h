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
  EditorResult macro_editor(const std::string& keys, bool add_escape = true) {
    sim.keyboard.type(keys + (add_escape ? "\x1B" : ""));
    const EditorResult r = sys.macros.edit();
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return r;
  }
  EditorResult dialer_editor(const std::string& keys, bool add_escape = true) {
    sim.keyboard.type(keys + (add_escape ? "\x1B" : ""));
    const EditorResult r = sys.dialer.edit();
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return r;
  }
  SimPort& line() { return sim.serial.ports[0]; }
};

}  // namespace zarin::test
