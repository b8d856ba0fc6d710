// A fresh system on the sim platform, for behaviour tests.
#pragma once

#include <string>

#include "frame/system.h"
#include "platform/sim/sim_platform.h"

namespace zarin::test {

// Puts the host's flow-control flag as a received DC3 or DC1 would, whatever the setting.
inline void set_host_xoff(Serial& serial, SettingsRecord& settings, uint8_t stopped) {
  const uint8_t saved = settings.auto_xon_xoff;
  settings.auto_xon_xoff = 1;
  if (stopped == 1) serial.host_xoff_received();
  else serial.host_xon();
  settings.auto_xon_xoff = saved;
}

struct SimSystem {
  SimPlatform sim;
  System sys{sim.platform};

  // The characters of a row of page 0, trailing blanks kept.
  std::string row_text(int row, int page = 0) const {
    std::string s;
    for (int c = 0; c < kColumns; ++c) s.push_back(static_cast<char>(sim.video.cell(row, c, page).ch));
    return s;
  }
  // The same without trailing blanks.
  std::string row(int r, int page = 0) const {
    std::string s = row_text(r, page);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  CursorPos cursor() const { return sim.video.video_get_cursor(); }
  void host(const std::string& bytes) { sim.serial.ports[sys.serial.active_port].receive(bytes); }
  // Interprets everything waiting in the receive ring; a sequence left incomplete is waited
  // for as the main loop does, until it ends by the bytes scheduled meanwhile or its time-out.
  void drain() {
    Emulator& e = sys.emulator;
    for (;;) {
      while (e.process_received_byte()) {
      }
      if (!e.sequence_in_progress()) return;
      e.end_overdue_sequence();
      if (e.sequence_in_progress() && sys.serial.rx_empty())
        sys.frame.wait(kWakeOnReceive, e.hundredths_to_sequence_deadline(kHundredthsPerSecond));
    }
  }
  std::string sent() const { return sim.serial.ports[sys.serial.active_port].sent_text(); }
};

}  // namespace zarin::test
