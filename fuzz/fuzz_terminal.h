// A terminal on the sim machine for the fuzz targets: settings picked by two bytes, the handler
// installed, host output handed over in chunks and interpreted until the ring is empty, an
// empty line typed for every prompt.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "frame/system.h"
#include "platform/sim/sim_platform.h"

namespace zarin::fuzz {

inline constexpr std::size_t kChunk = 1024;  // well under the ring's 2047
inline constexpr std::size_t kPickBytes = 2;  // the settings' bytes before the host output

struct FuzzTerminal {
  // The bits of pick (and of more) choose the settings the interpretation depends on.
  FuzzTerminal(uint8_t pick, uint8_t more) {
    sim.machine.give_up_after_us = std::numeric_limits<uint64_t>::max() / 2;
    SettingsRecord& s = sys.settings().record();
    s.eight_bit_display = pick & 1;
    s.auto_wrap = pick >> 1 & 1;
    s.screen_reverse = pick >> 2 & 1;
    s.ansi_mode = pick >> 3 & 1 ? 0 : 1;
    s.transparent_receive = pick >> 4 & 1;
    s.margin_bell = pick >> 5 & 1;
    if (pick & 0x40) {
      sim.printers.configured = 1;
      sys.facts.printer_count = 1;
    }
    if (pick & 0x80) sys.facts.video_mode_code = kVideoModeMono;
    sys.emulator.set_host_utf8((more & 1) != 0);
    // The prompts show the current directory and its free space: the same for every terminal.
    sim.files.change_directory("/");
    sim.files.answer_free_space = true;
    sys.frame.install_handlers();
  }

  SimPort& port() { return sim.serial.ports[sys.serial.active_port]; }

  // Hands over one chunk and interprets it; after_each runs after every processed byte.
  void feed(const uint8_t* data, std::size_t n, const std::function<void()>& after_each = {}) {
    port().receive(std::string(reinterpret_cast<const char*>(data), n));
    for (;;) {
      // A transfer dialogue the host opens (ESC [?21h, ESC [?22h) is answered as by a user
      // who cancels it.
      if (sim.keyboard.keys.empty()) sim.keyboard.type("\r");
      if (before_each) before_each();
      bool taken = true;
      try {
        taken = sys.emulator.process_received_byte();
      } catch (const ReentryRequest&) {
        // ESC c asks the frame to restart; the state stays as it is here.
      }
      if (after_each) after_each();
      if (!taken) break;
    }
  }

  SimPlatform sim;
  System sys{sim.platform};
  std::function<void()> before_each;
};

}  // namespace zarin::fuzz
