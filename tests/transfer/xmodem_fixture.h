// A started system with files in its directory, and the transfers started the way the front
// ends hand them over.
#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "frame/control_flow.h"
#include "platform/open_file.h"
#include "transfer/xmodem_protocol.h"
#include "started_system.h"

namespace zarin::test {

inline constexpr const char* kReceived = "in.bin";
inline constexpr const char* kToSend = "out.bin";
// The cancel sequence on the screen: its two drains end in time-outs around its text.
inline const std::string kCancelTail =
    "  ** TIMEOUT **\nXMODEM Canceled - Standby for Termination\n  ** TIMEOUT **\nXMODEM Terminated\n";

inline std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// What a test types in the middle of a transfer: nothing, the cancel or the program's end.
struct TypedKey {
  const char* name;
  std::function<void(SimKeyboard&)> press;  // null: nothing
};
inline const TypedKey kKeysDuringATransfer[] = {
    {"no key", nullptr},
    {"Ctrl-X", [](SimKeyboard& k) { k.type("\x18"); }},
    {"Ctrl-F8", [](SimKeyboard& k) { k.press_extended(PcKey::kCtrlF8); }},
};

struct XmodemSim : StartedSystem {

  void put_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(sim.path(name), std::ios::binary) << bytes;
  }
  // The emulation area, row by row.
  std::string screen() const {
    std::string s;
    for (int r = 0; r <= kLastEmulationRow; ++r) s += row(r) + "\n";
    return s;
  }
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }

  // As the receive front end hands over: the file created, "RCV" shown, the label "LOCAL".
  // through: the file system the handed-over file is reached by (the platform's by default).
  void receive(uint8_t option, FileSystem* through = nullptr) {
    FileSystem& files = through != nullptr ? *through : sim.platform.files;
    const DosResult<int> f = files.create(sim.path(kReceived));
    ASSERT_TRUE(f.ok());
    sys.status.show_capture(true);
    sys.status.set_label_local();
    sys.xmodem.xmodem_receive(OpenFile(files, f.value), option);
  }
  // As the transmit front end hands over: the file open for reading, the label "LOCAL", and
  // the letter typed after "=".
  void transmit(const std::string& bytes, FileSystem* through = nullptr, uint8_t option = 'x') {
    FileSystem& files = through != nullptr ? *through : sim.platform.files;
    put_file(kToSend, bytes);
    const DosResult<int> f = files.open(sim.path(kToSend), OpenMode::kRead);
    ASSERT_TRUE(f.ok());
    sys.status.set_label_local();
    sys.xmodem.xmodem_transmit(OpenFile(files, f.value), option);
  }
  // Runs a transfer; true when it ended the program.
  static bool ends_program(const std::function<void()>& transfer) {
    try {
      transfer();
    } catch (const TerminationRequest&) {
      return true;
    }
    return false;
  }
  std::string status_label() const { return row(kStatusRow).substr(0, 13); }
  std::string capture_mark() const { return row_text(kStatusRow).substr(45, 3); }
};

}  // namespace zarin::test
